// Routing HTTP requests to the host's own endpoints and to plugin functions.
#include "host/http_front.h"

#include <httplib.h>

#include <cctype>
#include <chrono>
#include <optional>
#include <string>

#include "host/api_json.h"
#include "host/explorer_assets.h"
#include "host/flat_json.h"
#include "host/host_messages.h"
#include "host/log_stream.h"
#include "host/memory_report.h"
#include "host/openapi_command.h"
#include "host/plugin_host.h"
#include "host/request_guard.h"

namespace zun::host {

namespace {

constexpr const char* kJsonType = "application/json";
// POST paths under this prefix deliver the event named by the rest of the path.
constexpr const char* kEventsPrefix = "/_host/events/";
constexpr const char* kLogPath = "/_host/log";
constexpr const char* kEventStreamType = "text/event-stream";
// The event type PublishDelivery gives a delivery notice on the live log.
constexpr std::string_view kDeliveredEventType = "event";
// A log stream wakes this often to notice a stopping server, and writes a
// comment line after this many idle wakes to notice a page that went away.
constexpr std::chrono::milliseconds kLogWake{250};
// Next waits up to 250 ms, so twenty empty waits in a row put a heartbeat about every five seconds
// on a quiet stream.
constexpr int kIdleWakesPerHeartbeat = 20;
// A line starting with a colon is an SSE comment: readers skip it, but a write to a closed page
// fails and ends the stream.
constexpr std::string_view kHeartbeat = ": idle\n\n";
// The page loads only its own files and talks only to this server.
constexpr const char* kExplorerPolicy =
    "default-src 'self'; img-src 'self' data:; object-src 'none'; base-uri 'none'; "
    "form-action 'self'; frame-ancestors 'none'";

// Cross-origin grants are never the host's to give, not even a plugin's.
bool IsCorsHeader(const std::string& name) {
  // The name's first 15 characters are lowered one by one and compared to this lowercase prefix,
  // so Access-Control-Allow-Origin matches and a shorter name never does.
  constexpr std::string_view prefix = "access-control-";
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
  }
  return true;
}

void Answer(httplib::Response& res, const HostResponse& answer) {
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) {
    if (!IsCorsHeader(name)) res.set_header(name.c_str(), value);
  }
  res.set_content(answer.body, answer.contentType.empty() ? kJsonType : answer.contentType.c_str());
}

void AnswerJson(httplib::Response& res, int status, const rapidjson::StringBuffer& buffer) {
  res.status = status;
  res.set_content(std::string(buffer.GetString(), buffer.GetSize()), kJsonType);
}

HostRequest ToHostRequest(const httplib::Request& req) {
  HostRequest request;
  request.method = req.method;
  // The target keeps the query string as sent; path is used only when target is empty.
  request.path = req.target.empty() ? req.path : req.target;
  for (const auto& [name, value] : req.headers) {
    // The server's own bookkeeping headers are not the client's.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
      continue;
    request.headers.emplace_back(name, value);
  }
  request.contentType = req.get_header_value("Content-Type");
  request.body = req.body;
  return request;
}

// An estimate of the header block: the target plus, per header, name, value and 4 bytes for ": "
// and CRLF. For example, Host: a counts 4 + 1 + 4 = 9; the method and version are not counted.
size_t HeaderBytes(const httplib::Request& req) {
  size_t total = req.target.size();
  for (const auto& [name, value] : req.headers) total += name.size() + value.size() + 4;
  return total;
}

// Answers a JSON array with one entry per loaded plugin, written by `write`.
template <typename WritePlugin>
void AnswerPerPlugin(httplib::Response& res, PluginHost& host, WritePlugin write) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  // With no plugin loaded the answer is [].
  writer.StartArray();
  for (const auto& plugin : host.Plugins()) write(writer, *plugin);
  writer.EndArray();
  AnswerJson(res, 200, buffer);
}

void ServeApi(httplib::Response& res, PluginHost& host) {
  AnswerPerPlugin(res, host, [](JsonWriter& writer, const auto& plugin) { WritePluginJson(writer, plugin); });
}

void ServeMemory(httplib::Response& res, PluginHost& host) {
  AnswerPerPlugin(res, host, [](JsonWriter& writer, const auto& plugin) { WriteMemoryJson(writer, plugin); });
}

void ServeSubscriptions(httplib::Response& res, PluginHost& host) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartArray();
  // Built from a snapshot, one object per subscription with event, plugin and flag.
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
  AnswerJson(res, 200, buffer);
}

// GET /_host/openapi.json[?plugin=NAME]: the plugin's OpenAPI document.
void ServeOpenApi(const httplib::Request& req, httplib::Response& res, PluginHost& host) {
  std::string error;
  // get_param_value gives an empty string when plugin is absent, and ChoosePlugin's error text
  // becomes the 404 message.
  const LoadedPlugin* plugin = ChoosePlugin(host, req.get_param_value("plugin"), error);
  if (plugin == nullptr) return Answer(res, ErrorResponse(404, error));
  res.status = 200;
  res.set_content(OpenApiDocumentOf(host, *plugin), kJsonType);
}

// Tells the live log's readers that an event went out, with its payload.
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
  // The payload text goes in verbatim, not re-serialized; DeliverEvent has already parsed it, so
  // it is valid JSON.
  writer.RawValue(payload.data(), payload.size(), rapidjson::kObjectType);
  writer.EndObject();
  liveLog.Publish(
      ServerSentEvent(kDeliveredEventType, std::string_view(buffer.GetString(), buffer.GetSize())));
}

void DeliverEvent(const httplib::Request& req, httplib::Response& res, PluginHost& host, LogStream& liveLog) {
  // ServeHostEndpoint routes here only when the path is longer than the prefix, so name is never
  // empty.
  const std::string name = req.path.substr(std::string(kEventsPrefix).size());
  FlatTree payload;
  std::string error;
  const std::string_view payloadText =
      req.body.empty() ? std::string_view("null") : std::string_view(req.body);
  if (!payload.Parse(payloadText, error)) {
    Answer(res, ErrorResponse(400, "The event payload is not valid JSON: " + error));
    return;
  }
  // The count of subscribers reached; 0 answers 404 and publishes nothing to the live log.
  const unsigned reached = host.Core().DeliverEvent(name, payload.Root());
  if (reached == 0) {
    Answer(res, ErrorResponse(404, Printf(messages::kNoSubscriber, name.c_str())));
    return;
  }
  // Readers of the live log see the delivery before the client gets its 200 answer, such as
  // {"event":"saved","delivered":2}.
  PublishDelivery(liveLog, name, reached, payloadText);
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("event");
  writer.String(name.c_str());
  writer.Key("delivered");
  writer.Uint(reached);
  writer.EndObject();
  AnswerJson(res, 200, buffer);
}

// Server-Sent Events: the host's and the plugins' log lines, and deliveries.
void ServeLiveLog(httplib::Response& res, const std::shared_ptr<LogStream>& liveLog) {
  // Each request opens its own reader of the shared live log.
  std::shared_ptr<LogStream::Reader> reader = liveLog->Open();
  // The provider is called again for each chunk and its lambda is not mutable, so the idle count
  // lives behind a shared_ptr.
  auto idleWakes = std::make_shared<int>(0);
  res.set_header("Cache-Control", "no-store");
  res.set_chunked_content_provider(kEventStreamType, [reader, idleWakes](size_t, httplib::DataSink& sink) {
    // Waits up to kLogWake; no value means the live log was closed, and done() ends the response.
    std::optional<std::string> messages = reader->Next(kLogWake);
    if (!messages) {
      sink.done();
      return true;
    }
    if (!messages->empty()) {
      *idleWakes = 0;
      // A false from a failed write ends the stream.
      return sink.write(messages->data(), messages->size());
    }
    // Quiet wakes return true without writing, which keeps the stream open.
    if (++*idleWakes < kIdleWakesPerHeartbeat) return true;
    *idleWakes = 0;
    return sink.write(kHeartbeat.data(), kHeartbeat.size());
  });
}

// The explorer page at "/" and its files under /_host/explorer/.
bool ServeExplorer(const httplib::Request& req, httplib::Response& res) {
  const ExplorerAsset* asset = FindExplorerAsset(req.path);
  // Only GET and HEAD read explorer files; cpp-httplib routes HEAD to the Get handlers.
  if ((req.method != "GET" && req.method != "HEAD") || asset == nullptr) return false;
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Content-Security-Policy", kExplorerPolicy);
  res.set_content(std::string(asset->body), std::string(asset->contentType).c_str());
  return true;
}

// Answers 403 to what the loopback guard refuses; see host/request_guard.h.
bool RefuseUnguarded(const httplib::Request& req, httplib::Response& res) {
  const std::string hostHeader = req.get_header_value("Host");
  const std::string originHeader = req.get_header_value("Origin");
  // Host and Origin stay std::nullopt when absent, since get_header_value gives an empty string
  // both for a missing header and an empty one.
  GuardedRequest guarded{req.method, req.path, std::nullopt, std::nullopt};
  if (req.has_header("Host")) guarded.host = hostHeader;
  if (req.has_header("Origin")) guarded.origin = originHeader;
  const GuardVerdict verdict = GuardRequest(guarded, static_cast<uint16_t>(req.local_port));
  // Any verdict other than Answer is refused with kGuardRefusalStatus and its message.
  if (verdict == GuardVerdict::Answer) return false;
  Answer(res, ErrorResponse(kGuardRefusalStatus, std::string(GuardRefusalMessage(verdict))));
  return true;
}

bool ServeHostEndpoint(const httplib::Request& req, httplib::Response& res, PluginHost& host,
                       const std::shared_ptr<LogStream>& liveLog) {
  // The explorer goes first so that "/" is served; it answers only its own asset paths.
  if (ServeExplorer(req, res)) return true;
  // Paths outside /_host/ fall through to plugin routing, and so does any /_host/ path or method
  // that nothing below matches.
  if (req.path.rfind("/_host/", 0) != 0) return false;
  if (req.method == "GET" && req.path == kLogPath) {
    ServeLiveLog(res, liveLog);
  } else if (req.method == "GET" && req.path == "/_host/api") {
    ServeApi(res, host);
  } else if (req.method == "GET" && req.path == "/_host/openapi.json") {
    ServeOpenApi(req, res, host);
  } else if (req.method == "GET" && req.path == "/_host/memory") {
    ServeMemory(res, host);
  } else if (req.method == "GET" && req.path == "/_host/events") {
    ServeSubscriptions(res, host);
  } else if (req.method == "POST" && req.path.rfind(kEventsPrefix, 0) == 0 &&
             req.path.size() > std::string(kEventsPrefix).size()) {
    DeliverEvent(req, res, host, *liveLog);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void InstallHttpFront(httplib::Server& server, PluginHost& host, const HttpLimits& limits,
                      std::shared_ptr<LogStream> liveLog) {
  // Larger bodies are answered by cpp-httplib itself with 413, reshaped by the error handler
  // below.
  server.set_payload_max_length(limits.maxBody);
  // Runs once the headers are read and before the body is.
  server.set_pre_routing_handler([limits](const httplib::Request& req, httplib::Response& res) {
    // The guard runs first, so a foreign request gets 403 even when its headers are also too
    // large.
    if (RefuseUnguarded(req, res)) return httplib::Server::HandlerResponse::Handled;
    if (HeaderBytes(req) <= limits.maxHeaders) return httplib::Server::HandlerResponse::Unhandled;
    Answer(res, ErrorResponse(431, Printf(messages::kHeadersTooLarge, limits.maxHeaders)));
    return httplib::Server::HandlerResponse::Handled;
  });
  // host is captured by reference, so the PluginHost must outlive the server.
  const auto handler = [&host, liveLog](const httplib::Request& req, httplib::Response& res) {
    if (ServeHostEndpoint(req, res, host, liveLog)) return;
    // Anything not a host endpoint goes to the plugins, as translated by ToHostRequest.
    Answer(res, host.Run(ToHostRequest(req)));
  };
  // ".*" matches every path, so one handler takes each method listed.
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
  // What cpp-httplib answers by itself (an oversized body, a malformed
  // request) gets the same {"error": text} shape.
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([limits](const httplib::Request&, httplib::Response& res) {
        // An error status that already has a body, such as one set through Answer above, is left
        // as it is.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        // 413 names the configured body limit; any other status gets its standard text.
        const std::string text = res.status == 413 ? Printf(messages::kBodyTooLarge, limits.maxBody)
                                                   : messages::HttpStatusText(res.status);
        Answer(res, ErrorResponse(res.status, text));
        return httplib::Server::HandlerResponse::Handled;
      }));
}

}  // namespace zun::host
