// Tests for the loopback guard: which Host names are this server's, which
// requests change state, and which origins may send them.
#include "host/web/request_guard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace zun::host {
namespace {

// The port the guard is told this server listens on; every Host and same-origin Origin below
// carries it.
constexpr uint16_t kPort = 8765;
constexpr std::optional<std::string_view> kNone = std::nullopt;

// One case: a label for the failure trace, the request to judge, and the verdict GuardRequest must
// return.
struct GuardRow {
  const char* label;
  GuardedRequest request;
  GuardVerdict expected;
};

// The port defaults to kPort; a test passes another port to check how a Host without a port is
// read.
void ExpectVerdicts(std::initializer_list<GuardRow> rows, uint16_t port = kPort) {
  for (const GuardRow& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(GuardRequest(row.request, port), row.expected);
  }
}

TEST(RequestGuardTest, HostMustNameThisServer) {
  ExpectVerdicts({
      {"numeric loopback", {"GET", "/", "127.0.0.1:8765", kNone}, GuardVerdict::Answer},
      {"localhost", {"GET", "/", "localhost:8765", kNone}, GuardVerdict::Answer},
      {"localhost in capitals", {"GET", "/", "LocalHost:8765", kNone}, GuardVerdict::Answer},
      {"no Host header", {"GET", "/", kNone, kNone}, GuardVerdict::ForeignHost},
      {"empty Host header", {"GET", "/", "", kNone}, GuardVerdict::ForeignHost},
      {"rebound name", {"GET", "/_host/api", "attacker.example:8765", kNone}, GuardVerdict::ForeignHost},
      {"name ending in localhost", {"GET", "/", "evil-localhost:8765", kNone}, GuardVerdict::ForeignHost},
      {"subdomain of localhost", {"GET", "/", "a.localhost:8765", kNone}, GuardVerdict::ForeignHost},
      {"another loopback address", {"GET", "/", "127.0.0.2:8765", kNone}, GuardVerdict::ForeignHost},
      {"other port", {"GET", "/", "127.0.0.1:8766", kNone}, GuardVerdict::ForeignHost},
      {"port missing means 80", {"GET", "/", "127.0.0.1", kNone}, GuardVerdict::ForeignHost},
      {"empty port", {"GET", "/", "127.0.0.1:", kNone}, GuardVerdict::ForeignHost},
      {"signed port", {"GET", "/", "127.0.0.1:+8765", kNone}, GuardVerdict::ForeignHost},
      {"port past 16 bits", {"GET", "/", "127.0.0.1:74301", kNone}, GuardVerdict::ForeignHost},
      {"trailing text", {"GET", "/", "127.0.0.1:8765 x", kNone}, GuardVerdict::ForeignHost},
      {"user part", {"GET", "/", "user@127.0.0.1:8765", kNone}, GuardVerdict::ForeignHost},
  });
}

// A Host without a port stands for port 80, so it is accepted only when the server's port is 80.
TEST(RequestGuardTest, HostWithoutPortIsThisServerOnPort80) {
  ExpectVerdicts({{"default port", {"GET", "/", "localhost", kNone}, GuardVerdict::Answer}}, 80);
}

// Any Origin may GET or HEAD. Other methods, OPTIONS included, and every GET on /_host/events (the
// path itself, anything below it, or with a query) need an origin of exactly http plus this
// server's name and port. "/_host/eventsx" only shares a prefix, so it is answered.
TEST(RequestGuardTest, ForeignOriginMayReadButNotChangeState) {
  constexpr std::string_view own = "127.0.0.1:8765";
  constexpr std::string_view foreign = "https://attacker.example";
  ExpectVerdicts({
      {"foreign GET", {"GET", "/parties", own, foreign}, GuardVerdict::Answer},
      {"foreign HEAD", {"HEAD", "/parties", own, foreign}, GuardVerdict::Answer},
      {"foreign POST", {"POST", "/parties", own, foreign}, GuardVerdict::CrossOriginChange},
      {"foreign PUT", {"PUT", "/parties/1", own, foreign}, GuardVerdict::CrossOriginChange},
      {"foreign DELETE", {"DELETE", "/parties/1", own, foreign}, GuardVerdict::CrossOriginChange},
      {"foreign preflight", {"OPTIONS", "/parties", own, foreign}, GuardVerdict::CrossOriginChange},
      {"foreign GET on events", {"GET", "/_host/events/OnX", own, foreign}, GuardVerdict::CrossOriginChange},
      {"foreign GET on the events root",
       {"GET", "/_host/events", own, foreign},
       GuardVerdict::CrossOriginChange},
      {"foreign GET on events with a query",
       {"GET", "/_host/events?x=1", own, foreign},
       GuardVerdict::CrossOriginChange},
      {"foreign GET on a path that only starts alike",
       {"GET", "/_host/eventsx", own, foreign},
       GuardVerdict::Answer},
      {"opaque origin", {"POST", "/parties", own, "null"}, GuardVerdict::CrossOriginChange},
      {"empty origin", {"POST", "/parties", own, ""}, GuardVerdict::CrossOriginChange},
      {"same name, other port",
       {"POST", "/parties", own, "http://127.0.0.1:9999"},
       GuardVerdict::CrossOriginChange},
      {"same name over https",
       {"POST", "/parties", own, "https://127.0.0.1:8765"},
       GuardVerdict::CrossOriginChange},
      {"rebound name as origin",
       {"POST", "/parties", own, "http://attacker.example:8765"},
       GuardVerdict::CrossOriginChange},
  });
}

// A request without an Origin may change state, and an origin naming either own name with this
// port is accepted, whichever own name the Host header uses.
TEST(RequestGuardTest, OwnOriginOrNoOriginMayChangeState) {
  ExpectVerdicts({
      {"curl sends no origin", {"POST", "/parties", "127.0.0.1:8765", kNone}, GuardVerdict::Answer},
      {"page on 127.0.0.1",
       {"POST", "/parties", "127.0.0.1:8765", "http://127.0.0.1:8765"},
       GuardVerdict::Answer},
      {"page on localhost",
       {"POST", "/_host/events/OnX", "localhost:8765", "http://localhost:8765"},
       GuardVerdict::Answer},
      {"other own name",
       {"DELETE", "/parties/1", "127.0.0.1:8765", "http://localhost:8765"},
       GuardVerdict::Answer},
  });
}

// Both Host and Origin are foreign here, and the verdict names the Host, so the Host check runs
// first.
TEST(RequestGuardTest, HostIsCheckedBeforeOrigin) {
  GuardedRequest request{"POST", "/parties", "attacker.example:8765", "https://attacker.example"};
  EXPECT_EQ(GuardRequest(request, kPort), GuardVerdict::ForeignHost);
}

// An answered request has no refusal message; each refusal verdict maps to its own message
// constant.
TEST(RequestGuardTest, RefusalMessages) {
  EXPECT_EQ(GuardRefusalMessage(GuardVerdict::Answer), "");
  EXPECT_EQ(GuardRefusalMessage(GuardVerdict::ForeignHost), kForeignHostMessage);
  EXPECT_EQ(GuardRefusalMessage(GuardVerdict::CrossOriginChange), kCrossOriginMessage);
}

}  // namespace
}  // namespace zun::host
