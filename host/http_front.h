// The HTTP face of zun-host serve, installed on a cpp-httplib server:
//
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
#pragma once

#include <cstddef>

namespace httplib {
class Server;
}

namespace zun::host {

class PluginHost;

struct HttpLimits {
  size_t maxBody = 0;
  size_t maxHeaders = 0;
};

void InstallHttpFront(httplib::Server& server, PluginHost& host, const HttpLimits& limits);

}  // namespace zun::host
