// The HTTP face of zun-host serve, installed on a cpp-httplib server:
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
// Request bodies larger than the body limit are answered 413, header blocks
// larger than the header limit 431; every error answer is {"error": text}.
// Before all of that the loopback guard answers 403 to a foreign Host and to
// a foreign page's state-changing request (host/request_guard.h), and no
// answer carries a CORS header, not even one a plugin set.
#pragma once

#include <cstddef>
#include <memory>

namespace httplib {
class Server;
}

namespace zun::host {

class PluginHost;
class LogStream;

struct HttpLimits {
  size_t maxBody = 0;
  size_t maxHeaders = 0;
};

// `liveLog` feeds GET /_host/log; the caller publishes the log lines into it
// and closes it when the server stops.
void InstallHttpFront(httplib::Server& server, PluginHost& host, const HttpLimits& limits,
                      std::shared_ptr<LogStream> liveLog);

}  // namespace zun::host
