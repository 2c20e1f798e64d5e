// The module watcher: a settled change is reported once, a file being gone
// is waited for, and an untouched file is never reported.
#include "host/core/module_watcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zun::host {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

class ModuleWatcherTest : public ::testing::Test {
 protected:
  ModuleWatcherTest() : folder_(fs::temp_directory_path() / ("zun-watch-test-" + std::to_string(getpid()))) {
    fs::create_directories(folder_);
    Write(watched_, "first");
    Write(untouched_, "never changed");
    watcher_ = std::make_unique<ModuleWatcher>(
        std::vector<std::string>{watched_.string(), untouched_.string()}, milliseconds(10),
        [this](const std::string& path) {
          std::lock_guard<std::mutex> guard(lock_);
          reported_.push_back(path);
        },
        [] {});
  }
  ~ModuleWatcherTest() override {
    watcher_.reset();
    fs::remove_all(folder_);
  }

  static void Write(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
  }
  std::vector<std::string> Reported() {
    std::lock_guard<std::mutex> guard(lock_);
    return reported_;
  }
  // Waits (up to 10 s, for a loaded machine) until `count` changes were reported.
  bool AwaitReports(size_t count) {
    for (int i = 0; i < 1000 && Reported().size() < count; ++i) std::this_thread::sleep_for(milliseconds(10));
    return Reported().size() >= count;
  }

  fs::path folder_;
  fs::path watched_ = folder_ / "watched.so";
  fs::path untouched_ = folder_ / "untouched.so";
  std::mutex lock_;
  std::vector<std::string> reported_;
  std::unique_ptr<ModuleWatcher> watcher_;  // made once the files are there
};

TEST_F(ModuleWatcherTest, ReportsEachSettledChangeOnceAndWaitsForAFileThatIsGone) {
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_TRUE(Reported().empty());
  Write(watched_, "second, longer");
  ASSERT_TRUE(AwaitReports(1));
  fs::remove(watched_);
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(Reported().size(), 1u);  // nothing to load while it is gone
  Write(folder_ / "written.tmp", "third");
  fs::rename(folder_ / "written.tmp", watched_);
  ASSERT_TRUE(AwaitReports(2));
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(Reported(), (std::vector<std::string>{watched_.string(), watched_.string()}));
}

}  // namespace
}  // namespace zun::host
