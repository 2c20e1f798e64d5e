// The wire's ASCII rules: case folds only A-Z, whatever the locale and
// whatever the byte; hex digits in both cases, anything else is no digit.
#include "boundary/ascii.h"

#include <gtest/gtest.h>

#include <string>

namespace zun {
namespace {

TEST(AsciiTest, CaseFoldsOnlyTheLatinCapitals) {
  EXPECT_EQ(AsciiLowerCase("Content-TYPE: Application/JSON"), "content-type: application/json");
  // Bytes past ASCII (a UTF-8 "Ä") and the neighbours of A-Z stay as they are.
  const std::string untouched = "@[`{\xC3\x84\xFF";
  EXPECT_EQ(AsciiLowerCase(untouched), untouched);
  static_assert(AsciiLower('Z') == 'z' && AsciiLower('z') == 'z' && AsciiLower('@') == '@');
}

TEST(AsciiTest, ComparisonsIgnoreCaseButNotLength) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
    bool starts;
  } rows[] = {
      {"Transfer-Encoding", "transfer-encoding", true, true},
      {"content-length", "Content-Length ", false, false},
      {"access-control-allow-origin", "ACCESS-CONTROL-", false, true},
      {"", "", true, true},
      {"abc", "", false, true},
      {"\xC3\x84", "\xC3\xA4", false, false},  // no case folding past ASCII
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.a) + " / " + row.b);
    EXPECT_EQ(EqualsIgnoringAsciiCase(row.a, row.b), row.equal);
    EXPECT_EQ(StartsWithIgnoringAsciiCase(row.a, row.b), row.starts);
  }
}

TEST(AsciiTest, HexDigitsInBothCasesAndNothingElse) {
  const struct {
    char character;
    uint32_t value;
  } rows[] = {{'0', 0},
              {'9', 9},
              {'a', 10},
              {'F', 15},
              {'f', 15},
              {'g', kNotHexDigit},
              {'G', kNotHexDigit},
              {'/', kNotHexDigit},
              {':', kNotHexDigit},
              {'\0', kNotHexDigit}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.character);
    EXPECT_EQ(HexDigitValue(row.character), row.value);
  }
}

}  // namespace
}  // namespace zun
