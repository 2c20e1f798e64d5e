// zun-host serve: the HTTP server on 127.0.0.1 and its lifecycle. SIGINT or
// SIGTERM stops accepting connections, lets running requests finish, and
// then the caller unloads every plugin.
#pragma once

#include <memory>

#include "host/core/http_limits.h"

namespace zun::host {

class HostLog;
class LogStream;
class PluginHost;

struct ServeOptions {
  int port = 0;  // 0: any free port
  HttpLimits limits;
};

// A live log fed with every line of `log` from now on; attach it before
// loading plugins so that a page opened later sees how they were loaded.
[[nodiscard]] std::shared_ptr<LogStream> AttachLiveLog(HostLog& log);

// Serves until a stop signal; prints the address on standard output first.
// The exit status: 0 after a stop, 1 when the port cannot be bound.
int Serve(PluginHost& host, const ServeOptions& options, std::shared_ptr<LogStream> liveLog);

}  // namespace zun::host
