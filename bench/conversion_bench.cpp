// Converting a record of twenty members (numbers, texts, an enumeration, a
// nested record and a vector of records) between a value and native memory:
// the registry-driven conversions against hand-written code over the same
// value type, and against nlohmann::json with its generated conversions for
// the same record. A final summary prints the ratios.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "binding/binding_context.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/convert_to_native.h"
#include "binding/convert_to_value.h"

namespace bench {

// The enumerator numbers 0 to 2 are spelled out because both the registry's Value calls in Context
// and the range check in HandToNative depend on exactly these numbers, so a new level must be
// added in all three places.
enum class Level : int32_t { Low = 0, Mid = 1, High = 2 };

// The nested record, used both as Order::origin and as the element type of Order::points, so each
// conversion goes through a nested structure and a collection of structures.
struct Point {
  int32_t x = 0;
  int32_t y = 0;
  std::string tag;
};

// The twenty-member record every benchmark converts: signed and unsigned integers of each width,
// float and double, two booleans, four texts, the enumeration, a nested record and two vectors.
// HandToNative finds members by name, so member order matters to none of the three conversions
// shown.
struct Order {
  int32_t id = 0;
  uint32_t count = 0;
  int64_t total = 0;
  uint64_t mask = 0;
  int16_t small = 0;
  uint8_t priority = 0;
  bool active = false;
  bool archived = false;
  float ratio = 0;
  double price = 0;
  double weight = 0;
  std::string name;
  std::string owner;
  std::string note;
  std::string region;
  Level level = Level::Low;
  Point origin;
  std::vector<Point> points;
  std::vector<std::string> tags;
  int32_t version = 0;
};

// Generates nlohmann's to_json and from_json for both records from these member lists, so a member
// added to Order must also be listed here or the nlohmann benchmarks convert less than the other
// two.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Point, x, y, tag)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Order, id, count, total, mask, small, priority, active, archived, ratio,
                                   price, weight, name, owner, note, region, level, origin, points, tags,
                                   version)

}  // namespace bench

namespace zun {
// Gives the value library a fixed spelled name for each benchmark type, returned as a literal
// rather than derived from the C++ namespace.
template <>
struct StaticTypeName<::bench::Level> {
  static std::string Spell() { return "enum Bench::Level"; }
};
template <>
struct StaticTypeName<::bench::Point> {
  static std::string Spell() { return "struct Bench::Point"; }
};
template <>
struct StaticTypeName<::bench::Order> {
  static std::string Spell() { return "struct Bench::Order"; }
};
}  // namespace zun

namespace {

using bench::Level;
using bench::Order;
using bench::Point;
using zun::BindingKind;
using zun::BindingProperty;

// Builds the registry on the first call and keeps it for the whole process, since it is allocated
// with new and never deleted; the static's initialization runs once even if benchmarks start on
// several threads. Both generic directions and SampleValue read this one context.
const zun::BindingContext& Context() {
  static zun::BindingContext* context = [] {
    auto* created = new zun::BindingContext;
    (void)created->RegisterType<Level>("Level").Value("Low", 0).Value("Mid", 1).Value("High", 2);
    (void)created->RegisterType<Point>("Point")
        .Field("x", &Point::x)
        .Field("y", &Point::y)
        .Field("tag", &Point::tag);
    (void)created->RegisterType<Order>("Order")
        .Field("id", &Order::id)
        .Field("count", &Order::count)
        .Field("total", &Order::total)
        .Field("mask", &Order::mask)
        .Field("small", &Order::small)
        .Field("priority", &Order::priority)
        .Field("active", &Order::active)
        .Field("archived", &Order::archived)
        .Field("ratio", &Order::ratio)
        .Field("price", &Order::price)
        .Field("weight", &Order::weight)
        .Field("name", &Order::name)
        .Field("owner", &Order::owner)
        .Field("note", &Order::note)
        .Field("region", &Order::region)
        .Field("level", &Order::level)
        .Field("origin", &Order::origin)
        .Field("points", &Order::points)
        .Field("tags", &Order::tags)
        .Field("version", &Order::version);
    return created;
  }();
  return *context;
}

// Sets every member except archived to a value other than its default: total 9876543210 and mask
// need 64 bits, small is negative, and 8 points plus 4 tags give the collections real length.
Order SampleOrder() {
  Order order;
  order.id = 123456;
  order.count = 42;
  order.total = 9876543210;
  order.mask = 0xFFFF0000FFFFull;
  order.small = -12;
  order.priority = 7;
  order.active = true;
  order.ratio = 0.75f;
  order.price = 1999.99;
  order.weight = 12.5;
  order.name = "Quarterly restock of parts";
  order.owner = "warehouse-east";
  order.note = "deliver before noon; call ahead";
  order.region = "north";
  order.level = Level::High;
  order.origin = {10, -20, "dock"};
  // Point i gets x = i, y = 2i and tag "waypoint-i"; for example index 3 gives {3, 6,
  // "waypoint-3"}.
  for (int32_t index = 0; index < 8; ++index) {
    order.points.push_back({index, index * 2, "waypoint-" + std::to_string(index)});
  }
  order.tags = {"urgent", "fragile", "insured", "tracked"};
  order.version = 3;
  return order;
}

// Hand-written conversions over the same value type: the checks a careful
// developer would write (kind and range), without a registry.
template <typename Integer>
bool ReadSigned(const BindingProperty& record, std::string_view name, Integer& out) {
  const BindingProperty* member = record.FindMember(name);
  // A missing or Empty member counts as success and leaves `out` untouched, so an absent member
  // keeps the native default; any kind other than Signed fails.
  if (member == nullptr || member->Kind() == BindingKind::Empty) return true;
  if (member->Kind() != BindingKind::Signed) return false;
  const int64_t value = member->GetSigned();
  // Checks the range before narrowing, so for int16_t small a value of -40000 fails here instead
  // of wrapping.
  if (value < std::numeric_limits<Integer>::min() || value > std::numeric_limits<Integer>::max())
    return false;
  out = static_cast<Integer>(value);
  return true;
}

// Follows the same missing-is-fine rule as ReadSigned, but for Unsigned members; only the upper
// bound is checked because the value cannot be negative, so 300 read into uint8_t priority fails.
template <typename Integer>
bool ReadUnsigned(const BindingProperty& record, std::string_view name, Integer& out) {
  const BindingProperty* member = record.FindMember(name);
  if (member == nullptr || member->Kind() == BindingKind::Empty) return true;
  if (member->Kind() != BindingKind::Unsigned) return false;
  const uint64_t value = member->GetUnsigned();
  if (value > std::numeric_limits<Integer>::max()) return false;
  out = static_cast<Integer>(value);
  return true;
}

// Accepts only Float members and narrows with a plain cast: a double read into float ratio can
// lose precision without failing, and an integer member is rejected rather than widened.
template <typename Real>
bool ReadReal(const BindingProperty& record, std::string_view name, Real& out) {
  const BindingProperty* member = record.FindMember(name);
  if (member == nullptr || member->Kind() == BindingKind::Empty) return true;
  if (member->Kind() != BindingKind::Float) return false;
  out = static_cast<Real>(member->GetFloat());
  return true;
}

bool ReadBool(const BindingProperty& record, std::string_view name, bool& out) {
  const BindingProperty* member = record.FindMember(name);
  if (member == nullptr || member->Kind() == BindingKind::Empty) return true;
  if (member->Kind() != BindingKind::Bool) return false;
  out = member->GetBool();
  return true;
}

bool ReadText(const BindingProperty& record, std::string_view name, std::string& out) {
  const BindingProperty* member = record.FindMember(name);
  if (member == nullptr || member->Kind() == BindingKind::Empty) return true;
  if (member->Kind() != BindingKind::String) return false;
  out = std::string(member->GetString());
  return true;
}

// Unlike the Read helpers, a Point value that is not a Structure fails even when it is empty. Its
// three members follow the missing-is-fine rule, and && stops at the first failure.
bool ReadPoint(const BindingProperty& value, Point& point) {
  return value.Kind() == BindingKind::Structure && ReadSigned(value, "x", point.x) &&
         ReadSigned(value, "y", point.y) && ReadText(value, "tag", point.tag);
}

// Hand-written counterpart of ConvertToNative. The scalars go through one short-circuit chain of
// Read helpers; then level, origin, points and tags are each required to exist with the right
// kind. On failure it returns false and leaves `order` partly filled.
bool HandToNative(const BindingProperty& value, Order& order) {
  if (value.Kind() != BindingKind::Structure) return false;
  bool ok = ReadSigned(value, "id", order.id) && ReadUnsigned(value, "count", order.count) &&
            ReadSigned(value, "total", order.total) && ReadUnsigned(value, "mask", order.mask) &&
            ReadSigned(value, "small", order.small) && ReadUnsigned(value, "priority", order.priority) &&
            ReadBool(value, "active", order.active) && ReadBool(value, "archived", order.archived) &&
            ReadReal(value, "ratio", order.ratio) && ReadReal(value, "price", order.price) &&
            ReadReal(value, "weight", order.weight) && ReadText(value, "name", order.name) &&
            ReadText(value, "owner", order.owner) && ReadText(value, "note", order.note) &&
            ReadText(value, "region", order.region) && ReadSigned(value, "version", order.version);
  if (!ok) return false;
  const BindingProperty& level = value.Member("level");
  const int32_t number = level.GetEnum().value;
  // Only the numbers registered for Level (0 to 2) are accepted, so a stray 5 fails instead of
  // becoming an enumerator Level does not name.
  if (level.Kind() != BindingKind::Enum || number < 0 || number > 2) return false;
  order.level = static_cast<Level>(number);
  if (!ReadPoint(value.Member("origin"), order.origin)) return false;
  const BindingProperty& points = value.Member("points");
  if (points.Kind() != BindingKind::Collection) return false;
  // Sizing the vector first lets each element be read in place; if an element fails, the points
  // after it stay default-constructed.
  order.points.resize(points.Size());
  for (size_t index = 0; index < points.Size(); ++index) {
    if (!ReadPoint(points.Element(index), order.points[index])) return false;
  }
  const BindingProperty& tags = value.Member("tags");
  if (tags.Kind() != BindingKind::Collection) return false;
  order.tags.resize(tags.Size());
  for (size_t index = 0; index < tags.Size(); ++index) {
    // Every tag must be a String; a single number in the list fails the whole conversion.
    if (tags.Element(index).Kind() != BindingKind::String) return false;
    order.tags[index] = std::string(tags.Element(index).GetString());
  }
  return true;
}

// Writing cannot fail in this direction, so the hand-written writers return nothing and make no
// kind or range checks.
void HandPointToValue(const Point& point, BindingProperty& value) {
  value.Member("x").SetSigned(point.x);
  value.Member("y").SetSigned(point.y);
  value.Member("tag").SetString(point.tag);
}

// Each setter follows the native type's signedness: count, mask and priority are stored as
// Unsigned. That is the kind ReadUnsigned demands when HandToNative reads them back.
void HandToValue(const Order& order, BindingProperty& value) {
  value.Member("id").SetSigned(order.id);
  value.Member("count").SetUnsigned(order.count);
  value.Member("total").SetSigned(order.total);
  value.Member("mask").SetUnsigned(order.mask);
  value.Member("small").SetSigned(order.small);
  value.Member("priority").SetUnsigned(order.priority);
  value.Member("active").SetBool(order.active);
  value.Member("archived").SetBool(order.archived);
  value.Member("ratio").SetFloat(order.ratio);
  value.Member("price").SetFloat(order.price);
  value.Member("weight").SetFloat(order.weight);
  value.Member("name").SetString(order.name);
  value.Member("owner").SetString(order.owner);
  value.Member("note").SetString(order.note);
  value.Member("region").SetString(order.region);
  // The enumeration is stored as its number together with Level's type descriptor.
  value.Member("level").SetEnum(static_cast<int32_t>(order.level), &zun::StaticType::Get<Level>());
  HandPointToValue(order.origin, value.Member("origin"));
  BindingProperty& points = value.Member("points");
  // Each collection is made a collection first, then reserved to the native vector's size and
  // filled by Append, one element per point or tag.
  points.MakeCollection();
  points.Reserve(order.points.size());
  for (const Point& point : order.points) HandPointToValue(point, points.Append());
  BindingProperty& tags = value.Member("tags");
  tags.MakeCollection();
  tags.Reserve(order.tags.size());
  for (const std::string& tag : order.tags) tags.Append().SetString(tag);
  value.Member("version").SetSigned(order.version);
}

// The value both ToNative benchmarks read, built by the generic conversion. The program aborts if
// that conversion fails, because every ToNative figure depends on this input.
BindingProperty SampleValue() {
  BindingProperty value;
  if (!zun::ConvertToValue(Context(), value, SampleOrder())) std::abort();
  return value;
}

// Only the conversion is timed: the value is built once outside the loop, and each iteration
// starts from a fresh Order and status. SkipWithError marks the run, and bench_main's reporter
// then leaves it out of the summary.
void ToNativeGeneric(benchmark::State& state) {
  const BindingProperty value = SampleValue();
  for (auto _ : state) {
    Order order;
    zun::BindingResult status;
    zun::ConvertToNative(status, order, value, "<result>", Context());
    if (!status.Ok()) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(order);
  }
}

// Same input and loop shape as ToNativeGeneric, so the ratio of the two times isolates what the
// registry costs compared with HandToNative.
void ToNativeHand(benchmark::State& state) {
  const BindingProperty value = SampleValue();
  for (auto _ : state) {
    Order order;
    if (!HandToNative(value, order)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(order);
  }
}

// The nlohmann run starts from a json built once from the same sample through the generated
// to_json, then times only get<Order>.
void ToNativeNlohmann(benchmark::State& state) {
  const nlohmann::json json = SampleOrder();
  for (auto _ : state) {
    Order order = json.get<Order>();
    benchmark::DoNotOptimize(order);
  }
}

// A fresh value each iteration, so every member is built from nothing every time.
void ToValueGeneric(benchmark::State& state) {
  const Order order = SampleOrder();
  for (auto _ : state) {
    BindingProperty value;
    if (!zun::ConvertToValue(Context(), value, order)) state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(value);
  }
}

void ToValueHand(benchmark::State& state) {
  const Order order = SampleOrder();
  for (auto _ : state) {
    BindingProperty value;
    HandToValue(order, value);
    benchmark::DoNotOptimize(value);
  }
}

void ToValueNlohmann(benchmark::State& state) {
  const Order order = SampleOrder();
  for (auto _ : state) {
    nlohmann::json json = order;
    benchmark::DoNotOptimize(json);
  }
}

// Each benchmark is registered under its function name, which PrintSummary rebuilds as a direction
// followed by Generic, Hand or Nlohmann.
BENCHMARK(ToNativeGeneric);
BENCHMARK(ToNativeHand);
BENCHMARK(ToNativeNlohmann);
BENCHMARK(ToValueGeneric);
BENCHMARK(ToValueHand);
BENCHMARK(ToValueNlohmann);

}  // namespace

namespace zun::bench {

// All benchmarks here register through BENCHMARK, so there is nothing to do at run time.
void RegisterBenchmarks() {}

// Prints one row per direction and skips a direction if any of its three benchmarks has time 0,
// for example when it was filtered out. With generic 800 ns, hand 400 ns and nlohmann 2400 ns, the
// row shows 2.00x and 3.00x.
void PrintSummary(const SummaryTimes& times) {
  std::printf("\n%-10s %14s %12s %12s %16s %18s\n", "direction", "generic cpu ns", "hand ns", "nlohmann ns",
              "generic/hand", "nlohmann/generic");
  for (const char* direction : {"ToNative", "ToValue"}) {
    const std::string prefix = direction;
    const double generic = times.Nanoseconds(prefix + "Generic");
    const double hand = times.Nanoseconds(prefix + "Hand");
    const double nlohmann = times.Nanoseconds(prefix + "Nlohmann");
    if (generic == 0 || hand == 0 || nlohmann == 0) continue;
    std::printf("%-10s %14.0f %12.0f %12.0f %15.2fx %17.2fx\n", direction, generic, hand, nlohmann,
                generic / hand, nlohmann / generic);
  }
  std::printf(
      "(generic/hand: lower is better, 1.00 = as fast as hand-written; "
      "nlohmann/generic: above 1 means faster than nlohmann)\n");
}

}  // namespace zun::bench
