// Every builtin record, filled in every member, goes native to value to
// native and comes back equal; the list of records checked here must be the
// list of records the builtin vocabulary registers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "binding/binding_context.h"
#include "binding/binding_result.h"
#include "binding/convert_to_native.h"
#include "binding/convert_to_value.h"
#include "binding/leaf_conversions.h"
#include "builtins/async_types.h"
#include "builtins/builtin_vocabulary.h"
#include "builtins/help_types.h"
#include "tests/binding/convert_sample.h"

namespace zun {

using Help = BindingHelpProvider;

// Equality of the builtin records, member by member; values compare by their
// canonical text.
bool operator==(const Help::FullTypeIdentifier& a, const Help::FullTypeIdentifier& b) {
  return std::tie(a.type, a.elementType) == std::tie(b.type, b.elementType);
}
bool operator==(const Help::FullArgumentHelp& a, const Help::FullArgumentHelp& b) {
  return std::tie(a.name, a.description, a.type, a.optional) ==
         std::tie(b.name, b.description, b.type, b.optional);
}
bool operator==(const Help::FullFunctionHelp& a, const Help::FullFunctionHelp& b) {
  return std::tie(a.name, a.nameSpace, a.arguments, a.returns, a.description, a.help, a.threadSafe, a.async,
                  a.tags) == std::tie(b.name, b.nameSpace, b.arguments, b.returns, b.description, b.help,
                                      b.threadSafe, b.async, b.tags);
}
bool operator==(const Help::FullEnumValueHelp& a, const Help::FullEnumValueHelp& b) {
  return std::tie(a.name, a.description, a.value) == std::tie(b.name, b.description, b.value);
}
bool operator==(const Help::FullFieldHelp& a, const Help::FullFieldHelp& b) {
  return std::tie(a.name, a.description, a.offset, a.type, a.optional) ==
         std::tie(b.name, b.description, b.offset, b.type, b.optional);
}
bool operator==(const Help::FullTypeHelp& a, const Help::FullTypeHelp& b) {
  return std::tie(a.name, a.nameSpace, a.size, a.description, a.tags, a.fields, a.values) ==
         std::tie(b.name, b.nameSpace, b.size, b.description, b.tags, b.fields, b.values);
}
bool operator==(const Help::FullEventHelp& a, const Help::FullEventHelp& b) {
  return std::tie(a.name, a.nameSpace, a.type, a.description, a.tags) ==
         std::tie(b.name, b.nameSpace, b.type, b.description, b.tags);
}
bool operator==(const Help::FullApiHelp& a, const Help::FullApiHelp& b) {
  return std::tie(a.functions, a.types, a.events) == std::tie(b.functions, b.types, b.events);
}

namespace {

using conversion_test::Show;

// Property trees are compared by their `Show` text, so two events are equal when their data prints
// the same.
bool operator==(const BindingGenericEvent& a, const BindingGenericEvent& b) {
  return Show(a.data) == Show(b.data);
}
bool operator==(const BindingCallbackEvent& a, const BindingCallbackEvent& b) {
  // A size mismatch returns early, so the index loop never reads past the end of `b.parameters`.
  if (a.id != b.id || a.parameters.size() != b.parameters.size()) return false;
  for (size_t index = 0; index < a.parameters.size(); ++index) {
    if (Show(a.parameters[index]) != Show(b.parameters[index])) return false;
  }
  return true;
}
bool operator==(const BindingGenericAsyncEvent& a, const BindingGenericAsyncEvent& b) {
  return a.asyncToken == b.asyncToken && Show(a.data) == Show(b.data);
}
bool operator==(const BindingAsyncFailureEvent& a, const BindingAsyncFailureEvent& b) {
  return a.asyncToken == b.asyncToken && a.error == b.error;
}
bool operator==(const BindingAsyncCancelEvent& a, const BindingAsyncCancelEvent& b) {
  return a.asyncToken == b.asyncToken;
}

// The element type defaults to empty text, so `Identifier("uint32")` carries no element type.
Help::FullTypeIdentifier Identifier(const char* type, const char* element = "") { return {type, element}; }

// Every member gets a non-default value, including an argument with an empty description and a
// default type, and two tags. This way a member that conversion drops shows up as a mismatch.
Help::FullFunctionHelp Function() {
  return {"Get",
          "ns",
          {{"id", "the id", Identifier("uint32"), true}, {"x", "", {}, false}},
          Identifier("vector", "string"),
          "gets",
          "help text",
          true,
          "BindingAsyncState",
          {"$builtin", "t2"}};
}

// The enum values include -1, so the round trip also covers negative values. The single field has
// offset 4 and a struct type that names a record.
Help::FullTypeHelp Type() {
  return {"Rec",
          "ns",
          24,
          "a record",
          {"tag"},
          {{"member", "m", 4, Identifier("struct", "Rec"), true}},
          {{"One", "first", 1}, {"Minus", "", -1}}};
}

Help::FullEventHelp Event() { return {"OnThing", "ns", Identifier("Rec"), "fired", {"a", "b"}}; }

// One struct holds a list with each leaf kind (signed, unsigned, float, text, blob, bool) plus an
// empty property. The records that carry arbitrary data thus round-trip every kind of leaf.
BindingProperty Tree() {
  using namespace conversion_test;
  return Struct({{"k", List({Signed(-1), Unsigned(2), Float(0.5), Text("t"), Blob({7}), Bool(true), {}})}});
}

class BuiltinRoundTripTest : public ::testing::Test {
 protected:
  // Builtins must be registered before `RoundTrip` runs, since it finds each record's type in
  // `context`.
  void SetUp() override { RegisterBuiltins(context); }

  // Native to value to native; every registered field must show as a member.
  template <typename Record>
  void RoundTrip(const char* name, const Record& original) {
    SCOPED_TRACE(name);
    // The name is recorded before any assertion can stop the call, so a record that fails is still
    // counted as checked.
    checked.insert(name);
    // The lookup is by native type, so a null result means the builtin vocabulary never registered
    // `Record` at all.
    const BindingTypeInfo* type = context.FindType<Record>();
    ASSERT_NE(type, nullptr);
    // The registered name must equal the name passed in, because the completeness check at the end
    // compares these names with the registered ones.
    EXPECT_EQ(type->name, name);
    BindingProperty value;
    ASSERT_TRUE(ConvertToValue(context, value, original));
    // If the vocabulary registers a field that conversion leaves out, the member count falls short
    // here, even when the round trip alone would still pass.
    EXPECT_EQ(value.Size(), type->fields.size()) << Show(value);

    // `back` is value-initialized, so any member that conversion does not fill keeps its default
    // and makes the equality below fail.
    Record back{};
    BindingResult status;
    ConvertToNative(status, back, value, "<result>", context);
    // Conversion failures come back only through `status`, so it is checked before the records are
    // compared.
    ASSERT_TRUE(status.Ok()) << status.ErrorMessage();
    // This comparison uses the member-wise `operator==` overloads above. On failure the
    // intermediate value is printed, to show which member went astray.
    EXPECT_TRUE(back == original) << Show(value);
  }

  BindingContext context;
  // These are the names passed to `RoundTrip`, compared at the end with the non-enum types the
  // context holds.
  std::set<std::string> checked;
};

TEST_F(BuiltinRoundTripTest, EveryBuiltinRecordComesBackEqual) {
  RoundTrip("BindingFullTypeIdentifier", Identifier("vector", "Rec"));
  RoundTrip("BindingFullArgumentHelp", Help::FullArgumentHelp{"a", "arg", Identifier("enum", "X"), true});
  RoundTrip("BindingFullFunctionHelp", Function());
  RoundTrip("BindingFullEnumValueHelp", Help::FullEnumValueHelp{"V", "value", -7});
  RoundTrip("BindingFullFieldHelp", Help::FullFieldHelp{"f", "field", 8, Identifier("map", "int32"), true});
  RoundTrip("BindingFullTypeHelp", Type());
  RoundTrip("BindingFullEventHelp", Event());
  // The function list holds two identical entries, so duplicates must survive conversion too.
  RoundTrip("BindingFullApiHelp", Help::FullApiHelp{{Function(), Function()}, {Type()}, {Event()}});
  RoundTrip("BindingGenericEvent", BindingGenericEvent{Tree()});
  // The second parameter is an empty property, so an empty value inside the parameter list must
  // also round-trip.
  RoundTrip("BindingCallbackEvent", BindingCallbackEvent{42, {Tree(), BindingProperty()}});
  RoundTrip("BindingGenericAsyncEvent", BindingGenericAsyncEvent{7, Tree()});
  RoundTrip("BindingAsyncFailureEvent", BindingAsyncFailureEvent{9, "it failed"});
  RoundTrip("BindingAsyncCancelEvent", BindingAsyncCancelEvent{11});

  std::set<std::string> records;
  // Enum types are skipped because `RoundTrip` only handles records. The set equality below fails
  // both ways: for a registered record never round-tripped, and for a round-tripped name that is
  // not registered.
  for (const auto& [name, type] : context.SnapshotTypes()) {
    if (!type->isEnum) records.insert(name);
  }
  EXPECT_EQ(checked, records);
}

TEST_F(BuiltinRoundTripTest, AsyncStatesByNameNumberAndEnumValue) {
  using conversion_test::Text;
  const BindingTypeInfo* state = context.FindType<BindingAsyncState::Type>();
  ASSERT_NE(state, nullptr);
  BindingResult status;
  // The name "Running" and the text "1" resolve to the same state, so enum text is matched both by
  // name and by number.
  EXPECT_EQ(ToEnum(status, Text("Running"), "state", state), BindingAsyncState::Running);
  EXPECT_EQ(ToEnum(status, Text("1"), "state", state), BindingAsyncState::Running);
  EXPECT_TRUE(status.Ok());
  // A near-miss name matches nothing: the result is 0 and `status` carries the error quoted below.
  EXPECT_EQ(ToEnum(status, Text("Runnin"), "state", state), 0);
  EXPECT_EQ(status.ErrorMessage(), "Runnin is not a valid BindingAsyncState enumeration value for 'state'.");

  BindingProperty cancelled;
  cancelled.SetEnum(BindingAsyncState::Cancelled, &StaticType::Get<BindingAsyncState::Type>());
  // The status still holds the error from "Runnin", so it is reset before the text conversion.
  status.ResetToOk();
  // An enum property set with its static type converts to the name of its value, not its number.
  EXPECT_EQ(ToText(status, cancelled, "text", context), "Cancelled");
}

}  // namespace
}  // namespace zun
