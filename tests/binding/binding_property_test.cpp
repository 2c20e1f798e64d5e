// Binding values: kinds and getters, containers, member order, interning,
// deep copy and move, and the blocks a tree takes from its heap.
#include "binding/binding_property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "binding/static_type.h"
#include "platform/virtual_memory.h"

namespace zun {
namespace {

// Gathers member names in the order Members() yields them, so a test can compare the iteration
// order itself against an expected vector.
std::vector<std::string> MemberNames(const BindingProperty& value) {
  std::vector<std::string> names;
  for (auto [name, member] : value.Members()) names.emplace_back(name);
  return names;
}

// A root that has no heap yet holds no interned text, so null comes back without asking a heap.
const InternedString* Interned(const BindingProperty& root, std::string_view text) {
  return root.Heap() != nullptr ? root.Heap()->FindInterned(text) : nullptr;
}

TEST(BindingKindTest, NamesByTag) {
  const char* expected[] = {"empty", "bool", "signed",     "unsigned",  "float", "string",
                            "blob",  "enum", "collection", "structure", ""};
  // Tags 0 through 9 name the ten kinds in tag order. Tag 10, the first past them, and tag 255
  // both give an empty name rather than failing.
  for (uint8_t tag = 0; tag < 11; ++tag) EXPECT_STREQ(BindingKindName(tag), expected[tag]) << int(tag);
  EXPECT_STREQ(BindingKindName(255), "");
}

TEST(BindingPropertyTest, NewValueIsAnEmptyRootWithoutHeap) {
  // A default value is an Empty root. It counts as owning its heap even though no heap exists yet.
  BindingProperty value;
  EXPECT_EQ(value.Kind(), BindingKind::Empty);
  EXPECT_TRUE(value.OwnsHeap());
  EXPECT_EQ(value.Heap(), nullptr);
  EXPECT_EQ(value.Size(), 0u);
  EXPECT_TRUE(value.IsEmptyValue());
}

TEST(BindingPropertyTest, ScalarsNeedNoHeapAndGettersKeepToTheirKind) {
  // Each getter returns its argument as a fallback when the value is of another kind; nothing is
  // converted. A scalar reports a size of 1.
  BindingProperty value;
  value.SetSigned(-5);
  EXPECT_EQ(value.Kind(), BindingKind::Signed);
  EXPECT_EQ(value.GetSigned(), -5);
  EXPECT_EQ(value.GetUnsigned(77), 77u) << "no conversion between kinds";
  EXPECT_EQ(value.Size(), 1u);

  value.SetUnsigned(5);
  EXPECT_EQ(value.GetSigned(-1), -1);
  EXPECT_EQ(value.GetUnsigned(), 5u);

  // The 32-bit overloads widen to the 64-bit kinds. -2 stays -2 through sign extension, and
  // 0xFFFFFFFF stays positive as an unsigned value.
  value.SetSigned(int32_t{-2});
  EXPECT_EQ(value.GetSigned(), -2) << "32-bit integers are sign-extended";
  value.SetUnsigned(uint32_t{0xFFFFFFFF});
  EXPECT_EQ(value.GetUnsigned(), 0xFFFFFFFFu);

  value.SetBool(true);
  EXPECT_TRUE(value.GetBool());
  // After SetBool, GetFloat gives its fallback of 2.5. After SetFloat, GetBool(true) gives true,
  // its fallback, and not a truth value derived from 1.25.
  EXPECT_EQ(value.GetFloat(2.5), 2.5);
  value.SetFloat(1.25);
  EXPECT_EQ(value.GetFloat(), 1.25);
  EXPECT_TRUE(value.GetBool(true));
  EXPECT_EQ(value.GetString("fallback"), "fallback");
  // None of the scalar setters above needed storage outside the value, so the root still has no
  // heap.
  EXPECT_EQ(value.Heap(), nullptr);
}

TEST(BindingPropertyTest, BlobsAndEnums) {
  BindingProperty value;
  std::vector<uint8_t> bytes = {1, 2, 3};
  // The blob's size is its byte count. Changing the source vector afterwards must not reach the
  // stored bytes.
  value.SetBlob(bytes);
  EXPECT_EQ(value.Kind(), BindingKind::Blob);
  EXPECT_EQ(value.Size(), 3u);
  bytes[0] = 9;
  EXPECT_EQ(value.GetBlob()[0], 1) << "a copied blob is independent of its source";

  value.SetBlob(std::vector<uint8_t>{4, 5});
  ASSERT_EQ(value.GetBlob().size(), 2u);
  EXPECT_EQ(value.GetBlob()[1], 5);

  // The type entry serves only as a pointer that GetEnum must hand back unchanged.
  const StaticTypeId& type = StaticType::Get<int>();
  value.SetEnum(3, &type);
  EXPECT_EQ(value.Kind(), BindingKind::Enum);
  EXPECT_EQ(value.GetEnum().value, 3);
  EXPECT_EQ(value.GetEnum().type, &type);
  EXPECT_EQ(value.Size(), 1u);
  // An enum has a size of 1, and reading it as a blob gives the empty fallback.
  EXPECT_TRUE(value.GetBlob().empty());
}

TEST(BindingPropertyTest, IsEmptyValueByKind) {
  struct Row {
    const char* label;
    void (*set)(BindingProperty&);
    bool empty;
  };
  // Each row sets a fresh value one way and states whether it counts as empty. -0.0 counts as
  // empty but NaN does not. A container holding one Empty child is not empty.
  const Row rows[] = {
      {"empty", [](BindingProperty&) {}, true},
      {"false", [](BindingProperty& v) { v.SetBool(false); }, true},
      {"true", [](BindingProperty& v) { v.SetBool(true); }, false},
      {"signed 0", [](BindingProperty& v) { v.SetSigned(0); }, true},
      {"signed -1", [](BindingProperty& v) { v.SetSigned(-1); }, false},
      {"unsigned 0", [](BindingProperty& v) { v.SetUnsigned(0); }, true},
      {"float -0.0", [](BindingProperty& v) { v.SetFloat(-0.0); }, true},
      {"float NaN", [](BindingProperty& v) { v.SetFloat(std::nan("")); }, false},
      {"float 0.5", [](BindingProperty& v) { v.SetFloat(0.5); }, false},
      {"string \"\"", [](BindingProperty& v) { v.SetString(""); }, true},
      {"string x", [](BindingProperty& v) { v.SetString("x"); }, false},
      {"blob none", [](BindingProperty& v) { v.SetBlob(std::vector<uint8_t>{}); }, true},
      {"enum 0", [](BindingProperty& v) { v.SetEnum(0, nullptr); }, true},
      {"enum 2", [](BindingProperty& v) { v.SetEnum(2, nullptr); }, false},
      {"collection none", [](BindingProperty& v) { v.MakeCollection(); }, true},
      {"collection of Empty", [](BindingProperty& v) { (void)v.Append(); }, false},
      {"structure none", [](BindingProperty& v) { v.MakeStructure(); }, true},
      {"structure of Empty", [](BindingProperty& v) { (void)v.Member("a"); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    BindingProperty value;
    row.set(value);
    // A fresh value per row keeps one row's kind or heap from leaking into the next.
    EXPECT_EQ(value.IsEmptyValue(), row.empty);
  }
}

TEST(BindingPropertyTest, EmptyStringIsAStringButNothingIsInterned) {
  // The empty text gets the String kind without interning anything, so no heap is made. Its data
  // still points at a NUL terminator. A null char pointer gives the same empty String.
  BindingProperty value;
  value.SetString("");
  EXPECT_EQ(value.Kind(), BindingKind::String);
  EXPECT_EQ(value.Size(), 0u);
  EXPECT_EQ(value.Heap(), nullptr);
  EXPECT_STREQ(value.GetString().data(), "");
  value.SetString(static_cast<const char*>(nullptr));
  EXPECT_EQ(value.Kind(), BindingKind::String);
  EXPECT_EQ(value.Size(), 0u);
}

TEST(BindingPropertyTest, StringsKeepTheBytesBeforeTheFirstNul) {
  BindingProperty value;
  // Text is cut at the first NUL: "ab\0cd" stores "ab" with size 2. Member names are cut the same
  // way, so "key\0other" finds the member "key".
  value.SetString(std::string_view("ab\0cd", 5));
  EXPECT_EQ(value.GetString(), "ab");
  EXPECT_EQ(value.Size(), 2u);
  EXPECT_EQ(value.GetString().data()[2], '\0') << "texts are NUL-terminated";

  (void)value.Member(std::string_view("key\0tail", 8));
  EXPECT_EQ(MemberNames(value), std::vector<std::string>{"key"});
  EXPECT_NE(value.FindMember(std::string_view("key\0other", 9)), nullptr);
}

TEST(BindingPropertyTest, EqualTextsOfATreeShareOneRecord) {
  // Two elements set to the same text, one from a literal and one from a std::string, must point
  // at one record: refCount is 2 and both data pointers are equal.
  BindingProperty root;
  BindingProperty& first = root.Append();
  first.SetString("shared");
  BindingProperty& second = root.Append();
  second.SetString(std::string("shared"));
  const InternedString* record = Interned(root, "shared");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->refCount, 2u);
  // The record's hash is the 32-bit FNV-1a of its bytes.
  EXPECT_EQ(record->Hash(), Fnv1a32("shared"));
  EXPECT_EQ(root.Element(0).GetString().data(), root.Element(1).GetString().data());

  (void)root.Append().Member("shared");
  // A member name is interned in the same pool as string values, so "shared" gains a third
  // reference.
  EXPECT_EQ(record->refCount, 3u) << "a member name shares the record of the same text";

  root.Element(0).Reset();
  // Releasing one reference leaves the other element's text readable, since the record still has a
  // reference.
  EXPECT_EQ(root.Element(1).GetString(), "shared");
  root.Element(1).Reset();
  root.Element(2).Reset();
  // Once all three references are gone, the record itself is freed and the pool is empty.
  EXPECT_EQ(Interned(root, "shared"), nullptr) << "the last release frees the record";
  EXPECT_EQ(root.Heap()->InternedCount(), 0u);
}

TEST(BindingPropertyTest, MembersIterateInUnsignedByteOrder) {
  BindingProperty value;
  // Inserted out of order. The expected order is: "" first, 'B' (0x42) before 'a' (0x61), each
  // prefix before its extensions, and the name led by byte 0xC3 last because it is above 'z' as an
  // unsigned byte.
  for (const char* name : {"b", "a", "\xC3\xA9t\xC3\xA9", "abc", "zz", "ab", "B", ""}) {
    value.Member(name).SetString(name);
  }
  const std::vector<std::string> expected = {"", "B", "a", "ab", "abc", "b", "zz", "\xC3\xA9t\xC3\xA9"};
  EXPECT_EQ(MemberNames(value), expected);
  for (auto [name, member] : value.Members()) EXPECT_EQ(member.GetString(), name);
  EXPECT_EQ(value.Size(), expected.size());
}

// Names around eight bytes long and sharing their first eight bytes, where
// the comparison of leading bytes alone cannot decide, among many members.
TEST(BindingPropertyTest, ManyMembersKeepOrderAndLookupAcrossSharedBeginnings) {
  // Names that are shorter than, equal to or longer than eight bytes and tie on their first eight
  // bytes. The 0x80 and 0xFF bytes catch a signed comparison.
  std::vector<std::string> names = {"abcdefgh",  "abcdefg",           "abcdefghi",        "abcdefgh\xFF",
                                    "abcdefgha", "abcdefgi",          "abcdefg\x80",      "\xFF",
                                    "\x7F",      "abcdefghabcdefghz", "abcdefghabcdefgh", "abcdefghabcdefghy",
                                    "b",         "abcdefgg\xFF\xFF"};
  // Since 37 and 200 are coprime, i * 37 % 200 yields each of 0..199 once in scrambled order: i=1
  // gives 37, i=6 gives 222 % 200 = 22.
  for (int i = 0; i < 200; ++i) names.push_back("member" + std::to_string(i * 37 % 200));
  BindingProperty value;
  for (size_t i = 0; i < names.size(); ++i) value.Member(names[i]).SetSigned(static_cast<int64_t>(i));

  std::vector<std::string> expected = names;
  const auto unsignedLess = [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  };
  // The expected order comes from comparing bytes as unsigned char, matching the order the
  // structure is required to keep.
  std::sort(expected.begin(), expected.end(), [&](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), unsignedLess);
  });
  EXPECT_EQ(MemberNames(value), expected);
  // Every name must be found holding the index it was set with; all names in the list are
  // distinct.
  for (size_t i = 0; i < names.size(); ++i) {
    const BindingProperty* member = value.FindMember(names[i]);
    ASSERT_NE(member, nullptr) << names[i];
    EXPECT_EQ(member->GetSigned(), static_cast<int64_t>(i)) << names[i];
  }
  // Each absent key either shares a long beginning with present names, differs from one only in
  // its last byte, or ("member200", "a") lies just outside the generated set.
  for (const char* absent :
       {"abcdefgh\x01", "abcdefghj", "abcdefghabcdefg", "abcdefghabcdefghx", "member200", "a"}) {
    EXPECT_EQ(value.FindMember(absent), nullptr) << absent;
  }
  EXPECT_EQ(value.Size(), names.size()) << "writing an existing name inserts nothing";
  (void)value.Member("abcdefghi");
  EXPECT_EQ(value.Size(), names.size());
}

// Many structures of one tree take names from one pool: most in the order
// of the structure before (where a member went last time is guessed), some
// reordered, shortened, grown past one leaf or repeating a name. Each must
// hold exactly its own names in byte order, each with the value set last.
TEST(BindingPropertyTest, StructuresBuiltAlikeOrNotHoldTheirOwnNames) {
  std::vector<std::string> pool;
  // 7 and 48 are coprime, so i * 7 % 48 numbers the pool 0..47 once each. Every third entry gets
  // the "profile_" beginning: i=3 gives "profile_21".
  for (int i = 0; i < 48; ++i) pool.push_back((i % 3 == 0 ? "profile_" : "n") + std::to_string(i * 7 % 48));
  BindingProperty root;
  std::vector<std::map<std::string, int64_t>> expected;
  // A fixed linear congruential generator makes all 300 structures the same on every run.
  // next(bound) takes the bits from 16 up, modulo bound.
  uint32_t random = 12345;
  auto next = [&random](uint32_t bound) {
    random = random * 1103515245u + 12345u;
    return (random >> 16) % bound;
  };
  // Each structure takes the first 4 to 47 pool names, since 4 + next(44) ranges over 4..47. Every
  // fifth structure swaps its first name with a random one, every seventh repeats a name at the
  // end, and every eleventh is reversed.
  for (int s = 0; s < 300; ++s) {
    std::vector<std::string> names(pool.begin(),
                                   pool.begin() + 4 + next(static_cast<uint32_t>(pool.size() - 4)));
    if (s % 5 == 1) std::swap(names[0], names[next(static_cast<uint32_t>(names.size()))]);
    if (s % 7 == 2) names.push_back(names[next(static_cast<uint32_t>(names.size()))]);
    if (s % 11 == 3) std::reverse(names.begin(), names.end());
    BindingProperty& structure = root.Append();
    structure.MakeStructure();
    std::map<std::string, int64_t>& want = expected.emplace_back();
    for (const std::string& name : names) {
      // The value is the number of distinct names set so far times 1000, plus the name's length. A
      // repeated name is overwritten with a new value, and the map records that last value as
      // well.
      const int64_t value = static_cast<int64_t>(want.size() * 1000 + name.size());
      structure.Member(name).SetSigned(value);
      want[name] = value;
    }
  }
  for (size_t s = 0; s < expected.size(); ++s) {
    SCOPED_TRACE(s);
    std::vector<std::string> wantNames;
    for (const auto& [name, value] : expected[s]) wantNames.push_back(name);
    // Each structure must hold exactly the names of its map, in the map's sorted order, each with
    // its last value.
    const BindingProperty& structure = root.Element(s);
    ASSERT_EQ(MemberNames(structure), wantNames);
    for (const auto& [name, value] : expected[s])
      EXPECT_EQ(structure.Member(name).GetSigned(), value) << name;
  }
  // Every name's record counts each member named by it, and no other.
  for (const std::string& name : pool) {
    // A name repeated within one structure is one member, so each structure counts at most once.
    // The record exists only if some structure uses the name, and its refCount equals that count.
    uint32_t members = 0;
    for (const auto& want : expected) members += want.count(name) != 0 ? 1u : 0u;
    const InternedString* record = Interned(root, name);
    ASSERT_EQ(record != nullptr, members != 0) << name;
    if (record != nullptr) {
      EXPECT_EQ(record->refCount, members) << name;
    }
  }
}

TEST(BindingPropertyTest, ReadingAMissingMemberDoesNotAddIt) {
  BindingProperty value;
  value.Member("present").SetSigned(1);
  const BindingProperty& readOnly = value;
  // A const read of a missing name returns the shared EmptyValue() object and inserts nothing.
  const BindingProperty& missing = readOnly.Member("absent");
  EXPECT_EQ(&missing, &BindingProperty::EmptyValue());
  EXPECT_EQ(value.FindMember("absent"), nullptr);
  EXPECT_EQ(value.Size(), 1u);
  EXPECT_EQ(readOnly.Member("present").GetSigned(), 1);

  (void)value.Member("absent");
  EXPECT_EQ(value.Size(), 2u) << "writing inserts";
  EXPECT_EQ(value.Member("absent").Kind(), BindingKind::Empty);

  BindingProperty scalar;
  scalar.SetSigned(4);
  // Const reads on a scalar, by name or by index, also return EmptyValue() instead of converting
  // the scalar.
  EXPECT_EQ(&std::as_const(scalar).Member("x"), &BindingProperty::EmptyValue());
  EXPECT_EQ(&std::as_const(scalar).Element(0), &BindingProperty::EmptyValue());
}

// From an Empty value, and from a collection that has no element yet (and so
// no header): element 0 takes a shorter way there than any later one.
TEST(BindingPropertyTest, WritingAnElementPastTheEndFillsWithEmpty) {
  // The same checks run on a plain Empty value and on a made collection that has no element yet.
  for (const bool madeCollection : {false, true}) {
    SCOPED_TRACE(madeCollection ? "made collection" : "Empty value");
    BindingProperty value;
    if (madeCollection) value.MakeCollection();
    // Writing element 5 of nothing fills elements 0..4 with Empty values, giving a size of 6.
    value.Element(5).SetSigned(5);
    ASSERT_EQ(value.Size(), 6u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(value.Element(i).Kind(), BindingKind::Empty) << i;
    EXPECT_EQ(std::as_const(value).Element(5).GetSigned(), 5);
    // A const read one past the end returns EmptyValue() and does not grow the collection.
    EXPECT_EQ(&std::as_const(value).Element(6), &BindingProperty::EmptyValue());
    EXPECT_EQ(value.Size(), 6u);

    BindingProperty first;
    if (madeCollection) first.MakeCollection();
    // Element(0) as the very first write, then Append must continue after it at indexes 1 and 2.
    first.Element(0).SetSigned(7);
    first.Append().SetSigned(8);
    first.Append().SetSigned(9);
    ASSERT_EQ(first.Size(), 3u);
    EXPECT_EQ(first.Element(0).GetSigned(), 7);
    EXPECT_EQ(first.Element(2).GetSigned(), 9);
  }
}

TEST(BindingPropertyTest, SetterReplacesAContainerAndMakeKeepsIt) {
  BindingProperty value;
  value.Append().SetSigned(1);
  // Making the kind a value already has keeps its contents. Making another kind replaces them, so
  // the one element is dropped when the value becomes a structure.
  value.MakeCollection();
  EXPECT_EQ(value.Size(), 1u) << "an existing collection is kept";
  value.MakeStructure();
  EXPECT_EQ(value.Kind(), BindingKind::Structure);
  EXPECT_EQ(value.Size(), 0u);
  value.Member("m").SetBool(true);
  // A scalar setter on a structure gives its members block back to the heap, so no block of that
  // size remains in use.
  value.SetSigned(3);
  EXPECT_EQ(value.Kind(), BindingKind::Signed);
  EXPECT_EQ(value.Heap()->Blocks().UsedBlockCount(sizeof(BindingMembers)), 0u);
}

TEST(BindingPropertyTest, GrowingCollectionKeepsChildrenInTheTree) {
  BindingProperty root;
  // Each append may move the collection's storage. The children must keep their members and their
  // place in the root's tree.
  for (int i = 0; i < 100; ++i) {
    BindingProperty& element = root.Append();
    element.Member("index").SetSigned(i);
    element.Member("name").SetString("n" + std::to_string(i));
  }
  ASSERT_EQ(root.Size(), 100u);
  int i = 0;
  for (const BindingProperty& element : root.Elements()) {
    // Elements are not roots: each shares the root's heap and owns none.
    EXPECT_FALSE(element.OwnsHeap());
    EXPECT_EQ(element.Heap(), root.Heap());
    EXPECT_EQ(element.Member("index").GetSigned(), i);
    EXPECT_EQ(element.Member("name").GetString(), "n" + std::to_string(i));
    ++i;
  }
  // The name "index" is interned once and referenced by all 100 elements.
  EXPECT_EQ(Interned(root, "index")->refCount, 100u);
}

// A collection is made in place of any value: an Empty value of a tree (the
// readers' way, inline), a root with no heap yet, a text, a structure.
TEST(BindingPropertyTest, MakeCollectionTurnsAnyValueIntoAnEmptyCollection) {
  struct Row {
    const char* label;
    BindingProperty& (*target)(BindingProperty& root);
  };
  // Each row picks a value of a different starting kind in a fresh root, turns it into a
  // collection, reserves room and appends.
  const Row rows[] = {
      {"root without heap", [](BindingProperty& root) -> BindingProperty& { return root; }},
      {"Empty member", [](BindingProperty& root) -> BindingProperty& { return root.Member("m"); }},
      {"Empty element", [](BindingProperty& root) -> BindingProperty& { return root.Append(); }},
      {"text member",
       [](BindingProperty& root) -> BindingProperty& {
         BindingProperty& member = root.Member("m");
         member.SetString("text");
         return member;
       }},
      {"structure member",
       [](BindingProperty& root) -> BindingProperty& {
         BindingProperty& member = root.Member("m");
         member.Member("inner").SetSigned(1);
         return member;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    BindingProperty root;
    BindingProperty& value = row.target(root);
    value.MakeCollection();
    EXPECT_EQ(value.Kind(), BindingKind::Collection);
    EXPECT_EQ(value.Size(), 0u);
    value.Reserve(2);
    value.Append().SetSigned(4);
    ASSERT_EQ(value.Size(), 1u);
    EXPECT_EQ(value.Element(0).GetSigned(), 4);
    // Whatever the row, the root has a heap by now, and the collection uses that same heap.
    ASSERT_NE(root.Heap(), nullptr);
    EXPECT_EQ(value.Heap(), root.Heap());
    // The text "text" and the member name "inner" had only the replaced value as their owner, so
    // their records must be gone.
    EXPECT_EQ(root.Heap()->FindInterned("text"), nullptr) << "the replaced text is given back";
    EXPECT_EQ(root.Heap()->FindInterned("inner"), nullptr) << "the replaced members are given back";
  }
}

TEST(BindingPropertyTest, ReserveIsForCollectionsOnly) {
  BindingProperty value;
  value.SetString("keep");
  // Reserve on a String is ignored and keeps the text.
  value.Reserve(10);
  EXPECT_EQ(value.GetString(), "keep");
  value.MakeCollection();
  value.Reserve(10);
  EXPECT_EQ(value.Size(), 0u);
  // An impossible request throws std::length_error and leaves the value an empty collection.
  EXPECT_THROW(value.Reserve(std::numeric_limits<size_t>::max()), std::length_error);
  EXPECT_EQ(value.Kind(), BindingKind::Collection);
}

// An empty collection holds no block: its header comes with the first
// element. Every way of reading, copying and moving one must treat it as the
// empty collection it is.
TEST(BindingPropertyTest, EmptyCollectionsHoldNoBlockUntilTheirFirstElement) {
  // Sums the blocks in use over every block size, in steps of 4 up to the largest block.
  auto usedBlocks = [](const BindingProperty& value) {
    size_t used = 0;
    for (size_t size = 4; size <= BlockAllocator::kLargestBlock; size += 4) {
      used += value.Heap()->Blocks().UsedBlockCount(size);
    }
    return used;
  };
  BindingProperty root;
  root.MakeCollection();
  // Reserving zero for an empty collection takes no block.
  root.Reserve(0);
  EXPECT_EQ(usedBlocks(root), 0u);
  EXPECT_EQ(root.Kind(), BindingKind::Collection);
  EXPECT_EQ(root.Size(), 0u);
  EXPECT_TRUE(root.Elements().empty());
  EXPECT_TRUE(std::as_const(root).Elements().empty());
  EXPECT_EQ(&std::as_const(root).Element(0), &BindingProperty::EmptyValue());

  // A copy, an assignment into another tree, a member-to-member copy within that tree, and a move
  // must each come out as an empty collection, even though there is no header to copy.
  BindingProperty copy(root);
  BindingProperty inTree;
  inTree.Member("list") = root;
  inTree.Member("again") = inTree.Member("list");
  BindingProperty moved(std::move(copy));
  for (const BindingProperty* value : {&moved, &inTree.Member("list"), &inTree.Member("again")}) {
    EXPECT_EQ(value->Kind(), BindingKind::Collection);
    EXPECT_EQ(value->Size(), 0u);
  }

  // The first element brings one block holding both the header and the first elements, and the
  // second element still fits in it.
  root.Append().SetSigned(1);
  EXPECT_EQ(usedBlocks(root), 1u) << "header and the first elements share one block";
  root.Append().SetSigned(2);
  EXPECT_EQ(usedBlocks(root), 1u);
  root.Append().SetSigned(3);
  // A third element moves the elements to storage of their own: a block
  // where four values fit in one, general memory otherwise.
  const bool storageIsABlock = 4 * sizeof(BindingProperty) <= BlockAllocator::kLargestBlock;
  EXPECT_EQ(usedBlocks(root), storageIsABlock ? 2u : 1u);
  EXPECT_EQ(root.Element(2).GetSigned(), 3);
  // Reset gives back every block, whichever kind of storage the elements had moved to.
  root.Reset();
  EXPECT_EQ(usedBlocks(root), 0u);

  BindingProperty reserved;
  reserved.MakeCollection();
  // Reserving room leaves the size at 0, and the first append still lands at index 0.
  reserved.Reserve(5);
  EXPECT_EQ(reserved.Size(), 0u);
  reserved.Append().SetString("first");
  EXPECT_EQ(reserved.Element(0).GetString(), "first");
}

// A small tree with a text, a blob, an enum and a collection holding a float and a nested
// structure. The text "tree" appears twice, so the two copies share one interned record.
BindingProperty SampleTree() {
  BindingProperty root;
  root.Member("name").SetString("tree");
  root.Member("blob").SetBlob(std::vector<uint8_t>{7, 8});
  root.Member("kind").SetEnum(2, nullptr);
  BindingProperty& list = root.Member("list");
  list.Append().SetFloat(1.5);
  list.Append().Member("name").SetString("tree");
  return root;
}

void ExpectSampleTree(const BindingProperty& root) {
  // Member names come back in byte order, not in the order they were inserted.
  EXPECT_EQ(MemberNames(root), (std::vector<std::string>{"blob", "kind", "list", "name"}));
  EXPECT_EQ(root.Member("name").GetString(), "tree");
  EXPECT_EQ(root.Member("blob").GetBlob()[1], 8);
  EXPECT_EQ(root.Member("kind").GetEnum().value, 2);
  EXPECT_EQ(root.Member("list").Element(0).GetFloat(), 1.5);
  EXPECT_EQ(root.Member("list").Element(1).Member("name").GetString(), "tree");
}

TEST(BindingPropertyTest, CopyIsDeepAndLivesInTheTargetTree) {
  BindingProperty source = SampleTree();
  // Copy construction makes a new root with a heap of its own. Changing the source afterwards must
  // not reach the copy.
  BindingProperty copy(source);
  ExpectSampleTree(copy);
  EXPECT_NE(copy.Heap(), source.Heap());
  source.Member("list").Element(0).SetSigned(9);
  EXPECT_EQ(copy.Member("list").Element(0).GetFloat(), 1.5);

  BindingProperty target;
  target.Member("old").SetString("old");
  // Assigning a member of one tree to a member of another copies into the target's heap. The copy
  // is part of the target tree, not a root.
  target.Member("slot") = copy.Member("list");
  EXPECT_EQ(target.Member("slot").Element(1).Member("name").GetString(), "tree");
  EXPECT_EQ(target.Member("slot").Heap(), target.Heap());
  EXPECT_FALSE(target.Member("slot").OwnsHeap());
}

TEST(BindingPropertyTest, CopyWithinOneTreeCountsTheSharedText) {
  BindingProperty root = SampleTree();
  // "tree" was held by root.name and list[1].name. The copy adds a third reference in the same
  // heap: 2 + 1 = 3.
  root.Member("again") = root.Member("name");
  EXPECT_EQ(Interned(root, "tree")->refCount, 3u);  // two values and the copy
}

TEST(BindingPropertyTest, MovingBetweenRootsExchangesHeaps) {
  BindingProperty source = SampleTree();
  const BindingHeap* sourceHeap = source.Heap();
  BindingProperty target;
  target.SetString("previous");
  const BindingHeap* targetHeap = target.Heap();

  // Move assignment between two roots swaps their heaps. The target takes the source's heap with
  // its tree, and the source is left Empty with the target's old heap.
  target = std::move(source);
  EXPECT_EQ(target.Heap(), sourceHeap);
  ExpectSampleTree(target);
  EXPECT_EQ(source.Kind(), BindingKind::Empty);
  EXPECT_EQ(source.Heap(), targetHeap);
  // The source released the "previous" text when it took over the old heap, so that heap holds no
  // interned text.
  EXPECT_EQ(targetHeap->InternedCount(), 0u) << "the source released what the target held";

  // Move construction takes the heap as well and leaves its source Empty.
  BindingProperty constructed(std::move(target));
  EXPECT_EQ(constructed.Heap(), sourceHeap);
  EXPECT_EQ(target.Kind(), BindingKind::Empty);
}

TEST(BindingPropertyTest, MovingOutOfAMemberCopiesAndEmptiesIt) {
  BindingProperty tree = SampleTree();
  // A member cannot hand over its tree's heap. Moving out of it therefore yields a new root with a
  // heap of its own holding a copy, and the member is emptied.
  BindingProperty taken(std::move(tree.Member("list")));
  EXPECT_TRUE(taken.OwnsHeap());
  EXPECT_NE(taken.Heap(), tree.Heap());
  EXPECT_EQ(taken.Element(1).Member("name").GetString(), "tree");
  EXPECT_EQ(tree.Member("list").Kind(), BindingKind::Empty);

  BindingProperty other;
  // Moving a root into a member of another tree copies into that tree and leaves the moved-from
  // root Empty.
  other.Member("moved") = std::move(taken);
  EXPECT_EQ(other.Member("moved").Element(0).GetFloat(), 1.5);
  EXPECT_EQ(taken.Kind(), BindingKind::Empty);
}

// Assignments whose source and target lie in one tree, one inside the other.
TEST(BindingPropertyTest, AssignmentsWithinOneTreeReadTheSourceBeforeReleasingIt) {
  {
    // The root is replaced by its own descendant, so the descendant must be read before the root's
    // old contents are released.
    BindingProperty root = SampleTree();
    root = root.Member("list");
    EXPECT_EQ(root.Element(1).Member("name").GetString(), "tree");
  }
  {
    BindingProperty root = SampleTree();
    // Element 1 receives a copy of the list that contains it, taken as it was before the
    // assignment, so the old element 1 reappears as element 1 of element 1.
    root.Member("list").Element(1) = root.Member("list");
    EXPECT_EQ(root.Member("list").Element(1).Element(1).Member("name").GetString(), "tree");
  }
  {
    BindingProperty root = SampleTree();
    // A move from a descendant of the root: only the element's one member, "name", remains.
    root = std::move(root.Member("list").Element(1));
    EXPECT_EQ(MemberNames(root), std::vector<std::string>{"name"});
  }
  {
    BindingProperty root = SampleTree();
    // A descendant takes its own root by move. The descendant goes down with the old tree, so the
    // root ends Empty with no interned text left in its heap.
    root.Member("list").Element(1) = std::move(root);
    EXPECT_EQ(root.Kind(), BindingKind::Empty);
    EXPECT_EQ(root.Heap()->InternedCount(), 0u) << "nothing of the tree is left behind";
  }
  {
    BindingProperty root = SampleTree();
    // Copy-assigning and move-assigning a root to itself keeps the whole tree intact.
    BindingProperty& self = root;
    root = self;
    ExpectSampleTree(root);
    root = std::move(self);
    ExpectSampleTree(root);
  }
}

TEST(BindingPropertyTest, SettingFromTextsOfTheSameValue) {
  BindingProperty value;
  value.SetString("only reference");
  // The value holds the only reference to this text, so the new text must be taken before the old
  // record is released.
  value.SetString(value.GetString());
  EXPECT_EQ(value.GetString(), "only reference");

  // Making the String a structure releases the text that the name view points into. The name must
  // still come out right.
  BindingProperty& named = value.Member(value.GetString());
  (void)named;
  EXPECT_EQ(MemberNames(value), std::vector<std::string>{"only reference"});

  // The name lies in an element that making the structure releases (a text
  // too long for a heap block, so that a read after the release is caught).
  const std::string longText(100, 'e');
  BindingProperty list;
  list.Append().SetString(longText);
  (void)list.Member(list.Element(0).GetString());
  EXPECT_EQ(MemberNames(list), std::vector<std::string>{longText});

  BindingProperty blob;
  blob.SetBlob(std::vector<uint8_t>{1, 2, 3});
  // A blob set from its own bytes keeps its three bytes.
  blob.SetBlob(blob.GetBlob());
  EXPECT_EQ(blob.Size(), 3u);
}

TEST(BindingPropertyTest, TreeBlocksAllReturnToTheHeapAndPagesToThePool) {
  // Counts the virtual-memory regions alive before the tree exists, so any pages the tree takes
  // show up as a rise.
  const size_t regionsBefore = platform::LiveRegionCount();
  {
    BindingProperty root;
    for (int i = 0; i < 2000; ++i) {
      BindingProperty& element = root.Append();
      element.Member("id").SetSigned(i);
      element.Member("tags").Append().SetEnum(i, nullptr);
    }
    EXPECT_GT(platform::LiveRegionCount(), regionsBefore) << "a large tree uses pool pages";
    // After Reset, every block of every size must be back with the heap, and no interned text may
    // remain.
    root.Reset();
    const BlockAllocator& blocks = root.Heap()->Blocks();
    for (size_t size = 4; size <= BlockAllocator::kLargestBlock; size += 4) {
      EXPECT_EQ(blocks.UsedBlockCount(size), 0u) << size;
    }
    EXPECT_EQ(root.Heap()->InternedCount(), 0u);
  }
  // With the root and its heap destroyed at the end of the scope, the region count returns to
  // where it started.
  EXPECT_EQ(platform::LiveRegionCount(), regionsBefore);
}

// A root that goes takes its tree down with the heap at once, or value by
// value while a blob (bytes of its own) is in the tree. Either way nothing
// leaks (the sanitized build checks for leaks), the pool pages go back, and
// the next tree, which may reuse the emptied heap, starts clean.
TEST(BindingPropertyTest, DestroyedRootsGiveEverythingBack) {
  // Three runs: no blob, a blob kept until the end, and a blob replaced by a scalar before the
  // root goes.
  enum class Blob { None, Kept, RemovedBeforeTheEnd };
  for (const Blob blob : {Blob::None, Blob::Kept, Blob::RemovedBeforeTheEnd}) {
    SCOPED_TRACE(static_cast<int>(blob));
    const size_t regionsBefore = platform::LiveRegionCount();
    {
      BindingProperty root;
      for (int i = 0; i < 3000; ++i) {
        BindingProperty& element = root.Append();  // storage beyond the largest block
        // Names longer than 90 bytes, unique per element, and 40 members per element, which spill
        // past one member leaf.
        element.Member("name").SetString("entry " + std::to_string(i) + std::string(90, 'x'));
        element.Member("kind").SetEnum(i, nullptr);
        for (int m = 0; m < 40; ++m) element.Member("m" + std::to_string(m)).SetSigned(m);  // split leaves
      }
      if (blob != Blob::None) root.Element(17).Member("bytes").SetBlob(std::vector<uint8_t>(500, 7));
      if (blob == Blob::RemovedBeforeTheEnd) root.Element(17).Member("bytes").SetSigned(1);
      EXPECT_GT(platform::LiveRegionCount(), regionsBefore);
    }
    // Destroying the root returns every pool region it had taken, in all three runs.
    EXPECT_EQ(platform::LiveRegionCount(), regionsBefore);

    BindingProperty next;
    next.Member("b").SetString("second");
    next.Member("a").Append().SetString("first");
    EXPECT_EQ(MemberNames(next), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(next.Member("a").Element(0).GetString(), "first");
    // Four records, the names "a" and "b" and the texts "second" and "first", show that nothing of
    // the earlier tree lingers in the reused heap.
    EXPECT_EQ(next.Heap()->InternedCount(), 4u);
  }
}

// Readers nest values up to 512 levels; copying and destroying such a tree
// must stay well inside the stack.
TEST(BindingPropertyTest, DeepNestingCopiesAndDestroys) {
  // 2048 levels, four times the 512 levels that readers create. Levels alternate between a
  // collection's first element and a member named "next".
  constexpr int kDepth = 2048;
  BindingProperty root;
  BindingProperty* level = &root;
  for (int i = 0; i < kDepth; ++i) level = i % 2 == 0 ? &level->Append() : &level->Member("next");
  level->SetString("bottom");

  BindingProperty copy(root);
  const BindingProperty* reader = &copy;
  // Follows the copy down the same alternating path, to check that the copy kept every level down
  // to the bottom text.
  for (int i = 0; i < kDepth; ++i) reader = i % 2 == 0 ? &reader->Element(0) : &reader->Member("next");
  EXPECT_EQ(reader->GetString(), "bottom");
}

}  // namespace
}  // namespace zun
