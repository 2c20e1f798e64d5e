// Differential fuzz target of the route matcher: a template drawn from the
// characters that matter to templates and a few short paths; the matcher
// must give exactly the verdict and captures of the standard ECMAScript
// engine matching the template's pattern text as a whole.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/route_matcher.h"
#include "boundary/route_template.h"

namespace {

constexpr std::string_view kTemplateCharacters = "a/.#{}+x-\\*()[]?^$|\n";
constexpr std::string_view kPathCharacters = "a/.#x-\n\r+";
constexpr size_t kMaxTemplateLength = 16;
constexpr size_t kMaxPathLength = 12;  // the standard engine recurses per character

[[noreturn]] void Disagree(const std::string& pathTemplate, const std::string& path, const char* what) {
  std::fprintf(stderr, "matcher disagrees (%s) for template [%s] path [%s]\n", what, pathTemplate.c_str(),
               path.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  std::string pathTemplate;
  while (at < size && data[at] != 0xFF && pathTemplate.size() < kMaxTemplateLength) {
    pathTemplate += kTemplateCharacters[data[at++] % kTemplateCharacters.size()];
  }
  ++at;
  const zun::CompiledRoute route = zun::CompileRoute(pathTemplate);
  if (route.exact) return 0;
  const std::regex pattern(route.patternText, std::regex::ECMAScript);

  std::vector<std::string_view> captures;
  while (at < size) {
    std::string path;
    while (at < size && data[at] != 0xFF && path.size() < kMaxPathLength) {
      path += kPathCharacters[data[at++] % kPathCharacters.size()];
    }
    ++at;
    std::smatch expected;
    const bool expectedMatch = std::regex_match(path, expected, pattern);
    const bool actualMatch = zun::MatchRoutePieces(route.pieces, path, captures);
    if (actualMatch != expectedMatch) Disagree(pathTemplate, path, "verdict");
    if (!actualMatch) continue;
    if (captures.size() + 1 != expected.size()) Disagree(pathTemplate, path, "capture count");
    for (size_t group = 0; group < captures.size(); ++group) {
      if (captures[group] != expected[group + 1].str()) Disagree(pathTemplate, path, "capture");
    }
  }
  return 0;
}
