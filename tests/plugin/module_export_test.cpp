// The API descriptions that built plugin modules hand to a core: loaded with
// dlopen, entered through their one export, walked as the core walks them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "binding/binding_function.h"
#include "boundary/plugin_callbacks.h"
#include "boundary/plugin_handshake.h"
#include "remoting/remoting_endpoint.h"
#include "tests/plugin/api_walk.h"
#include "tests/plugin/loaded_plugin.h"
#include "tests/plugin/test_plugin/test_plugin_api.h"

namespace zun {
namespace {

using api_walk::Argument;
using api_walk::Enumerator;
using api_walk::Field;
using api_walk::Read;
using api_walk::TypeShown;
using api_walk::Walk;

// Type codes and argument-location codes as the descriptions carry them, named so that the
// expectations below read by name.
constexpr uint32_t kUInt32 = 7, kString = 12, kObject = 13, kVector = 15, kEnum = 16, kStruct = 17;
constexpr uint32_t kAny = 0, kQuery = 1, kPath = 2, kDirect = 3, kHeader = 4, kBody = 5;

// Every list of the description ends after its count with a null `next`.
void ExpectListsEnd(const ApiDescription& root) {
  // Walk takes one record past the count, so a list whose last record does not end with a null
  // next reports count plus one and fails.
  EXPECT_EQ(Walk(root.functions, root.functionCount).size(), Read(root.functionCount));
  for (const ApiFunction* function : Walk(root.functions, root.functionCount)) {
    SCOPED_TRACE(function->name);
    EXPECT_EQ(Walk(function->arguments, function->argumentCount).size(), Read(function->argumentCount));
    // Locations form a separate list, which must hold exactly as many records as the arguments.
    EXPECT_EQ(Walk(function->argumentLocations, function->argumentCount).size(),
              Read(function->argumentCount));
    EXPECT_EQ(Walk(function->textLists, function->textListCount).size(), Read(function->textListCount));
  }
  EXPECT_EQ(Walk(root.types, root.typeCount).size(), Read(root.typeCount));
  for (const ApiType* type : Walk(root.types, root.typeCount)) {
    SCOPED_TRACE(type->name);
    // A type lists either fields or enum values; a null fields list selects the values, and
    // memberCount counts whichever list it has.
    const size_t members = Read(type->fields) != nullptr ? Walk(type->fields, type->memberCount).size()
                                                         : Walk(type->values, type->memberCount).size();
    EXPECT_EQ(members, Read(type->memberCount));
  }
  EXPECT_EQ(Walk(root.events, root.eventCount).size(), Read(root.eventCount));
}

// The framework's module on its own: its counts are the baseline that the test plugin's
// description adds to.
TEST(ModuleExportTest, FrameworkPluginDescribesTypesAndEventsButNoFunction) {
  const LoadedPlugin plugin(ZUN_PLUGIN_MODULE, "load_zun_parties");
  const ApiDescription* root = plugin.Description();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Read(root->functions), nullptr);
  EXPECT_EQ(Read(root->functionCount), 0u);
  EXPECT_EQ(Read(root->typeCount), 22u);
  EXPECT_EQ(Read(root->eventCount), 6u);
  ExpectListsEnd(*root);
  std::set<std::string> events;
  // Collected into a set, so the check ignores the order of the event list.
  for (const ApiEvent* event : Walk(root->events, root->eventCount)) events.insert(event->name);
  EXPECT_EQ(events,
            (std::set<std::string>{"OnCallback", "OnJsonApiEvent", "OnLcdsEvent", "OnServiceProxyAsyncEvent",
                                   "OnServiceProxyMethodEvent", "OnServiceProxyUuidEvent"}));
  const ApiType* state = api_walk::FindNamed(root->types, root->typeCount, "BindingAsyncState");
  ASSERT_NE(state, nullptr);
  // Enumerators are expected in name order, not by value: Cancelled (3) comes before Cancelling
  // (2) and None (0).
  EXPECT_EQ(api_walk::EnumeratorsOf(*state), (std::vector<Enumerator>{{"Cancelled", 3},
                                                                      {"Cancelling", 2},
                                                                      {"Failed", 5},
                                                                      {"None", 0},
                                                                      {"Running", 1},
                                                                      {"Succeeded", 4}}));
}

// Loads the test plugin's module through its own export; the LoadedPlugin member unloads the
// plugin and closes the module when each test ends.
class TestPluginExportTest : public ::testing::Test {
 protected:
  TestPluginExportTest() : plugin_(ZUN_TEST_PLUGIN_MODULE, "load_zun_test_plugin") {}

  // Dereferences the description without a check, so it needs a load that succeeded.
  [[nodiscard]] const ApiDescription& Root() const { return *plugin_.Description(); }

  LoadedPlugin plugin_;
};

TEST_F(TestPluginExportTest, HandshakeCarriesTheModulesOwnName) {
  ASSERT_NE(plugin_.Description(), nullptr);
  EXPECT_EQ(plugin_.Name(), "zun-test-plugin");
  ExpectListsEnd(Root());
  // The framework's 22 types and 6 events, and the plugin's own.
  EXPECT_EQ(Read(Root().typeCount), 26u);
  EXPECT_EQ(Read(Root().eventCount), 7u);
}

// What the core learns of each function: arguments with their locations,
// route, method, and the asynchronous result.
TEST_F(TestPluginExportTest, FunctionsAreDescribedWithTheirRoutes) {
  struct Expected {
    std::string_view name;
    uint32_t method;
    std::string_view methodName;
    std::string_view pathTemplate;
    std::vector<Argument> arguments;
    TypeShown returns;
    std::string_view asyncResult;
  };
  // Rows are in name order, as the description lists its functions; ProbeParty alone has a method
  // name, limit is the only optional argument, and WaitForParty returns an object while naming
  // TestParty as its asynchronous result; ProbeParty's partyId and change appear in its path
  // template yet are expected at kAny, so a location is not read off the template.
  const std::vector<Expected> expected = {
      {"CreateParty",
       6,
       "",
       "/test/v1/parties",
       {{"party", {kStruct, 0, "TestParty"}, kBody}},
       {kStruct, 0, "TestParty"},
       ""},
      {"FindParties",
       2,
       "",
       "/test/v1/parties",
       {{"member", {kString, 0, ""}, kQuery},
        {"userId", {kString, 0, ""}, kHeader},
        {"limit", {kUInt32, 0, ""}, kAny, true}},
       {kStruct, 0, "TestRoster"},
       ""},
      {"GetNotedParty",
       2,
       "",
       "/test/v1/parties/{partyId}/noted",
       {{"partyId", {kString, 0, ""}, kPath}},
       {kStruct, 0, "TestParty"},
       ""},
      {"GetParty",
       2,
       "",
       "/test/v1/parties/{partyId}",
       {{"partyId", {kString, 0, ""}, kPath}},
       {kStruct, 0, "TestParty"},
       ""},
      {"GetVersion", 2, "", "/test/v1/version", {}, {kString, 0, ""}, ""},
      {"ProbeParty",
       8,
       "PROBE",
       "/test/v1/probe/{partyId}/{+change}",
       {{"partyId", {kString, 0, ""}, kAny},
        {"token", {kString, 0, ""}, kDirect},
        {"change", {kEnum, 0, "TestPartyChange"}, kAny}},
       {kString, 0, ""},
       ""},
      {"WaitForParty",
       2,
       "",
       "/test/v1/parties/{partyId}/wait",
       {{"partyId", {kString, 0, ""}, kPath}},
       {kObject, 0, ""},
       "TestParty"},
  };
  // Walked to at most one past the count, so a size equal to the rows also shows that the list
  // ends.
  const auto functions = Walk(Root().functions, Root().functionCount);
  ASSERT_EQ(functions.size(), expected.size());
  ASSERT_EQ(Read(Root().functionCount), expected.size());
  // The first function's request entry; every function must share this one.
  const HandleRequestFn entry = functions[0]->handleRequest;
  ASSERT_NE(entry, nullptr);
  for (size_t index = 0; index < expected.size(); ++index) {
    const ApiFunction& function = *functions[index];
    const Expected& row = expected[index];
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(std::string_view(function.name), row.name);
    EXPECT_EQ(Read(function.method), row.method);
    EXPECT_EQ(std::string_view(function.methodName), row.methodName);
    EXPECT_EQ(std::string_view(function.pathTemplate), row.pathTemplate);
    EXPECT_EQ(api_walk::ArgumentsOf(function), row.arguments);
    EXPECT_EQ((TypeShown{function.returnType, function.returnElementType, function.returnTypeName}),
              row.returns);
    EXPECT_EQ(std::string_view(function.asyncResultTypeName), row.asyncResult);
    EXPECT_EQ(Read(function.handleRequest), entry);  // one request entry for all

    // userData leads to the binding of this very function's endpoint.
    const auto* binding = static_cast<const EndpointBinding*>(Read(function.userData));
    ASSERT_NE(binding, nullptr);
    EXPECT_NE(binding->context, nullptr);
    // The binding's endpoint must name this function and hold one location per described argument.
    ASSERT_NE(binding->endpoint, nullptr);
    ASSERT_NE(binding->endpoint->function, nullptr);
    EXPECT_EQ(binding->endpoint->function->name, row.name);
    EXPECT_EQ(binding->endpoint->argumentLocations.size(), row.arguments.size());
  }
  EXPECT_EQ(Read(functions.back()->next), nullptr);
}

// Struct sizes and field offsets are compared with sizeof and offsetof of the C++ types, so the
// description must match their real layout.
TEST_F(TestPluginExportTest, PluginTypesAndEventAreDescribed) {
  using test_plugin::Party;
  using test_plugin::Roster;
  const ApiType* party = api_walk::FindNamed(Root().types, Root().typeCount, "TestParty");
  ASSERT_NE(party, nullptr);
  EXPECT_EQ(Read(party->size), sizeof(Party));
  EXPECT_EQ(api_walk::Texts(party->tags, party->tagCount), (std::vector<std::string>{"test", "parties"}));
  // A vector shows its element code in elementType: members is kVector of kString, and Roster's
  // parties is kVector of kStruct named TestParty.
  EXPECT_EQ(api_walk::FieldsOf(*party),
            (std::vector<Field>{{"id", offsetof(Party, id), {kString, 0, ""}},
                                {"members", offsetof(Party, members), {kVector, kString, ""}},
                                {"lastChange", offsetof(Party, lastChange), {kEnum, 0, "TestPartyChange"}}}));
  const ApiType* roster = api_walk::FindNamed(Root().types, Root().typeCount, "TestRoster");
  ASSERT_NE(roster, nullptr);
  EXPECT_EQ(api_walk::FieldsOf(*roster),
            (std::vector<Field>{{"parties", offsetof(Roster, parties), {kVector, kStruct, "TestParty"}},
                                {"total", offsetof(Roster, total), {kUInt32, 0, ""}}}));
  const ApiType* change = api_walk::FindNamed(Root().types, Root().typeCount, "TestPartyChange");
  ASSERT_NE(change, nullptr);
  // A null fields list marks TestPartyChange as enum-valued, so its members are read through
  // values instead.
  EXPECT_EQ(Read(change->fields), nullptr);
  EXPECT_EQ(Read(change->size), 4u);
  EXPECT_EQ(api_walk::EnumeratorsOf(*change),
            (std::vector<Enumerator>{{"Create", 0}, {"Delete", 2}, {"Update", 1}}));
  // values points at the first enumerator in name order, Create, so this is Create's description.
  EXPECT_STREQ(change->values->description, "The party was made");

  // The plugin's own event, beside the six of the framework, names TestParty as its payload type.
  const ApiEvent* event = api_walk::FindNamed(Root().events, Root().eventCount, "OnTestPartyChanged");
  ASSERT_NE(event, nullptr);
  EXPECT_STREQ(event->payloadTypeName, "TestParty");
  EXPECT_STREQ(event->description, "A party changed.");
}

}  // namespace
}  // namespace zun
