// Flat values: conversion to and from value trees, malformed input from the
// core, and release of what a flat value owns.
#include "boundary/flat_value_conversion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "binding/binding_context.h"
#include "binding/binding_property.h"
#include "diagnostics/framework_allocator.h"
#include "formats/canonical_text.h"
#include "plugin/framework_types.h"
#include "tests/support/test_core.h"

namespace zun {
namespace {

using testing_core::RecordedFlat;
using testing_core::RecordFlat;

// Starts from EmptyFlatValue, so everything apart from the kind is zero.
FlatValue Flat(FlatKind kind) {
  FlatValue value = EmptyFlatValue();
  value.kind = static_cast<uint32_t>(kind);
  return value;
}

FlatValue FlatSigned(int64_t number) {
  FlatValue value = Flat(FlatKind::Signed);
  value.payload.signedValue = number;
  return value;
}

// The span only points at the data. Whether the value owns it depends on the kind: Borrowed kinds
// never own it, and Owned kinds, collections and structures are freed by ReleaseFlatValue.
FlatValue FlatSpanOf(FlatKind kind, const void* data, uint32_t count) {
  FlatValue value = Flat(kind);
  value.payload.span.data = data;
  value.payload.span.count = count;
  return value;
}

// Packed fields are read by value: assertions must not bind references to them.
const char* ErrorText(const FlatStatus& status) { return status.errorText; }

// The status starts with an empty value, no error text and a zero error flag.
FlatStatus CleanStatus() { return FlatStatus{EmptyFlatValue(), nullptr, 0}; }

// The number of FrameworkAllocator blocks currently live. Tests compare it before and after a
// conversion to show that every owned block was freed exactly once.
uint64_t LiveAllocations() {
  const AllocationCounters counters = ReadAllocationCounters();
  return counters.allocations - counters.frees;
}

// Reads every byte of the object, padding included, so it passes only when the whole value was
// zeroed and not just its fields.
bool AllZero(const FlatValue& value) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
  for (size_t i = 0; i < sizeof(FlatValue); ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Strings are read up to their NUL whatever the count says, as the two string rows with counts 100
// and 1 show. Blobs use the count and keep embedded zero bytes, and null data with a count of 0 is
// accepted.
TEST(FlatToValueTest, EveryKindBecomesItsValue) {
  static const char kText[] = "abc";
  static const uint8_t kBytes[] = {1, 2, 0, 3};
  FlatValue boolean = Flat(FlatKind::Bool);
  // Any non-zero byte counts as true, so 2 is used here rather than 1.
  boolean.payload.boolean = 2;
  FlatValue unsignedValue = Flat(FlatKind::Unsigned);
  // The largest uint64 value must survive the conversion intact.
  unsignedValue.payload.unsignedValue = 18446744073709551615u;
  FlatValue real = Flat(FlatKind::Float);
  real.payload.floatValue = 2.5;
  struct Row {
    const char* name;
    FlatValue source;
    const char* expected;
  };
  const Row rows[] = {
      {"empty", Flat(FlatKind::Empty), "null"},
      {"bool from any non-zero byte", boolean, "true"},
      {"signed", FlatSigned(-7), "i:-7"},
      {"unsigned", unsignedValue, "u:18446744073709551615"},
      {"float", real, "f:2.5"},
      {"borrowed string, length word longer than the text", FlatSpanOf(FlatKind::BorrowedString, kText, 100),
       "\"abc\""},
      {"owned string, length word shorter than the text", FlatSpanOf(FlatKind::OwnedString, kText, 1),
       "\"abc\""},
      {"null text reads as the empty text", FlatSpanOf(FlatKind::BorrowedString, nullptr, 0), "\"\""},
      {"borrowed blob keeps its NUL byte", FlatSpanOf(FlatKind::BorrowedBlob, kBytes, 4), "b:AQIAAw=="},
      {"owned blob", FlatSpanOf(FlatKind::OwnedBlob, kBytes, 2), "b:AQI="},
      {"empty collection", FlatSpanOf(FlatKind::Collection, nullptr, 0), "[]"},
      {"empty structure", FlatSpanOf(FlatKind::Structure, nullptr, 0), "{}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FlatStatus status = CleanStatus();
    BindingProperty target;
    // The target already holds a text, so each row also checks that the conversion replaces an
    // earlier value.
    target.SetString("previous");
    // "<result>" is the name the converter puts into its error messages.
    ASSERT_TRUE(FlatToValue(status, target, row.source, "<result>"));
    EXPECT_EQ(CanonicalText(target), row.expected);
    EXPECT_EQ(status.errorFlag, 0);
  }
}

TEST(FlatToValueTest, ContainersNestAndStructureFieldsFindTheirMembers) {
  static const char kName[] = "name";
  static const char kAlice[] = "alice";
  // The elements live on the stack and are borrowed. The converter copies them into the target
  // tree.
  FlatValue elements[] = {FlatSigned(1), FlatSpanOf(FlatKind::BorrowedString, kAlice, 5)};
  // A third member of 0 marks the name as not owned, because these names are static texts.
  FlatField fields[] = {
      {kName, FlatSpanOf(FlatKind::BorrowedString, kAlice, 5), 0},
      {"list", FlatSpanOf(FlatKind::Collection, elements, 2), 0},
      {kName, FlatSigned(9), 0},  // a repeated name reuses the member
  };
  FlatStatus status = CleanStatus();
  BindingProperty target;
  ASSERT_TRUE(FlatToValue(status, target, FlatSpanOf(FlatKind::Structure, fields, 3), "<result>"));
  // Members come out in name order, and the second 'name' field has overwritten "alice" with 9.
  EXPECT_EQ(CanonicalText(target), "{\"list\":[i:1,\"alice\"],\"name\":i:9}");
}

TEST(FlatToValueTest, UnknownKindFailsWithTheIncompatibleTypeMessage) {
  FlatStatus status = CleanStatus();
  // The status already holds an owned string before the call, so the test can see that a failure
  // frees it.
  status.value = FlatSpanOf(FlatKind::OwnedString, FrameworkAllocator::DuplicateText("held"), 4);
  BindingProperty target;
  // Kind 11 is not one of the kinds the converter handles.
  EXPECT_FALSE(FlatToValue(status, target, Flat(static_cast<FlatKind>(11)), "<result>"));
  ASSERT_NE(ErrorText(status), nullptr);
  EXPECT_STREQ(ErrorText(status),
               "Couldn't assign value to '<result>' of type object because the input is of an incompatible "
               "type ''.");
  EXPECT_EQ(status.errorFlag, 1);
  // On failure the converter releases the status's old value and zeroes it, so the duplicated text
  // does not leak.
  EXPECT_TRUE(AllZero(status.value)) << "the status's value was released";
  // ReleaseFlatStatus frees the error text and sets the pointer to null.
  ReleaseFlatStatus(status);
  EXPECT_EQ(ErrorText(status), nullptr);
}

TEST(FlatToValueTest, FailingThirdElementKeepsTheFirstTwo) {
  // Only the third element is bad. The fourth is valid, so reading it would show in the target's
  // size.
  FlatValue elements[] = {FlatSigned(1), FlatSigned(2), Flat(static_cast<FlatKind>(99)), FlatSigned(4)};
  FlatStatus status = CleanStatus();
  BindingProperty target;
  EXPECT_FALSE(FlatToValue(status, target, FlatSpanOf(FlatKind::Collection, elements, 4), "items"));
  ASSERT_NE(ErrorText(status), nullptr);
  EXPECT_STREQ(
      ErrorText(status),
      "Couldn't assign value to 'items' of type object because the input is of an incompatible type ''.");
  ASSERT_GE(target.Size(), 2u);
  EXPECT_EQ(target.Element(0).GetSigned(), 1);
  EXPECT_EQ(target.Element(1).GetSigned(), 2);
  // Up to three entries are allowed, leaving room for a slot made for the failing element, but the
  // fourth is never read.
  EXPECT_LE(target.Size(), 3u) << "nothing after the failure is read";
  ReleaseFlatStatus(status);
}

TEST(FlatToValueTest, MalformedInputFailsWithAMessage) {
  // A null name pointer is what makes this field malformed.
  FlatField unnamed[] = {{nullptr, FlatSigned(1), 0}};
  struct Row {
    const char* name;
    FlatValue source;
    const char* message;
  };
  // A non-zero count with null data is refused for collections, structures and blobs alike. A
  // count of 0 with null data was accepted in the first test.
  const Row rows[] = {
      {"collection entries at null", FlatSpanOf(FlatKind::Collection, nullptr, 3),
       "Couldn't assign value to 'p' because the input collection has 3 entries at a null address."},
      {"structure entries at null", FlatSpanOf(FlatKind::Structure, nullptr, 1),
       "Couldn't assign value to 'p' because the input structure has 1 entries at a null address."},
      {"blob bytes at null", FlatSpanOf(FlatKind::OwnedBlob, nullptr, 8),
       "Couldn't assign value to 'p' because the input blob has 8 entries at a null address."},
      {"field without a name", FlatSpanOf(FlatKind::Structure, unnamed, 1),
       "Couldn't assign value to 'p' because a field of the input structure has no name."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FlatStatus status = CleanStatus();
    BindingProperty target;
    EXPECT_FALSE(FlatToValue(status, target, row.source, "p"));
    ASSERT_NE(ErrorText(status), nullptr);
    EXPECT_STREQ(ErrorText(status), row.message);
    ReleaseFlatStatus(status);
  }
}

TEST(FlatToValueTest, CountBeyondAddressableMemoryFails) {
  // With a 64-bit size_t, 0xFFFFFFFF entries times sizeof(FlatField) always fits in memory, so the
  // check can only be reached on 32-bit builds. There it must fail before reading past the single
  // field behind the pointer.
  if constexpr (sizeof(size_t) > 4) {
    GTEST_SKIP() << "a 32-bit count always fits the address space of this build";
  } else {
    FlatField field{"a", FlatSigned(1), 0};
    FlatStatus status = CleanStatus();
    BindingProperty target;
    EXPECT_FALSE(FlatToValue(status, target, FlatSpanOf(FlatKind::Structure, &field, 0xFFFFFFFFu), "p"));
    ASSERT_NE(ErrorText(status), nullptr);
    EXPECT_STREQ(
        ErrorText(status),
        "Couldn't assign value to 'p' because the input structure claims more entries (4294967295) than "
        "memory can hold.");
    ReleaseFlatStatus(status);
  }
}

// A chain of `depth` collections, each holding the next; the innermost holds 1.
std::vector<FlatValue> NestedCollections(size_t depth) {
  // The elements point into the vector's own buffer. Returning the vector moves or elides it,
  // which keeps that buffer, so the pointers stay valid. For a depth of 2, entry 0 points to entry
  // 1, which points to entry 2 holding 1, giving [[1]].
  std::vector<FlatValue> chain(depth + 1);
  chain[depth] = FlatSigned(1);
  // Counts i down from depth-1 to 0; testing before decrementing avoids the wrap of an unsigned
  // index.
  for (size_t i = depth; i-- > 0;) chain[i] = FlatSpanOf(FlatKind::Collection, &chain[i + 1], 1);
  return chain;
}

// The first call succeeds and leaves the status clean, so one status can be reused for the refusal
// that follows.
TEST(FlatToValueTest, NestingStopsAtTheReadersLimit) {
  const std::vector<FlatValue> deepest = NestedCollections(512);
  FlatStatus status = CleanStatus();
  BindingProperty accepted;
  EXPECT_TRUE(FlatToValue(status, accepted, deepest[0], "p"));

  // 513 nested collections is one more than the limit, and the inner 1 is never reached.
  const std::vector<FlatValue> tooDeep = NestedCollections(513);
  BindingProperty refused;
  EXPECT_FALSE(FlatToValue(status, refused, tooDeep[0], "p"));
  ASSERT_NE(ErrorText(status), nullptr);
  EXPECT_STREQ(ErrorText(status),
               "Couldn't assign value to 'p' because the input is nested deeper than 512 levels.");
  ReleaseFlatStatus(status);
}

TEST(ValueToFlatTest, ScalarsTextsAndBlobs) {
  BindingProperty values[6];
  values[0].SetBool(true);
  values[1].SetSigned(-3);
  values[2].SetUnsigned(7);
  values[3].SetFloat(0.25);
  values[4].SetString("text");
  values[5].SetBlob(std::vector<uint8_t>{9, 0, 8});
  const FlatKind kinds[] = {FlatKind::Bool,  FlatKind::Signed,      FlatKind::Unsigned,
                            FlatKind::Float, FlatKind::OwnedString, FlatKind::OwnedBlob};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(values[i].KindName());
    FlatValue flat = EmptyFlatValue();
    // Without a context, enums have no names available. Here only plain kinds are converted.
    EXPECT_TRUE(ValueToFlat(flat, values[i], nullptr));
    // RecordFlat copies the flat value into test-side fields, so the checks do not read the flat
    // value's unions directly.
    const RecordedFlat recorded = RecordFlat(flat);
    EXPECT_EQ(recorded.kind, kinds[i]);
    // The span is read before ReleaseFlatValue zeroes the value at the end of each pass.
    const FlatSpan span = flat.payload.span;
    switch (i) {
      case 0:
        EXPECT_TRUE(recorded.boolValue);
        break;
      case 1:
        EXPECT_EQ(recorded.signedValue, -3);
        break;
      case 2:
        EXPECT_EQ(recorded.unsignedValue, 7u);
        break;
      case 3:
        EXPECT_EQ(recorded.floatValue, 0.25);
        break;
      case 4:
        EXPECT_EQ(recorded.text, "text");
        // The byte just after the four characters of "text" must be the terminator.
        EXPECT_EQ(static_cast<const char*>(span.data)[4], '\0') << "owned texts are NUL-terminated";
        break;
      default:
        // The blob holds a zero byte, so it is compared as a 3-byte string built with an explicit
        // length.
        EXPECT_EQ(recorded.text, std::string("\x09\x00\x08", 3));
        break;
    }
    ReleaseFlatValue(flat);
  }
}

TEST(ValueToFlatTest, EnumsByNameWithAContextAndSignedWithout) {
  BindingContext context;
  RegisterFrameworkTypes(context);
  // The enum type is registered by RegisterFrameworkTypes. Its value names are only reachable
  // through the context.
  const StaticTypeId& type = StaticType::Get<Client::PluginResourceEventType>();
  struct Row {
    const char* name;
    int32_t value;
    bool withContext;
    FlatKind kind;
    const char* text;
    int64_t number;
  };
  // A known value with a context becomes an owned name text. An unknown value falls back to
  // Signed, and no context always gives Signed. An int32 of -1 becomes int64 -1, not 4294967295.
  const Row rows[] = {
      {"known value, context", 1, true, FlatKind::OwnedString, "Update", 0},
      {"unknown value, context", 7, true, FlatKind::Signed, "", 7},
      {"known value, no context", 2, false, FlatKind::Signed, "", 2},
      {"-1 sign-extended", -1, false, FlatKind::Signed, "", -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BindingProperty value;
    // The type identity is passed by address, and the context looks up names through it.
    value.SetEnum(row.value, &type);
    FlatValue flat = EmptyFlatValue();
    EXPECT_TRUE(ValueToFlat(flat, value, row.withContext ? &context : nullptr));
    const RecordedFlat recorded = RecordFlat(flat);
    EXPECT_EQ(recorded.kind, row.kind);
    EXPECT_EQ(recorded.text, row.text);
    EXPECT_EQ(recorded.signedValue, row.number);
    ReleaseFlatValue(flat);
  }
}

// Members are created in the order zeta, alpha, mid, while the flat fields are expected in name
// order.
TEST(ValueToFlatTest, StructuresOwnTheirNamesInMemberOrderAndRoundTrip) {
  BindingProperty value;
  value.Member("zeta").Append().SetString("z");
  value.Member("alpha").SetSigned(1);
  value.Member("mid").Member("inner").SetBool(false);
  FlatValue flat = EmptyFlatValue();
  EXPECT_TRUE(ValueToFlat(flat, value, nullptr));
  const RecordedFlat recorded = RecordFlat(flat);
  EXPECT_EQ(recorded.kind, FlatKind::Structure);
  EXPECT_EQ(recorded.names, (std::vector<std::string>{"alpha", "mid", "zeta"}));
  // Every name is a copy owned by the flat value, with a flag of 1, so ReleaseFlatValue frees it.
  EXPECT_EQ(recorded.ownsNames, (std::vector<uint8_t>{1, 1, 1}));
  ASSERT_EQ(recorded.children.size(), 3u);
  // The third child is "zeta", which holds a one-element collection.
  EXPECT_EQ(recorded.children[2].kind, FlatKind::Collection);

  FlatStatus status = CleanStatus();
  BindingProperty back;
  // Converting back and comparing canonical texts shows that nothing is lost or reordered in
  // either direction.
  ASSERT_TRUE(FlatToValue(status, back, flat, "<result>"));
  EXPECT_EQ(CanonicalText(back), CanonicalText(value));
  ReleaseFlatValue(flat);
}

TEST(ValueToFlatTest, ReleasesWhatTheTargetHeldEvenForAnEmptySource) {
  BindingProperty text;
  text.SetString("owned");
  FlatValue flat = EmptyFlatValue();
  // This count is taken before the flat value owns anything, so it is the level to return to.
  const uint64_t before = LiveAllocations();
  EXPECT_TRUE(ValueToFlat(flat, text, nullptr));
  EXPECT_GT(LiveAllocations(), before);
  // Converting an empty property into a flat value that holds an owned string first frees that
  // string, then leaves the flat value all zero.
  EXPECT_TRUE(ValueToFlat(flat, BindingProperty(), nullptr));
  EXPECT_TRUE(AllZero(flat));
  EXPECT_EQ(LiveAllocations(), before);
}

// Rows with a source are made by ValueToFlat and own their memory. The borrowed rows point at
// static text that must not be freed. Every row must end zeroed and with the live count back where
// it started.
TEST(ReleaseFlatValueTest, FreesEveryOwnedKindAndZeroesTheValue) {
  static const char kBorrowed[] = "borrowed";
  BindingProperty tree;
  tree.Member("list").Append().SetString("s");
  tree.Member("list").Append().SetBlob(std::vector<uint8_t>{1});
  tree.Member("blob").SetBlob(std::vector<uint8_t>{1, 2, 3});
  BindingProperty text;
  text.SetString("t");
  BindingProperty blob;
  blob.SetBlob(std::vector<uint8_t>{4});
  BindingProperty list;
  list.Append().SetSigned(1);
  struct Row {
    const char* name;
    const BindingProperty* source;  // null: a borrowed value made by hand
    FlatKind borrowedKind;
  };
  const Row rows[] = {
      {"owned string", &text, FlatKind::Empty},
      {"owned blob", &blob, FlatKind::Empty},
      {"collection", &list, FlatKind::Empty},
      {"structure with nested owned kinds", &tree, FlatKind::Empty},
      {"borrowed string", nullptr, FlatKind::BorrowedString},
      {"borrowed blob", nullptr, FlatKind::BorrowedBlob},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const uint64_t before = LiveAllocations();
    FlatValue flat = EmptyFlatValue();
    if (row.source != nullptr) {
      EXPECT_TRUE(ValueToFlat(flat, *row.source, nullptr));
    } else {
      flat = FlatSpanOf(row.borrowedKind, kBorrowed, 8);
    }
    ReleaseFlatValue(flat);
    EXPECT_TRUE(AllZero(flat));
    EXPECT_EQ(LiveAllocations(), before);
  }
}

TEST(ReleaseFlatValueTest, FieldNamesAreFreedOnlyWhenOwned) {
  const uint64_t before = LiveAllocations();
  // The field array comes from FrameworkAllocator because releasing a structure frees its field
  // array as well.
  auto* fields = static_cast<FlatField*>(FrameworkAllocator::Allocate(2 * sizeof(FlatField)));
  ASSERT_NE(fields, nullptr);
  // A third member of 1 marks the duplicated name as owned by the field.
  fields[0] = FlatField{FrameworkAllocator::DuplicateText("owned"), FlatSigned(1), 1};
  fields[1] = FlatField{"static", FlatSigned(2), 0};  // freeing it would be fatal under the sanitizer
  FlatValue flat = FlatSpanOf(FlatKind::Structure, fields, 2);
  ReleaseFlatValue(flat);
  EXPECT_TRUE(AllZero(flat));
  // The live count returns to its start only if the array and the owned name were freed and the
  // static name was not.
  EXPECT_EQ(LiveAllocations(), before);
}

}  // namespace
}  // namespace zun
