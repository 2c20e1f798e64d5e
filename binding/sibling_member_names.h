// The member names of the structures a reader filled last, one list per
// depth. The structures of a document tend to repeat the names of the one
// before them in the same order (the records of an array): such a name is
// then taken from the list without hashing it, and its member placed where
// the sibling's stood without searching the structure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "binding/binding_property.h"

namespace zun {

// Holds a count of each listed name in the heap of the tree being filled.
// Forget() gives them back; call it before that tree's heap may go (a
// failure that replaces the tree, the end of reading).
class SiblingMemberNames {
 public:
  SiblingMemberNames() = default;
  ~SiblingMemberNames() { Forget(); }
  SiblingMemberNames(const SiblingMemberNames&) = delete;
  SiblingMemberNames& operator=(const SiblingMemberNames&) = delete;

  // structure.Member(name), `name` being the `index`-th name given to the
  // structure, which stands `depth` containers deep.
  [[nodiscard]] BindingProperty& Member(BindingProperty& structure, size_t depth, size_t index,
                                        std::string_view name);
  void Forget();

 private:
  struct Entry {
    const InternedString* name;
    uint32_t position;
  };
  // Only names of a first leaf have positions worth guessing, and only
  // shallow structures are listed, so that the lists stay small.
  static constexpr size_t kListedNames = BindingMembers::kLeafCapacity;
  static constexpr size_t kListedDepths = 64;
  struct Level {
    size_t count = 0;
    Entry entries[kListedNames];
  };

  BindingProperty& Relist(BindingProperty& structure, Level& level, size_t index, std::string_view name);

  std::vector<Level> levels_;
  BindingHeap* heap_ = nullptr;  // of every listed name
};

}  // namespace zun
