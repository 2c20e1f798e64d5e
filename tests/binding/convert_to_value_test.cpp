// Native-to-value conversion: one table of (member, native value, value
// text), then member order, omission of empty members and unregistered
// records.
#include "binding/convert_to_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "binding/binding_context.h"
#include "binding/binding_result.h"
#include "tests/binding/convert_sample.h"

namespace zun {
namespace {

using namespace conversion_test;

// Declares b before a and is registered in that same order below, so only sorting by name can put
// a first in the output.
struct Ordered {
  int32_t b = 0;
  int32_t a = 0;
};

// One member of each kind that OmitWhenEmpty is tried on. The defaults (0, false, empty text,
// empty vector, empty property, 0.0) make a default instance empty in every member.
struct Omissions {
  int32_t number = 0;
  bool flag = false;
  std::string text;
  std::vector<std::string> texts;
  BindingProperty object;
  double real = 0;
};

// Each member names Unlisted or Phase, and the bare contexts of the tests below never register
// either type.
struct Orphans {
  std::vector<Unlisted> list;
  std::unordered_map<std::string, Unlisted> map;
  Phase state = Phase::Idle;
};

}  // namespace

// Supplies the spelling StaticTypeName gives for the local Ordered record; the two specializations
// that follow do the same for Omissions and Orphans.
template <>
struct StaticTypeName<Ordered> {
  static std::string Spell() { return "struct Orvo::Test::Ordered"; }
};
template <>
struct StaticTypeName<Omissions> {
  static std::string Spell() { return "struct Orvo::Test::Omissions"; }
};
template <>
struct StaticTypeName<Orphans> {
  static std::string Spell() { return "struct Orvo::Test::Orphans"; }
};

namespace {

// Exact text the tests compare against when a record, or an enumeration member, has no registered
// type to convert with.
constexpr char kUnregistered[] = "Couldn't convert native value because it's an unregistered structure.";

// Fixture whose context already holds everything RegisterSample registers, so tests can add their
// own types on top of it.
class ConvertToValueTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterSample(context); }

  // Returns the identity's id text. The table appends it to expected enum output: a Phase member
  // set to Cancelled must show as "enum 3" followed by Phase's id.
  std::string Id(const StaticTypeId& identity) const { return identity.id; }

  BindingContext context;
};

// One table row: a member name, a setter that changes only that member of a default Sample, and
// the Show text expected for that member.
struct Row {
  const char* member;
  std::function<void(Sample&)> set;
  std::string expected;  // Show of the member's value
};

TEST_F(ConvertToValueTest, EveryMemberTypeByTable) {
  // Phase's id is fetched once because two rows build their expected text from it.
  const std::string phase = Id(StaticType::Get<Phase>());
  // Rows whose setter does nothing pin down how a default member shows. The two "text" rows cover
  // an embedded NUL, where the expected text ends at the NUL, and the empty string. Map rows
  // expect keys in sorted order.
  const std::vector<Row> rows = {
      {"flag", [](Sample& s) { s.flag = true; }, "true"},
      {"i8", [](Sample& s) { s.i8 = -128; }, "signed -128"},
      {"u8", [](Sample& s) { s.u8 = 255; }, "unsigned 255"},
      {"i16", [](Sample& s) { s.i16 = -32768; }, "signed -32768"},
      {"u16", [](Sample& s) { s.u16 = 65535; }, "unsigned 65535"},
      {"i32", [](Sample& s) { s.i32 = -5; }, "signed -5"},
      {"u32", [](Sample& s) { s.u32 = 4294967295u; }, "unsigned 4294967295"},
      {"i64", [](Sample& s) { s.i64 = std::numeric_limits<int64_t>::min(); }, "signed -9223372036854775808"},
      {"u64", [](Sample& s) { s.u64 = std::numeric_limits<uint64_t>::max(); },
       "unsigned 18446744073709551615"},
      {"f32", [](Sample& s) { s.f32 = 0.1f; }, "float 0.10000000149011612"},
      {"f64", [](Sample& s) { s.f64 = 0.1; }, "float 0.10000000000000001"},
      {"text", [](Sample& s) { s.text = std::string("ab\0cd", 5); }, "string ab"},
      {"text", [](Sample&) {}, "string "},
      {"object", [](Sample&) {}, "empty"},
      {"object",
       [](Sample& s) {
         // A struct holding one member z, whose value is a list with a single false.
         s.object = Struct({{"z", List({Bool(false)})}});
       },
       "{z:[false]}"},
      {"bytes",
       [](Sample& s) {
         s.bytes = {0x68, 0x69};
       },
       "blob 6869"},
      {"texts",
       [](Sample& s) {
         // An empty string inside a list still takes its slot and shows as "string ".
         s.texts = {"a", "", "c"};
       },
       "[string a,string ,string c]"},
      {"objects",
       [](Sample& s) {
         // The default-constructed second element shows as "empty" rather than being dropped.
         s.objects = {Signed(1), {}};
       },
       "[signed 1,empty]"},
      {"inners",
       [](Sample& s) {
         // The default Inner still shows both of its members, count 0 and an empty label.
         s.inners = {{1, "x"}, {}};
       },
       "[{count:signed 1,label:string x},{count:signed 0,label:string }]"},
      {"flags",
       [](Sample& s) {
         s.flags = {true, false};
       },
       "[true,false]"},
      {"shorts",
       [](Sample& s) {
         s.shorts = {-1, 2};
       },
       "[signed -1,signed 2]"},
      {"states", [](Sample& s) { s.states = {Phase::Done}; }, "[enum 4" + phase + "]"},
      {"state", [](Sample& s) { s.state = Phase::Cancelled; }, "enum 3" + phase},
      {"tiny", [](Sample& s) { s.tiny = Tiny::All; }, "enum -1" + Id(StaticType::Get<Tiny>())},
      {"inner",
       [](Sample& s) {
         s.inner = {7, "in"};
       },
       "{count:signed 7,label:string in}"},
      {"counts",
       [](Sample& s) {
         // b is inserted first, yet the expected text lists a first.
         s.counts = {{"b", 2}, {"a", 1}};
       },
       "{a:signed 1,b:signed 2}"},
      {"innerMap",
       [](Sample& s) {
         // The key holds an embedded NUL, and the expected key shows only the part before it.
         s.innerMap = {{std::string("k\0x", 3), {1, ""}}};
       },
       "{k:{count:signed 1,label:string }}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.member) + " -> " + row.expected);
    // A fresh Sample for each row keeps an earlier row's setter from reaching the next row's
    // output.
    Sample sample;
    row.set(sample);
    BindingProperty output;
    ASSERT_TRUE(ConvertToValue(context, output, sample));
    // The output carries one member per registered Sample field, so no member is left out even
    // when its value is empty.
    EXPECT_EQ(output.Size(), context.FindType("Sample")->fields.size());
    // Only the row's own member is checked; every other member keeps its default.
    EXPECT_EQ(Show(output.Member(row.member)), row.expected);
  }
}

// Registration lists b before a, and the value sets b to 2 and a to 1, so the expected text shows
// that member order comes from the names.
TEST_F(ConvertToValueTest, MembersFollowNameOrderNotRegistrationOrder) {
  (void)context.RegisterType<Ordered>("Ordered").Field("b", &Ordered::b).Field("a", &Ordered::a);
  BindingProperty output;
  ASSERT_TRUE(ConvertToValue(context, output, Ordered{2, 1}));
  EXPECT_EQ(Show(output), "{a:signed 1,b:signed 2}");
}

TEST_F(ConvertToValueTest, OmitWhenEmptyLeavesOutEmptyMembersOnly) {
  constexpr uint32_t kOmit = BindingFieldFlags::OmitWhenEmpty;
  (void)context.RegisterType<Omissions>("Omissions")
      .Field("number", &Omissions::number, "", kOmit)
      .Field("flag", &Omissions::flag, "", kOmit)
      .Field("text", &Omissions::text, "", kOmit)
      .Field("texts", &Omissions::texts, "", kOmit)
      .Field("object", &Omissions::object, "", kOmit)
      .Field("real", &Omissions::real, "", kOmit);
  BindingProperty output;
  ASSERT_TRUE(ConvertToValue(context, output, Omissions{}));
  // Every member of a default Omissions is empty, so all six are left out.
  EXPECT_EQ(Show(output), "{}");

  Omissions filled;
  filled.number = 3;
  filled.flag = true;
  filled.text = "t";
  // A vector holding one empty string is not itself empty, so texts is kept.
  filled.texts = {""};
  filled.object = Text("o");
  filled.real = 0.5;
  ASSERT_TRUE(ConvertToValue(context, output, filled));
  // All six members are now non-empty and appear, sorted by name.
  EXPECT_EQ(Show(output),
            "{flag:true,number:signed 3,object:string o,real:float 0.5,text:string t,"
            "texts:[string ]}");
}

TEST_F(ConvertToValueTest, UnregisteredRecordsFailAndLeaveTheOutputAlone) {
  // Neither Unlisted nor Phase is registered in this context: no field may name them.
  BindingContext bare;
  // Each Field call below names a type that bare does not know.
  BindingTypeBuilder builder = bare.RegisterType<Orphans>("Orphans")
                                   .Field("list", &Orphans::list)
                                   .Field("map", &Orphans::map)
                                   .Field("state", &Orphans::state);
  // One error for each rejected field, three in all.
  EXPECT_EQ(builder.Errors().size(), 3u);
  // Rejected fields are not added, so the type ends up with none.
  EXPECT_TRUE(builder.Type().fields.empty());

  // The members' rules, reached without the type they name, fail.
  BindingResult list;
  // The rules are reached directly with no type info. One Unlisted element is enough to make the
  // list fail.
  BindingMemberRules<std::vector<Unlisted>>::ToValue(list, {Unlisted{}}, nullptr, bare);
  EXPECT_EQ(list.ErrorMessage(), kUnregistered);
  BindingResult map;
  BindingMemberRules<std::unordered_map<std::string, Unlisted>>::ToValue(map, {{"k", Unlisted{}}}, nullptr,
                                                                         bare);
  EXPECT_EQ(map.ErrorMessage(), kUnregistered);
  BindingResult state;  // the enumeration member has no identity to carry
  BindingMemberRules<Phase>::ToValue(state, Phase::Idle, nullptr, bare);
  EXPECT_EQ(state.ErrorMessage(), kUnregistered);

  // The output is filled first so the next checks can show that a failed conversion leaves it as
  // it was.
  BindingProperty output = Text("untouched");
  // The fixture context holds Sample but not Unlisted.
  EXPECT_FALSE(ConvertToValue(context, output, Unlisted{}));
  EXPECT_EQ(Show(output), "string untouched");
  BindingResult none;
  // Converting with no type info fails with the same message.
  FromStruct(none, &output, nullptr, context);
  EXPECT_EQ(none.ErrorMessage(), kUnregistered);
}

// With no element to convert, the element type is never needed. An empty list and an empty map of
// Unlisted therefore succeed in a context that lacks it.
TEST_F(ConvertToValueTest, EmptyContainersOfUnregisteredRecordsConvert) {
  BindingContext bare;
  BindingResult list;
  BindingMemberRules<std::vector<Unlisted>>::ToValue(list, {}, nullptr, bare);
  ASSERT_TRUE(list.Ok());
  EXPECT_EQ(Show(list.Value()), "[]");
  BindingResult map;
  BindingMemberRules<std::unordered_map<std::string, Unlisted>>::ToValue(map, {}, nullptr, bare);
  ASSERT_TRUE(map.Ok());
  EXPECT_EQ(Show(map.Value()), "{}");
}

TEST_F(ConvertToValueTest, NestedFailureIsCarriedUpUnchanged) {
  BindingContext own;
  (void)own.RegisterType<Inner>("Inner").Field("count", &Inner::count);
  BindingTypeBuilder builder = own.RegisterType<Holder>("Holder")
                                   .Field("before", &Holder::before)
                                   .Field("inner", &Holder::inner)
                                   .Field("after", &Holder::after);
  // Confirms that all three fields were accepted before the middle one, inner, is changed.
  ASSERT_EQ(builder.Type().fields.size(), 3u);
  // A nested member that cannot convert: its type taken away after registration.
  builder.Type().fields[1].type.typeInfo = nullptr;

  Holder holder;
  BindingProperty output;
  // The top-level call reports the nested failure as false.
  EXPECT_FALSE(ConvertToValue(own, output, holder));
  BindingResult result;
  // Calls FromStruct with Holder's own type so the value the failure leaves behind can be
  // inspected.
  FromStruct(result, &holder, &builder.Type(), own);
  EXPECT_FALSE(result.Ok());
  // The failed member's message comes up unchanged. The value holds only an error member carrying
  // that message; before and after are not in it.
  EXPECT_EQ(Show(result.Value()), std::string("{error:string ") + kUnregistered + "}");
}

// Answers with a mark of its own, to show who converted.
class MarkingConverter final : public BindingFieldConverter {
 public:
  // Reading back is not exercised here, so ToNative does nothing.
  void ToNative(BindingResult& /*status*/, void* /*member*/, const BindingProperty& /*input*/,
                std::string_view /*path*/, const BindingTypeInfo* /*typeInfo*/,
                const BindingContext& /*context*/) const override {}
  // Writes the same string whatever the member holds, so its mark in the output shows that this
  // converter ran.
  void ToValue(BindingResult& result, const void* /*member*/, const BindingTypeInfo* /*typeInfo*/,
               const BindingContext& /*context*/) const override {
    result.Value().SetString("marked");
  }
};

TEST_F(ConvertToValueTest, OptionalMembersGoThroughTheirConverter) {
  BindingTypeBuilder builder =
      context.RegisterType<Ordered>("Ordered").Field("b", &Ordered::b).Field("a", &Ordered::a);
  // fields.back() is a, the field registered last.
  BindingField& a = builder.Type().fields.back();
  // Marks a as optional and gives it the marking converter; b is left as registered.
  a.optional = true;
  a.converter = std::make_unique<MarkingConverter>();
  BindingProperty output;
  ASSERT_TRUE(ConvertToValue(context, output, Ordered{2, 1}));
  // a shows the mark in place of signed 1, while b still shows its own value.
  EXPECT_EQ(Show(output), "{a:string marked,b:signed 2}");
}

}  // namespace
}  // namespace zun
