// A record with a member of every native type, its registration, and a text
// rendering of each member, shared by the conversion tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "binding/binding_context.h"
#include "binding/binding_property.h"
#include "tests/support/value_builders.h"

namespace zun::conversion_test {

// Supplies the conversion tests with Sample, a record with a member of every native kind the
// binding layer converts: integers of each width, reals, text, blobs, vectors, enums, a nested
// record and string-keyed maps. It also defines the smaller Inner, Holder and Unlisted records and
// two enums. RegisterSample enters the enums and every record except Unlisted into a
// BindingContext. The StaticTypeName specializations give each type its identity text. ShowMember
// turns one named member back into text, so a table can state each expected native value as a
// single string.
enum class Phase : int32_t { Idle = 0, Running = 1, Cancelling = 2, Cancelled = 3, Done = 4 };
// Backed by uint8_t, so All is the byte 0xFF; ShowMember casts it to uint32_t so it prints as 255,
// not as a character.
enum class Tiny : uint8_t { Zero = 0, All = 0xFF };

struct Inner {
  int32_t count = 0;
  std::string label;
  bool operator==(const Inner&) const = default;
};

// Registered nowhere.
struct Unlisted {
  int32_t n = 0;
};

// The nested record sits between two plain members, so a failure inside it shows which neighbours
// were written before the walk stopped.
struct Holder {
  int32_t before = 0;
  Inner inner;
  int32_t after = 0;
};

struct Sample {
  bool flag = false;
  int8_t i8 = 0;
  uint8_t u8 = 0;
  int16_t i16 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint32_t u32 = 0;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  float f32 = 0;
  double f64 = 0;
  std::string text;
  // A free-form value member; the conversion table stores inputs of any kind into it, a plain
  // signed number included.
  BindingProperty object;
  std::vector<uint8_t> bytes;
  std::vector<std::string> texts;
  std::vector<BindingProperty> objects;
  std::vector<Inner> inners;
  // std::vector<bool> is the standard library's packed specialization, whose elements are proxies
  // rather than bool objects.
  std::vector<bool> flags;
  std::vector<int16_t> shorts;
  std::vector<Phase> states;
  Phase state = Phase::Idle;
  Tiny tiny = Tiny::Zero;
  Inner inner;
  std::unordered_map<std::string, int32_t> counts;
  std::unordered_map<std::string, Inner> innerMap;
};

}  // namespace zun::conversion_test

namespace zun {

// How the test types are spelled in their identity texts.
namespace conversion_test::spelling {
inline constexpr char kPhase[] = "enum Orvo::Test::Phase";
inline constexpr char kTiny[] = "enum Orvo::Test::Tiny";
inline constexpr char kInner[] = "struct Orvo::Test::Inner";
inline constexpr char kUnlisted[] = "struct Orvo::Test::Unlisted";
inline constexpr char kHolder[] = "struct Orvo::Test::Holder";
inline constexpr char kSample[] = "struct Orvo::Test::Sample";
}  // namespace conversion_test::spelling

// Explicit specializations have to be declared in namespace zun, where StaticTypeName lives, so
// the test namespace is closed and reopened around them.
template <>
struct StaticTypeName<conversion_test::Phase> : StaticTypeSpelledAs<conversion_test::spelling::kPhase> {};
template <>
struct StaticTypeName<conversion_test::Tiny> : StaticTypeSpelledAs<conversion_test::spelling::kTiny> {};
template <>
struct StaticTypeName<conversion_test::Inner> : StaticTypeSpelledAs<conversion_test::spelling::kInner> {};
template <>
struct StaticTypeName<conversion_test::Unlisted> : StaticTypeSpelledAs<conversion_test::spelling::kUnlisted> {
};
template <>
struct StaticTypeName<conversion_test::Holder> : StaticTypeSpelledAs<conversion_test::spelling::kHolder> {};
template <>
struct StaticTypeName<conversion_test::Sample> : StaticTypeSpelledAs<conversion_test::spelling::kSample> {};

namespace conversion_test {

using value_builders::Blob;
using value_builders::Bool;
using value_builders::Enum;
using value_builders::Float;
using value_builders::List;
using value_builders::Show;
using value_builders::Signed;
using value_builders::Struct;
using value_builders::Text;
using value_builders::Unsigned;

// Each builder chain is cast to void to discard the builder that RegisterType returns. Tiny's All
// is given as -1, and the conversion table expects the text All to store 255 in the uint8_t
// member. Sample's fields are registered in declaration order, and the conversion tests rely on a
// failing field stopping the walk in that order. Unlisted is left out so that an unregistered
// record can be tested.
inline void RegisterSample(BindingContext& context) {
  (void)context.RegisterType<Phase>("Phase")
      .Value("Idle", Phase::Idle)
      .Value("Running", Phase::Running)
      .Value("Cancelling", Phase::Cancelling)
      .Value("Cancelled", Phase::Cancelled)
      .Value("Done", Phase::Done);
  (void)context.RegisterType<Tiny>("Tiny").Value("Zero", 0).Value("All", -1);
  (void)context.RegisterType<Inner>("Inner").Field("count", &Inner::count).Field("label", &Inner::label);
  (void)context.RegisterType<Holder>("Holder")
      .Field("before", &Holder::before)
      .Field("inner", &Holder::inner)
      .Field("after", &Holder::after);
  (void)context.RegisterType<Sample>("Sample")
      .Field("flag", &Sample::flag)
      .Field("i8", &Sample::i8)
      .Field("u8", &Sample::u8)
      .Field("i16", &Sample::i16)
      .Field("u16", &Sample::u16)
      .Field("i32", &Sample::i32)
      .Field("u32", &Sample::u32)
      .Field("i64", &Sample::i64)
      .Field("u64", &Sample::u64)
      .Field("f32", &Sample::f32)
      .Field("f64", &Sample::f64)
      .Field("text", &Sample::text)
      .Field("object", &Sample::object)
      .Field("bytes", &Sample::bytes)
      .Field("texts", &Sample::texts)
      .Field("objects", &Sample::objects)
      .Field("inners", &Sample::inners)
      .Field("flags", &Sample::flags)
      .Field("shorts", &Sample::shorts)
      .Field("states", &Sample::states)
      .Field("state", &Sample::state)
      .Field("tiny", &Sample::tiny)
      .Field("inner", &Sample::inner)
      .Field("counts", &Sample::counts)
      .Field("innerMap", &Sample::innerMap);
}

// Joins the rendered elements with commas and no spaces inside brackets, so bytes 1, 2 and 3
// render as [1,2,3].
template <typename Element, typename Render>
std::string ShowVector(const std::vector<Element>& elements, Render render) {
  std::string text = "[";
  for (size_t index = 0; index < elements.size(); ++index) {
    text += (index ? "," : "") + render(elements[index]);
  }
  return text + "]";
}

// Map entries in key order, so the text does not depend on hashing.
template <typename Element, typename Render>
std::string ShowMap(const std::unordered_map<std::string, Element>& entries, Render render) {
  // A std::map of pointers sorts the entries by key without copying them. A comma goes before
  // every entry except the first, which is exactly when the text is longer than the opening brace.
  std::map<std::string, const Element*> ordered;
  for (const auto& [key, element] : entries) {
    ordered.emplace(key, &element);
  }
  std::string text = "{";
  for (const auto& [key, element] : ordered) {
    text += (text.size() > 1 ? "," : "") + key + ":" + render(*element);
  }
  return text + "}";
}

// An empty label leaves nothing after the comma, so count 3 with no label renders as (3,).
inline std::string ShowInner(const Inner& inner) {
  return "(" + std::to_string(inner.count) + "," + inner.label + ")";
}

// %.17g prints 17 significant digits, enough to tell any two doubles apart, so a float widened to
// double shows its rounding: 0.1f renders as 0.10000000149011612.
inline std::string ShowReal(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The native member of that name as text.
inline std::string ShowMember(const Sample& sample, std::string_view name) {
  using std::to_string;
  // Generic, so the same lambda serves the int16_t elements of shorts and the int32_t values of
  // counts.
  const auto number = [](auto value) { return to_string(value); };
  // Each lambda captures sample by reference and only the one found is called. std::to_string has
  // no bool overload, so the elements of flags promote to int and render as 1 and 0, while flag
  // spells true or false; int8_t and uint8_t also promote, so they print as numbers.
  const std::map<std::string_view, std::function<std::string()>> members = {
      {"flag", [&] { return std::string(sample.flag ? "true" : "false"); }},
      {"i8", [&] { return to_string(sample.i8); }},
      {"u8", [&] { return to_string(sample.u8); }},
      {"i16", [&] { return to_string(sample.i16); }},
      {"u16", [&] { return to_string(sample.u16); }},
      {"i32", [&] { return to_string(sample.i32); }},
      {"u32", [&] { return to_string(sample.u32); }},
      {"i64", [&] { return to_string(sample.i64); }},
      {"u64", [&] { return to_string(sample.u64); }},
      {"f32", [&] { return ShowReal(sample.f32); }},
      {"f64", [&] { return ShowReal(sample.f64); }},
      {"text", [&] { return sample.text; }},
      {"object", [&] { return Show(sample.object); }},
      {"bytes", [&] { return ShowVector(sample.bytes, [](uint8_t b) { return to_string(b); }); }},
      {"texts", [&] { return ShowVector(sample.texts, [](const std::string& t) { return t; }); }},
      {"objects", [&] { return ShowVector(sample.objects, Show); }},
      {"inners", [&] { return ShowVector(sample.inners, ShowInner); }},
      {"flags", [&] { return ShowVector(sample.flags, [](bool f) { return to_string(f); }); }},
      {"shorts", [&] { return ShowVector(sample.shorts, number); }},
      {"states",
       [&] { return ShowVector(sample.states, [](Phase p) { return to_string(static_cast<int>(p)); }); }},
      {"state", [&] { return to_string(static_cast<int32_t>(sample.state)); }},
      {"tiny", [&] { return to_string(static_cast<uint32_t>(sample.tiny)); }},
      {"inner", [&] { return ShowInner(sample.inner); }},
      {"counts", [&] { return ShowMap(sample.counts, number); }},
      {"innerMap", [&] { return ShowMap(sample.innerMap, ShowInner); }},
  };
  const auto found = members.find(name);
  // An unknown name yields a marker text instead of throwing, so a mistyped member in a table row
  // fails as a plain mismatch.
  return found == members.end() ? "no member " + std::string(name) : found->second();
}

}  // namespace conversion_test
}  // namespace zun
