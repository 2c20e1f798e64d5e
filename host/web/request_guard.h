// The loopback guard of `zun-host serve`: which HTTP requests the server
// answers at all. Listening on 127.0.0.1 keeps other machines out, but any
// web page the user opens can make the browser send requests there, so:
//   - the Host header must name this server (127.0.0.1 or localhost with its
//     port), which defeats DNS rebinding, where a foreign name resolves to
//     127.0.0.1 and the browser treats the answers as that name's;
//   - a request that changes state (any method but GET and HEAD, and every
//     request under /_host/events) is refused when its Origin header names
//     another origin, since a foreign page may send such requests blind.
// The server adds no CORS headers, so foreign pages cannot read answers.
// A pure function: no I/O, no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zun::host {

// What the guard reads of a request. Absent headers are std::nullopt.
struct GuardedRequest {
  std::string_view method;  // "GET", "POST", ...
  std::string_view path;    // the target's path, query included or not
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
};

enum class GuardVerdict : uint8_t {
  Answer,             // the request may be routed
  ForeignHost,        // Host header absent or naming another server
  CrossOriginChange,  // a state-changing request sent by a foreign page
};

// The status a refused request is answered with.
inline constexpr int kGuardRefusalStatus = 403;

inline constexpr std::string_view kForeignHostMessage =
    "Refused: the Host header does not name this server (use 127.0.0.1 or localhost with its port)";
inline constexpr std::string_view kCrossOriginMessage =
    "Refused: a request that changes state may not come from another origin";

[[nodiscard]] GuardVerdict GuardRequest(const GuardedRequest& request, uint16_t serverPort);

// The error text of a refusal; empty for GuardVerdict::Answer.
[[nodiscard]] std::string_view GuardRefusalMessage(GuardVerdict verdict);

}  // namespace zun::host
