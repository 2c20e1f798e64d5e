// Rendering a log record into one line with a line format.
//
// Tokens: #D local time of the record, #E executable file name, #G group
// names, #H seconds on the high-resolution clock, #L level label, #M message,
// #T calling thread's identifier; # followed by any other character gives
// that character ("##" is one '#'), and a final lone '#' ends the format.
#pragma once

#include <cstddef>

#include "diagnostics/log_record.h"

namespace zun {

// The line buffer every target renders into.
inline constexpr size_t kLogLineCapacity = 4096;

// Writes the line and a NUL when size >= 2. Two bytes of the buffer are kept
// back for the line end, and characters are written while more than one byte
// of the rest is left; a line cut for want of room gives up its last two
// characters. The line ends with exactly one line feed (none is added when the
// text already ends with one), so a 4096-byte buffer holds at most 4092
// characters of a cut line, the line feed included. Returns the length
// written, line feed included.
size_t FormatLogLine(char* buffer, size_t size, const char* lineFormat, const LogRecord& record);

// Seconds since the first reading of the high-resolution clock, as
// "%06d.%03d". Returns the length written.
size_t FormatHighResolutionSeconds(char* buffer, size_t size);

}  // namespace zun
