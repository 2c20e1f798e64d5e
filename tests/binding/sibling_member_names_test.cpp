// Sibling member names against plain Member(): random documents whose
// structures repeat, reorder, merge and duplicate their names, built both
// ways, must give the same tree and the same counts of every name.
#include "binding/sibling_member_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/binding_property.h"

namespace zun {
namespace {

using namespace std::string_literals;

// A document to build: a structure's (name, value) pairs in arrival order,
// a collection's elements, or a number.
struct Node {
  enum class Kind { Number, Structure, Collection } kind = Kind::Number;
  int64_t number = 0;
  std::vector<std::pair<std::string, Node>> members;
  std::vector<Node> elements;
};

// Names that tie on their first eight bytes, hold a NUL (cut there, so
// "a\0b" is "a"), are empty, or have bytes above 0x7F.
const std::vector<std::string> kNames = {"id",       "name",     "a",         "a\0b"s,       "",
                                         "b",        "abcdefgh", "abcdefghi", "abcdefgh\0"s, "\xff",
                                         "\xc3\xa9", "zeta",     "prefix_1",  "prefix_2",    "prefix_10"};

class DocumentMaker {
 public:
  explicit DocumentMaker(uint32_t seed) : random_(seed) {}

  Node Structure(int depth) {
    Node node;
    node.kind = Node::Kind::Structure;
    const size_t count = Below(Chance(10) ? 60 : 8);
    for (size_t i = 0; i < count; ++i) node.members.emplace_back(Name(), Value(depth));
    return node;
  }

  // Elements that mostly repeat the first one's names, sometimes in
  // another order or with a name changed, dropped or added.
  Node Collection(int depth) {
    Node node;
    node.kind = Node::Kind::Collection;
    const Node first = Structure(depth + 1);
    const size_t count = Below(6);
    for (size_t i = 0; i < count; ++i) {
      Node element = first;
      for (auto& [name, value] : element.members) {
        if (Chance(10)) name = Name();
        value = Value(depth + 1);
      }
      if (Chance(10) && element.members.size() > 1) std::swap(element.members[0], element.members.back());
      if (Chance(10) && !element.members.empty()) element.members.pop_back();
      if (Chance(10)) element.members.emplace_back(Name(), Value(depth + 1));
      node.elements.push_back(std::move(element));
    }
    return node;
  }

 private:
  Node Value(int depth) {
    if (depth < 4 && Chance(4)) return Chance(2) ? Structure(depth + 1) : Collection(depth + 1);
    Node node;
    node.number = static_cast<int64_t>(Below(1000));
    return node;
  }
  std::string Name() { return Chance(5) ? "n" + std::to_string(Below(80)) : kNames[Below(kNames.size())]; }
  size_t Below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(random_); }
  bool Chance(size_t oneIn) { return Below(oneIn) == 0; }

  std::mt19937 random_;
};

// Builds `node` into `target`, which stands at `place`; names go through
// `names` when given, else through Member(). Through `names` a structure
// first reserves its count of names, as a reader that knows it does (the
// names may repeat, and the structure may already hold members).
void Build(const Node& node, BindingProperty& target, SiblingMemberNames::PlaceId place,
           SiblingMemberNames* names) {
  switch (node.kind) {
    case Node::Kind::Number:
      target.SetSigned(node.number);
      break;
    case Node::Kind::Structure:
      target.MakeStructure();
      if (names != nullptr) target.ReserveMembers(node.members.size());
      for (size_t i = 0; i < node.members.size(); ++i) {
        const auto& [name, value] = node.members[i];
        if (names == nullptr) {
          Build(value, target.Member(name), place, nullptr);
          continue;
        }
        BindingProperty& member = names->Member(target, place, i, name);
        Build(value, member, names->Place(place, i), names);
      }
      break;
    case Node::Kind::Collection:
      target.MakeCollection();
      for (const Node& element : node.elements) Build(element, target.Append(), place, names);
      break;
  }
}

// The tree as text, members in stored order with the counts of their names.
std::string Dump(const BindingProperty& value) {
  switch (value.Kind()) {
    case BindingKind::Signed:
      return std::to_string(value.GetSigned());
    case BindingKind::Collection: {
      std::string text = "[";
      for (const BindingProperty& element : value.Elements()) text += Dump(element) + ",";
      return text + "]";
    }
    case BindingKind::Structure: {
      std::string text = "{";
      for (auto it = value.Members().begin(); it != value.Members().end(); ++it) {
        const InternedString& name = *it.Stored().name;
        text += "'" + std::string(name.View()) + "'#" + std::to_string(name.refCount) + ":" +
                Dump((*it).value) + ",";
      }
      return text + "}";
    }
    default:
      return value.KindName();
  }
}

TEST(SiblingMemberNamesTest, RandomDocumentsBuildAsWithPlainMembers) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    DocumentMaker maker(seed);
    // Two documents into one tree: the second merges into the first's
    // structures, which then do not start empty.
    const Node first = maker.Structure(0);
    const Node second = maker.Structure(0);
    BindingProperty plain;
    Build(first, plain, SiblingMemberNames::kRootPlace, nullptr);
    Build(second, plain, SiblingMemberNames::kRootPlace, nullptr);
    BindingProperty listed;
    SiblingMemberNames names;
    Build(first, listed, SiblingMemberNames::kRootPlace, &names);
    Build(second, listed, SiblingMemberNames::kRootPlace, &names);
    names.Forget();
    ASSERT_EQ(Dump(listed), Dump(plain));
    ASSERT_EQ(listed.Heap()->InternedCount(), plain.Heap()->InternedCount());
  }
}

// The names' counts belong to a tree's heap: a structure of another tree
// makes the list start again, and a tree that goes after Forget() leaves
// nothing behind.
TEST(SiblingMemberNamesTest, AStructureOfAnotherTreeStartsTheListsAgain) {
  auto tree = std::make_unique<BindingProperty>();
  tree->MakeStructure();
  SiblingMemberNames names;
  names.Member(*tree, 0, 0, "shared").SetSigned(1);
  names.Member(*tree, 0, 1, "only").SetSigned(2);
  EXPECT_EQ(tree->Heap()->FindInterned("shared")->refCount, 2u) << "the member's and the list's";

  BindingProperty other;
  other.MakeStructure();
  names.Member(other, 0, 0, "shared").SetSigned(3);
  EXPECT_EQ(tree->Heap()->FindInterned("shared")->refCount, 1u);
  EXPECT_EQ(tree->Heap()->FindInterned("only")->refCount, 1u);
  EXPECT_EQ(other.Heap()->FindInterned("shared")->refCount, 2u);
  tree.reset();

  names.Forget();
  EXPECT_EQ(other.Heap()->FindInterned("shared")->refCount, 1u);
  EXPECT_EQ(other.Member("shared").GetSigned(), 3);
}

// A value that is no structure, a name past the listed ones and a place
// that is not listed take the plain way, with the same result.
TEST(SiblingMemberNamesTest, UnlistedCasesActAsMember) {
  SiblingMemberNames names;
  BindingProperty value;
  value.SetSigned(1);
  names.Member(value, 0, 0, "made").SetSigned(2);
  EXPECT_EQ(value.Kind(), BindingKind::Structure);
  EXPECT_EQ(value.Member("made").GetSigned(), 2);
  names.Member(value, 0, 1000, "late\0cut"s).SetSigned(3);
  names.Member(value, SiblingMemberNames::kNoPlace, 0, "deep").SetSigned(4);
  EXPECT_EQ(value.Member("late").GetSigned(), 3);
  EXPECT_EQ(value.Member("deep").GetSigned(), 4);
  EXPECT_EQ(value.Size(), 3u);
}

// Places are listed per member they stand below, so structures of different
// names at one depth keep lists of their own; past the bound on places, and
// below a member that is not listed, there is no place.
TEST(SiblingMemberNamesTest, PlacesStandBelowListedMembers) {
  SiblingMemberNames names;
  BindingProperty root;
  root.MakeStructure();
  (void)names.Member(root, SiblingMemberNames::kRootPlace, 0, "user");
  (void)names.Member(root, SiblingMemberNames::kRootPlace, 1, "entities");
  const auto user = names.Place(SiblingMemberNames::kRootPlace, 0);
  const auto entities = names.Place(SiblingMemberNames::kRootPlace, 1);
  EXPECT_NE(user, SiblingMemberNames::kNoPlace);
  EXPECT_NE(entities, SiblingMemberNames::kNoPlace);
  EXPECT_NE(user, entities);
  EXPECT_EQ(names.Place(SiblingMemberNames::kRootPlace, 0), user) << "asked again, the same place";
  EXPECT_EQ(names.Place(SiblingMemberNames::kRootPlace, 2), SiblingMemberNames::kNoPlace) << "not listed";
  EXPECT_EQ(names.Place(SiblingMemberNames::kNoPlace, 0), SiblingMemberNames::kNoPlace);

  // Past a leaf's worth of members (a structure that maps keys to records),
  // the values share one place.
  for (size_t i = 2; i < 40; ++i)
    (void)names.Member(root, SiblingMemberNames::kRootPlace, i, "m" + std::to_string(i));
  EXPECT_NE(names.Place(SiblingMemberNames::kRootPlace, 5), names.Place(SiblingMemberNames::kRootPlace, 6));
  EXPECT_NE(names.Place(SiblingMemberNames::kRootPlace, 35), SiblingMemberNames::kNoPlace);
  EXPECT_EQ(names.Place(SiblingMemberNames::kRootPlace, 35), names.Place(SiblingMemberNames::kRootPlace, 39));

  // A chain of places as deep as a document may nest ends at the bound;
  // the structures below it are still filled.
  BindingProperty* structure = &root;
  auto place = SiblingMemberNames::kRootPlace;
  size_t placed = 0;
  for (int depth = 0; depth < 1000; ++depth) {
    BindingProperty& member = names.Member(*structure, place, 0, "next");
    member.MakeStructure();
    structure = &member;
    place = names.Place(place, 0);
    if (place != SiblingMemberNames::kNoPlace) ++placed;
  }
  EXPECT_GT(placed, 100u);
  EXPECT_LT(placed, 1000u) << "places are bounded";
  size_t depth = 0;
  for (const BindingProperty* at = &root.Member("next"); at->Kind() == BindingKind::Structure;
       at = &at->Member("next")) {
    ++depth;
  }
  EXPECT_EQ(depth, 1000u);
  names.Forget();
}

// A structure that lacks a name of its sibling, has one more, or orders
// two differently moves the later names along the list with their places,
// rather than listing them anew; a full list lets its last name go.
TEST(SiblingMemberNamesTest, ShiftedNamesKeepTheirPlaces) {
  SiblingMemberNames names;
  BindingProperty records;
  records.MakeCollection();
  // The places below each name of one more record filled with `keys`.
  auto fill = [&](const std::vector<std::string>& keys) {
    BindingProperty& record = records.Append();
    record.MakeStructure();
    std::vector<SiblingMemberNames::PlaceId> places;
    for (size_t i = 0; i < keys.size(); ++i) {
      names.Member(record, SiblingMemberNames::kRootPlace, i, keys[i]).SetString(keys[i]);
      places.push_back(names.Place(SiblingMemberNames::kRootPlace, i));
    }
    return places;
  };
  using Places = std::vector<SiblingMemberNames::PlaceId>;
  const Places first = fill({"a", "b", "c", "d"});
  EXPECT_EQ(fill({"a", "c", "d"}), (Places{first[0], first[2], first[3]}));
  const Places extra = fill({"a", "x", "b", "c", "d"});
  EXPECT_EQ(extra, (Places{first[0], extra[1], first[1], first[2], first[3]}));
  EXPECT_EQ(std::count(first.begin(), first.end(), extra[1]), 0) << "a new name, a new place";
  EXPECT_EQ(fill({"b", "a", "c", "d"}), (Places{first[1], first[0], first[2], first[3]}));

  // 60 new names in front of the 5 listed fill the list: "x", last, goes.
  std::vector<std::string> many;
  for (size_t i = 0; i < 60; ++i) many.push_back("name_" + std::to_string(i));
  (void)fill(many);
  EXPECT_EQ(fill({"a"}), Places{first[0]}) << "found far down the full list";

  for (const BindingProperty& record : records.Elements()) {
    for (auto [name, value] : record.Members()) EXPECT_EQ(value.GetString(), name);
  }
  EXPECT_EQ(records.Element(0).Size(), 4u);
  EXPECT_EQ(records.Element(2).Size(), 5u);
  EXPECT_EQ(records.Element(4).Size(), 60u);
  names.Forget();
}

}  // namespace
}  // namespace zun
