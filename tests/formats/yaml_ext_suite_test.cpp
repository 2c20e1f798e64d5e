// The external YAML conformance suite run through the YAML reader. Each case's
// expected outcome comes from the suite index (what the reader's rules give
// over the events the parser really produces), corrected by the table below
// where the reader's own choices decide differently.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/canonical_text.h"
#include "formats/yaml_reader.h"

namespace zun {
namespace {

// How a case must come out.
enum class Outcome {
  MatchesJson,    // success, and the value equals in.json
  Succeeds,       // success; in.json is absent or shows what the reader does not build
  FailsInParser,  // the parser rejects the text
  FailsInReader,  // the reader rejects the text with one of its own messages
};

// Cases whose outcome differs from the index's prediction, and why.
//
// | case  | outcome     | why                                                              |
// |-------|-------------|------------------------------------------------------------------|
// | 26DV  | MatchesJson | an alias where a key is expected gives the anchored key's text   |
// | E76Z  | MatchesJson | as 26DV; a key's anchor does not mark its mapping as open         |
// | DFF7  | Succeeds    | an empty key is a member named ""; in.json cannot show the case   |
// | WZ62  | MatchesJson | as DFF7, and here in.json shows the member ""                     |
//
// Cases run but not compared with in.json (Succeeds), as the index predicts:
//
// | case             | why                                                           |
// |------------------|---------------------------------------------------------------|
// | 2G84-02, 2G84-03 | an empty block scalar is the null word "", in.json has ""       |
// | K858             | as 2G84: empty folded and literal scalars are null              |
// | 652Z, HM87-01,   | the parser's events depart from the suite's, so the value does  |
// | JEF9-02, L24T-01,| too (its verdict is inherited)                                 |
// | Y2GN             |                                                               |
//
// Error cases that the parser accepts are accepted (ACCEPTED rows of the
// index): 9C9N 9JBA CVW2 DK95-01 G5U8 MUS6-00 QB6E S98Z SU5Z X4QW Y79Y-003
// YJV2. Valid cases that the parser rejects fail ("fail: libyaml parser
// error" rows).
const std::map<std::string, Outcome, std::less<>> kOverrides = {
    {"26DV", Outcome::MatchesJson},
    {"E76Z", Outcome::MatchesJson},
    {"DFF7", Outcome::Succeeds},
    {"WZ62", Outcome::MatchesJson},
};

struct SuiteCase {
  std::string name;
  std::string expectation;  // the index's prediction
  Outcome outcome = Outcome::Succeeds;
};

std::string SuiteDir() { return std::string(ZUN_EXT_SUITES_DIR) + "/yaml"; }

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream stream(line);
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

Outcome PredictedOutcome(std::string_view expectation) {
  if (expectation == "ok, matches in.json") return Outcome::MatchesJson;
  if (expectation == "fail: libyaml parser error") return Outcome::FailsInParser;
  if (expectation.starts_with("fail:")) return Outcome::FailsInReader;
  return Outcome::Succeeds;  // "ok, DIFFERS ...", "ACCEPTED ...", "implementer-defined ..."
}

std::vector<SuiteCase> LoadIndex() {
  std::ifstream index(std::string(ZUN_EXT_SUITES_DIR) + "/yaml-index.tsv");
  std::vector<SuiteCase> cases;
  std::string line;
  std::getline(index, line);  // header
  while (std::getline(index, line)) {
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() < 9) continue;
    SuiteCase suiteCase{fields[0], fields[8]};
    const auto overridden = kOverrides.find(suiteCase.name);
    suiteCase.outcome =
        overridden != kOverrides.end() ? overridden->second : PredictedOutcome(suiteCase.expectation);
    cases.push_back(std::move(suiteCase));
  }
  return cases;
}

// Compares by value: a JSON number matches any numeric kind of equal value.
bool SameValue(const BindingProperty& value, const rapidjson::Value& json) {
  switch (json.GetType()) {
    case rapidjson::kNullType:
      return value.Kind() == BindingKind::Empty;
    case rapidjson::kFalseType:
    case rapidjson::kTrueType:
      return value.Kind() == BindingKind::Bool && value.GetBool() == json.GetBool();
    case rapidjson::kStringType:
      return value.Kind() == BindingKind::String &&
             value.GetString() == std::string_view(json.GetString(), json.GetStringLength());
    case rapidjson::kNumberType:
      if (value.Kind() == BindingKind::Unsigned)
        return json.IsUint64() && json.GetUint64() == value.GetUnsigned();
      if (value.Kind() == BindingKind::Signed) return json.IsInt64() && json.GetInt64() == value.GetSigned();
      return value.Kind() == BindingKind::Float && json.GetDouble() == value.GetFloat();
    case rapidjson::kArrayType: {
      if (value.Kind() != BindingKind::Collection || value.Size() != json.Size()) return false;
      for (rapidjson::SizeType i = 0; i < json.Size(); ++i) {
        if (!SameValue(value.Element(i), json[i])) return false;
      }
      return true;
    }
    case rapidjson::kObjectType: {
      if (value.Kind() != BindingKind::Structure || value.Size() != json.MemberCount()) return false;
      for (const auto& member : json.GetObject()) {
        const BindingProperty* found =
            value.FindMember(std::string_view(member.name.GetString(), member.name.GetStringLength()));
        if (found == nullptr || !SameValue(*found, member.value)) return false;
      }
      return true;
    }
  }
  return false;
}

void CheckCase(const SuiteCase& suiteCase) {
  SCOPED_TRACE(suiteCase.name + " (index: " + suiteCase.expectation + ")");
  const std::string folder = SuiteDir() + "/" + suiteCase.name;
  const BindingResult result = DeserializeYaml(ReadFile(folder + "/in.yaml"));
  switch (suiteCase.outcome) {
    case Outcome::MatchesJson: {
      ASSERT_TRUE(result.Ok()) << result.ErrorMessage();
      // An empty stream loads as nothing: in.json is blank.
      rapidjson::Document expected;
      const std::string json = ReadFile(folder + "/in.json");
      if (json.find_first_not_of(" \t\r\n") != std::string::npos) expected.Parse(json.c_str());
      ASSERT_FALSE(expected.HasParseError());
      EXPECT_TRUE(SameValue(result.Value(), expected)) << CanonicalText(result.Value());
      break;
    }
    case Outcome::Succeeds:
      EXPECT_TRUE(result.Ok()) << result.ErrorMessage();
      break;
    case Outcome::FailsInParser:
      ASSERT_FALSE(result.Ok());
      EXPECT_TRUE(result.ErrorMessage().starts_with("YAML parser error: ")) << result.ErrorMessage();
      break;
    case Outcome::FailsInReader:
      ASSERT_FALSE(result.Ok());
      EXPECT_FALSE(result.ErrorMessage().starts_with("YAML parser error: ")) << result.ErrorMessage();
      break;
  }
}

TEST(YamlExtSuiteTest, EveryCaseHasItsExpectedOutcome) {
  const std::vector<SuiteCase> cases = LoadIndex();
  ASSERT_FALSE(cases.empty()) << "suite index not found under " << ZUN_EXT_SUITES_DIR;
  for (const SuiteCase& suiteCase : cases) {
    ASSERT_TRUE(FileExists(SuiteDir() + "/" + suiteCase.name + "/in.yaml")) << suiteCase.name;
    CheckCase(suiteCase);
  }
}

// The reader's own failures name what the index says they are about.
TEST(YamlExtSuiteTest, ReaderFailuresCarryTheirMessage) {
  const std::map<std::string, std::string, std::less<>> prefixes = {
      {"fail: multi-document", "Multi-document YAML is not supported."},
      {"fail: Unsupported YAML tag", "Unsupported YAML tag '"},
      {"fail: complex key", "Unexpected start of "},
      {"fail: dup anchor", "Duplicate occurrence of anchor \""},
      {"fail: key tag", "Invalid mapping key. Only string scalar keys are allowed."},
  };
  for (const SuiteCase& suiteCase : LoadIndex()) {
    if (suiteCase.outcome != Outcome::FailsInReader) continue;
    SCOPED_TRACE(suiteCase.name);
    const auto prefix = prefixes.find(suiteCase.expectation);
    ASSERT_NE(prefix, prefixes.end()) << suiteCase.expectation;
    const BindingResult result = DeserializeYaml(ReadFile(SuiteDir() + "/" + suiteCase.name + "/in.yaml"));
    EXPECT_TRUE(result.ErrorMessage().starts_with(prefix->second)) << result.ErrorMessage();
  }
}

}  // namespace
}  // namespace zun
