// The limits zun-host serve holds every connection to, whatever its framing;
// the command line fills them, the HTTP server holds them.
#pragma once

#include <chrono>
#include <cstddef>

namespace zun::host {

struct HttpLimits {
  size_t maxBody = 1u << 20;                       // Content-Length and chunked bodies alike (413)
  size_t maxHeaders = 8u << 10;                    // the request line and header block (431)
  size_t maxConnections = 512;                     // open at once; more are refused with 503
  int backlog = 128;                               // connections the system queues before accepting
  unsigned workers = 8;                            // plugin functions and host endpoints run at once
  std::chrono::milliseconds headerTimeout{10000};  // a whole header block (408)
  std::chrono::milliseconds bodyTimeout{30000};    // a whole body (408)
  std::chrono::milliseconds idleTimeout{5000};     // a kept-alive connection's wait
};

}  // namespace zun::host
