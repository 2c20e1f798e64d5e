// Polling module files for changes.
#include "host/core/module_watcher.h"

#include <system_error>
#include <utility>

namespace zun::host {

ModuleWatcher::ModuleWatcher(std::vector<std::string> paths, std::chrono::milliseconds interval,
                             Changed changed, Tick tick)
    : interval_(interval), changed_(std::move(changed)), tick_(std::move(tick)) {
  for (std::string& path : paths) {
    // Both stamps start at the file's current state, so the file as found at construction is never
    // reported.
    const Stamp now = StampOf(path);
    watched_.push_back(Watched{std::move(path), now, now});
  }
  thread_ = std::thread([this] { Run(); });
}

ModuleWatcher::~ModuleWatcher() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

ModuleWatcher::Stamp ModuleWatcher::StampOf(const std::string& path) {
  std::error_code failure;
  Stamp stamp;
  stamp.size = std::filesystem::file_size(path, failure);
  if (failure) return Stamp{};
  stamp.written = std::filesystem::last_write_time(path, failure);
  if (failure) return Stamp{};
  stamp.exists = true;
  return stamp;
}

void ModuleWatcher::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  // wait_for returns true only once stopping_ is set; each timeout polls with the lock released,
  // so the destructor can set stopping_ meanwhile.
  while (!wake_.wait_for(hold, interval_, [this] { return stopping_; })) {
    hold.unlock();
    Poll();
    tick_();
    hold.lock();
  }
}

void ModuleWatcher::Poll() {
  for (Watched& file : watched_) {
    const Stamp now = StampOf(file.path);
    // A change needs two equal polls: a file written between polls 1 and 2 differs at poll 2,
    // matches at poll 3 and is reported then; a missing file, or one already reported, is skipped.
    const bool settled = now == file.seen;
    file.seen = now;
    if (!settled || !now.exists || now == file.reported) continue;
    file.reported = now;
    changed_(file.path);
  }
}

}  // namespace zun::host
