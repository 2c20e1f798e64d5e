// Console and debugger targets: where the built-in targets put their lines.
#include "diagnostics/console_log_targets.h"

#include <cstdio>

#include "diagnostics/log_line_format.h"
#include "platform/debug_output.h"

namespace zun {

namespace {
constexpr const char* kBaseConsoleName = "BaseConsoleLogTarget";
constexpr const char* kStdErrName = "StdErrLogTarget";
constexpr const char* kStdOutName = "StdOutLogTarget";
constexpr const char* kDebuggerName = "DebuggerConsoleLogTarget";
}  // namespace

const char* BaseConsoleLogTarget::Name() const { return kBaseConsoleName; }

// The line is rendered into a fixed stack buffer of kLogLineCapacity bytes, in the format this
// record calls for, so nothing is allocated while the target's lock is held. The result is always
// true, since neither Output nor Flush reports a failure.
bool BaseConsoleLogTarget::WriteUnderLock(const LogRecord& record) {
  char line[kLogLineCapacity];
  FormatLogLine(line, sizeof(line), LineFormatFor(record), record);
  Output(line);
  // Flushing after each line means the line has left the stream's buffer before the write returns.
  Flush();
  return true;
}

// Each concrete target detaches in its own destructor: a write arriving during
// destruction must still find the concrete Output.

StdErrLogTarget::StdErrLogTarget() {
  SetLineFormat(kConsoleLineFormat);
  SetGroups(log_groups::DBG, log_groups::GEN);
}
StdErrLogTarget::~StdErrLogTarget() { Detach(); }
const char* StdErrLogTarget::Name() const { return kStdErrName; }
void StdErrLogTarget::Flush() { std::fflush(stderr); }
// fputs adds no line ending of its own, so any newline has to come from the formatted line.
void StdErrLogTarget::Output(const char* line) { std::fputs(line, stderr); }

StdOutLogTarget::StdOutLogTarget() {
  SetLineFormat(kPlainLineFormat);
  SetGroups(log_groups::GEN, log_groups::DBG);
}
StdOutLogTarget::~StdOutLogTarget() { Detach(); }
const char* StdOutLogTarget::Name() const { return kStdOutName; }
void StdOutLogTarget::Flush() { std::fflush(stdout); }
void StdOutLogTarget::Output(const char* line) { std::fputs(line, stdout); }

DebuggerConsoleLogTarget::DebuggerConsoleLogTarget() {
  SetLineFormat(kConsoleLineFormat);
  SetGroups(log_groups::DBG, 0);
}
DebuggerConsoleLogTarget::~DebuggerConsoleLogTarget() { Detach(); }
const char* DebuggerConsoleLogTarget::Name() const { return kDebuggerName; }
void DebuggerConsoleLogTarget::Output(const char* line) { platform::OutputDebugText(line); }

}  // namespace zun
