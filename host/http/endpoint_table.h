// The host's own endpoints, registered one by one: a method, a path (or a
// path prefix) and the handler that answers it. HEAD finds a GET endpoint.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/core/function_call.h"
#include "host/web/log_stream.h"

namespace zun::host {

// What a host endpoint answers: a whole response, or an open event stream.
struct EndpointAnswer {
  HostResponse response;
  std::shared_ptr<LogStream::Reader> eventStream;  // set: a Server-Sent Events stream
};

class EndpointTable {
 public:
  using Handler = std::function<EndpointAnswer(const HostRequest& request)>;

  // Answers exactly `path` (without its query).
  void Add(std::string method, std::string path, Handler handler);
  // Answers every path that starts with `prefix` and goes on after it.
  void AddPrefix(std::string method, std::string prefix, Handler handler);

  // The handler for a request's method and path; null when none is.
  [[nodiscard]] const Handler* Find(const std::string& method, const std::string& path) const;

 private:
  struct Entry {
    std::string method;
    std::string path;
    bool prefix = false;
    Handler handler;
  };
  std::vector<Entry> entries_;
};

}  // namespace zun::host
