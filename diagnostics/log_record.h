// What a log target receives for one accepted message.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diagnostics/log_groups.h"
#include "diagnostics/log_level.h"
#include "platform/clock.h"

namespace zun {

// Local wall-clock time, field by field, as the platform reads it.
using LogTimestamp = platform::LocalTime;

inline constexpr size_t kLogMessageCapacity = 4096;  // text plus its NUL

struct LogRecord {
  LogTimestamp time;  // when the message was accepted
  LogLevel level = LogLevel::Okay;
  LogGroupMask groups = 0;
  // NUL-terminated, at most kLogMessageCapacity - 1 characters; owned by the
  // caller of the write and valid only during it.
  const char* message = "";
};

}  // namespace zun
