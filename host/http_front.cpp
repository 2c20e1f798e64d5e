// Routing HTTP requests to the host's own endpoints and to plugin functions.
#include "host/http_front.h"

#include <httplib.h>

#include <string>

#include "host/api_json.h"
#include "host/flat_json.h"
#include "host/host_messages.h"
#include "host/memory_report.h"
#include "host/plugin_host.h"

namespace zun::host {

namespace {

constexpr const char* kJsonType = "application/json";
constexpr const char* kEventsPrefix = "/_host/events/";

void Answer(httplib::Response& res, const HostResponse& answer) {
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name.c_str(), value);
  res.set_content(answer.body, answer.contentType.empty() ? kJsonType : answer.contentType.c_str());
}

void AnswerJson(httplib::Response& res, int status, const rapidjson::StringBuffer& buffer) {
  res.status = status;
  res.set_content(std::string(buffer.GetString(), buffer.GetSize()), kJsonType);
}

HostRequest ToHostRequest(const httplib::Request& req) {
  HostRequest request;
  request.method = req.method;
  request.path = req.target.empty() ? req.path : req.target;
  for (const auto& [name, value] : req.headers) {
    // The server's own bookkeeping headers are not the client's.
    if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT") continue;
    request.headers.emplace_back(name, value);
  }
  request.contentType = req.get_header_value("Content-Type");
  request.body = req.body;
  return request;
}

size_t HeaderBytes(const httplib::Request& req) {
  size_t total = req.target.size();
  for (const auto& [name, value] : req.headers) total += name.size() + value.size() + 4;
  return total;
}

void ServeApi(httplib::Response& res, PluginHost& host) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartArray();
  for (const auto& plugin : host.Plugins()) WritePluginJson(writer, *plugin);
  writer.EndArray();
  AnswerJson(res, 200, buffer);
}

void ServeMemory(httplib::Response& res, PluginHost& host) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartArray();
  for (const auto& plugin : host.Plugins()) WriteMemoryJson(writer, *plugin);
  writer.EndArray();
  AnswerJson(res, 200, buffer);
}

void ServeSubscriptions(httplib::Response& res, PluginHost& host) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartArray();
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

void DeliverEvent(const httplib::Request& req, httplib::Response& res, PluginHost& host) {
  const std::string name = req.path.substr(std::string(kEventsPrefix).size());
  FlatTree payload;
  std::string error;
  if (!payload.Parse(req.body.empty() ? std::string_view("null") : std::string_view(req.body), error)) {
    Answer(res, ErrorResponse(400, "The event payload is not valid JSON: " + error));
    return;
  }
  const unsigned reached = host.Core().DeliverEvent(name, payload.Root());
  if (reached == 0) {
    Answer(res, ErrorResponse(404, Printf(messages::kNoSubscriber, name.c_str())));
    return;
  }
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

bool ServeHostEndpoint(const httplib::Request& req, httplib::Response& res, PluginHost& host) {
  if (req.path.rfind("/_host/", 0) != 0) return false;
  if (req.method == "GET" && req.path == "/_host/api") {
    ServeApi(res, host);
  } else if (req.method == "GET" && req.path == "/_host/memory") {
    ServeMemory(res, host);
  } else if (req.method == "GET" && req.path == "/_host/events") {
    ServeSubscriptions(res, host);
  } else if (req.method == "POST" && req.path.rfind(kEventsPrefix, 0) == 0 &&
             req.path.size() > std::string(kEventsPrefix).size()) {
    DeliverEvent(req, res, host);
  } else {
    return false;
  }
  return true;
}

}  // namespace

void InstallHttpFront(httplib::Server& server, PluginHost& host, const HttpLimits& limits) {
  server.set_payload_max_length(limits.maxBody);
  // Runs once the headers are read and before the body is.
  server.set_pre_routing_handler([limits](const httplib::Request& req, httplib::Response& res) {
    if (HeaderBytes(req) <= limits.maxHeaders) return httplib::Server::HandlerResponse::Unhandled;
    Answer(res, ErrorResponse(431, Printf(messages::kHeadersTooLarge, limits.maxHeaders)));
    return httplib::Server::HandlerResponse::Handled;
  });
  const auto handler = [&host](const httplib::Request& req, httplib::Response& res) {
    if (ServeHostEndpoint(req, res, host)) return;
    Answer(res, host.Run(ToHostRequest(req)));
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
  // What cpp-httplib answers by itself (an oversized body, a malformed
  // request) gets the same {"error": text} shape.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [limits](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    const std::string text =
        res.status == 413 ? Printf(messages::kBodyTooLarge, limits.maxBody) : messages::HttpStatusText(res.status);
    Answer(res, ErrorResponse(res.status, text));
    return httplib::Server::HandlerResponse::Handled;
  }));
}

}  // namespace zun::host
