// The member names a heap met of late, found by their length and their
// first and last eight bytes: a name met again is counted without hashing all
// of it and probing the intern table. Small trees never pay for the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "binding/interned_string.h"

namespace zun {

// A table of records of the owning heap's intern table, in pairs of slots:
// two names that meet in one slot both stay listed. It holds no counts: the
// heap forgets a record before freeing it, so no freed (and perhaps reused)
// memory is ever found here.
class RecentMemberNames {
 public:
  // A listed name with where its member went in the last structure that
  // took it, a guess for the next structure built with the same names.
  struct Entry {
    InternedString* record;
    uint32_t position;
  };

  static constexpr size_t kSlotBits = 9;
  // Names met before the table is made: trees with fewer never make it.
  static constexpr size_t kNamesBeforeTable = 64;
  // No guess: past the end of any structure's leaf.
  static constexpr uint32_t kNoPosition = UINT32_MAX;

  RecentMemberNames() = default;
  ~RecentMemberNames() { Reset(); }
  RecentMemberNames(const RecentMemberNames&) = delete;
  RecentMemberNames& operator=(const RecentMemberNames&) = delete;

  // The entry of `name` (whose OrderPrefix is `prefix`) if it is listed;
  // no count is taken. Valid until the next List or Forget.
  [[nodiscard]] Entry* Find(std::string_view name, uint64_t prefix) const {
    if (slots_ == nullptr) return nullptr;
    const size_t slot = SlotOf(name, prefix);
    Entry* entry = &slots_[slot];
    if (entry->record != nullptr && Holds(*entry->record, name, prefix)) return entry;
    entry = &slots_[slot ^ 1];
    return entry->record != nullptr && Holds(*entry->record, name, prefix) ? entry : nullptr;
  }
  // Whether names are to be found and listed here: once the table exists,
  // or once enough names have been met to make it.
  [[nodiscard]] bool Lists() {
    if (slots_ != nullptr || namesBeforeTable_ == 0) return true;
    --namesBeforeTable_;
    return false;
  }
  // Lists `record` in its slot with no position yet, moving the name there
  // to the slot's pair and dropping the pair's; makes the table when it has
  // none. The entry, or null without memory for the table (or for the empty
  // record, which is never listed).
  [[nodiscard]] Entry* List(InternedString* record);
  // Unlists `record`, which is about to be freed.
  void Forget(const InternedString* record) {
    if (slots_ == nullptr) return;
    const size_t slot = SlotOf(record->View(), record->orderPrefix);
    if (slots_[slot].record == record) slots_[slot].record = nullptr;
    if (slots_[slot ^ 1].record == record) slots_[slot ^ 1].record = nullptr;
  }
  // Frees the table: the tree's records are gone, or the heap goes spare.
  // Most heaps (small trees) have none: nothing to call then.
  void Reset() {
    if (slots_ != nullptr) FreeTable();
    namesBeforeTable_ = kNamesBeforeTable;
  }

 private:
  void FreeTable();
  static uint64_t Word(const char* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
  }
  // Mixes the prefix, the last eight bytes and the length, so that names
  // sharing their first eight bytes ("profile_...") spread over the table.
  static size_t SlotOf(std::string_view name, uint64_t prefix) {
    const uint64_t last = name.size() > 8 ? Word(name.data() + name.size() - 8) : 0;
    const uint64_t mixed = (prefix ^ ((last + name.size()) * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<size_t>(mixed >> (64 - kSlotBits));
  }
  // Equal lengths and prefixes mean equal first eight bytes (all of a name
  // of at most eight); the bytes after them are compared word by word.
  static bool Holds(const InternedString& record, std::string_view name, uint64_t prefix) {
    const size_t length = name.size();
    if (record.length != length || record.orderPrefix != prefix) return false;
    if (length <= 8) return true;
    // The heap keeps a record's bytes right behind it: no wait for `text`.
    const char* bytes = reinterpret_cast<const char*>(&record + 1);
    for (size_t offset = 8; offset + 8 < length; offset += 8) {
      if (Word(bytes + offset) != Word(name.data() + offset)) return false;
    }
    return Word(bytes + length - 8) == Word(name.data() + length - 8);
  }

  Entry* slots_ = nullptr;
  size_t namesBeforeTable_ = kNamesBeforeTable;
};

}  // namespace zun
