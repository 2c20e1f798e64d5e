// The host's value-or-reason answers.
#include "host/core/expected.h"

#include <gtest/gtest.h>

#include <memory>

namespace zun::host {
namespace {

// Odd input yields a Failure with its reason and even input a move-only value, so Expected must
// hold types that cannot be copied.
Expected<std::unique_ptr<int>> Halve(int value) {
  if (value % 2 != 0) return Failure{std::to_string(value) + " is odd"};
  return std::make_unique<int>(value / 2);
}

TEST(ExpectedTest, HoldsAValueOrTheReasonThereIsNone) {
  Expected<std::unique_ptr<int>> half = Halve(8);
  ASSERT_TRUE(half);
  EXPECT_EQ(**half, 4);
  EXPECT_EQ(half.Error(), "");
  std::unique_ptr<int> taken = std::move(*half);  // a move-only value leaves by move
  EXPECT_EQ(*taken, 4);

  const Expected<std::unique_ptr<int>> odd = Halve(7);
  EXPECT_FALSE(odd);
  EXPECT_EQ(odd.Error(), "7 is odd");
}

// Built from a plain string it holds a value; only wrapping the same text in Failure makes it an
// error.
TEST(ExpectedTest, AStringValueIsNotTakenForAFailure) {
  const Expected<std::string> value = std::string("text");
  const Expected<std::string> failed = Failure{"text"};
  EXPECT_TRUE(value);
  EXPECT_EQ(*value, "text");
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.Error(), "text");
}

// A default Expected<void> counts as success with an empty Error.
TEST(ExpectedTest, AStepWithoutValueSaysOnlyWhetherItFailed) {
  const Expected<void> done;
  const Expected<void> refused = Failure{"no PLUGIN given"};
  EXPECT_TRUE(done);
  EXPECT_EQ(done.Error(), "");
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.Error(), "no PLUGIN given");
}

}  // namespace
}  // namespace zun::host
