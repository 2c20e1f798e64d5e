// The heap's table of recent member names: a listed record is the intern
// table's own record of the very same name, counted exactly, and a record is
// never found once forgotten or freed.
#include "binding/recent_member_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/binding_heap.h"
#include "binding/binding_property.h"

namespace zun {
namespace {

// A record interned in `heap` and listed, once enough names have been met.
InternedString* Listed(BindingHeap& heap, RecentMemberNames& names, std::string_view text) {
  auto* record = const_cast<InternedString*>(heap.Intern(text));
  while (!names.Lists()) {
  }
  EXPECT_NE(names.List(record), nullptr);
  return record;
}

TEST(RecentMemberNamesTest, NamesAreListedOnlyOnceEnoughHaveBeenMet) {
  BindingHeap heap;
  RecentMemberNames names;
  for (size_t i = 0; i < RecentMemberNames::kNamesBeforeTable; ++i) EXPECT_FALSE(names.Lists()) << i;
  EXPECT_TRUE(names.Lists());
  EXPECT_EQ(names.Find("screen_name", OrderPrefix("screen_name")), nullptr);
  auto* record = const_cast<InternedString*>(heap.Intern("screen_name"));
  RecentMemberNames::Entry* listed = names.List(record);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(names.Find("screen_name", OrderPrefix("screen_name")), listed);
  EXPECT_EQ(listed->record, record);
  EXPECT_EQ(listed->position, RecentMemberNames::kNoPosition) << "a name listed anew has no guess";
  EXPECT_EQ(names.List(const_cast<InternedString*>(&kEmptyInternedString)), nullptr);
  names.Reset();
  EXPECT_EQ(names.Find("screen_name", OrderPrefix("screen_name")), nullptr) << "a reset table starts over";
  EXPECT_FALSE(names.Lists());
  heap.Release(record);
}

// Each row lists `listed` and asks for `asked`, which ties with it in
// length and in the first eight bytes; only the same text may be found.
TEST(RecentMemberNamesTest, OnlyTheSameTextIsFound) {
  struct Row {
    const char* listed;
    const char* asked;
  };
  const Row rows[] = {
      {"profile_link_color", "profile_text_color"},                  // last word differs
      {"abcdefgh_MIDDLE01_tailtail", "abcdefgh_MIDDLE02_tailtail"},  // only a middle word
      {"abcdefghi", "abcdefghj"},                                    // one byte past the prefix
      {"abcdefgh_a", "abcdefgh_b"},                                  // tail overlapping the prefix
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.listed);
    BindingHeap heap;
    RecentMemberNames names;
    InternedString* record = Listed(heap, names, row.listed);
    ASSERT_NE(names.Find(row.listed, OrderPrefix(row.listed)), nullptr);
    EXPECT_EQ(names.Find(row.listed, OrderPrefix(row.listed))->record, record);
    EXPECT_EQ(names.Find(row.asked, OrderPrefix(row.asked)), nullptr);
    heap.Release(record);
  }
}

TEST(RecentMemberNamesTest, ForgottenRecordsAreNotFound) {
  BindingHeap heap;
  RecentMemberNames names;
  InternedString* kept = Listed(heap, names, "retweet_count");
  InternedString* dropped = Listed(heap, names, "favorite_count");
  names.Forget(dropped);
  EXPECT_EQ(names.Find("favorite_count", OrderPrefix("favorite_count")), nullptr);
  ASSERT_NE(names.Find("retweet_count", OrderPrefix("retweet_count")), nullptr);
  names.Forget(dropped);  // no longer listed: nothing happens
  EXPECT_EQ(names.Find("retweet_count", OrderPrefix("retweet_count"))->record, kept);
  heap.Release(kept);
  heap.Release(dropped);
}

// Names of every length up to 40, many sharing their first eight bytes and
// their length, given round after round to structures of one tree.
std::vector<std::string> MemberNames() {
  std::vector<std::string> names;
  for (size_t length = 1; length <= 40; ++length) {
    for (char last : {'a', 'b', 'c'}) {
      std::string name = "profile_background_image_url_https_xyz";
      name.resize(length, '_');
      name.back() = last;
      names.push_back(name);
    }
  }
  return names;
}

TEST(RecentMemberNamesTest, MembersCountTheInternTablesRecordExactly) {
  const std::vector<std::string> names = MemberNames();
  constexpr size_t kRounds = 3;
  BindingProperty root;
  for (size_t round = 0; round < kRounds; ++round) {
    BindingProperty& structure = root.Append();
    structure.MakeStructure();
    for (const std::string& name : names) structure.Member(name).SetSigned(static_cast<int64_t>(round));
  }
  ASSERT_NE(root.Heap(), nullptr);
  EXPECT_EQ(root.Heap()->InternedCount(), names.size());
  for (const std::string& name : names) {
    const InternedString* record = root.Heap()->FindInterned(name);
    ASSERT_NE(record, nullptr) << name;
    EXPECT_EQ(record->refCount, kRounds) << name;
    for (size_t round = 0; round < kRounds; ++round) {
      EXPECT_EQ(root.Element(round).Member(name).GetSigned(), static_cast<int64_t>(round)) << name;
    }
  }
}

// Listed names are compared as given: a name with a NUL must still be cut
// there, whether what comes before it is listed or not.
TEST(RecentMemberNamesTest, NamesAreCutAtNulOnceListedToo) {
  const std::vector<std::string> names = MemberNames();
  BindingProperty root;
  root.MakeStructure();
  for (const std::string& name : names) (void)root.Member(name);
  const std::string listed = names[60];  // met twice below: listed by the first
  root.Member(listed).SetSigned(1);
  root.Member(listed + std::string(1, '\0') + "tail").SetSigned(2);
  root.Member(std::string_view("fresh_name\0tail", 15)).SetSigned(3);
  root.Member(std::string_view("fresh_name\0other", 16)).SetSigned(4);
  EXPECT_EQ(root.Size(), names.size() + 1);
  EXPECT_EQ(root.Member(listed).GetSigned(), 2);
  EXPECT_EQ(root.Member("fresh_name").GetSigned(), 4);
  EXPECT_EQ(root.Heap()->FindInterned("fresh_name")->refCount, 1u);
}

// A freed name's block serves the next record of its size: the list must not
// lead to it under the old name.
TEST(RecentMemberNamesTest, FreedNameIsInternedAnew) {
  BindingProperty root;
  BindingProperty& big = root.Member("big");
  for (const std::string& name : MemberNames()) (void)big.Member(name);
  const std::string freed = "in_reply_to_status_id";
  (void)root.Member("short").Member(freed);
  (void)root.Member("short").Member(freed);  // listed by now
  root.Member("short").SetSigned(1);         // frees the name's record
  ASSERT_EQ(root.Heap()->FindInterned(freed), nullptr);
  root.Member("reuse").SetString("in_reply_to_status_ix");  // a record of the same size
  BindingProperty& again = root.Member("again");
  again.MakeStructure();
  (void)again.Member(freed);
  const InternedString* record = root.Heap()->FindInterned(freed);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->refCount, 1u);
  EXPECT_EQ((*again.Members().begin()).name, freed);
  EXPECT_EQ(root.Member("reuse").GetString(), "in_reply_to_status_ix");
  EXPECT_EQ(root.Heap()->FindInterned("in_reply_to_status_ix")->refCount, 1u);
}

}  // namespace
}  // namespace zun
