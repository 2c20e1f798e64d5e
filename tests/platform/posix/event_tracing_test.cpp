// Event tracing on Linux: the service library is looked up by its fixed
// name, and its absence turns tracing off cleanly.
#include <gtest/gtest.h>

#include "platform/event_tracing.h"

namespace zun::platform {
namespace {

TEST(EventTracingTest, MissingLibraryLeavesEveryEntryPointAbsent) {
  // This test program is not linked against, nor run beside, a tracing library.
  const EventTracingEntryPoints entry_points = LoadEventTracing();
  EXPECT_FALSE(entry_points.library_loaded);
  EXPECT_EQ(entry_points.event_register, nullptr);
  EXPECT_EQ(entry_points.event_write, nullptr);
  EXPECT_EQ(entry_points.event_unregister, nullptr);
}

}  // namespace
}  // namespace zun::platform
