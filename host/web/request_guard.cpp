// The loopback guard: Host names, origins and which requests change state.
#include "host/web/request_guard.h"
#include "boundary/ascii.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zun::host {
namespace {

constexpr std::array<std::string_view, 2> kLoopbackNames = {"127.0.0.1", "localhost"};
constexpr std::string_view kHttpScheme = "http://";
constexpr std::string_view kEventsPrefix = "/_host/events";
constexpr uint16_t kDefaultHttpPort = 80;

// Parses the decimal port of an authority; rejects signs, blanks and overflow.
std::optional<uint16_t> ParsePort(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 0xFFFF) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

// True when `authority` (host[:port]) names one of this server's addresses.
// Without a port, a browser means the scheme's default port.
bool IsOwnAuthority(std::string_view authority, uint16_t serverPort) {
  std::string_view name = authority;
  uint16_t port = kDefaultHttpPort;
  if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    name = authority.substr(0, colon);
    std::optional<uint16_t> parsed = ParsePort(authority.substr(colon + 1));
    if (!parsed) return false;
    port = *parsed;
  }
  if (port != serverPort) return false;
  return std::any_of(kLoopbackNames.begin(), kLoopbackNames.end(),
                     [name](std::string_view own) { return EqualsIgnoringAsciiCase(name, own); });
}

// An origin is "scheme://host[:port]"; the page is only ever served over http.
bool IsOwnOrigin(std::string_view origin, uint16_t serverPort) {
  if (origin.size() <= kHttpScheme.size() ||
      !EqualsIgnoringAsciiCase(origin.substr(0, kHttpScheme.size()), kHttpScheme)) {
    return false;
  }
  return IsOwnAuthority(origin.substr(kHttpScheme.size()), serverPort);
}

bool IsUnderEvents(std::string_view path) {
  if (path.substr(0, kEventsPrefix.size()) != kEventsPrefix) return false;
  std::string_view rest = path.substr(kEventsPrefix.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?';
}

bool ChangesState(const GuardedRequest& request) {
  bool reads = request.method == "GET" || request.method == "HEAD";
  return !reads || IsUnderEvents(request.path);
}

}  // namespace

GuardVerdict GuardRequest(const GuardedRequest& request, uint16_t serverPort) {
  if (!request.host || !IsOwnAuthority(*request.host, serverPort)) {
    return GuardVerdict::ForeignHost;
  }
  if (request.origin && ChangesState(request) && !IsOwnOrigin(*request.origin, serverPort)) {
    return GuardVerdict::CrossOriginChange;
  }
  return GuardVerdict::Answer;
}

std::string_view GuardRefusalMessage(GuardVerdict verdict) {
  switch (verdict) {
    case GuardVerdict::Answer:
      return {};
    case GuardVerdict::ForeignHost:
      return kForeignHostMessage;
    case GuardVerdict::CrossOriginChange:
      return kCrossOriginMessage;
  }
  return {};
}

}  // namespace zun::host
