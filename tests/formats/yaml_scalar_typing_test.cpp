// Tests of YAML scalar typing: the word lists, plain numbers by the strtod
// grammar, quoting, and the core tags through the conversion rules.
#include "formats/yaml_scalar_typing.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/canonical_text.h"

namespace zun {
namespace {

// One row of typing: the scalar text, its tag or null for none, whether it was quoted, and the
// canonical text expected back. That text is a u:, i: or f: number, true, false, null, or a
// double-quoted string.
struct TypingCase {
  std::string text;
  const char* tag;
  // Set for scalars written in quotes. The rows show that quoting keeps the text a string even
  // when it reads as a number or word, except under an int tag.
  bool quoted;
  const char* canonical;
};

// Types `row` into a fresh value that first holds a marker, so "stores
// nothing" and "stores null" can be told apart.
std::string Typed(const TypingCase& row, BindingResult& status) {
  BindingProperty target;
  target.SetString("marker");
  // The target is passed in holding "marker", so a row whose conversion stores nothing still reads
  // back as "marker" while status stays Ok.
  YamlScalarToValue(status, target, row.text, row.tag, row.quoted);
  return CanonicalText(target);
}

void ExpectTyped(const TypingCase& row) {
  // Many rows run through one loop, so the trace names the text and any tag to show which row
  // failed.
  SCOPED_TRACE(row.text + (row.tag != nullptr ? std::string(" tagged ") + row.tag : std::string()));
  BindingResult status;
  const std::string canonical = Typed(row, status);
  // Stops the row on a failed conversion and prints its message, rather than comparing the marker
  // or a partial value.
  ASSERT_TRUE(status.Ok()) << status.ErrorMessage();
  EXPECT_EQ(canonical, row.canonical);
}

// The three spellings (all lower, capitalised, all upper) of each list word type as bool or null.
// Mixed case, near-misses such as "truex" and "none", and a leading space all stay strings.
TEST(YamlScalarTypingTest, PlainWordsFollowTheLists) {
  const char* trueWords[] = {"true", "True", "TRUE", "y", "Y", "yes", "Yes", "YES", "on", "On", "ON"};
  const char* falseWords[] = {"false", "False", "FALSE", "n", "N", "no", "No", "NO", "off", "Off", "OFF"};
  // The empty plain scalar is among the null words, so an absent value reads as null rather than
  // "".
  const char* nullWords[] = {"", "~", "null", "Null", "NULL"};
  for (const char* word : trueWords) ExpectTyped({word, nullptr, false, "true"});
  for (const char* word : falseWords) ExpectTyped({word, nullptr, false, "false"});
  for (const char* word : nullWords) ExpectTyped({word, nullptr, false, "null"});
  const char* strings[] = {"tRUE", "yES", "nULL", "NuLL", "oN", "Nope", "none", "truex", " true"};
  for (const char* word : strings) {
    // A word that stays text is expected back as itself in double quotes, e.g. tRUE becomes
    // "tRUE".
    const std::string quoted = std::string("\"") + word + "\"";
    ExpectTyped({word, nullptr, false, quoted.c_str()});
  }
}

TEST(YamlScalarTypingTest, PlainNumbersFollowTheStrtodGrammar) {
  // The rows fix several rules: integral results that fit become u: or i:, and -0 and the
  // underflowing 1e-400 both become u:0. 1e19 still fits u: while 1e20 and -1e19 fall back to f:.
  // 9007199254740993 (2^53 + 1, which a double cannot hold) comes back exact. Overflow, inf
  // spellings, separators and a trailing space keep the text.
  const TypingCase rows[] = {
      {"0", nullptr, false, "u:0"},
      {"-0", nullptr, false, "u:0"},
      {"+5", nullptr, false, "u:5"},
      {"007", nullptr, false, "u:7"},
      {"-12", nullptr, false, "i:-12"},
      {"1e3", nullptr, false, "u:1000"},
      {"1.5e3", nullptr, false, "u:1500"},
      {"5.", nullptr, false, "u:5"},
      {".5", nullptr, false, "f:0.5"},
      {"-1.25", nullptr, false, "f:-1.25"},
      {"1e19", nullptr, false, "u:10000000000000000000"},
      {"1e20", nullptr, false, "f:1e+20"},
      {"-1e19", nullptr, false, "f:-1e+19"},
      {"-9.2233720368547758e18", nullptr, false, "i:-9223372036854775808"},
      {"1e-310", nullptr, false, "f:9.9999999999999694e-311"},
      {"1e-400", nullptr, false, "u:0"},
      {"0x1A", nullptr, false, "u:26"},
      {"-0x10", nullptr, false, "i:-16"},
      {"0x1.8p1", nullptr, false, "u:3"},
      {"nan", nullptr, false, "f:nan"},
      {"NaN", nullptr, false, "f:nan"},
      {" 5", nullptr, false, "u:5"},
      {"9007199254740993", nullptr, false, "u:9007199254740993"},
      {"1e400", nullptr, false, "\"1e400\""},
      {"inf", nullptr, false, "\"inf\""},
      {"-Infinity", nullptr, false, "\"-Infinity\""},
      {".inf", nullptr, false, "\".inf\""},
      {".nan", nullptr, false, "\".nan\""},
      {"1e", nullptr, false, "\"1e\""},
      {"-", nullptr, false, "\"-\""},
      {"+", nullptr, false, "\"+\""},
      {"0x", nullptr, false, "\"0x\""},
      {"1_000", nullptr, false, "\"1_000\""},
      {"0o17", nullptr, false, "\"0o17\""},
      {"2019-01-01", nullptr, false, "\"2019-01-01\""},
      {"5 ", nullptr, false, "\"5 \""},
      {"1,5", nullptr, false, "\"1,5\""},
  };
  // Leading space, leading zeros (007 is 7) and hex, including the hex float 0x1.8p1 = 1.5 * 2 =
  // 3, all count as numbers here.
  for (const TypingCase& row : rows) ExpectTyped(row);
}

// Quoting, or the str tag, keeps even the empty text, "null", "yes" and "~" as strings.
TEST(YamlScalarTypingTest, QuotedAndStringTaggedScalarsStayText) {
  const TypingCase rows[] = {
      {"5", nullptr, true, "\"5\""},
      {"", nullptr, true, "\"\""},
      {"null", nullptr, true, "\"null\""},
      {"yes", nullptr, true, "\"yes\""},
      {"5", "tag:yaml.org,2002:str", false, "\"5\""},
      {"~", "tag:yaml.org,2002:str", false, "\"~\""},
  };
  for (const TypingCase& row : rows) ExpectTyped(row);
}

// Core tags: int accepts quoted text and reads a leading 0 as octal (017 is 1*8+7 = 15). Float
// gives f: even for "2". Bool takes the list words. A bool-tagged non-word such as "1" stores
// nothing yet does not fail.
TEST(YamlScalarTypingTest, CoreTagsUseTheConversionRules) {
  const TypingCase rows[] = {
      {"-3", "tag:yaml.org,2002:int", false, "i:-3"},
      {"3", "tag:yaml.org,2002:int", true, "u:3"},
      {"017", "tag:yaml.org,2002:int", false, "u:15"},
      {"18446744073709551615", "tag:yaml.org,2002:int", false, "u:18446744073709551615"},
      {"-9223372036854775808", "tag:yaml.org,2002:int", false, "i:-9223372036854775808"},
      {"2", "tag:yaml.org,2002:float", false, "f:2"},
      {"-1.5e3", "tag:yaml.org,2002:float", false, "f:-1500"},
      {"nan", "tag:yaml.org,2002:float", false, "f:nan"},
      {"yes", "tag:yaml.org,2002:bool", false, "true"},
      {"OFF", "tag:yaml.org,2002:bool", false, "false"},
      {"1", "tag:yaml.org,2002:bool", false, "\"marker\""},
      {"maybe", "tag:yaml.org,2002:bool", false, "\"marker\""},
  };
  for (const TypingCase& row : rows) ExpectTyped(row);
}

// Each row fails with its exact message. "08" fails because 8 is no octal digit. A leading minus
// decides whether the type named is int64_t or uint64_t. The null and binary tags are refused
// outright.
TEST(YamlScalarTypingTest, TagFailuresGiveTheirMessage) {
  const struct {
    TypingCase row;
    const char* message;
  } rows[] = {
      {{"x", "tag:yaml.org,2002:int", false, ""},
       "Value x for 'yaml' of type uint64_t is in an incorrect format"},
      {{"08", "tag:yaml.org,2002:int", false, ""},
       "Value 08 for 'yaml' of type uint64_t is in an incorrect format"},
      {{"-x", "tag:yaml.org,2002:int", false, ""},
       "Value -x for 'yaml' of type int64_t is in an incorrect format"},
      {{"1e400", "tag:yaml.org,2002:float", false, ""},
       "Value 1e400 for 'yaml' of type double is out of range"},
      {{"~", "tag:yaml.org,2002:null", false, ""}, "Unsupported YAML tag 'tag:yaml.org,2002:null'."},
      {{"aGk=", "tag:yaml.org,2002:binary", false, ""}, "Unsupported YAML tag 'tag:yaml.org,2002:binary'."},
  };
  for (const auto& [row, message] : rows) {
    SCOPED_TRACE(row.text);
    BindingResult status;
    // Only the status matters here; the canonical text, which still holds the marker, is dropped.
    std::ignore = Typed(row, status);
    ASSERT_FALSE(status.Ok());
    EXPECT_EQ(status.ErrorMessage(), message);
  }
}

}  // namespace
}  // namespace zun
