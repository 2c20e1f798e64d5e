// The flat API description built from a server context: records, lists,
// shown types, codes out of range, texts and the endpoint bindings.
#include "plugin/api_export.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "builtins/builtin_texts.h"
#include "builtins/builtin_vocabulary.h"
#include "diagnostics/log_manager.h"
#include "remoting/function_registration.h"
#include "remoting/handle_request.h"
#include "remoting/remoting_server_context.h"
#include "tests/diagnostics/capturing_log_target.h"
#include "tests/plugin/api_walk.h"
#include "tests/remoting/remoting_fixtures.h"

namespace zun {
namespace export_test {

// The values are explicit, so the exported enumerators can be checked against 0, 1 and 2, and
// their name order can be told apart from their value order.
enum class Change : int32_t { Create = 0, Update = 1, Delete = 2 };

struct Member {
  std::string name;
};

// Team holds one field of each shape the export checks: a string, a nested struct, a vector of
// structs and an enum.
struct Team {
  std::string title;
  Member captain;
  std::vector<Member> members;
  Change change = Change::Create;
};

}  // namespace export_test

// Each specialisation gives the spelled name StaticTypeName returns for one of the test types.
template <>
struct StaticTypeName<export_test::Change> {
  static std::string Spell() { return "enum ExportTest::Change"; }
};
template <>
struct StaticTypeName<export_test::Member> {
  static std::string Spell() { return "struct ExportTest::Member"; }
};
template <>
struct StaticTypeName<export_test::Team> {
  static std::string Spell() { return "struct ExportTest::Team"; }
};

namespace export_test {
namespace {

using api_walk::Argument;
using api_walk::Enumerator;
using api_walk::Field;
using api_walk::TypeShown;
using api_walk::Walk;

// Type codes as they appear in the exported description; the expected Field, Argument and
// TypeShown values below use them.
constexpr uint32_t kString = 12, kObject = 13, kVector = 15, kEnum = 16, kStruct = 17;

class ApiExportTest : public ::testing::Test {
 protected:
  // Team's change field is given the published type Object, so its export shows kObject instead of
  // the enum.
  ApiExportTest() {
    (void)context_.RegisterType<Change>("Change")
        .Value("Create", Change::Create)
        .Value("Update", Change::Update)
        .Value("Delete", Change::Delete);
    (void)context_.RegisterType<Member>("Member").Field("name", &Member::name);
    (void)context_.RegisterType<Team>("Team")
        .Description("A team")
        .Tags({"a", "b"})
        .Field("title", &Team::title)
        .Field("captain", &Team::captain)
        .Field("members", &Team::members)
        .Field("change", &Team::change, "", BindingFieldFlags::None,
               BindingTypeRef{BindingNativeType::Object});
  }

  // Looks a type up by name in the exported array and records a failure that names it when it is
  // missing.
  const ApiType& TypeNamed(const ApiDescription& root, const std::string& name) {
    const ApiType* type = api_walk::FindNamed(root.types, root.typeCount, name);
    EXPECT_NE(type, nullptr) << name;
    return *type;
  }

  // A fresh context per test, so registrations and the description built from them never carry
  // over to another test.
  RemotingServerContext context_;
};

TEST_F(ApiExportTest, TypesShowMembersEnumeratorsAndPublishedTypes) {
  const ApiDescription& root = ExportApi(context_);
  const ApiType& team = TypeNamed(root, "Team");
  EXPECT_EQ(uint32_t{team.size}, sizeof(Team));
  EXPECT_STREQ(team.description, "A team");
  EXPECT_EQ(api_walk::Texts(team.tags, team.tagCount), (std::vector<std::string>{"a", "b"}));
  // A struct has fields but no enumerators, so values is null.
  EXPECT_EQ(api_walk::Read(team.values), nullptr);
  // Fields keep their registration order and byte offsets. The vector field gives its element code
  // and name: kVector with kStruct and Member.
  EXPECT_EQ(api_walk::FieldsOf(team),
            (std::vector<Field>{
                {"title", offsetof(Team, title), {kString, 0, ""}},
                {"captain", offsetof(Team, captain), {kStruct, 0, "Member"}},
                {"members", offsetof(Team, members), {kVector, kStruct, "Member"}},
                {"change", offsetof(Team, change), {kObject, 0, ""}},  // the published type
            }));

  const ApiType& change = TypeNamed(root, "Change");
  EXPECT_EQ(api_walk::Read(change.fields), nullptr);
  EXPECT_EQ(uint32_t{change.memberCount}, 3u);
  // Listed by name, not by value: Create 0, Delete 2, Update 1.
  EXPECT_EQ(api_walk::EnumeratorsOf(change),
            (std::vector<Enumerator>{{"Create", 0}, {"Delete", 2}, {"Update", 1}}));  // name order

  // Every type of the registry is listed, the builtin vocabulary included,
  // in name order.
  const auto types = Walk(root.types, root.typeCount);
  ASSERT_EQ(types.size(), context_.SnapshotTypes().size());
  ASSERT_EQ(uint32_t{root.typeCount}, types.size());
  // Strict less-than between neighbours proves the names are sorted and none is repeated.
  for (size_t index = 1; index < types.size(); ++index) {
    EXPECT_LT(std::string(types[index - 1]->name), std::string(types[index]->name));
  }
  const ApiType& asyncState = TypeNamed(root, "BindingAsyncState");
  // The builtin BindingAsyncState is exported too; in name order its first enumerator is
  // Cancelled, with value 3.
  EXPECT_EQ(api_walk::EnumeratorsOf(asyncState).front(), (Enumerator{"Cancelled", 3}));
}

TEST_F(ApiExportTest, FunctionsCarryTheirSignatureRouteAndBinding) {
  // The changes argument is declared as a vector of Change, but its published type String is what
  // gets exported.
  ASSERT_TRUE(RegisterFunction(context_,
                               {.name = "Rename",
                                .method = HttpMethod::Put,
                                .path = "/teams/{title}",
                                .arguments = {InPath("title", "Old title"),
                                              InBody("team"),
                                              {.name = "changes",
                                               .location = ArgumentLocation::Query,
                                               .optional = true,
                                               .publishedType = {BindingNativeType::String}}},
                                .description = "Renames a team",
                                .help = "Help text",
                                .tags = {"teams"},
                                .threadSafe = true,
                                .async = true,
                                .publishedReturns = {BindingNativeType::Object}},
                               [](const std::string&, Team team, std::vector<Change>) { return team; }));
  const ApiDescription& root = ExportApi(context_);
  ASSERT_EQ(uint32_t{root.functionCount}, 1u);
  const auto functions = Walk(root.functions, 1);
  ASSERT_EQ(functions.size(), 1u);
  const ApiFunction& function = *functions[0];
  // The only record also ends the list, so next is null.
  EXPECT_EQ(api_walk::Read(function.next), nullptr);
  EXPECT_EQ(uint32_t{function.reserved}, 0u);
  EXPECT_STREQ(function.name, "Rename");
  // Each argument gives its name, shown type, location code and optional flag. changes shows
  // kString from its published type, while team keeps its declared struct.
  EXPECT_EQ(api_walk::ArgumentsOf(function), (std::vector<Argument>{{"title", {kString, 0, ""}, 2, false},
                                                                    {"team", {kStruct, 0, "Team"}, 5, false},
                                                                    {"changes", {kString, 0, ""}, 1, true}}));
  EXPECT_STREQ(Walk(function.arguments, 3)[0]->description, "Old title");
  // The published return type is shown; the asynchronous result names the
  // declared one.
  EXPECT_EQ((TypeShown{function.returnType, function.returnElementType, function.returnTypeName}),
            (TypeShown{kObject, 0, ""}));
  EXPECT_STREQ(function.asyncResultTypeName, "Team");
  EXPECT_STREQ(function.description, "Renames a team");
  EXPECT_STREQ(function.help, "Help text");
  EXPECT_EQ(uint32_t{function.threadSafe}, 1u);
  EXPECT_EQ(api_walk::Texts(function.tags, function.tagCount), (std::vector<std::string>{"teams"}));
  EXPECT_STREQ(function.pathTemplate, "/teams/{title}");
  EXPECT_EQ(uint32_t{function.method}, 7u);
  // Every exported function goes through the shared HandleRequest; userData is what tells them
  // apart.
  EXPECT_EQ(HandleRequestFn{function.handleRequest}, &HandleRequest);

  // userData is the context's EndpointBinding for the function, which links a request back to the
  // context and the endpoint.
  const auto* binding = static_cast<const EndpointBinding*>(function.userData);
  ASSERT_NE(binding, nullptr);
  EXPECT_EQ(binding, context_.FindBinding("Rename"));
  EXPECT_EQ(binding->context, &context_);
  EXPECT_EQ(binding->endpoint, context_.FindEndpoint(*context_.FindFunction("Rename")));
}

// An endpoint made by hand, with codes the description does not know, a flag
// and text lists; and a function without an endpoint.
TEST_F(ApiExportTest, UnknownCodesAreZeroAndEndpointExtrasAreCopied) {
  // Built by hand to get codes outside the known range: type 42, element 77, method 12, location
  // 9.
  auto function = std::make_unique<BindingFunction>();
  function->name = "Odd";
  function->arguments.push_back(BindingArgument{"x", "", false, {static_cast<BindingNativeType>(42)}, {}});
  function->arguments.push_back(BindingArgument{"y", "", false, {BindingNativeType::Int32}, {}});
  function->returns = {BindingNativeType::Vector, static_cast<BindingNativeType>(77), nullptr};
  auto endpoint = std::make_unique<RemotingEndpoint>();
  endpoint->method = static_cast<HttpMethod>(12);
  endpoint->argumentLocations = {static_cast<ArgumentLocation>(9), ArgumentLocation::DirectOnly};
  endpoint->flag = 3;
  endpoint->textLists = {{"one", "two"}, {}};
  ASSERT_NE(context_.AddEndpoint(std::move(function), std::move(endpoint)), nullptr);
  auto unreachable = std::make_unique<BindingFunction>();
  unreachable->name = "NoEndpoint";
  // Registered without an endpoint.
  ASSERT_NE(context_.RegisterFunction(std::move(unreachable)), nullptr);

  const ApiDescription& root = ExportApi(context_);
  ASSERT_EQ(uint32_t{root.functionCount}, 1u);  // NoEndpoint does not appear
  const ApiFunction& odd = *root.functions;
  // Unknown codes export as 0: x's type 42 and location 9 both give 0, while y keeps 6 and 3 for
  // its known type and location.
  EXPECT_EQ(api_walk::ArgumentsOf(odd),
            (std::vector<Argument>{{"x", {0, 0, ""}, 0, false}, {"y", {6, 0, ""}, 3, false}}));
  // The known Vector code is kept, but the unknown element 77 becomes 0, and the null type name
  // becomes the empty text.
  EXPECT_EQ((TypeShown{odd.returnType, odd.returnElementType, odd.returnTypeName}),
            (TypeShown{kVector, 0, ""}));
  EXPECT_EQ(uint32_t{odd.method}, 0u);
  EXPECT_EQ(uint32_t{odd.endpointFlag}, 3u);
  // With no tags the pointer is null and the count zero, rather than an empty array.
  EXPECT_EQ(api_walk::Read(odd.tags), nullptr);
  EXPECT_EQ(uint32_t{odd.tagCount}, 0u);
  // Both text lists are copied, the empty one included, and the last list ends the chain.
  ASSERT_EQ(uint32_t{odd.textListCount}, 2u);
  const auto lists = Walk(odd.textLists, 2);
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(api_walk::Texts(lists[0]->texts, lists[0]->textCount), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(uint32_t{lists[1]->textCount}, 0u);
  EXPECT_EQ(api_walk::Read(lists[1]->next), nullptr);

  // Absent texts are one shared empty text, never null.
  const char* empty = odd.nameSpace;
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  for (const char* text :
       {odd.description, odd.help, odd.asyncResultTypeName, odd.pathTemplate, odd.methodName,
        odd.returnTypeName, odd.arguments->description, odd.arguments->typeName}) {
    // Compared by address, not by content.
    EXPECT_EQ(text, empty);
  }
}

TEST_F(ApiExportTest, DescriptionIsBuiltOnceAndListsEnd) {
  ASSERT_TRUE(RegisterFunction(context_, {.name = "A"}, [] {}));
  ASSERT_TRUE(RegisterFunction(context_, {.name = "B", .arguments = {Anywhere("b")}}, [](bool) {}));
  (void)context_.RegisterEvent<Team>("OnTeam").Description("Team changed").Tag("t");
  const ApiDescription& first = ExportApi(context_);
  ASSERT_TRUE(RegisterFunction(context_, {.name = "C"}, [] {}));
  const ApiDescription& again = ExportApi(context_);
  // ExportApi builds the description once per context and returns that same object afterwards.
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(uint32_t{again.functionCount}, 2u);  // C came too late

  const auto functions = Walk(first.functions, first.functionCount);
  ASSERT_EQ(functions.size(), 2u);
  EXPECT_STREQ(functions[0]->name, "A");
  // A function with no arguments has null arrays, not empty ones.
  EXPECT_EQ(api_walk::Read(functions[0]->arguments), nullptr);
  EXPECT_EQ(api_walk::Read(functions[0]->argumentLocations), nullptr);
  EXPECT_EQ(api_walk::Read(functions[1]->next), nullptr);
  // Each function gets its own binding.
  EXPECT_NE(api_walk::Read(functions[0]->userData), api_walk::Read(functions[1]->userData));

  const auto events = Walk(first.events, first.eventCount);
  ASSERT_EQ(events.size(), uint32_t{first.eventCount});
  const ApiEvent* team = api_walk::FindNamed(first.events, first.eventCount, "OnTeam");
  ASSERT_NE(team, nullptr);
  EXPECT_STREQ(team->payloadTypeName, "Team");
  EXPECT_STREQ(team->description, "Team changed");
  EXPECT_EQ(api_walk::Texts(team->tags, team->tagCount), (std::vector<std::string>{"t"}));
  EXPECT_EQ(api_walk::Read(events.back()->next), nullptr);
}

TEST(ServerContextTest, DestructionTakesEndpointsAndFunctionsAway) {
  // use_count tracks the copy held by the registered lambda: 2 while it is registered, back to 1
  // once the context destroys the callable.
  auto watched = std::make_shared<int>(0);
  {
    RemotingServerContext context;
    ASSERT_TRUE(RegisterFunction(context, {.name = "Held"}, [watched] { return *watched; }));
    EXPECT_EQ(watched.use_count(), 2);
    ASSERT_EQ(context.SnapshotEndpoints().size(), 1u);
    EXPECT_EQ(context.SnapshotEndpoints()[0].function, context.FindFunction("Held"));
    // BindingFor returns the same object on every call for a name.
    EXPECT_EQ(&context.BindingFor("Held"), &context.BindingFor("Held"));
  }
  EXPECT_EQ(watched.use_count(), 1);  // the invoker and its callable are gone
}

TEST(ServerContextTest, RemovingAFunctionTakesItsEndpointAlong) {
  auto watched = std::make_shared<int>(0);
  RemotingServerContext context;
  ASSERT_TRUE(RegisterFunction(context, {.name = "Gone"}, [watched] { return *watched; }));
  ASSERT_TRUE(RegisterFunction(context, {.name = "Kept"}, [] {}));
  EXPECT_TRUE(context.RemoveFunction("Gone"));
  // Removal returns true once, then false because the name is gone.
  EXPECT_FALSE(context.RemoveFunction("Gone"));
  // The captured copy is freed when the function is removed, not later when the context is
  // destroyed.
  EXPECT_EQ(watched.use_count(), 1);
  EXPECT_EQ(context.FindFunction("Gone"), nullptr);
  ASSERT_EQ(context.SnapshotEndpoints().size(), 1u);
  // The description is built only now, after the removal.
  const ApiDescription& root = ExportApi(context);
  ASSERT_EQ(api_walk::Read(root.functionCount), 1u);
  EXPECT_STREQ(root.functions->name, "Kept");
}

// RemoveAll (also run by a second builtin registration) goes through the
// endpoint-aware removal: no endpoint is left pointing at a freed function.
TEST(ServerContextTest, RemovingEverythingTakesTheEndpointsAlong) {
  auto watched = std::make_shared<int>(0);
  RemotingServerContext context;
  ASSERT_TRUE(RegisterFunction(context, {.name = "Gone"}, [watched] { return *watched; }));
  // RegisterBuiltins removes everything first, which frees the user function's callable and
  // endpoint, and then registers the builtin event again. The description lists no function, so
  // nothing it adds has an endpoint.
  RegisterBuiltins(context);
  EXPECT_EQ(watched.use_count(), 1);
  EXPECT_TRUE(context.SnapshotEndpoints().empty());
  EXPECT_NE(context.FindEvent(builtin_texts::kOnCallbackName), nullptr);  // registered anew
  const ApiDescription& root = ExportApi(context);
  EXPECT_EQ(api_walk::Read(root.functionCount), 0u);
}

// The core keeps the description's records, which point at the registry's
// entries and the endpoints: once it is built, nothing can be removed, and
// the exported function still answers through its record.
TEST(ServerContextTest, NothingIsRemovedOnceTheDescriptionIsBuilt) {
  RemotingServerContext context;
  ASSERT_TRUE(RegisterFunction(context, {.name = "Kept"}, [] { return 7; }));
  const ApiDescription& root = ExportApi(context);
  const auto types = context.SnapshotTypes();
  ASSERT_FALSE(types.empty());
  // Any registered type will do; the first snapshot key is used.
  const std::string typeName = types.begin()->first;

  AcquireLogging();
  testing::CapturingLogTarget log;
  log.Apply(LogTargetSettings{LogLevel::Okay, 0, 0, "#M"});
  EXPECT_FALSE(context.RemoveFunction("Kept"));
  EXPECT_FALSE(context.RemoveType(typeName));
  EXPECT_FALSE(context.RemoveEvent(builtin_texts::kOnCallbackName));
  context.RemoveAll();
  RegisterBuiltins(context);
  const std::string refused = "' was not removed: the API description handed to the core refers to it.";
  const std::string nothing =
      "Nothing was removed: the API description handed to the core refers to every entry.";
  // RegisterBuiltins starts by removing everything: refused as well.
  EXPECT_EQ(log.Messages(),
            (std::vector<std::string>{"'Kept" + refused, "'" + typeName + refused,
                                      std::string("'") + builtin_texts::kOnCallbackName + refused, nothing,
                                      nothing}));
  log.Detach();
  ReleaseLogging();
  EXPECT_NE(context.FindFunction("Kept"), nullptr);
  EXPECT_NE(context.FindType(typeName), nullptr);
  EXPECT_EQ(context.SnapshotEndpoints().size(), 1u);

  const ApiFunction* kept = api_walk::FindNamed(root.functions, root.functionCount, "Kept");
  ASSERT_NE(kept, nullptr);
  remoting_test::RequestBuilder builder;
  builder.Path("Kept");
  remoting_test::Response response;
  // Calls the exported handleRequest with the record's own userData, the same way the core does.
  api_walk::Read(kept->handleRequest)(&response.record, &builder.ForUserData(api_walk::Read(kept->userData)));
  EXPECT_EQ(response.Error(), "");
  // An empty error and the expected encoded value show the lambda still returned 7.
  EXPECT_EQ(response.Value(), "i:7");
}

// Snapshots taken while functions are registered see only whole entries.
TEST(ServerContextTest, ConcurrentSnapshotsSeeCompleteEndpoints) {
  RemotingServerContext context;
  // The registrar adds 200 functions while this thread keeps taking snapshots until it sees all of
  // them.
  constexpr int kFunctions = 200;
  std::thread registrar([&context] {
    for (int index = 0; index < kFunctions; ++index) {
      const std::string name = "F" + std::to_string(index);
      (void)RegisterFunction(context, {.name = name, .arguments = {Anywhere("x")}},
                             [](int32_t x) { return x; });
    }
  });
  size_t seen = 0;
  while (seen < kFunctions) {
    const auto snapshot = context.SnapshotEndpoints();
    for (const auto& [function, endpoint] : snapshot) {
      // Each pair must be complete: the endpoint points back at its function and has one location
      // per argument. A half-added entry would fail here.
      ASSERT_EQ(endpoint->function, function);
      ASSERT_EQ(endpoint->argumentLocations.size(), function->arguments.size());
    }
    seen = snapshot.size();
  }
  registrar.join();
  EXPECT_EQ(context.SnapshotFunctions().size(), static_cast<size_t>(kFunctions));
}

}  // namespace
}  // namespace export_test
}  // namespace zun
