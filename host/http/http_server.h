// The HTTP transport of zun-host serve: one I/O loop holds every connection
// (idle, slow and streaming ones cost no thread), and a bounded pool of
// workers runs what the front answers. The limits in HttpLimits hold for
// every framing; a request that passes them is screened by the front once
// its headers are read and answered by it once its body is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/core/expected.h"
#include "host/core/http_limits.h"

namespace zun::host {

class HttpFront;

class HttpServer {
 public:
  HttpServer(HttpFront& front, const HttpLimits& limits);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:`port` (0: any free port); the port bound, or the
  // system's reason why it cannot be.
  [[nodiscard]] Expected<uint16_t> Listen(uint16_t port);
  // Serves until Stop or a stop signal (SIGINT, SIGTERM); returns once every
  // connection is closed and every running request has finished.
  void Run();
  // Stops accepting, closes idle and reading connections, lets running
  // requests answer; any thread may call it.
  void Stop();
  // Runs on the I/O thread when the stop begins (a signal or Stop).
  void SetStoppingHook(std::function<void()> hook);

  struct State;  // the server's inner parts, shared with its sessions

 private:
  std::unique_ptr<State> state_;
};

}  // namespace zun::host
