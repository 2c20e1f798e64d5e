// The JSON reader's number reader against the tokenizer's own: the same
// kind, bits and errors for hand-picked texts at every bound where the
// tokenizer changes its arithmetic, and for many generated ones; and the
// digit-word helpers' edge cases through where numbers stop.
#include "formats/json_number_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/json_number_reference.h"

namespace zun {
namespace {

using testing::DescribeByReader;
using testing::DescribeByTokenizer;

void ExpectSameAsTokenizer(const std::string& text) {
  EXPECT_EQ(DescribeByReader(text), DescribeByTokenizer(text)) << "text: " << text;
}

TEST(JsonNumberScanTest, MatchesTheTokenizerAtEveryBound) {
  if (!kJsonNumberScanInUse) GTEST_SKIP() << "the tokenizer reads numbers itself on this build";
  const std::string texts[] = {
      // integers around the 32-bit, 63-bit and 64-bit bounds, and past them
      "0",
      "-0",
      "7",
      "-7",
      "2147483647",
      "2147483648",
      "-2147483648",
      "-2147483649",
      "4294967295",
      "4294967296",
      "-4294967296",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775808",
      "-9223372036854775809",
      "18446744073709551615",
      "18446744073709551616",
      "99999999999999999999",
      "123456789012345678901234567890",
      "-123456789012345678901234567890.5",
      // eight and four digits at a time, and one fewer or more
      "12345678",
      "123456789",
      "1234567",
      "1.2345678",
      "1.23456789",
      "1.234",
      "1.2345",
      "0.00000000",
      "0.000000001",
      "0.0000000000000000000001",
      "100000000.00000001",
      // the 53-bit significand bound and the 17 significant digits kept
      "9007199254740991",
      "9007199254740992",
      "9007199254740993",
      "9007199254740991.5",
      "0.9007199254740993",
      "-65.613616999999977",
      "83.116523",
      "0.30000000000000004",
      "1.00000000000000000000000001",
      "123456789.123456789123456789",
      "0.1",
      "-0.0",
      "0.000",
      "1.7976931348623157e308",
      "2.2250738585072014e-308",
      "4.9e-324",
      "1e-400",
      "1e22",
      "1e23",
      "1E+5",
      "1e-5",
      "1e0",
      "0e0",
      "-0e-0",
      "1e308",
      "0.1e309",
      "9e307",
      "100e306",
      // errors and where they are reported
      "-",
      "-a",
      "+1",
      ".5",
      "1.",
      "1.e5",
      "1e",
      "1e+",
      "1e-",
      "1E-x",
      "1e309",
      "1e99999999999",
      "-1e310",
      "1" + std::string(309, '0'),
      "1" + std::string(310, '0') + ".5",
      // numbers followed by what cannot continue them
      "01",
      "-01",
      "1.5.5",
      "1e5e5",
      "12345678x",
      "1234.5678 ",
      "1.23456789]",
      "0x10",
      "1-",
      "1e5.",
      // a word of digits where the significand before it is at the most,
      // or one more than the most, that lets the word be taken at once
      "900719924.99999999999",
      "900719925.99999999999",
      "900719924.00000000001",
      "900719925.00000000001",
      "9007199254739.99999999",
      "9007199254740.99999999",
      "9007199254739.00010009",
      "9007199254740.00010009",
      "900719925474098.999",
      "900719925474099.999",
      "900719925474098.01",
      "0.00000000000001999999999999",
      // leading zeros of the fraction, which are not significant digits
      "0.00000000999999999999999995",
      "0.000999999999999999999995",
      "0.0000000000009999999999999999925",
      // long runs
      "0." + std::string(400, '0') + "1",
      "1." + std::string(400, '9'),
      std::string(400, '9'),
      "1.0e-" + std::string(12, '9'),
      "1.00000000001e-2147483638",
  };
  for (const std::string& text : texts) ExpectSameAsTokenizer(text);
}

// Digits drawn so that runs of zeros and nines, which reach the bounds
// from below and above, are common.
std::string Digits(std::mt19937& random, size_t count) {
  static constexpr char kPool[] = "0000123456789999";
  std::uniform_int_distribution<size_t> pick(0, sizeof kPool - 2);
  std::string digits;
  for (size_t i = 0; i < count; ++i) digits += kPool[pick(random)];
  return digits;
}

std::string GeneratedNumber(std::mt19937& random) {
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<size_t> length(1, 24);
  std::string text;
  if (percent(random) < 40) text += '-';
  if (percent(random) < 25) {
    text += '0';
  } else {
    text += static_cast<char>('1' + percent(random) % 9);
    text += Digits(random, length(random) - 1);
  }
  if (percent(random) < 70) {
    text += '.';
    if (percent(random) < 30) text += std::string(length(random) % 13, '0');
    text += Digits(random, length(random));
  }
  if (percent(random) < 30) {
    text += percent(random) < 50 ? 'e' : 'E';
    const int sign = percent(random);
    if (sign < 30) text += '-';
    if (sign >= 30 && sign < 45) text += '+';
    text += Digits(random, 1 + length(random) % 3);
  }
  return text;
}

TEST(JsonNumberScanTest, MatchesTheTokenizerOnGeneratedNumbers) {
  if (!kJsonNumberScanInUse) GTEST_SKIP() << "the tokenizer reads numbers itself on this build";
  std::mt19937 random(20261213);
  for (int i = 0; i < 30000; ++i) {
    ExpectSameAsTokenizer(GeneratedNumber(random));
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(JsonNumberScanTest, StopsAtTheFirstByteThatCannotContinueTheNumber) {
  struct Row {
    const char* text;
    size_t length;  // of the number
  };
  const Row rows[] = {
      {"12345678,", 8}, {"1234567890123456789]", 19},
      {"-1.25e+3}", 8}, {"0.5000000000000000 ", 18},
      {"01", 1},        {"1.5.5", 3},
      {"7e1e1", 3},     {"1234:5678", 4},
  };
  for (const Row& row : rows) {
    const std::string text = row.text;
    const JsonNumberScan scan = ScanJsonNumber(text.c_str(), text.c_str() + text.size());
    EXPECT_NE(scan.kind, JsonNumberScan::Kind::Error) << text;
    EXPECT_EQ(static_cast<size_t>(scan.end - text.c_str()), row.length) << text;
  }
}

}  // namespace
}  // namespace zun
