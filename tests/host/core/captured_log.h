// A capture of the host's log for tests: every line, as "[source] level| text".
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/core/host_log.h"

namespace zun::host {

// Keeps every line the host logs; the lines outlive the capture, since the
// host logs until it is destroyed.
class CapturedLog {
 public:
  explicit CapturedLog(HostLog& log) : lines_(std::make_shared<Lines>()) {
    log.SetMinimumLevel(3);  // keep the test output quiet; listeners see all
    log.AddListener([lines = lines_](const LogLine& line) {
      std::lock_guard<std::mutex> guard(lines->lock);
      lines->texts.push_back("[" + line.source + "] " + HostLogLevelName(line.level) + "| " + line.text);
    });
  }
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

}  // namespace zun::host
