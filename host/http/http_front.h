// What zun-host serve answers, apart from the HTTP transport:
//
//   GET  /                      the explorer page (files under /_host/explorer/)
//   GET  /_host/log             the live log as Server-Sent Events: "log"
//                               {source, level, text} and "event"
//                               {event, delivered, payload}
//   GET  /_host/api             every plugin's API description (JSON array)
//   GET  /_host/memory          every plugin's memory statistics
//   GET  /_host/events          the event subscriptions
//   POST /_host/events/{name}   delivers the JSON body as the payload of the
//                               core event {name} to its subscribers
//   anything else               routed to a plugin function by method and
//                               path template (404 unknown path, 405 wrong
//                               method)
//
// A request is screened once its headers are read, before its body is: the
// loopback guard answers 403 to a foreign Host and to a foreign page's
// state-changing request (host/request_guard.h), and a header block that
// could be read two ways (two Host or Origin headers, a NUL) or a path
// argument holding a NUL is refused with 400. Every error answer is
// {"error": text}, and no answer carries a CORS header, not even one a
// plugin set.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "host/core/function_call.h"
#include "host/http/endpoint_table.h"

namespace zun::host {

class PluginHost;
class LogStream;

class HttpFront {
 public:
  // `liveLog` feeds GET /_host/log; the caller publishes into it and closes
  // it when the server stops.
  HttpFront(PluginHost& host, std::shared_ptr<LogStream> liveLog);

  // The refusal of a request whose headers alone condemn it; std::nullopt
  // when its body may be read and the request answered.
  [[nodiscard]] std::optional<HostResponse> Screen(const HostRequest& headers, uint16_t serverPort) const;

  // Answers a screened request; may run on any thread.
  [[nodiscard]] EndpointAnswer Respond(const HostRequest& request);

  [[nodiscard]] const EndpointTable& Endpoints() const { return endpoints_; }

 private:
  void RegisterEndpoints();

  PluginHost& host_;
  std::shared_ptr<LogStream> liveLog_;
  EndpointTable endpoints_;
};

// Drops the headers an answer may not carry (CORS grants, and the framing
// that only the server sets).
[[nodiscard]] bool IsServerOwnedHeader(std::string_view name);

}  // namespace zun::host
