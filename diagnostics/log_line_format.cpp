// Line rendering for log targets.
#include "diagnostics/log_line_format.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "diagnostics/log_groups.h"
#include "diagnostics/log_level.h"
#include "diagnostics/log_manager.h"
#include "diagnostics/log_timestamp.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace zun {

namespace {

constexpr size_t kLineEndBytes = 2;  // kept back for the line feed and the NUL
constexpr size_t kGivenBackOnCut = 2;
constexpr size_t kTokenScratch = 512;

// Appends characters while more than one byte of the room (the buffer less
// the two bytes kept back) is left. A line that ran out of room gives its last
// two characters back before the line feed, so a cut line is visibly shorter
// than a full buffer; the line end itself is never cut.
class LineWriter {
 public:
  LineWriter(char* buffer, size_t size) : buffer_(buffer), room_(size - kLineEndBytes) {}

  void Put(char c) {
    if (HasRoom()) {
      buffer_[length_++] = c;
    } else {
      ranOut_ = true;
    }
  }
  void Put(const char* text) {
    for (; *text != '\0' && !ranOut_; ++text) Put(*text);
  }
  [[nodiscard]] bool RanOut() const { return ranOut_; }
  [[nodiscard]] size_t Finish() {
    if (ranOut_) length_ -= length_ < kGivenBackOnCut ? length_ : kGivenBackOnCut;
    if (length_ == 0 || buffer_[length_ - 1] != '\n') buffer_[length_++] = '\n';
    buffer_[length_] = '\0';
    return length_;
  }

 private:
  [[nodiscard]] bool HasRoom() const { return length_ + 1 < room_; }

  char* buffer_;
  size_t room_;
  size_t length_ = 0;
  bool ranOut_ = false;  // something was left unwritten for want of room
};

struct HighResolutionClock {
  int64_t frequency;
  int64_t origin;
};

const HighResolutionClock& TheHighResolutionClock() {
  static const HighResolutionClock clock{platform::PerformanceFrequency(), platform::PerformanceCounter()};
  return clock;
}

void PutToken(LineWriter& writer, char token, const LogRecord& record) {
  char scratch[kTokenScratch];
  switch (token) {
    case 'D':
      FormatLogTimestamp(scratch, sizeof(scratch), record.time);
      writer.Put(scratch);
      return;
    case 'E':
      writer.Put(LogManager::Instance().ExecutableName());
      return;
    case 'G':
      LogGroupNames(record.groups, scratch, sizeof(scratch));
      writer.Put(scratch);
      return;
    case 'H':
      FormatHighResolutionSeconds(scratch, sizeof(scratch));
      writer.Put(scratch);
      return;
    case 'L':
      writer.Put(LogLevelLabel(record.level));
      return;
    case 'M':
      writer.Put(record.message != nullptr ? record.message : "");
      return;
    case 'T':
      std::snprintf(scratch, sizeof(scratch), "%08X", platform::CurrentThreadId());
      writer.Put(scratch);
      return;
    default:
      writer.Put(token);
      return;
  }
}

}  // namespace

size_t FormatHighResolutionSeconds(char* buffer, size_t size) {
  if (size == 0) return 0;
  const HighResolutionClock& clock = TheHighResolutionClock();
  const int64_t elapsed = platform::PerformanceCounter() - clock.origin;
  const auto seconds =
      static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(clock.frequency));
  const auto whole = static_cast<int32_t>(seconds);
  const auto milliseconds = static_cast<int32_t>(static_cast<int64_t>(seconds * 1000.0F) % 1000);
  const int written = std::snprintf(buffer, size, "%06d.%03d", whole, milliseconds);
  if (written < 0) return 0;
  return static_cast<size_t>(written) < size ? static_cast<size_t>(written) : size - 1;
}

size_t FormatLogLine(char* buffer, size_t size, const char* lineFormat, const LogRecord& record) {
  if (size < kLineEndBytes) {
    if (size == 1) buffer[0] = '\0';
    return 0;
  }
  LineWriter writer(buffer, size);
  const char* cursor = lineFormat != nullptr ? lineFormat : "";
  for (; *cursor != '\0' && !writer.RanOut(); ++cursor) {
    if (*cursor != '#') {
      writer.Put(*cursor);
      continue;
    }
    if (cursor[1] == '\0') break;
    ++cursor;
    PutToken(writer, *cursor, record);
  }
  return writer.Finish();
}

}  // namespace zun
