// The host's log: standard error plus listeners.
#include "host/core/host_log.h"

#include <cstdarg>
#include <cstdio>

namespace zun::host {

namespace {
// vsnprintf consumes a va_list, so the length is measured on a copy; the second pass writes
// length+1 bytes, the last being the NUL that lands on the string's own terminator. A failed
// measure (negative length) gives an empty string.
ZUN_HOST_PRINTF(1, 0) std::string VPrintf(const char* format, va_list arguments) {
  va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}
}  // namespace

std::string HostLogLevelName(int32_t level) {
  const char* name = LogLevelName(level);
  return name != nullptr ? name : "level " + std::to_string(level);
}

std::string Printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = VPrintf(format, arguments);
  va_end(arguments);
  return text;
}

void HostLog::Write(const std::string& source, int32_t level, const std::string& text) {
  const LogLine line{source, level, text};
  std::lock_guard<std::mutex> guard(lock_);
  // The raw level numbers are compared, so an Always line prints even when it sits below the
  // minimum.
  if (level >= minimum_ || level == static_cast<int32_t>(LogLevel::Always)) {
    std::fprintf(stderr, "[%s] %s| %s\n", source.c_str(), HostLogLevelName(level).c_str(), text.c_str());
    std::fflush(stderr);
  }
  // Listeners run under the lock and see every line, printed or not; a listener must not write to
  // this log or add a listener, since the lock is already held.
  for (const Listener& listener : listeners_) listener(line);
}

void HostLog::Host(LogLevel level, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string text = VPrintf(format, arguments);
  va_end(arguments);
  Write("zun-host", static_cast<int32_t>(level), text);
}

void HostLog::AddListener(Listener listener) {
  std::lock_guard<std::mutex> guard(lock_);
  listeners_.push_back(std::move(listener));
}

}  // namespace zun::host
