// Tests for LogTarget: its filters, its LogSink table, attachment and the
// application of settings.
#include "diagnostics/log_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "diagnostics/log_message.h"
#include "tests/diagnostics/capturing_log_target.h"

namespace zun {
namespace {

using testing::CapturingLogTarget;
using testing::LoggingTest;

// A new target is detached at Warn with empty group masks, and it reports the default line format
// even for an empty record.
TEST(LogTargetTest, StartsDetachedAtWarnWithNoGroupsAndTheDefaultFormat) {
  CapturingLogTarget target;
  EXPECT_FALSE(target.IsAttached());
  EXPECT_EQ(target.Level(), LogLevel::Warn);
  EXPECT_EQ(target.IncludeGroups(), 0U);
  EXPECT_EQ(target.ExcludeGroups(), 0U);
  EXPECT_STREQ(target.LineFormatFor(LogRecord{}), "#D| #L| #G| #M");
}

// The included mask is stored with the excluded bits removed. Here DBG|GEN minus GEN keeps DBG,
// while the exclude mask is kept as given.
TEST(LogTargetTest, ExcludedGroupsAreRemovedFromTheIncludedOnes) {
  CapturingLogTarget target;
  target.SetGroups(log_groups::DBG | log_groups::GEN, log_groups::GEN);
  EXPECT_EQ(target.IncludeGroups(), log_groups::DBG);
  EXPECT_EQ(target.ExcludeGroups(), log_groups::GEN);
}

// Each slot of the sink table takes the sink itself as its first argument and acts on the owning
// target, and FromSink maps back to it. For example, setGroups(0x7, 0x2) stores include 0x5.
TEST(LogTargetTest, SinkTableForwardsToTheTarget) {
  CapturingLogTarget target("TableTarget");
  LogSink* sink = target.Sink();
  EXPECT_EQ(LogTarget::FromSink(sink), &target);
  EXPECT_EQ(sink->version(sink), 1);
  sink->setLevel(sink, LogLevel::Error);
  EXPECT_EQ(sink->getLevel(sink), LogLevel::Error);
  EXPECT_EQ(target.Level(), LogLevel::Error);
  sink->setGroups(sink, 0x7, 0x2);
  EXPECT_EQ(sink->getIncludeGroups(sink), 0x5U);
  EXPECT_EQ(sink->getExcludeGroups(sink), 0x2U);
  EXPECT_STREQ(sink->name(sink), "TableTarget");
  target.SetLineFormat("<#M>");
  LogRecord record;
  EXPECT_STREQ(sink->lineFormat(sink, &record), "<#M>");
  record.message = "direct";
  EXPECT_TRUE(sink->write(sink, &record));
  ASSERT_EQ(target.records.size(), 1U);
  EXPECT_EQ(target.records[0].line, "<direct>\n");
}

// Counts how many writes are inside the target at once; the target itself
// takes no lock, as no concrete target does.
class OverlapProbeTarget final : public LogTarget {
 public:
  int MostAtOnce() const { return mostAtOnce_.load(); }

 protected:
  // The compare_exchange loop raises mostAtOnce_ to the current count whenever that count is
  // larger. On failure it reloads `most`, so a race with a higher value ends the loop. The yield
  // widens the window in which another writer could enter.
  bool WriteUnderLock(const LogRecord&) override {
    const int inside = ++inside_;
    int most = mostAtOnce_.load();
    while (inside > most && !mostAtOnce_.compare_exchange_weak(most, inside)) {
    }
    std::this_thread::yield();
    --inside_;
    return true;
  }

 private:
  std::atomic<int> inside_{0};
  std::atomic<int> mostAtOnce_{0};
};

// Four threads each call Write 2000 times on the same target. Any overlap inside WriteUnderLock
// would push MostAtOnce above 1.
TEST(LogTargetTest, ConcurrentWritesRunOneAtATimeUnderTheTargetsLock) {
  OverlapProbeTarget target;
  std::vector<std::thread> writers;
  for (int thread = 0; thread < 4; ++thread) {
    writers.emplace_back([&target] {
      LogRecord record;
      record.message = "probe";
      for (int i = 0; i < 2000; ++i) EXPECT_TRUE(target.Write(record));
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(target.MostAtOnce(), 1);
}

// Attach and detach are each called twice through the sink table. The list must still hold First
// only once, after the two built-in sinks and before Second. After First is detached, Second moves
// up to index 2.
TEST_F(LoggingTest, AttachAndDetachAreIdempotentAndKeepListOrder) {
  CapturingLogTarget first("First");
  CapturingLogTarget second("Second");
  LogSink* sinkOne = first.Sink();
  sinkOne->attach(sinkOne);
  sinkOne->attach(sinkOne);
  second.Attach();
  EXPECT_TRUE(sinkOne->isAttached(sinkOne));
  auto sinks = LogManager::Instance().RegisteredSinks();
  ASSERT_EQ(sinks.size(), 4U);  // standard error, debugger, First, Second
  EXPECT_EQ(sinks[2], first.Sink());
  EXPECT_EQ(sinks[3], second.Sink());
  sinkOne->detach(sinkOne);
  sinkOne->detach(sinkOne);
  EXPECT_FALSE(first.IsAttached());
  sinks = LogManager::Instance().RegisteredSinks();
  ASSERT_EQ(sinks.size(), 3U);
  EXPECT_EQ(sinks[2], second.Sink());
}

// The target leaves scope while attached. The lookup and the later message show that its
// destructor removed it from the manager.
TEST_F(LoggingTest, DestroyingATargetDetachesIt) {
  {
    CapturingLogTarget target("Temporary");
    target.Attach();
    EXPECT_NE(LogManager::Instance().FindTarget("Temporary"), nullptr);
  }
  EXPECT_EQ(LogManager::Instance().FindTarget("Temporary"), nullptr);
  LogMessage(LogLevel::Error, 0, "nobody dangling receives this");
}

// Apply sets the level, the groups (with NET removed from include), the format, and attachment in
// one call. The manager's minimum is then lowered to Okay as well, and the line follows the "#L
// #M" format.
TEST_F(LoggingTest, ApplyingSettingsReplacesFiltersAndAttaches) {
  CapturingLogTarget target;
  LogTargetSettings settings;
  settings.level = LogLevel::Okay;
  settings.includeGroups = log_groups::DBG | log_groups::NET;
  settings.excludeGroups = log_groups::NET;
  settings.lineFormat = "#L #M";
  target.Apply(settings);
  EXPECT_TRUE(target.IsAttached());
  EXPECT_EQ(target.Level(), LogLevel::Okay);
  EXPECT_EQ(target.IncludeGroups(), log_groups::DBG);
  EXPECT_EQ(target.ExcludeGroups(), log_groups::NET);
  LogManager::Instance().SetMinimumLevel(LogLevel::Okay);
  LogMessage(LogLevel::Okay, log_groups::DBG, "applied %d", 1);
  ASSERT_EQ(target.records.size(), 1U);
  EXPECT_EQ(target.records[0].line, "  OKAY applied 1\n");
  // Applying again while attached leaves one entry in the list.
  target.Apply(settings);
  LogMessage(LogLevel::Okay, log_groups::DBG, "once");
  // Exactly one more record means the second Apply did not add a second list entry.
  EXPECT_EQ(target.records.size(), 2U);
}

// One thread logs TST messages without pause while this thread keeps attaching through Apply,
// changing groups and detaching. The test passes only if the join returns, and every record
// captured along the way is the logger's "busy".
TEST_F(LoggingTest, SettingsAppliedWhileOtherThreadsLogDoNotDeadlock) {
  CapturingLogTarget target;
  target.Apply(LogTargetSettings{});
  std::atomic<bool> stop{false};
  std::thread logger([&stop] {
    while (!stop.load()) LogMessage(LogLevel::Error, log_groups::TST, "busy");
  });
  LogTargetSettings settings;
  for (int i = 0; i < 200; ++i) {
    settings.level = (i % 2 == 0) ? LogLevel::Okay : LogLevel::Error;
    target.Apply(settings);
    target.SetGroups(log_groups::TST, 0);
    target.Detach();
  }
  stop.store(true);
  logger.join();
  target.Detach();
  EXPECT_FALSE(target.IsAttached());
  for (const auto& record : target.records) EXPECT_EQ(record.message, "busy");
}

}  // namespace
}  // namespace zun
