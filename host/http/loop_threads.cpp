// LoopThreads: helpers that join the I/O loop while it is held up, and a
// watcher that notices when it is.
#include "host/http/loop_threads.h"

namespace zun::host {

namespace {
constexpr int kIdleLooks = 10;
}  // namespace

void LoopThreads::Run(const std::function<void()>& runAll, const std::function<bool()>& runSome) {
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < most_; ++i) helpers.emplace_back([this, &runSome] { Help(runSome); });
  std::thread watcher([this] { Watch(); });
  runAll();
  {
    std::lock_guard hold(lock_);
    finished_ = true;
  }
  helpWanted_.notify_all();
  finishedOrTick_.notify_all();
  for (std::thread& helper : helpers) helper.join();
  watcher.join();
}

void LoopThreads::Entering() {
  ++held_;
  ++progress_;
}

void LoopThreads::Leaving() {
  --held_;
  ++progress_;
}

void LoopThreads::Help(const std::function<bool()>& runSome) {
  std::unique_lock hold(lock_);
  for (;;) {
    helpWanted_.wait(hold, [this] { return finished_ || called_ > 0; });
    if (finished_) return;
    --called_;
    hold.unlock();
    bool loopRuns = true;
    while (loopRuns && !TryLeave()) loopRuns = runSome();
    if (!loopRuns) --running_;
    hold.lock();
  }
}

bool LoopThreads::TryLeave() {
  unsigned running = running_;
  while (running > held_ + 1) {
    if (running_.compare_exchange_weak(running, running - 1)) return true;
  }
  return false;
}

void LoopThreads::Watch() {
  uint64_t seen = progress_;
  std::unique_lock hold(lock_);
  while (!finished_) {
    // An idle loop is looked at seldom: a request that starts meanwhile is
    // seen at the next look and helped one look later.
    finishedOrTick_.wait_for(hold, held_ > 0 ? patience_ : patience_ * kIdleLooks);
    if (finished_) return;
    const uint64_t now = progress_;
    const unsigned running = running_;
    if (now == seen && held_ >= running && running < most_) {
      ++running_;
      ++called_;
      helpWanted_.notify_one();
    }
    seen = now;
  }
}

}  // namespace zun::host
