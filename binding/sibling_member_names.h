// The member names of the structures a reader filled last, one list per
// place in the document: the root, and below each of a structure's first
// kPlacedNames members the place of the containers that stand as its value.
// The values of later members share one place (a structure that large maps
// keys to records of one shape), and so do the elements of a collection.
// The structures of a document tend to repeat the names of the one before
// them at the same place in the same order (the records of an array, the
// "user" of each of them): such a name is then taken from the list without
// hashing it, and its member placed where the sibling's stood without
// searching the structure. Keyed by place rather than by depth, structures of
// different shapes at one depth do not overwrite each other's lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "binding/binding_property.h"

namespace zun {

// Holds a count of each listed name in the heap of the tree being filled.
// Forget() gives them back; call it before that tree's heap may go (a
// failure that replaces the tree, the end of reading).
class SiblingMemberNames {
 public:
  // A place of the document: kRootPlace, one that Place() gave, or
  // kNoPlace, where names are not listed.
  using PlaceId = uint32_t;
  static constexpr PlaceId kRootPlace = 0;
  static constexpr PlaceId kNoPlace = UINT32_MAX;

  SiblingMemberNames();
  ~SiblingMemberNames() { Forget(); }
  SiblingMemberNames(const SiblingMemberNames&) = delete;
  SiblingMemberNames& operator=(const SiblingMemberNames&) = delete;

  // structure.Member(name), `name` being the `index`-th name given to the
  // structure, which stands at `place`.
  [[nodiscard]] BindingProperty& Member(BindingProperty& structure, PlaceId place, size_t index,
                                        std::string_view name);
  // The place of a container that is the value of the `index`-th member
  // given at `place`.
  [[nodiscard]] PlaceId Place(PlaceId place, size_t index);
  // How many names are listed at `place`: those the structures there were
  // given, up to a bound. A structure about to open there is likely to take
  // about as many.
  [[nodiscard]] size_t ListedCount(PlaceId place) const {
    return place < levels_.size() ? levels_[place]->count : 0;
  }
  void Forget();

 private:
  struct Entry {
    const InternedString* name = nullptr;
    uint32_t position = BindingMembers::kNoPosition;
    PlaceId below = kNoPlace;  // the place of this member's value, once asked for
  };
  // Names past a first leaf have no position worth guessing but are still
  // spared their hashing. Only so many places are listed, so that the lists
  // stay small whatever the input.
  static constexpr size_t kListedNames = 2 * BindingMembers::kLeafCapacity;
  static constexpr size_t kPlacedNames = BindingMembers::kLeafCapacity;
  static constexpr size_t kListedPlaces = 256;
  struct Level {
    size_t count = 0;
    PlaceId tail = kNoPlace;  // the place of the values of later members
    Entry entries[kListedNames];
  };
  // The place `below` names, made when it names none and the bound allows.
  [[nodiscard]] PlaceId PlaceOf(PlaceId& below);

  // A name that does not match the `index`-th listed one: found later in
  // the list, or interned and listed there, the names from `index` on moving
  // one further.
  BindingProperty& Relist(BindingProperty& structure, Level& level, size_t index, std::string_view name);
  // Whether `entry` lists `name` (a text holding a NUL never matches: no
  // record holds one).
  [[nodiscard]] static bool Lists(const Entry& entry, std::string_view name);

  // By PlaceId; a level stays where it is while others are added.
  std::vector<std::unique_ptr<Level>> levels_;
  BindingHeap* heap_ = nullptr;  // of every listed name
};

}  // namespace zun
