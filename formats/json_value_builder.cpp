// JsonValueBuilder: opening containers, with the depth bound.
#include "formats/json_value_builder.h"

#include "formats/nesting_limit.h"

namespace zun {

namespace {
constexpr size_t kInitialOpenContainers = 16;
}  // namespace

JsonValueBuilder::JsonValueBuilder(const char* textEnd) : current_(&root_), textEnd_(textEnd) {
  open_.reserve(kInitialOpenContainers);
}

bool JsonValueBuilder::Open(bool collection) {
  if (open_.size() >= kMaxNestingDepth) {
    tooDeep_ = true;
    return false;
  }
  const SiblingMemberNames::PlaceId place = PlaceOfNext();
  BindingProperty& target = Target();
  if (collection) {
    target.MakeCollection();
  } else {
    target.MakeStructure();
    // Its size is unknown until it ends: as many names as the structures
    // before it at its place is the best guess.
    const size_t expected = names_.ListedCount(place);
    if (expected != 0) target.ReserveMembers(expected);
  }
  open_.push_back({&target, 0, place});
  return true;
}

// The place of a container about to open: the root's, its collection's, or
// the one below the last member given to its structure.
SiblingMemberNames::PlaceId JsonValueBuilder::PlaceOfNext() {
  if (open_.empty()) return SiblingMemberNames::kRootPlace;
  const OpenContainer& innermost = open_.back();
  if (innermost.value->Kind() == BindingKind::Collection) return innermost.place;
  return names_.Place(innermost.place, innermost.keys - 1);
}

}  // namespace zun
