// A plugin module built on the framework for the tests: its own short name and
// entry, a record, a vector of records, an enumeration, an event, and one
// function per way of reaching it (every argument location, an exact route,
// path placeholders, a body, a method given by name, an asynchronous call),
// and one whose answer has a field its described result does not.
#include <cstdio>
#include <cstdlib>

#include "plugin/plugin_module.h"
#include "remoting/function_registration.h"
#include "tests/plugin/test_plugin/test_plugin_api.h"

namespace zun::test_plugin {
namespace {

// A function the test plugin cannot register is a fault of the test itself.
void Require(const RegistrationOutcome& outcome) {
  // A failed outcome converts to false and carries error. The message goes to stderr before abort,
  // so the reason is visible when the process stops while the plugin loads.
  if (!outcome) {
    std::fprintf(stderr, "test plugin: %s\n", outcome.error.c_str());
    std::abort();
  }
}

// Types are registered in dependency order: PartyChange, then the records holding it, then Roster
// holding Party, then the event carrying Party. Only some entries get a description, tags or
// per-value text, so the API description holds both described and bare entries. Builder results
// are discarded unchecked here.
void RegisterTypes(RemotingServerContext& context) {
  (void)context.RegisterType<PartyChange>("TestPartyChange")
      .Description("What happened to a party.")
      .Value("Create", PartyChange::Create, "The party was made")
      .Value("Update", PartyChange::Update)
      .Value("Delete", PartyChange::Delete);
  (void)context.RegisterType<Party>("TestParty")
      .Description("A party.")
      .Tags({"test", "parties"})
      .Field("id", &Party::id, "Id of the party")
      .Field("members", &Party::members)
      .Field("lastChange", &Party::lastChange);
  (void)context.RegisterType<NotedParty>("TestNotedParty")
      .Field("id", &NotedParty::id)
      .Field("members", &NotedParty::members)
      .Field("lastChange", &NotedParty::lastChange)
      .Field("note", &NotedParty::note);
  (void)context.RegisterType<Roster>("TestRoster")
      .Field("parties", &Roster::parties)
      .Field("total", &Roster::total);
  (void)context.RegisterEvent<Party>("OnTestPartyChanged").Description("A party changed.").Tag("test");
}

// Serves directly as the handler of GetParty and WaitForParty, where its one parameter receives
// partyId. The answer carries only the id, leaving members empty and lastChange at Create.
Party MakeParty(std::string id) {
  Party party;
  party.id = std::move(id);
  return party;
}

// The listed arguments line up in order with each callable's parameters. RemotingRequest and
// ResponseSettings parameters take no entry in the list.
void RegisterFunctions(RemotingServerContext& context) {
  Require(RegisterFunction(context,
                           {.name = "GetVersion",
                            .method = HttpMethod::Get,
                            .path = "/test/v1/version",
                            .description = "The plugin's version",
                            .threadSafe = true},
                           [] { return std::string("1.0"); }));
  // The placeholder {partyId} and InPath share a name, which is how the path segment reaches
  // MakeParty.
  Require(RegisterFunction(context,
                           {.name = "GetParty",
                            .method = HttpMethod::Get,
                            .path = "/test/v1/parties/{partyId}",
                            .arguments = {InPath("partyId", "Id of the party")},
                            .tags = {"parties"}},
                           MakeParty));
  // Covers query, header and unplaced arguments. The header value is received but unused, and
  // limit is optional.
  Require(RegisterFunction(
      context,
      {.name = "FindParties",
       .method = HttpMethod::Get,
       .path = "/test/v1/parties",
       .arguments = {InQuery("member"), InHeader("userId"), {.name = "limit", .optional = true}},
       .help = "Lists the parties of a member."},
      [](const std::string& member, const std::string&, uint32_t limit) {
        Roster roster;
        roster.parties.push_back(MakeParty(member));
        // total echoes limit rather than counting parties, so a test reading total learns what
        // limit was bound to.
        roster.total = limit;
        return roster;
      }));
  Require(RegisterFunction(context,
                           {.name = "CreateParty",
                            .method = HttpMethod::Post,
                            .path = "/test/v1/parties",
                            .arguments = {InBody("party")}},
                           [](Party party, ResponseSettings& response) {
                             // Besides the returned body, the handler sets status 201 and a
                             // location header built from the created party's id.
                             response.Status(201).Header("location", "/test/v1/parties/" + party.id);
                             return party;
                           }));
  // HttpMethod::Other with methodName gives a verb outside the enumerated ones. token can only
  // arrive as a direct argument, while partyId and change may come from anywhere, including the
  // two route placeholders.
  Require(RegisterFunction(
      context,
      {.name = "ProbeParty",
       .method = HttpMethod::Other,
       .methodName = "PROBE",
       .path = "/test/v1/probe/{partyId}/{+change}",
       .arguments = {Anywhere("partyId"), DirectOnly("token"), Anywhere("change")}},
      [](const RemotingRequest& request, const std::string&, const std::string&, PartyChange change) {
        // Answers the request path joined by # to the change's integer value, for example path#2
        // for Delete. A test thus sees both what routing saw and how the enum was bound.
        return request.path + "#" + std::to_string(static_cast<int32_t>(change));
      }));
  // Marked asynchronous, with a result described as a plain object rather than the TestParty that
  // MakeParty returns.
  Require(RegisterFunction(context,
                           {.name = "WaitForParty",
                            .method = HttpMethod::Get,
                            .path = "/test/v1/parties/{partyId}/wait",
                            .arguments = {InPath("partyId")},
                            .async = true,
                            .publishedReturns = {BindingNativeType::Object}},
                           MakeParty));
  // Described as answering a TestParty, answers a TestNotedParty.
  Require(RegisterFunction(context,
                           {.name = "GetNotedParty",
                            .method = HttpMethod::Get,
                            .path = "/test/v1/parties/{partyId}/noted",
                            .arguments = {InPath("partyId")},
                            .description = "A party with a note its description does not mention",
                            .publishedReturns = registration_detail::TypeRefOf<Party>(context)},
                           [](std::string id) {
                             // Id from the path, no members, Update, and a note; note is the one
                             // field TestParty lacks.
                             return NotedParty{std::move(id), {}, PartyChange::Update, "unexpected"};
                           }));
}

// TypeRefOf<Party> in GetNotedParty's registration reads the same context that RegisterTypes fills
// first.
void RegisterTestApi(BackendPlugin& plugin) {
  RegisterTypes(plugin.Context());
  RegisterFunctions(plugin.Context());
}

}  // namespace
}  // namespace zun::test_plugin

// The exported entry looked up by name. It forwards the handshake to LoadPluginModule with the
// plugin's short name and the hook that registers its API.
extern "C" ZUN_EXPORT void ZUN_CALL load_zun_test_plugin(zun::PluginHandshake* handshake) {
  zun::LoadPluginModule(handshake, {.shortName = zun::test_plugin::kShortName,
                                    .registerApi = zun::test_plugin::RegisterTestApi});
}
