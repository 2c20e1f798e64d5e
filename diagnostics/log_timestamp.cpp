// Local time for log records, and its text forms.
#include "diagnostics/log_timestamp.h"

#include <cstdio>

#include "platform/clock.h"

namespace zun {

namespace {

constexpr const char* kTimestampFormat = "%04d-%02d-%02dT%02d:%02d:%02d.%03d";
// It has the same fields as the record format, but hyphens between hour, minute and second and no
// milliseconds.
constexpr const char* kFileNameTimestampFormat = "%04d-%02d-%02dT%02d-%02d-%02d";

// snprintf reports the length it would have written. When that reaches size, the text was cut, so
// the stored length is size - 1: written 23 with size 16 gives 15. A negative result gives 0.
size_t ClampedLength(int written, size_t size) {
  if (written < 0 || size == 0) return 0;
  const auto length = static_cast<size_t>(written);
  return length < size ? length : size - 1;
}

}  // namespace

LogTimestamp CurrentLogTimestamp() { return platform::CurrentLocalTime(); }

size_t FormatLogTimestamp(char* buffer, size_t size, const LogTimestamp& time) {
  // An empty buffer yields length 0 without calling snprintf.
  if (size == 0) return 0;
  const int written = std::snprintf(buffer, size, kTimestampFormat, time.year, time.month, time.day,
                                    time.hour, time.minute, time.second, time.millisecond);
  return ClampedLength(written, size);
}

size_t FormatFileNameTimestamp(char* buffer, size_t size, const LogTimestamp& time) {
  if (size == 0) return 0;
  const int written = std::snprintf(buffer, size, kFileNameTimestampFormat, time.year, time.month, time.day,
                                    time.hour, time.minute, time.second);
  return ClampedLength(written, size);
}

}  // namespace zun
