// One request run through a plugin function's HandleRequest, and its
// response record read back into an HTTP-shaped answer.
//
// The request record the host builds: the method code (8 with the name for
// methods outside DELETE..PUT), the path with its query, header names in
// lower case (HTTP names are case-insensitive; the plugin looks its header
// arguments up in lower case), the content type, and the body (null when
// empty). The request context word is a running request number.
//
// Reading the response record:
//   error flag or error text   status = the record's status, or 400 when it
//                              is 0 (binding errors carry none), and the
//                              body {"error": text}
//   streamed body              status or 200; the bytes read through the
//                              record's body read operation
//                              (read(source, buffer, capacity, offset) ->
//                              bytes copied, 0 at the end), then its body
//                              release operation
//   text set, result empty     status or 200; the text as text/plain
//   otherwise                  status or 200; the result as JSON
// A status outside 100-599 counts as 0. The record's headers are copied
// (a Content-Type among them replaces the host's). Finally the record's own
// release operation runs.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zun {
struct ApiFunction;
struct IncomingRequest;
struct ResponseRecord;
}  // namespace zun

namespace zun::host {

class LoadedPlugin;

inline constexpr int kStatusForUnspecifiedError = 400;
inline constexpr int kStatusForUnspecifiedSuccess = 200;

// Whether a response record reports a failure: its error flag or an error text.
[[nodiscard]] bool ResponseFailed(const ResponseRecord& record);
// The HTTP status a response record answers with: its own when it is one
// (100-599), otherwise (0 included) the status of an unspecified error or
// success.
[[nodiscard]] int AnsweredStatus(const ResponseRecord& record);
// A streamed body larger than this is cut off (its release still runs).
inline constexpr uint64_t kMaxStreamedBody = 256u << 20;

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HostRequest {
  std::string method;  // "GET", ...
  std::string path;    // query included
  HeaderList headers;
  std::string contentType;
  std::string body;
};

struct HostResponse {
  int status = 0;
  bool failed = false;      // the function reported an error
  std::string errorText;    // failed only
  std::string contentType;  // of body
  std::string body;
  HeaderList headers;  // as the function set them
};

// Calls `function` of `plugin` with `request`.
[[nodiscard]] HostResponse CallFunction(LoadedPlugin& plugin, const ApiFunction& function,
                                        const HostRequest& request);

// Reads a filled response record (then releases it) into a HostResponse.
[[nodiscard]] HostResponse ReadResponseRecord(ResponseRecord& record);

// Runs the function's HandleRequest on an already built record pair,
// holding the plugin's serial lock when the function is not thread-safe.
void InvokeHandleRequest(LoadedPlugin& plugin, const ApiFunction& function, ResponseRecord& response,
                         IncomingRequest& request);

// An answer the host makes itself: the status and {"error": text}.
[[nodiscard]] HostResponse ErrorResponse(int status, const std::string& text);

}  // namespace zun::host
