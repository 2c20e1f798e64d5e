// The table of recent member names is made late and freed with its tree.
#include "binding/recent_member_names.h"

#include <new>

namespace zun {

RecentMemberNames::Entry* RecentMemberNames::List(InternedString* record) {
  if (record->length == 0) return nullptr;
  if (slots_ == nullptr) {
    // Without memory the names are interned as before.
    slots_ = new (std::nothrow) Entry[size_t{1} << kSlotBits]();
    if (slots_ == nullptr) return nullptr;
  }
  const size_t slot = SlotOf(record->View(), record->orderPrefix);
  slots_[slot ^ 1] = slots_[slot];
  slots_[slot] = Entry{record, kNoPosition};
  return &slots_[slot];
}

void RecentMemberNames::FreeTable() {
  delete[] slots_;
  slots_ = nullptr;
}

}  // namespace zun
