// The records and enumeration of the test plugin, shared with the tests that
// read its API description (for sizes and offsets).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binding/static_type.h"

namespace zun::test_plugin {

inline constexpr char kShortName[] = "zun-test-plugin";

enum class PartyChange : int32_t { Create = 0, Update = 1, Delete = 2 };

struct Party {
  std::string id;
  std::vector<std::string> members;
  PartyChange lastChange = PartyChange::Create;
};

// A party with a field the published TestParty lacks: the answer of a
// function that describes its result wrongly, for the checks of answers
// against the description.
struct NotedParty {
  std::string id;
  std::vector<std::string> members;
  PartyChange lastChange = PartyChange::Create;
  std::string note;
};

struct Roster {
  std::vector<Party> parties;
  uint32_t total = 0;
};

}  // namespace zun::test_plugin

namespace zun {

template <>
struct StaticTypeName<test_plugin::PartyChange> {
  static std::string Spell() { return "enum TestPlugin::PartyChange"; }
};
template <>
struct StaticTypeName<test_plugin::Party> {
  static std::string Spell() { return "struct TestPlugin::Party"; }
};
template <>
struct StaticTypeName<test_plugin::NotedParty> {
  static std::string Spell() { return "struct TestPlugin::NotedParty"; }
};
template <>
struct StaticTypeName<test_plugin::Roster> {
  static std::string Spell() { return "struct TestPlugin::Roster"; }
};

}  // namespace zun
