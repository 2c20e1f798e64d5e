// Watches module files for a build's changes, by polling each file's size and
// modification time (the same on every system, and blind to nothing a build
// does: writing in place, or writing beside and renaming over). A change is
// reported once the file has stood still for one more poll, so a file still
// being written is not taken; a file that is gone is waited for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zun::host {

class ModuleWatcher {
 public:
  // Called on the watcher's thread: `changed` for a file that changed and
  // settled, `tick` after every poll.
  using Changed = std::function<void(const std::string& path)>;
  using Tick = std::function<void()>;

  ModuleWatcher(std::vector<std::string> paths, std::chrono::milliseconds interval, Changed changed,
                Tick tick);
  ~ModuleWatcher();  // stops, waiting for a running callback
  ModuleWatcher(const ModuleWatcher&) = delete;
  ModuleWatcher& operator=(const ModuleWatcher&) = delete;

 private:
  // What a poll sees of a file; equal stamps mean no change.
  struct Stamp {
    bool exists = false;
    uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const Stamp&) const = default;
  };
  struct Watched {
    std::string path;
    Stamp reported;  // as it was when last loaded or reported
    Stamp seen;      // at the last poll
  };

  static Stamp StampOf(const std::string& path);
  void Run();
  void Poll();

  std::vector<Watched> watched_;
  std::chrono::milliseconds interval_;
  Changed changed_;
  Tick tick_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is set
};

}  // namespace zun::host
