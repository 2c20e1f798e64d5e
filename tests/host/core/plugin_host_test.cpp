// The host against a plugin written straight on the boundary records:
// loading and refusing, requests and their response records, outgoing
// requests, events, logs and memory statistics.
#include "host/core/plugin_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/core/flat_json.h"
#include "host/core/memory_report.h"

namespace zun::host {
namespace {

constexpr const char* kModule = ZUN_HOST_TEST_PLUGIN;

// Keeps every line the host logs; the lines outlive the capture, since the
// host logs until it is destroyed.
class CapturedLog {
 public:
  // The captured lines live behind a shared_ptr that the listener copies into its lambda, so the
  // listener can keep appending after this object is destroyed. Each line is stored as "[source]
  // level| text", the shape the tests search for.
  explicit CapturedLog(HostLog& log) : lines_(std::make_shared<Lines>()) {
    log.SetMinimumLevel(3);  // keep the test output quiet; listeners see all
    log.AddListener([lines = lines_](const LogLine& line) {
      // The listener and Contains can run on different threads, so both take the same mutex before
      // touching the lines.
      std::lock_guard<std::mutex> guard(lines->lock);
      lines->texts.push_back("[" + line.source + "] " + HostLogLevelName(line.level) + "| " + line.text);
    });
  }
  // Looks for a substring in each captured line and returns true at the first hit, or false if
  // nothing matches or nothing was logged.
  [[nodiscard]] bool Contains(const std::string& text) const {
    std::lock_guard<std::mutex> guard(lines_->lock);
    for (const std::string& line : lines_->texts) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  struct Lines {
    std::mutex lock;
    std::vector<std::string> texts;
  };
  std::shared_ptr<Lines> lines_;
};

// From the rows, the directories and the extension after the last dot of the file name are
// dropped, hyphens become underscores, and "load_" goes in front. A dot in a directory name, as in
// "/x/y.z/plain", is ignored.
TEST(PluginLoadTest, EntryNamesComeFromTheModuleFileName) {
  const struct {
    const char* path;
    const char* entry;
  } rows[] = {{"build/lib/zun-party-demo.so", "load_zun_party_demo"},
              {"zun-parties.so", "load_zun_parties"},
              {"/x/y.z/plain", "load_plain"}};
  for (const auto& row : rows) EXPECT_EQ(EntryNameForModule(row.path), row.entry) << row.path;
}

TEST(PluginLoadTest, ModulesThatCannotBeLoadedAreReportedAndSkipped) {
  PluginHost host;
  CapturedLog log(host.Log());
  // There are three specs: a missing file, an entry name the module does not export, and an empty
  // entry on the real module, which uses the derived name. Only the last loads, so LoadAll reports
  // 2 failures and one plugin remains.
  const unsigned failed = host.LoadAll({PluginSpec{"/nonexistent/zun-nothing.so", ""},
                                        PluginSpec{kModule, "load_nope"}, PluginSpec{kModule, ""}},
                                       CoreVersion{});
  EXPECT_EQ(failed, 2u);
  ASSERT_EQ(host.Plugins().size(), 1u);
  EXPECT_EQ(host.Plugins()[0]->Name(), "zun-host-test-plugin");
  EXPECT_TRUE(log.Contains("cannot load /nonexistent/zun-nothing.so"));
  EXPECT_TRUE(log.Contains(std::string(kModule) + " exports no load_nope"));
}

TEST(PluginLoadTest, AnIncompatibleCoreIsRefusedClearly) {
  PluginHost host;
  CapturedLog log(host.Log());
  // The plugin's handshake rejects core version 17.9.9, so LoadAll counts one failure and keeps no
  // plugin.
  EXPECT_EQ(host.LoadAll({PluginSpec{kModule, ""}}, CoreVersion{17, 9, 9}), 1u);
  EXPECT_TRUE(host.Plugins().empty());
  EXPECT_TRUE(
      log.Contains("refused by its handshake: the plugin is not compatible with core plugin API 17.9.9"));
}

class HostRequestTest : public ::testing::Test {
 protected:
  // Each test starts with the test plugin loaded under a default CoreVersion. A load failure makes
  // SetUp fail.
  void SetUp() override { ASSERT_EQ(host_.LoadAll({PluginSpec{kModule, ""}}, CoreVersion{}), 0u); }

  // Headers, content type and body default to empty, so most tests pass only a method and a path.
  HostResponse Run(const std::string& method, const std::string& path, HeaderList headers = {},
                   const std::string& contentType = "", const std::string& body = "") {
    return host_.Run(HostRequest{method, path, std::move(headers), contentType, body});
  }

  PluginHost host_;
  // log_ is declared after host_, so it is constructed after host_ and can attach to host_.Log().
  // It is also destroyed first, which is why its lines are shared with the listener.
  CapturedLog log_{host_.Log()};
};

// The rows cover a created resource and a failure with the default status 400. They also cover a
// status from the query, where 409 is kept and 42 gives 400, plain text, a stream, an unknown path
// (404), and a known path with the wrong method (405).
TEST_F(HostRequestTest, ResponsesCarryStatusHeadersAndResultAsTheRecordSays) {
  const struct {
    const char* method;
    const char* path;
    int status;
    const char* contentType;
    const char* body;
  } rows[] = {
      {"POST", "/things", 201, "application/json", R"({"created":true})"},
      {"GET", "/fail", 400, "application/json", R"({"error":"The thing failed"})"},
      {"GET", "/fail?status=409", 409, "application/json", R"({"error":"The thing failed"})"},
      {"GET", "/fail?status=42", 400, "application/json", R"({"error":"The thing failed"})"},
      {"GET", "/text", 200, "text/plain; charset=utf-8", "plain words"},
      {"GET", "/stream?size=12", 200, "application/octet-stream", "012345678901"},
      {"GET", "/nowhere?x=1", 404, "application/json",
       R"({"error":"No function of a loaded plugin answers /nowhere"})"},
      {"GET", "/patch-only", 405, "application/json",
       R"j({"error":"/patch-only is not answered for method GET (allowed: PATCH)"})j"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.method) + " " + row.path);
    const HostResponse answer = Run(row.method, row.path);
    EXPECT_EQ(answer.status, row.status);
    EXPECT_EQ(answer.contentType, row.contentType);
    EXPECT_EQ(answer.body, row.body);
  }
  const HostResponse created = Run("POST", "/things");
  EXPECT_EQ(created.headers, (HeaderList{{"Location", "/things/1"}, {"X-Things", "1"}}));
  // The 405 answer's Allow header lists the same methods as its error text.
  EXPECT_EQ(Run("GET", "/patch-only").headers, (HeaderList{{"Allow", "PATCH"}}));
}

TEST_F(HostRequestTest, TheRequestRecordCarriesWhatTheClientSent) {
  // The echo returns header names lowercased and in the order they were sent, along with the X-Tag
  // value and the content type and body as sent.
  const HostResponse answer =
      Run("GET", "/echo/ada?x=%20y", {{"X-Tag", "blue"}, {"Content-Type", "text/x"}}, "text/x", "the body");
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body,
            R"({"method":2,"path":"/echo/ada?x=%20y","headers":"x-tag,content-type","tag":"blue",)"
            R"("contentType":"text/x","body":"the body","methodName":""})");
  const HostResponse bodiless = Run("GET", "/echo/x");
  EXPECT_NE(bodiless.body.find(R"("body":"<none>")"), std::string::npos) << bodiless.body;
}

TEST_F(HostRequestTest, StreamedBodiesAreReadWholeAndReleasedOnce) {
  // Reads the release counter from /events by finding the key and parsing the number after it. The
  // offset 18 is the length of "\"streamsReleased\":".
  const auto released = [&] {
    const std::string body = Run("GET", "/events").body;
    const size_t at = body.find("\"streamsReleased\":");
    return std::stoi(body.substr(at + 18));
  };
  const int before = released();
  // The stream repeats the digits 0 to 9, as the size=12 row shows, so the ten bytes from offset
  // 199990 are "0123456789". The counter rising by exactly one shows the stream was released once.
  const HostResponse answer = Run("GET", "/stream?size=200000");
  ASSERT_EQ(answer.body.size(), 200000u);
  EXPECT_EQ(answer.body.substr(199990), "0123456789");
  EXPECT_EQ(released(), before + 1);
}

TEST_F(HostRequestTest, OutgoingRequestsReachPluginFunctionsOrAreAnsweredByTheHost) {
  // One outgoing request from /relay is routed to the plugin's own echo function, and the
  // telemetry request is answered by the host. The log names the target of each.
  const HostResponse answer = Run("POST", "/relay");
  EXPECT_EQ(answer.body, R"({"echoStatus":200,"echoedPath":"/echo/relayed","telemetryStatus":200})");
  EXPECT_TRUE(
      log_.Contains("outgoing request from zun-host-test-plugin: GET /echo/relayed -> "
                    "zun-host-test-plugin (echo)"));
  EXPECT_TRUE(
      log_.Contains("outgoing request from zun-host-test-plugin: POST /telemetry/v1/events/relay {} -> "
                    "200 (answered by the host)"));
}

TEST_F(HostRequestTest, EventsReachTheirSubscribersUntilUnload) {
  const std::string before = Run("GET", "/events").body;
  FlatTree payload;
  ASSERT_TRUE(payload.Parse(R"({"uri":"/x"})"));
  // DeliverEvent returns the number of subscribers reached: 1 for the subscribed event and 0 for
  // an event nobody subscribed to.
  EXPECT_EQ(host_.Core().DeliverEvent("OnTestEvent", payload.Root()), 1u);
  EXPECT_EQ(host_.Core().DeliverEvent("OnOtherEvent", payload.Root()), 0u);
  const std::string after = Run("GET", "/events").body;
  EXPECT_NE(before, after);
  EXPECT_NE(after.find(R"("lastKind":10)"), std::string::npos) << after;
  ASSERT_EQ(host_.Core().Subscriptions().Snapshot().size(), 1u);
  EXPECT_EQ(host_.Core().Subscriptions().Snapshot()[0].pluginName, "zun-host-test-plugin");
  // Unloading removes the plugin's subscriptions, so after it delivery reaches nobody.
  host_.UnloadAll();
  EXPECT_TRUE(host_.Core().Subscriptions().Snapshot().empty());
  EXPECT_EQ(host_.Core().DeliverEvent("OnTestEvent", payload.Root()), 0u);
  EXPECT_TRUE(log_.Contains("unloaded zun-host-test-plugin"));
}

TEST_F(HostRequestTest, PluginLogsCarryTheirNameAndLevelAndResponsesAreReleased) {
  const LoadedPlugin& plugin = *host_.Plugins()[0];
  // The responses are discarded. The /slow request logs under the plugin's name in brackets at a
  // level named "okay".
  for (const char* path : {"/slow?ms=1", "/echo/a", "/fail", "/text"}) (void)Run("GET", path);
  EXPECT_TRUE(log_.Contains("[zun-host-test-plugin] okay| slow request started"));
  // Equal allocation and free counts after these requests show that the host released every
  // response the plugin allocated.
  const MemoryCounters counters = ReadMemoryCounters(plugin.MemoryStats());
  EXPECT_GT(counters.allocations, 0u);
  EXPECT_EQ(counters.allocations, counters.frees);
}

}  // namespace
}  // namespace zun::host
