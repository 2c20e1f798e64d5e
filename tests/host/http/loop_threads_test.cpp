// LoopThreads against a small task loop: a second thread joins while the only
// one is held inside a request and leaves once it is free; the bound holds.
#include "host/http/loop_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zun::host {
namespace {

using std::chrono::milliseconds;

// A queue of tasks run by whichever thread takes them; ends once told to and
// empty.
class TaskLoop {
 public:
  void Post(std::function<void()> task) {
    {
      std::lock_guard hold(lock_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }
  void Finish() {
    {
      std::lock_guard hold(lock_);
      finishing_ = true;
    }
    ready_.notify_all();
  }
  // Runs one task if one comes within `wait`; false once the loop has ended.
  bool RunOne(milliseconds wait) {
    std::unique_lock hold(lock_);
    ready_.wait_for(hold, wait, [this] { return finishing_ || !tasks_.empty(); });
    if (tasks_.empty()) return !finishing_;
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    hold.unlock();
    task();
    return true;
  }
  void RunAll() {
    while (RunOne(milliseconds(1000))) {
    }
  }

 private:
  std::mutex lock_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool finishing_ = false;
};

bool WaitFor(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

TEST(LoopThreadsTest, AThreadJoinsWhileTheLoopIsHeldAndLeavesAfter) {
  LoopThreads threads(3, milliseconds(5));
  TaskLoop loop;
  std::atomic<bool> release = false;
  std::atomic<bool> quickRan = false;
  std::atomic<bool> quickRanWhileHeld = false;
  loop.Post([&] {
    threads.Entering();
    WaitFor([&] { return release.load(); });
    threads.Leaving();
  });
  loop.Post([&] {
    quickRan = true;
    quickRanWhileHeld = !release;
  });
  std::thread driver(
      [&] { threads.Run([&] { loop.RunAll(); }, [&] { return loop.RunOne(milliseconds(20)); }); });
  EXPECT_TRUE(WaitFor([&] { return quickRan.load(); }));
  EXPECT_TRUE(quickRanWhileHeld);
  EXPECT_EQ(threads.Running(), 2u);
  release = true;
  EXPECT_TRUE(WaitFor([&] { return threads.Running() == 1; }));
  loop.Finish();
  driver.join();
}

TEST(LoopThreadsTest, NoMoreThreadsThanTheBoundRunTheLoop) {
  LoopThreads threads(2, milliseconds(5));
  TaskLoop loop;
  std::atomic<bool> release = false;
  std::atomic<int> held = 0;
  // Three requests that hold on: two threads take two of them.
  for (int i = 0; i < 3; ++i) {
    loop.Post([&] {
      threads.Entering();
      ++held;
      WaitFor([&] { return release.load(); });
      threads.Leaving();
    });
  }
  std::thread driver(
      [&] { threads.Run([&] { loop.RunAll(); }, [&] { return loop.RunOne(milliseconds(20)); }); });
  EXPECT_TRUE(WaitFor([&] { return held == 2; }));
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(held, 2);
  EXPECT_EQ(threads.Running(), 2u);
  release = true;
  EXPECT_TRUE(WaitFor([&] { return held == 3; }));
  loop.Finish();
  driver.join();
}

}  // namespace
}  // namespace zun::host
