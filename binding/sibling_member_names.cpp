// Sibling member names: a listed name that matches is used as it is, any
// other name is looked up further in the list or interned, and listed at
// its index.
#include "binding/sibling_member_names.h"

#include <algorithm>

#include "binding/same_bytes.h"

namespace zun {

SiblingMemberNames::SiblingMemberNames() { levels_.push_back(std::make_unique<Level>()); }

inline bool SiblingMemberNames::Lists(const Entry& entry, std::string_view name) {
  return entry.name->length == name.size() && SameBytes(entry.name->text, name.data(), name.size());
}

BindingProperty& SiblingMemberNames::Member(BindingProperty& structure, PlaceId place, size_t index,
                                            std::string_view name) {
  if (structure.Kind() != BindingKind::Structure || index >= kListedNames || place >= levels_.size()) {
    return structure.Member(name);
  }
  if (structure.heap_ != heap_) {
    Forget();
    heap_ = structure.heap_;
  }
  Level& level = *levels_[place];
  if (index < level.count) {
    Entry& entry = level.entries[index];
    if (Lists(entry, name)) {
      return structure.payload_.members->FindOrInsertInterned(*entry.name, *heap_, entry.position);
    }
  }
  return Relist(structure, level, index, name);
}

// Names are given in order from index 0, so `index` is at most the count of
// the list; anything else is not listed. The list keeps every name with its
// place and position: a structure that lacks a name of its sibling, or adds
// one, shifts the names after it rather than overwriting them, so that the
// next structures still find theirs (and places stay bounded by the shapes
// seen). A full list lets its last name go.
BindingProperty& SiblingMemberNames::Relist(BindingProperty& structure, Level& level, size_t index,
                                            std::string_view name) {
  if (index > level.count) return structure.Member(name);
  Entry* const entries = level.entries;
  for (size_t later = index + 1; later < level.count; ++later) {
    if (Lists(entries[later], name)) {
      const Entry found = entries[later];
      std::copy_backward(entries + index, entries + later, entries + later + 1);
      entries[index] = found;
      return structure.payload_.members->FindOrInsertInterned(*found.name, *heap_, entries[index].position);
    }
  }
  const InternedString* record = heap_->Intern(name.substr(0, name.find('\0')));
  if (level.count == kListedNames) heap_->Release(entries[--level.count].name);
  std::copy_backward(entries + index, entries + level.count, entries + level.count + 1);
  ++level.count;
  entries[index] = Entry{record, BindingMembers::kNoPosition, kNoPlace};
  return structure.payload_.members->FindOrInsertInterned(*record, *heap_, entries[index].position);
}

SiblingMemberNames::PlaceId SiblingMemberNames::Place(PlaceId place, size_t index) {
  if (place >= levels_.size()) return kNoPlace;
  Level& level = *levels_[place];
  if (index >= kPlacedNames) return PlaceOf(level.tail);
  return index < level.count ? PlaceOf(level.entries[index].below) : kNoPlace;
}

SiblingMemberNames::PlaceId SiblingMemberNames::PlaceOf(PlaceId& below) {
  if (below == kNoPlace && levels_.size() < kListedPlaces) {
    below = static_cast<PlaceId>(levels_.size());
    levels_.push_back(std::make_unique<Level>());
  }
  return below;
}

void SiblingMemberNames::Forget() {
  for (const std::unique_ptr<Level>& level : levels_) {
    for (size_t i = 0; i < level->count; ++i) heap_->Release(level->entries[i].name);
    level->count = 0;
  }
  heap_ = nullptr;
}

}  // namespace zun
