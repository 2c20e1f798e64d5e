// Sibling member names: a listed name that matches is used as it is, any
// other name is interned and listed in its place.
#include "binding/sibling_member_names.h"

#include "binding/same_bytes.h"

namespace zun {

SiblingMemberNames::SiblingMemberNames() { levels_.push_back(std::make_unique<Level>()); }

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
    // A text holding a NUL never matches: no record holds one.
    if (entry.name->length == name.size() && SameBytes(entry.name->text, name.data(), name.size())) {
      return structure.payload_.members->FindOrInsertInterned(*entry.name, *heap_, entry.position);
    }
  }
  return Relist(structure, level, index, name);
}

// Names are given in order from index 0, so `index` is at most the count of
// the list; anything else is not listed. A relisted entry keeps the place
// below it, so that the places stay bounded by the shapes seen.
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
  entry.name = record;
  entry.position = BindingMembers::kNoPosition;
  return structure.payload_.members->FindOrInsertInterned(*record, *heap_, entry.position);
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
