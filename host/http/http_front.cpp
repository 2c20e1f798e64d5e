// Screening requests and answering them from the host's endpoints or a
// plugin function.
#include "host/http/http_front.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "boundary/ascii.h"
#include "boundary/percent_decoding.h"
#include "host/core/api_json.h"
#include "host/core/flat_json.h"
#include "host/core/host_messages.h"
#include "host/core/memory_report.h"
#include "host/core/openapi_command.h"
#include "host/core/plugin_host.h"
#include "host/web/explorer_assets.h"
#include "host/web/log_stream.h"
#include "host/web/request_guard.h"

namespace zun::host {

namespace {

constexpr const char* kJsonType = "application/json";
constexpr const char* kEventStreamType = "text/event-stream";
constexpr std::string_view kDeliveredEventType = "event";
// Its length is also how much DeliverEvent cuts off the front of the path to get the event name.
constexpr std::string_view kEventsPrefix = "/_host/events/";
// The page loads only its own files and talks only to this server.
constexpr const char* kExplorerPolicy =
    "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'; "
    "form-action 'self'; frame-ancestors 'none'";

// With no '?', find gives npos and the whole target is kept.
std::string BarePath(const std::string& target) { return target.substr(0, target.find('?')); }

// The values of every header called `name`.
std::vector<std::string_view> HeaderValues(const HeaderList& headers, std::string_view name) {
  // Field names are compared without ASCII case, and values keep their order of arrival.
  std::vector<std::string_view> values;
  for (const auto& [field, value] : headers) {
    if (EqualsIgnoringAsciiCase(field, name)) values.emplace_back(value);
  }
  return values;
}

// Finds a NUL in any header name or value.
bool HoldsNul(const HeaderList& headers) {
  return std::any_of(headers.begin(), headers.end(), [](const auto& header) {
    return header.first.find('\0') != std::string::npos || header.second.find('\0') != std::string::npos;
  });
}

HostResponse JsonAnswer(const rapidjson::StringBuffer& buffer) {
  HostResponse answer;
  answer.status = 200;
  answer.contentType = kJsonType;
  // Copies by size, so the body is not cut short at a NUL byte.
  answer.body.assign(buffer.GetString(), buffer.GetSize());
  return answer;
}

// A JSON array with one entry per loaded plugin, written by `write`.
template <typename WritePlugin>
EndpointAnswer PerPlugin(PluginHost& host, WritePlugin write) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartArray();
  for (const auto& plugin : host.Plugins()) write(writer, *plugin);
  writer.EndArray();
  return EndpointAnswer{JsonAnswer(buffer), nullptr};
}

EndpointAnswer Subscriptions(PluginHost& host) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartArray();
  // Works on a copy of the table, so the subscription lock is not held while the JSON is written;
  // delivery functions and contexts are left out of the answer.
  for (const Subscription& subscription : host.Core().Subscriptions().Snapshot()) {
    writer.StartObject();
    writer.Key("event");
    writer.String(subscription.eventName.c_str());
    writer.Key("plugin");
    writer.String(subscription.pluginName.c_str());
    writer.Key("flag");
    writer.Uint(subscription.flag);
    writer.EndObject();
  }
  writer.EndArray();
  return EndpointAnswer{JsonAnswer(buffer), nullptr};
}

// GET /_host/openapi.json[?plugin=NAME]: the plugin's OpenAPI document.
EndpointAnswer OpenApi(const HostRequest& request, PluginHost& host) {
  // Takes the value of every "plugin" query key in turn, so the last one wins. With no query the
  // name stays empty for ChoosePlugin to decide.
  const size_t query = request.path.find('?');
  std::string name;
  if (query != std::string::npos) {
    for (auto& [key, value] : ParseQuery(std::string_view(request.path).substr(query + 1))) {
      if (key == "plugin") name = std::move(value);
    }
  }
  Expected<std::shared_ptr<LoadedPlugin>> plugin = ChoosePlugin(host, name);
  // When no plugin can be chosen, ChoosePlugin's message becomes the 404 text.
  if (!plugin) return {ErrorResponse(404, plugin.Error()), nullptr};
  HostResponse answer;
  answer.status = 200;
  answer.contentType = kJsonType;
  answer.body = OpenApiDocumentOf(host, **plugin);
  return EndpointAnswer{std::move(answer), nullptr};
}

// Tells the live log's readers that an event went out, with its payload; a
// payload too long for the live log goes as a cut text.
void PublishDelivery(LogStream& liveLog, const std::string& name, unsigned reached,
                     std::string_view payload) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("event");
  writer.String(name.c_str());
  writer.Key("delivered");
  writer.Uint(reached);
  writer.Key("payload");
  // Short payloads go in as raw JSON without re-encoding. DeliverEvent has already parsed this
  // text, so it is valid JSON, whatever its actual type.
  if (payload.size() <= kLiveLogTextLimit) {
    writer.RawValue(payload.data(), payload.size(), rapidjson::kObjectType);
  } else {
    // A longer payload goes in as a JSON string of the cut text, so the live log's line stays
    // valid JSON.
    const std::string cut = CutForLiveLog(payload);
    writer.String(cut.data(), static_cast<rapidjson::SizeType>(cut.size()));
  }
  writer.EndObject();
  liveLog.Publish(
      ServerSentEvent(kDeliveredEventType, std::string_view(buffer.GetString(), buffer.GetSize())));
}

EndpointAnswer DeliverEvent(const HostRequest& request, PluginHost& host, LogStream& liveLog) {
  // The event name is the path after the prefix, with its query removed and not percent-decoded:
  // "/_host/events/tick?x=1" gives "tick".
  const std::string name = BarePath(request.path).substr(kEventsPrefix.size());
  FlatTree payload;
  const std::string_view payloadText =
      request.body.empty() ? std::string_view("null") : std::string_view(request.body);
  if (const Expected<void> parsed = payload.Parse(payloadText); !parsed) {
    return {ErrorResponse(400, Printf(messages::kEventPayloadNotJson, parsed.Error().c_str())), nullptr};
  }
  // The parsed tree lives in this frame for the whole delivery; per the table's contract the
  // payload stays the caller's.
  const unsigned reached = host.Core().DeliverEvent(name, payload.Root());
  // With no subscriber the answer is 404 and nothing is published to the live log.
  if (reached == 0) return {ErrorResponse(404, Printf(messages::kNoSubscriber, name.c_str())), nullptr};
  // The live log gets the request's original text rather than a re-serialised tree.
  PublishDelivery(liveLog, name, reached, payloadText);
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("event");
  writer.String(name.c_str());
  writer.Key("delivered");
  writer.Uint(reached);
  writer.EndObject();
  return EndpointAnswer{JsonAnswer(buffer), nullptr};
}

EndpointAnswer LiveLog(const HostRequest& request, LogStream& liveLog) {
  EndpointAnswer answer;
  answer.response.status = 200;
  answer.response.contentType = kEventStreamType;
  // Keeps caches from storing the live stream.
  answer.response.headers.emplace_back("Cache-Control", "no-store");
  // A HEAD learns the stream's headers without opening one.
  if (request.method != "HEAD") answer.eventStream = liveLog.Open();
  return answer;
}

EndpointAnswer ExplorerFile(const HostRequest& request) {
  // The lookup uses the path without its query. "/" reaches here through its own exact entry, the
  // rest through the "/_host/explorer/" prefix, and an unknown asset gets a 404.
  const ExplorerAsset* asset = FindExplorerAsset(BarePath(request.path));
  if (asset == nullptr) {
    return {ErrorResponse(404, Printf(messages::kUnknownPath, BarePath(request.path).c_str())), nullptr};
  }
  HostResponse answer;
  answer.status = 200;
  answer.contentType = std::string(asset->contentType);
  answer.body = std::string(asset->body);
  // no-cache makes the browser revalidate each file; nosniff holds it to the given content type;
  // the policy text sits in kExplorerPolicy.
  answer.headers = {{"Cache-Control", "no-cache"},
                    {"X-Content-Type-Options", "nosniff"},
                    {"Content-Security-Policy", kExplorerPolicy}};
  return EndpointAnswer{std::move(answer), nullptr};
}

}  // namespace

bool IsServerOwnedHeader(std::string_view name) {
  // Names the server sets itself, compared without ASCII case. Every header beginning
  // "access-control-" matches, e.g. "Access-Control-Allow-Origin".
  return StartsWithIgnoringAsciiCase(name, "access-control-") ||
         EqualsIgnoringAsciiCase(name, "content-length") ||
         EqualsIgnoringAsciiCase(name, "transfer-encoding") || EqualsIgnoringAsciiCase(name, "connection");
}

HttpFront::HttpFront(PluginHost& host, std::shared_ptr<LogStream> liveLog)
    : host_(host), liveLog_(std::move(liveLog)) {
  // The endpoints are registered once, at construction, and never change afterwards.
  RegisterEndpoints();
}

void HttpFront::RegisterEndpoints() {
  // The lambdas capture references to the host and the log. liveLog_ keeps the log alive and
  // endpoints_ lives inside this object, so the references stay valid as long as the table is
  // used.
  PluginHost& host = host_;
  LogStream& liveLog = *liveLog_;
  endpoints_.Add("GET", "/", ExplorerFile);
  endpoints_.AddPrefix("GET", "/_host/explorer/", ExplorerFile);
  endpoints_.Add("GET", "/_host/log",
                 [&liveLog](const HostRequest& request) { return LiveLog(request, liveLog); });
  endpoints_.Add("GET", "/_host/api", [&host](const HostRequest&) {
    return PerPlugin(host, [](JsonWriter& writer, const auto& plugin) { WritePluginJson(writer, plugin); });
  });
  endpoints_.Add("GET", "/_host/openapi.json",
                 [&host](const HostRequest& request) { return OpenApi(request, host); });
  endpoints_.Add("GET", "/_host/memory", [&host](const HostRequest&) {
    return PerPlugin(host, [](JsonWriter& writer, const auto& plugin) { WriteMemoryJson(writer, plugin); });
  });
  // GET on the exact path lists subscriptions, while POST on the prefix below delivers an event;
  // the two never collide because both method and path shape differ.
  endpoints_.Add("GET", "/_host/events", [&host](const HostRequest&) { return Subscriptions(host); });
  endpoints_.AddPrefix("POST", std::string(kEventsPrefix), [&host, &liveLog](const HostRequest& request) {
    return DeliverEvent(request, host, liveLog);
  });
}

std::optional<HostResponse> HttpFront::Screen(const HostRequest& headers, uint16_t serverPort) const {
  // Works on headers alone, so a request can be refused before any body is read.
  const std::vector<std::string_view> hosts = HeaderValues(headers.headers, "Host");
  const std::vector<std::string_view> origins = HeaderValues(headers.headers, "Origin");
  // Two Content-Length headers are refused outright rather than one of them being chosen.
  if (HeaderValues(headers.headers, "Content-Length").size() > 1) {
    return ErrorResponse(400, messages::kTwoLengths);
  }
  if (hosts.size() > 1 || origins.size() > 1) return ErrorResponse(400, messages::kTwoHostsOrOrigins);
  if (HoldsNul(headers.headers)) return ErrorResponse(400, messages::kNulInHeader);
  // The checks above leave at most one Host and one Origin, so taking the front value loses
  // nothing.
  GuardedRequest guarded{headers.method, headers.path, std::nullopt, std::nullopt};
  if (!hosts.empty()) guarded.host = hosts.front();
  if (!origins.empty()) guarded.origin = origins.front();
  const GuardVerdict verdict = GuardRequest(guarded, serverPort);
  // Every verdict other than Answer is refused with the same status and the verdict's own message.
  if (verdict != GuardVerdict::Answer) {
    return ErrorResponse(kGuardRefusalStatus, std::string(GuardRefusalMessage(verdict)));
  }
  // A NUL would end the argument early inside the plugin.
  if (BarePath(headers.path).find("%00") != std::string::npos) {
    return ErrorResponse(400, Printf(messages::kNulInPath, BarePath(headers.path).c_str()));
  }
  // No value means the request may go on to Respond.
  return std::nullopt;
}

EndpointAnswer HttpFront::Respond(const HostRequest& request) {
  // Host endpoints are tried before any plugin function, so a plugin route such as GET /_host/api
  // is never reached.
  if (const EndpointTable::Handler* handler = endpoints_.Find(request.method, request.path)) {
    return (*handler)(request);
  }
  // Every other request is answered by a plugin function, with no event stream.
  return EndpointAnswer{host_.Run(request), nullptr};
}

}  // namespace zun::host
