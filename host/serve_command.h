// zun-host serve: the HTTP server on 127.0.0.1 and its lifecycle. SIGINT or
// SIGTERM stops accepting connections, lets running requests finish, and
// then the caller unloads every plugin.
#pragma once

#include "host/http_front.h"

namespace zun::host {

class PluginHost;

struct ServeOptions {
  int port = 0;  // 0: any free port
  HttpLimits limits;
  unsigned threads = 32;  // requests served at once
};

// Blocks SIGINT and SIGTERM in the calling thread and every thread it
// starts afterwards; call before loading plugins.
void BlockStopSignals();

// Serves until a stop signal; prints the address on standard output first.
// The exit status: 0 after a stop, 1 when the port cannot be bound.
int Serve(PluginHost& host, const ServeOptions& options);

}  // namespace zun::host
