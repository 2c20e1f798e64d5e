// Results: the ok flag, the {"error": message} form, and how copies and
// moves carry both.
#include "binding/binding_result.h"

#include <gtest/gtest.h>

#include <string>

namespace zun {
namespace {

// Tests a result that starts ok and empty, and that on failure swaps whatever value it held for a
// one-member structure whose "error" member holds the message. Failed builds such a failure from a
// fresh result. ExpectFailure checks all four parts of one: the flag, the message, the structure
// kind and the single member. The tests rely on these rules: only the first Fail sticks while
// ReplaceError overwrites; ErrorMessage reads the error member only when the flag is down and the
// member is a string; copies and moves carry the flag.
BindingResult Failed(std::string_view message) {
  BindingResult result;
  result.Fail(message);
  return result;
}

void ExpectFailure(const BindingResult& result, std::string_view message) {
  EXPECT_FALSE(result.Ok());
  EXPECT_EQ(result.ErrorMessage(), message);
  EXPECT_EQ(result.Value().Kind(), BindingKind::Structure);
  EXPECT_EQ(result.Value().Size(), 1u);
  EXPECT_EQ(result.Value().Member("error").GetString(), message);
}

TEST(BindingResultTest, NewResultIsOkAndEmpty) {
  BindingResult result;
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(result.Value().Kind(), BindingKind::Empty);
  EXPECT_EQ(result.ErrorMessage(), "");
}

TEST(BindingResultTest, SetErrorReplacesTheValueWithTheMessage) {
  BindingResult result;
  // The partial member shows that Fail discards the old value, since ExpectFailure requires
  // exactly one member.
  result.Value().Member("partial").SetSigned(1);
  result.Fail("went wrong");
  ExpectFailure(result, "went wrong");
}

TEST(BindingResultTest, OkResultHasNoMessageEvenWithAnErrorMember) {
  BindingResult result;
  result.Value().Member("error").SetString("data, not a failure");
  EXPECT_EQ(result.ErrorMessage(), "");
}

TEST(BindingResultTest, FailureWhoseErrorIsNoStringHasAnEmptyMessage) {
  BindingResult result = Failed("x");
  // The flag stays down, but a number gives ErrorMessage nothing to return, so it yields an empty
  // string.
  result.Value().Member("error").SetSigned(3);
  EXPECT_FALSE(result.Ok());
  EXPECT_EQ(result.ErrorMessage(), "");
}

TEST(BindingResultTest, FormattedErrorUsesPositionalArguments) {
  BindingResult result;
  // %1, %2 and %3 take the arguments in order, and the int64_t 300 is rendered as decimal text.
  result.Fail("'%1' expects %2, got %3.", "count", "uint8", int64_t{300});
  ExpectFailure(result, "'count' expects uint8, got 300.");
}

TEST(BindingResultTest, ReplacedMessageMayComeFromTheResultItself) {
  BindingResult result = Failed("first");
  // The argument points into the very value that ReplaceError rebuilds, so the message has to
  // survive its own replacement.
  result.ReplaceError(result.ErrorMessage());
  ExpectFailure(result, "first");
}

// A step that forgets to check the flag before recording its own failure
// cannot change which message is reported; only ReplaceError can.
TEST(BindingResultTest, FirstFailureWinsUntilReplaced) {
  BindingResult result;
  result.Fail("first");
  result.Fail("second");
  result.Fail("'%1' expects %2.", "count", "uint8");
  ExpectFailure(result, "first");

  result.ReplaceError("body");
  ExpectFailure(result, "body");
}

TEST(BindingResultTest, ResetToOkClearsValueAndFlag) {
  BindingResult result = Failed("bad");
  result.ResetToOk();
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(result.Value().Kind(), BindingKind::Empty);
  EXPECT_EQ(result.ErrorMessage(), "");
}

// A copied failure must stay a failure, or an error would pass as a value.
TEST(BindingResultTest, CopiesCarryTheFlag) {
  const BindingResult failed = Failed("bad input");
  BindingResult constructed(failed);
  ExpectFailure(constructed, "bad input");

  BindingResult assigned;
  assigned = failed;
  ExpectFailure(assigned, "bad input");

  BindingResult ok;
  ok.Value().SetSigned(4);
  assigned = ok;
  EXPECT_TRUE(assigned.Ok());
  EXPECT_EQ(assigned.Value().GetSigned(), 4);
  ExpectFailure(failed, "bad input");
}

TEST(BindingResultTest, MovesCarryTheFlagAndLeaveTheSourceOkAndEmpty) {
  BindingResult source = Failed("moved");
  BindingResult constructed(std::move(source));
  ExpectFailure(constructed, "moved");
  EXPECT_TRUE(source.Ok());
  EXPECT_EQ(source.Value().Kind(), BindingKind::Empty);

  BindingResult assigned;
  assigned = std::move(constructed);
  ExpectFailure(assigned, "moved");
  EXPECT_TRUE(constructed.Ok());
}

TEST(BindingResultTest, ResultTakesOverAValue) {
  BindingProperty value;
  value.Member("a").SetString("b");
  const BindingHeap* heap = value.Heap();
  // The result adopts the value's heap: the pointer read before the move is the one the result
  // reports.
  BindingResult result(std::move(value));
  EXPECT_TRUE(result.Ok());
  EXPECT_EQ(result.Value().Heap(), heap);
  EXPECT_EQ(result.Value().Member("a").GetString(), "b");
}

}  // namespace
}  // namespace zun
