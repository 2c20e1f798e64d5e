// The heap's table of recent member names: a listed record is the intern
// table's own record of the very same name, counted exactly, and a record is
// never found once forgotten or freed.
#include "binding/recent_member_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/binding_heap.h"

namespace zun {
namespace {

// Records interned in `heap` and then listed until the table exists.
InternedString* Listed(BindingHeap& heap, RecentMemberNames& names, std::string_view text) {
  auto* record = const_cast<InternedString*>(heap.Intern(text));
  for (size_t i = 0; i <= RecentMemberNames::kNamesBeforeTable; ++i) names.Remember(record);
  return record;
}

void ReleaseAll(BindingHeap& heap, const std::vector<const InternedString*>& records) {
  for (const InternedString* record : records) heap.Release(record);
}

TEST(RecentMemberNamesTest, NothingIsListedBeforeEnoughNames) {
  BindingHeap heap;
  RecentMemberNames names;
  auto* record = const_cast<InternedString*>(heap.Intern("screen_name"));
  for (size_t i = 0; i < RecentMemberNames::kNamesBeforeTable; ++i) names.Remember(record);
  EXPECT_EQ(names.Find("screen_name", OrderPrefix("screen_name")), nullptr);
  names.Remember(record);
  const RecentMemberNames::Entry* entry = names.Find("screen_name", OrderPrefix("screen_name"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->record, record);
  EXPECT_EQ(entry->position, RecentMemberNames::kNoPosition) << "a name listed anew has no guess";
  names.Reset();
  EXPECT_EQ(names.Find("screen_name", OrderPrefix("screen_name")), nullptr) << "a reset table starts over";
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
      {"profile_link_color", "profile_text_color"},            // last word differs
      {"abcdefgh_MIDDLE01_tailtail", "abcdefgh_MIDDLE02_tailtail"},  // only a middle word
      {"abcdefghi", "abcdefghj"},                                // one byte past the prefix
      {"abcdefgh_a", "abcdefgh_b"},                              // tail overlapping the prefix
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
// their length, interned round after round as a tree's members would be.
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

TEST(RecentMemberNamesTest, HeapCountsNamesExactlyAndGivesTheInternTablesRecord) {
  BindingHeap heap;
  const std::vector<std::string> names = MemberNames();
  constexpr size_t kRounds = 3;
  std::vector<const InternedString*> counts;
  for (size_t round = 0; round < kRounds; ++round) {
    for (const std::string& name : names) counts.push_back(heap.InternName(name, OrderPrefix(name)));
  }
  for (size_t i = 0; i < counts.size(); ++i) {
    const std::string& name = names[i % names.size()];
    ASSERT_EQ(counts[i], heap.FindInterned(name)) << name;
    EXPECT_EQ(counts[i]->View(), name);
  }
  EXPECT_EQ(heap.InternedCount(), names.size());
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(counts[i]->refCount, kRounds) << names[i];
  ReleaseAll(heap, counts);
  EXPECT_EQ(heap.InternedCount(), 0u);
}

// A freed record's block serves the next record of its size: the table must
// not lead to it under the old name.
TEST(RecentMemberNamesTest, FreedNameIsInternedAnew) {
  BindingHeap heap;
  std::vector<const InternedString*> counts;
  for (const std::string& name : MemberNames()) counts.push_back(heap.InternName(name, OrderPrefix(name)));
  const std::string freed = "in_reply_to_status_id";
  const InternedString* first = heap.InternName(freed, OrderPrefix(freed));
  ASSERT_EQ(heap.InternName(freed, OrderPrefix(freed)), first);
  heap.Release(first);
  heap.Release(first);
  ASSERT_EQ(heap.FindInterned(freed), nullptr);
  const InternedString* reuse = heap.Intern("in_reply_to_status_ix");  // same size
  const InternedString* again = heap.InternName(freed, OrderPrefix(freed));
  EXPECT_EQ(again->View(), freed);
  EXPECT_EQ(again->refCount, 1u);
  EXPECT_EQ(reuse->View(), "in_reply_to_status_ix");
  EXPECT_EQ(reuse->refCount, 1u);
  heap.Release(again);
  heap.Release(reuse);
  ReleaseAll(heap, counts);
  EXPECT_EQ(heap.InternedCount(), 0u);
}

}  // namespace
}  // namespace zun
