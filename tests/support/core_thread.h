// A thread of the core that runs one job at a time and lives across plugin
// loads and unloads, so that a module keeps per-thread state on a thread that
// outlives it.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zun::testing_core {

class CoreThread {
 public:
  CoreThread() : thread_([this] { Run(); }) {}
  ~CoreThread() {
    Post(nullptr);
    thread_.join();
  }
  CoreThread(const CoreThread&) = delete;
  CoreThread& operator=(const CoreThread&) = delete;

  // Runs `job` on the thread and waits for it; a null job ends the thread.
  void Post(std::function<void()> job) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = std::move(job);
    pending_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !pending_; });
  }

 private:
  void Run() {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [this] { return pending_; });
      std::function<void()> job = std::move(job_);
      if (job) job();
      pending_ = false;
      changed_.notify_all();
      if (!job) return;
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool pending_ = false;
  std::thread thread_;
};

}  // namespace zun::testing_core
