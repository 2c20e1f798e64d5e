// Sibling member names: a listed name that matches is used as it is, any
// other name is interned and listed in its place.
#include "binding/sibling_member_names.h"

#include "binding/same_bytes.h"

namespace zun {

BindingProperty& SiblingMemberNames::Member(BindingProperty& structure, size_t depth, size_t index,
                                            std::string_view name) {
  if (structure.Kind() != BindingKind::Structure || index >= kListedNames || depth >= kListedDepths) {
    return structure.Member(name);
  }
  if (structure.heap_ != heap_) {
    Forget();
    heap_ = structure.heap_;
  }
  if (depth >= levels_.size()) levels_.resize(depth + 1);
  Level& level = levels_[depth];
  if (index < level.count) {
    Entry& entry = level.entries[index];
    // A text holding a NUL never matches: no record holds one.
    if (entry.name->length == name.size() && SameBytes(entry.name->text, name.data(), name.size())) {
      return structure.payload_.members->FindOrInsertInterned(*entry.name, *heap_, entry.position);
    }
  }
  return Relist(structure, level, index, name);
}

// Names are given in order from index 0, so `index` is at most the count of
// the list; anything else is not listed.
BindingProperty& SiblingMemberNames::Relist(BindingProperty& structure, Level& level, size_t index,
                                            std::string_view name) {
  if (index > level.count) return structure.Member(name);
  const InternedString* record = heap_->Intern(name.substr(0, name.find('\0')));
  if (index == level.count) {
    ++level.count;
  } else {
    heap_->Release(level.entries[index].name);
  }
  Entry& entry = level.entries[index];
  entry = {record, BindingMembers::kNoPosition};
  return structure.payload_.members->FindOrInsertInterned(*record, *heap_, entry.position);
}

void SiblingMemberNames::Forget() {
  for (Level& level : levels_) {
    for (size_t i = 0; i < level.count; ++i) heap_->Release(level.entries[i].name);
    level.count = 0;
  }
  heap_ = nullptr;
}

}  // namespace zun
