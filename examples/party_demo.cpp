// zun-party-demo: a party board, and the tutorial of writing a plugin.
//
// A plugin is a module built on the framework. It describes its records and
// enumerations, registers plain C++ functions with a route each, and exports
// one entry, load_<short name>. Try it with the reference host:
//
//   build/bin/zun-host describe build/lib/zun-party-demo.so
//   build/bin/zun-host call GET /parties build/lib/zun-party-demo.so
//   build/bin/zun-host serve build/lib/zun-parties.so build/lib/zun-party-demo.so
//
// The host calls functions from many threads at once: the board guards its
// parties with a mutex, and every function is registered thread-safe.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/zun_plugin.h"

namespace party_demo {

// 1. The records. Plain structs; each is registered below with its fields,
//    so requests and results convert to and from them.
enum class PartyPrivacy { Public = 0, FriendsOnly = 1, Private = 2 };

struct Member {
  std::string name;
  std::string role;
};

struct Party {
  uint64_t id = 0;
  std::string name;
  PartyPrivacy privacy = PartyPrivacy::Public;
  std::vector<Member> members;
  int64_t createdAt = 0;  // milliseconds since 1970-01-01 (UTC)
};

// What a client sends to create a party.
struct PartyDraft {
  std::string name;
  PartyPrivacy privacy = PartyPrivacy::Public;
};

// The data of a resource event that updates a party; what it leaves out
// stays as it was.
struct PartyUpdate {
  std::string name;
  PartyPrivacy privacy = PartyPrivacy::Public;
};

// What the function that takes the whole request answers.
struct RequestSummary {
  std::string method;
  std::string path;
  std::string userAgent;
  uint32_t headerCount = 0;
  int64_t receivedAt = 0;  // 100-nanosecond units since 1970-01-01 (UTC)
};

}  // namespace party_demo

// Each record and enumeration is spelled once, in one line: its identity in
// the registry is computed from this text.
namespace party_demo::spelling {
inline constexpr char kPartyPrivacy[] = "enum PartyDemo::PartyPrivacy";
inline constexpr char kMember[] = "struct PartyDemo::Member";
inline constexpr char kParty[] = "struct PartyDemo::Party";
inline constexpr char kPartyDraft[] = "struct PartyDemo::PartyDraft";
inline constexpr char kPartyUpdate[] = "struct PartyDemo::PartyUpdate";
inline constexpr char kRequestSummary[] = "struct PartyDemo::RequestSummary";
}  // namespace party_demo::spelling

namespace zun {
template <>
struct StaticTypeName<party_demo::PartyPrivacy> : StaticTypeSpelledAs<party_demo::spelling::kPartyPrivacy> {};
template <>
struct StaticTypeName<party_demo::Member> : StaticTypeSpelledAs<party_demo::spelling::kMember> {};
template <>
struct StaticTypeName<party_demo::Party> : StaticTypeSpelledAs<party_demo::spelling::kParty> {};
template <>
struct StaticTypeName<party_demo::PartyDraft> : StaticTypeSpelledAs<party_demo::spelling::kPartyDraft> {};
template <>
struct StaticTypeName<party_demo::PartyUpdate> : StaticTypeSpelledAs<party_demo::spelling::kPartyUpdate> {};
template <>
struct StaticTypeName<party_demo::RequestSummary>
    : StaticTypeSpelledAs<party_demo::spelling::kRequestSummary> {};
}  // namespace zun

namespace party_demo {

constexpr const char* kResourcePattern = "/zun-party-demo/api/parties/*";
constexpr const char* kResourcePrefix = "/zun-party-demo/api/parties/";

// 2. The state behind the functions: the board, safe to use from any thread.
class PartyBoard {
 public:
  // Expected failures are answers, not exceptions: a Reply holds the party
  // or the failure with the status the response carries.
  zun::Reply<Party> Create(const PartyDraft& draft) {
    if (draft.name.empty()) return zun::BadRequest("A party needs a name");
    std::lock_guard<std::mutex> guard(lock_);
    Party party{nextId_++, draft.name, draft.privacy, {}, NowMilliseconds()};
    parties_[party.id] = party;
    return party;
  }

  std::vector<Party> List(const std::string& privacy, const std::string& nameContains, uint32_t minMembers) {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<Party> found;
    for (const auto& [id, party] : parties_) {
      if (!privacy.empty() && privacy != PrivacyName(party.privacy)) continue;
      if (party.name.find(nameContains) == std::string::npos) continue;
      if (party.members.size() < minMembers) continue;
      found.push_back(party);
    }
    return found;
  }

  // Runs `change` on the party under the lock and answers the party after
  // it, or NotFound when there is no such party.
  template <typename Change>
  zun::Reply<Party> Modify(uint64_t id, Change change) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = parties_.find(id);
    if (found == parties_.end()) return NoSuchParty(id);
    change(found->second);
    return found->second;
  }

  zun::Reply<Party> Get(uint64_t id) {
    return Modify(id, [](Party&) {});
  }

  zun::Reply<Party> Remove(uint64_t id) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = parties_.find(id);
    if (found == parties_.end()) return NoSuchParty(id);
    Party party = std::move(found->second);
    parties_.erase(found);
    return party;
  }

  static const char* PrivacyName(PartyPrivacy privacy) {
    switch (privacy) {
      case PartyPrivacy::Public:
        return "Public";
      case PartyPrivacy::FriendsOnly:
        return "FriendsOnly";
      case PartyPrivacy::Private:
        return "Private";
    }
    return "";
  }

 private:
  static zun::Failure NoSuchParty(uint64_t id) {
    return zun::NotFound("No party has the id " + std::to_string(id));
  }

  static int64_t NowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }

  std::mutex lock_;
  std::map<uint64_t, Party> parties_;
  uint64_t nextId_ = 1;
};

// A streamed answer: the host reads it in pieces instead of a copied value.
// zun-host's read passes (buffer address, capacity, offset) and takes the
// number of bytes copied, 0 at the end.
class InvitationCard : public zun::ResponseBodySource {
 public:
  explicit InvitationCard(std::string text) : text_(std::move(text)) {}
  uint32_t Read(uintptr_t buffer, uintptr_t capacity, uintptr_t offset) override {
    if (offset >= text_.size()) return 0;
    const size_t count = std::min<size_t>(capacity, text_.size() - offset);
    std::memcpy(reinterpret_cast<void*>(buffer), text_.data() + offset, count);
    return static_cast<uint32_t>(count);
  }
  [[nodiscard]] uint32_t Size() const override { return static_cast<uint32_t>(text_.size()); }

 private:
  std::string text_;
};

// 3. The plugin object: registers the API when loaded, and once the core has
//    initialised it, watches the party resources.
class PartyDemoPlugin : public zun::BackendPlugin {
 public:
  void RegisterApi() override {
    RegisterTypes();
    RegisterFunctions();
  }

  bool OnInitialized() override {
    // A function that could not be registered (the reason is logged) fails
    // the plugin's initialisation: the core reports it instead of serving
    // half an API.
    if (!apiComplete_) return false;
    // Every resource event under the pattern reaches OnPartyResource; the
    // subscription asks the core for the event that carries them
    // (OnJsonApiEvent_zun-party-demo_api_parties).
    SetResourcePatternHandler(
        kResourcePattern, [this](const zun::Client::PluginResourceEvent& event) { OnPartyResource(event); });
    Subscribe(kResourcePrefix);
    return true;
  }

 private:
  void RegisterTypes() {
    zun::RemotingServerContext& api = Context();
    // Records and enumerations first: the functions' signatures refer to them.
    (void)api.RegisterType<PartyPrivacy>("PartyPrivacy")
        .Description("Who may see and join a party")
        .Value("Public", PartyPrivacy::Public)
        .Value("FriendsOnly", PartyPrivacy::FriendsOnly)
        .Value("Private", PartyPrivacy::Private);
    (void)api.RegisterType<Member>("PartyMember")
        .Field("name", &Member::name)
        .Field("role", &Member::role, "What the member does at the party");
    (void)api.RegisterType<Party>("Party")
        .Description("A party on the board")
        .Field("id", &Party::id)
        .Field("name", &Party::name)
        .Field("privacy", &Party::privacy)
        .Field("members", &Party::members)
        .Field("createdAt", &Party::createdAt, "Milliseconds since 1970-01-01 (UTC)");
    (void)api.RegisterType<PartyDraft>("PartyDraft")
        .Field("name", &PartyDraft::name)
        .Field("privacy", &PartyDraft::privacy);
    (void)api.RegisterType<PartyUpdate>("PartyUpdate")
        .Field("name", &PartyUpdate::name)
        .Field("privacy", &PartyUpdate::privacy);
    (void)api.RegisterType<RequestSummary>("RequestSummary")
        .Field("method", &RequestSummary::method)
        .Field("path", &RequestSummary::path)
        .Field("userAgent", &RequestSummary::userAgent)
        .Field("headerCount", &RequestSummary::headerCount)
        .Field("receivedAt", &RequestSummary::receivedAt);
    // An event: the data that an update of a party resource carries.
    (void)api.RegisterEvent<PartyUpdate>("OnPartyUpdate")
        .Description("Updates a party: the data of a resource event for /zun-party-demo/api/parties/{id}");
  }

  // Notes whether a registration succeeded; a refusal is logged with its reason.
  void Expect(const zun::RegistrationOutcome& outcome) {
    apiComplete_ = apiComplete_ && static_cast<bool>(outcome);
  }

  void RegisterFunctions() {
    using namespace zun;
    RemotingServerContext& api = Context();
    // Query arguments, each optional: a filter left out keeps its default.
    Expect(RegisterFunction(
        api,
        {.name = "ListParties",
         .method = HttpMethod::Get,
         .path = "/parties",
         .arguments = {{.name = "privacy",
                        .location = ArgumentLocation::Query,
                        .description = "Only parties of this privacy",
                        .optional = true},
                       {.name = "nameContains",
                        .location = ArgumentLocation::Query,
                        .description = "Only parties whose name contains this text",
                        .optional = true},
                       {.name = "minMembers",
                        .location = ArgumentLocation::Query,
                        .description = "Only parties with at least this many members",
                        .optional = true}},
         .description = "The parties on the board, filtered by the query",
         .threadSafe = true},
        [this](const std::string& privacy, const std::string& nameContains, uint32_t minMembers) {
          return board_.List(privacy, nameContains, minMembers);
        }));

    // A body argument: JSON, YAML or MessagePack, by the request's content type.
    // ResponseSettings sets the status and headers of the answer.
    Expect(RegisterFunction(api,
                            {.name = "CreateParty",
                             .method = HttpMethod::Post,
                             .path = "/parties",
                             .arguments = {InBody("draft", "The new party's name and privacy")},
                             .description = "Creates a party; answers 201 with its location",
                             .threadSafe = true},
                            [this](const PartyDraft& draft, ResponseSettings& response) {
                              Reply<Party> created = board_.Create(draft);
                              if (!created.Ok()) return created;
                              const Party& party = created.Value();
                              const std::string location = "/parties/" + std::to_string(party.id);
                              response.Status(201).Header("Location", location);
                              SendCreationTelemetry(party);
                              return created;
                            }));

    // Path parameters; a failure answers with its own status (404 here).
    Expect(RegisterFunction(api,
                            {.name = "GetParty",
                             .method = HttpMethod::Get,
                             .path = "/parties/{id}",
                             .arguments = {InPath("id")},
                             .description = "The party with this id",
                             .threadSafe = true},
                            [this](uint64_t id) { return board_.Get(id); }));
    Expect(RegisterFunction(api,
                            {.name = "DeleteParty",
                             .method = HttpMethod::Delete,
                             .path = "/parties/{id}",
                             .arguments = {InPath("id")},
                             .description = "Removes a party; answers it",
                             .threadSafe = true},
                            [this](uint64_t id) { return board_.Remove(id); }));

    // Two path parameters and a header argument (sent as "Role: ...").
    Expect(RegisterFunction(
        api,
        {.name = "AddMember",
         .method = HttpMethod::Put,
         .path = "/parties/{id}/members/{member}",
         .arguments = {InPath("id"), InPath("member"), InHeader("role", "What the member does")},
         .description = "Adds a member to a party, or changes the member's role",
         .threadSafe = true},
        [this](uint64_t id, const std::string& member, const std::string& role) {
          return board_.Modify(id, [&](Party& found) { SetMember(found, member, role); });
        }));

    // The whole request record: method, path, headers, time of receipt.
    Expect(RegisterFunction(api,
                            {.name = "DescribeRequest",
                             .method = HttpMethod::Get,
                             .path = "/request",
                             .description = "What the plugin sees of this request",
                             .threadSafe = true},
                            [](const RemotingRequest& request) {
                              RequestSummary summary;
                              summary.method = RequestMethodName(static_cast<uint32_t>(request.method));
                              summary.path = request.path;
                              const auto agent = request.headers.find("user-agent");
                              if (agent != request.headers.end()) summary.userAgent = agent->second;
                              summary.headerCount = static_cast<uint32_t>(request.headers.size());
                              summary.receivedAt = request.receivedAt;
                              return summary;
                            }));

    // A streamed body with a content type of its own.
    Expect(RegisterFunction(api,
                            {.name = "GetInvitation",
                             .method = HttpMethod::Get,
                             .path = "/parties/{id}/invitation",
                             .arguments = {InPath("id")},
                             .description = "The party's invitation card, as text",
                             .threadSafe = true},
                            [this](uint64_t id, ResponseSettings& response) -> Reply<void> {
                              const Reply<Party> found = board_.Get(id);
                              if (!found.Ok()) return found.Error();
                              const Party& party = found.Value();
                              std::string card = "You are invited to " + party.name + "!\n";
                              for (const Member& member : party.members)
                                card += "  " + member.name + " (" + member.role + ")\n";
                              response.Status(200).Header("Content-Type", "text/plain; charset=utf-8");
                              response.Body(std::make_unique<InvitationCard>(std::move(card)));
                              return {};
                            }));
  }

  static void SetMember(Party& party, const std::string& name, const std::string& role) {
    for (Member& member : party.members) {
      if (member.name == name) {
        member.role = role;
        return;
      }
    }
    party.members.push_back(Member{name, role});
  }

  // Telemetry goes to the core as a POST to /telemetry/v1/events/<name>.
  void SendCreationTelemetry(const Party& party) {
    if (zun::TelemetrySink* telemetry = Telemetry(); telemetry != nullptr) {
      (void)telemetry->SendTelemetryEvent(
          "party-created",
          {{"id", std::to_string(party.id)}, {"privacy", PartyBoard::PrivacyName(party.privacy)}});
    }
  }

  // A resource event for /zun-party-demo/api/parties/<id>: Update converts
  // its data into a PartyUpdate over the party's current values, Delete
  // removes the party.
  void OnPartyResource(const zun::Client::PluginResourceEvent& event) {
    const uint64_t id = std::strtoull(event.uri.c_str() + std::strlen(kResourcePrefix), nullptr, 10);
    // An event for a party this board does not hold changes nothing.
    if (event.eventType == zun::Client::Delete) {
      if (!board_.Remove(id).Ok()) return;
      // Log lines reach the core's log once the plugin is initialised.
      zun::LogMessage(zun::LogLevel::Okay, zun::log_groups::GEN, "party %llu removed by a resource event",
                      static_cast<unsigned long long>(id));
      return;
    }
    const zun::Reply<Party> updated = board_.Modify(id, [&](Party& found) {
      PartyUpdate update{found.name, found.privacy};
      zun::BindingResult status;
      zun::ConvertToNative(status, update, event.data, "data", Context());
      if (!status.Ok()) return;
      found.name = update.name;
      found.privacy = update.privacy;
    });
    if (!updated.Ok()) return;
    zun::LogMessage(zun::LogLevel::Okay, zun::log_groups::GEN,
                    "party %llu updated by a resource event: \"%s\"", static_cast<unsigned long long>(id),
                    updated.Value().name.c_str());
  }

  PartyBoard board_;
  bool apiComplete_ = true;
};

}  // namespace party_demo

// 4. The module's one export: the load steps, with this plugin's name and
//    object.
extern "C" ZUN_EXPORT void ZUN_CALL load_zun_party_demo(zun::PluginHandshake* handshake) {
  zun::LoadPluginModule(
      handshake, {.shortName = "zun-party-demo", .create = zun::CreatePlugin<party_demo::PartyDemoPlugin>});
}
