// Reloading a module under running requests: every request is answered, a
// running one finishes on the old module, the replaced modules are retired
// with their copies, events follow the new module, memory stays level, and a
// module that cannot be loaded leaves the old one serving.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/core/flat_json.h"
#include "host/core/plugin_host.h"
#include "tests/host/core/captured_log.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace zun::host {
namespace {

namespace fs = std::filesystem;

// The memory that says whether reloads leave something behind. Under
// AddressSanitizer resident memory does not: freed blocks wait in its
// quarantine, and its shadow and stack records grow with every module mapped
// at a new address (2 to 3 MB over a hundred reloads with the quarantine
// off); the bytes its allocator counts as allocated and not freed do.
#if defined(__SANITIZE_ADDRESS__)
long MeasuredBytes() { return static_cast<long>(__sanitizer_get_current_allocated_bytes()); }
constexpr const char* kMeasured = "live heap";
#else
long MeasuredBytes() {
  long pages = 0;
  long resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}
constexpr const char* kMeasured = "resident memory";
#endif

size_t FilesIn(const fs::path& folder) {
  size_t count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file() ? 1 : 0;
  return count;
}

class PluginReloadTest : public ::testing::Test {
 protected:
  PluginReloadTest()
      : folder_(fs::temp_directory_path() / ("zun-reload-test-" + std::to_string(getpid()))),
        module_(folder_ / fs::path(ZUN_HOST_TEST_PLUGIN).filename()) {
    fs::create_directories(folder_);
    Install(ZUN_HOST_TEST_PLUGIN);
    host_.LoadFromPrivateCopies();
    EXPECT_EQ(host_.LoadAll({PluginSpec{module_.string(), ""}}, CoreVersion{}), 0u);
  }
  ~PluginReloadTest() override {
    host_.UnloadAll();
    fs::remove_all(folder_);
  }

  // As a build does: the new file is written beside the old and renamed
  // over it.
  void Install(const fs::path& from) {
    const fs::path written = folder_ / "written.tmp";
    fs::copy_file(from, written, fs::copy_options::overwrite_existing);
    fs::rename(written, module_);
  }
  void Write(const std::string& content) {
    std::ofstream file(module_, std::ios::binary | std::ios::trunc);
    file << content;
  }
  HostResponse Get(const std::string& path) { return host_.Run(HostRequest{"GET", path, {}, "", ""}); }
  // Waits until every replaced module is retired (its copy removed), which a
  // client's request still running on it may delay a little.
  void RetireAllReplaced() {
    do {
      host_.RetireReplaced();
      std::this_thread::yield();
    } while (FilesIn(host_.CopiesFolder()) > 1);
  }

  fs::path folder_;
  fs::path module_;
  PluginHost host_;
  CapturedLog log_{host_.Log()};
};

TEST_F(PluginReloadTest, AHundredReplacementsUnderEightClientsLoseNoRequest) {
  std::atomic<bool> stop{false};
  std::atomic<unsigned> answered{0};
  std::atomic<unsigned> failed{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < 8; ++i) {
    clients.emplace_back([&] {
      while (!stop) {
        const HostResponse answer = Get("/echo/client");
        (answer.status == 200 && answer.body.find("/echo/client") != std::string::npos ? answered : failed)++;
      }
    });
  }
  const std::weak_ptr<LoadedPlugin> first = host_.Plugins().at(0);
  long afterFirstReload = 0;
  long afterLastReload = 0;
  for (int replacement = 1; replacement <= 100; ++replacement) {
    Install(ZUN_HOST_TEST_PLUGIN);
    const ReloadOutcome outcome = host_.Reload(module_.string());
    ASSERT_TRUE(outcome.reloaded) << outcome.error;
    host_.RetireReplaced();
    if (replacement == 1 || replacement == 100) {
      RetireAllReplaced();
      (replacement == 1 ? afterFirstReload : afterLastReload) = MeasuredBytes();
    }
  }
  stop = true;
  for (std::thread& client : clients) client.join();
  host_.RetireReplaced();
  EXPECT_EQ(failed.load(), 0u);
  EXPECT_GT(answered.load(), 0u);
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(log_.Contains("unloaded the replaced zun-host-test-plugin"));
  std::printf("%s: %ld bytes after the first reload, %ld after the hundredth\n", kMeasured, afterFirstReload,
              afterLastReload);
#if defined(ZUN_BOUND_RESIDENT_MEMORY) || defined(__SANITIZE_ADDRESS__)
  EXPECT_LE(afterLastReload - afterFirstReload, 1L << 20) << kMeasured;
#endif
}

TEST_F(PluginReloadTest, ARunningRequestFinishesOnTheOldModuleWhichIsThenRetired) {
  std::future<HostResponse> slow = std::async(std::launch::async, [this] { return Get("/slow?ms=400"); });
  while (!log_.Contains("slow request started")) std::this_thread::yield();
  const std::weak_ptr<LoadedPlugin> old = host_.Plugins().at(0);
  const ReloadOutcome outcome = host_.Reload(module_.string());
  ASSERT_TRUE(outcome.reloaded);
  EXPECT_EQ(outcome.replacedName, "zun-host-test-plugin");
  host_.RetireReplaced();
  EXPECT_FALSE(old.expired());  // the slow request holds it
  EXPECT_EQ(Get("/echo/new").status, 200);
  EXPECT_EQ(slow.get().body, R"({"slept":400})");
  EXPECT_TRUE(old.expired());
  host_.RetireReplaced();
  EXPECT_TRUE(log_.Contains("unloaded the replaced zun-host-test-plugin"));
}

TEST_F(PluginReloadTest, RetiredModulesLeaveOnlyTheServingCopy) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(host_.Reload(module_.string()).reloaded);
  host_.RetireReplaced();
  const fs::path copies = host_.CopiesFolder();
  ASSERT_FALSE(copies.empty());
  EXPECT_EQ(FilesIn(copies), 1u);
  EXPECT_TRUE(fs::exists(copies / (module_.stem().string() + "-4" + module_.extension().string())));
  host_.UnloadAll();
  EXPECT_EQ(FilesIn(copies), 0u);
}

TEST_F(PluginReloadTest, EventsReachOnlyTheServingModule) {
  ASSERT_TRUE(host_.Reload(module_.string()).reloaded);
  host_.RetireReplaced();
  const std::vector<Subscription> subscriptions = host_.Core().Subscriptions().Snapshot();
  ASSERT_EQ(subscriptions.size(), 1u);
  EXPECT_EQ(subscriptions[0].owner, host_.Plugins().at(0)->Core());
  FlatTree payload;
  ASSERT_TRUE(payload.Parse(R"({"uri":"/x"})"));
  EXPECT_EQ(host_.Core().DeliverEvent("OnTestEvent", payload.Root()), 1u);
  EXPECT_NE(Get("/events").body.find(R"("lastKind":10)"), std::string::npos);
}

TEST_F(PluginReloadTest, AModuleThatCannotBeLoadedLeavesTheOldOneServing) {
  const struct {
    const char* name;
    const char* content;  // null: the file is gone
    const char* reason;
  } rows[] = {
      {"not a module", "not a module", "cannot load"},
      {"empty", "", "cannot load"},
      {"gone", nullptr, "cannot copy"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.content != nullptr) Write(row.content);
    if (row.content == nullptr) fs::remove(module_);
    const ReloadOutcome outcome = host_.Reload(module_.string());
    EXPECT_FALSE(outcome.reloaded);
    EXPECT_TRUE(outcome.replacedName.empty());
    EXPECT_NE(outcome.error.find(row.reason), std::string::npos) << outcome.error;
    EXPECT_TRUE(log_.Contains("changed but was not loaded; zun-host-test-plugin keeps serving: " +
                              std::string(row.reason)));
    EXPECT_EQ(Get("/echo/still").status, 200);
  }
  EXPECT_FALSE(host_.Reload((folder_ / "other.so").string()).reloaded);
}

}  // namespace
}  // namespace zun::host
