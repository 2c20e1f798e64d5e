// The threads that run zun-host serve's I/O loop: one while requests are quick,
// more while every one of them is held up inside a request, so that a slow
// function never stops the loop from accepting, reading and answering others.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zun::host {

class LoopThreads {
 public:
  // At most `most` threads run the loop; one more joins once all of them
  // have been inside requests, with none entering or leaving one, for
  // `patience`.
  LoopThreads(unsigned most, std::chrono::milliseconds patience) : most_(most), patience_(patience) {}
  ~LoopThreads() = default;
  LoopThreads(const LoopThreads&) = delete;
  LoopThreads& operator=(const LoopThreads&) = delete;

  // Runs `runAll` (the whole loop) on the calling thread; a helper runs
  // `runSome` (a bit of it; false once the loop has ended) until it is no
  // longer needed. Returns once `runAll` has and every helper has stopped.
  void Run(const std::function<void()>& runAll, const std::function<bool()>& runSome);

  // Around the code of a request, which may take long.
  void Entering();
  void Leaving();

  [[nodiscard]] unsigned Running() const { return running_; }

 private:
  void Help(const std::function<bool()>& runSome);
  void Watch();
  // Lets a helper go when more than one thread of the loop is free.
  bool TryLeave();

  const unsigned most_;
  const std::chrono::milliseconds patience_;
  std::atomic<unsigned> running_{1};   // threads running the loop
  std::atomic<unsigned> held_{0};      // of them, inside a request
  std::atomic<uint64_t> progress_{0};  // requests entered and left
  std::mutex lock_;
  std::condition_variable helpWanted_;
  std::condition_variable finishedOrTick_;
  unsigned called_ = 0;  // helpers asked for and not yet come
  bool finished_ = false;
};

}  // namespace zun::host
