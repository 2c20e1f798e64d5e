// Where the host's and the plugins' log lines go: standard error, one line
// each, "[source] LEVEL| text", and any listener added (a live view).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "boundary/wire_codes.h"

// Lets the compiler check printf-style arguments; on Windows the C++ runtime
// formats with the MinGW printf, which knows the C99 sizes (%zu, %lld).
#if defined(_WIN32)
#define ZUN_HOST_PRINTF(text_index, first_index) __attribute__((format(gnu_printf, text_index, first_index)))
#else
#define ZUN_HOST_PRINTF(text_index, first_index) __attribute__((format(printf, text_index, first_index)))
#endif

namespace zun::host {

// The name of a level as the plugins send it (LogLevelName, wire_codes.h);
// "level <n>" for anything else. The host's own lines use the same levels.
[[nodiscard]] std::string HostLogLevelName(int32_t level);

struct LogLine {
  std::string source;  // a plugin's name, or "zun-host"
  int32_t level = 0;
  std::string text;
};

class HostLog {
 public:
  using Listener = std::function<void(const LogLine&)>;

  // Lines below `minimum` are not printed (listeners still see them).
  void SetMinimumLevel(int32_t minimum) { minimum_ = minimum; }
  void Write(const std::string& source, int32_t level, const std::string& text);
  // A host line made from a printf format.
  void Host(LogLevel level, const char* format, ...) ZUN_HOST_PRINTF(3, 4);
  void AddListener(Listener listener);

 private:
  std::mutex lock_;
  int32_t minimum_ = 0;
  std::vector<Listener> listeners_;
};

// A printf format into a std::string.
[[nodiscard]] std::string Printf(const char* format, ...) ZUN_HOST_PRINTF(1, 2);

}  // namespace zun::host
