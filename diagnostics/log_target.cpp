// LogTarget: filters, line format, attachment, and the LogSink table that
// forwards to them.
#include "diagnostics/log_target.h"

#include "diagnostics/framework_allocator.h"
#include "diagnostics/log_manager.h"

namespace zun {

namespace {

// The name a target reports unless a derived class overrides Name().
constexpr const char* kLogTargetName = "LogTarget";

// Each table entry turns its sink pointer back into the target through FromSink, so any sink
// passed in here must belong to a LogTarget.
LogTarget& Owner(LogSink* sink) { return *LogTarget::FromSink(sink); }

int32_t SinkVersion(LogSink*) { return kLogSinkVersion; }
void SinkSetLevel(LogSink* sink, LogLevel level) { Owner(sink).SetLevel(level); }
LogLevel SinkGetLevel(LogSink* sink) { return Owner(sink).Level(); }
void SinkSetGroups(LogSink* sink, LogGroupMask include, LogGroupMask exclude) {
  Owner(sink).SetGroups(include, exclude);
}
LogGroupMask SinkGetIncludeGroups(LogSink* sink) { return Owner(sink).IncludeGroups(); }
LogGroupMask SinkGetExcludeGroups(LogSink* sink) { return Owner(sink).ExcludeGroups(); }
const char* SinkName(LogSink* sink) { return Owner(sink).Name(); }
const char* SinkLineFormat(LogSink* sink, const LogRecord* record) {
  return Owner(sink).LineFormatFor(*record);
}
void SinkAttach(LogSink* sink) { Owner(sink).Attach(); }
void SinkDetach(LogSink* sink) { Owner(sink).Detach(); }
bool SinkIsAttached(LogSink* sink) { return Owner(sink).IsAttached(); }
bool SinkWrite(LogSink* sink, const LogRecord* record) { return Owner(sink).Write(*record); }

// One shared constant table. Each target's slot is initialised from it, and the functions reach
// the target only through the owner pointer stored beside the table. The initialiser is
// positional, so its order must match LogSink's members.
constexpr LogSink kTargetSinkTable = {
    SinkVersion, SinkSetLevel,   SinkGetLevel, SinkSetGroups, SinkGetIncludeGroups, SinkGetExcludeGroups,
    SinkName,    SinkLineFormat, SinkAttach,   SinkDetach,    SinkIsAttached,       SinkWrite,
};

}  // namespace

// If the default format cannot be duplicated, lineFormat_ stays null and LineFormatFor falls back
// to an empty format.
LogTarget::LogTarget() : slot_{kTargetSinkTable, this} {
  lineFormat_ = FrameworkAllocator::DuplicateText(kDefaultLogLineFormat);
}

// Leaving the manager's list first means the manager no longer holds this sink when the format
// memory is freed below.
LogTarget::~LogTarget() {
  LogTarget::Detach();
  FrameworkAllocator::Free(lineFormat_);
}

// This works because the table is the slot's first member, so the sink pointer and the slot
// pointer share one address.
LogTarget* LogTarget::FromSink(LogSink* sink) { return reinterpret_cast<SinkSlot*>(sink)->owner; }

void LogTarget::Detach() {
  LogManager& manager = LogManager::Object();
  platform::CriticalSectionGuard guard(manager.Lock());
  // The check runs under the manager's lock, so two concurrent detaches remove the sink only once,
  // and a second Attach adds no duplicate.
  if (!IsAttached()) return;
  MarkAttached(false);
  manager.RemoveSink(Sink());
}

void LogTarget::Attach() {
  LogManager& manager = LogManager::Object();
  platform::CriticalSectionGuard guard(manager.Lock());
  if (IsAttached()) return;
  manager.AppendSink(Sink());
  MarkAttached(true);
}

// Serialises writes with level, group and format changes on the same target.
bool LogTarget::Write(const LogRecord& record) {
  platform::CriticalSectionGuard guard(lock_);
  return WriteUnderLock(record);
}

bool LogTarget::IsAttached() const { return attached_.load(std::memory_order_relaxed); }

const char* LogTarget::Name() const { return kLogTargetName; }

const char* LogTarget::LineFormatFor(const LogRecord&) const {
  return lineFormat_ != nullptr ? lineFormat_ : "";
}

void LogTarget::SetLevel(LogLevel level) {
  platform::CriticalSectionGuard guard(lock_);
  level_ = level;
}

LogLevel LogTarget::Level() const {
  platform::CriticalSectionGuard guard(lock_);
  return level_;
}

void LogTarget::SetGroups(LogGroupMask include, LogGroupMask exclude) {
  platform::CriticalSectionGuard guard(lock_);
  // Exclusion wins. For example, include 0b0110 with exclude 0b0100 stores include 0b0010.
  includeGroups_ = include & ~exclude;
  excludeGroups_ = exclude;
}

LogGroupMask LogTarget::IncludeGroups() const {
  platform::CriticalSectionGuard guard(lock_);
  return includeGroups_;
}

LogGroupMask LogTarget::ExcludeGroups() const {
  platform::CriticalSectionGuard guard(lock_);
  return excludeGroups_;
}

void LogTarget::SetLineFormat(const char* lineFormat) {
  if (lineFormat == nullptr) return;
  // The copy is made before the lock is taken, so allocation happens outside it; a failed copy
  // keeps the old format.
  char* copy = FrameworkAllocator::DuplicateText(lineFormat);
  if (copy == nullptr) return;
  platform::CriticalSectionGuard guard(lock_);
  FrameworkAllocator::Free(lineFormat_);
  lineFormat_ = copy;
}

void LogTarget::Apply(const LogTargetSettings& settings) {
  // Each step takes one lock and releases it before the next, so no call here nests the target's
  // lock inside the manager's.
  Detach();
  SetLevel(settings.level);
  SetGroups(settings.includeGroups, settings.excludeGroups);
  SetLineFormat(settings.lineFormat);
  Attach();
}

}  // namespace zun
