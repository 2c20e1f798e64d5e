// Labels of the log levels: their wire names in capitals, right-aligned to six
// characters so that lines align.
#include "diagnostics/log_level.h"

#include <iterator>

namespace zun {

namespace {

constexpr size_t kLabelWidth = 6;

struct LevelLabel {
  char text[kLabelWidth + 1];
};

constexpr LevelLabel LabelOf(const char* name) {
  size_t length = 0;
  while (name[length] != '\0') ++length;
  LevelLabel label{};
  const size_t pad = kLabelWidth - length;
  for (size_t i = 0; i < pad; ++i) label.text[i] = ' ';
  for (size_t i = 0; i < length; ++i) label.text[pad + i] = static_cast<char>(name[i] - 'a' + 'A');
  return label;
}

constexpr LevelLabel kLevelLabels[] = {LabelOf(kLogLevelNames[0]), LabelOf(kLogLevelNames[1]),
                                       LabelOf(kLogLevelNames[2]), LabelOf(kLogLevelNames[3])};
static_assert(std::size(kLevelLabels) == std::size(kLogLevelNames));
constexpr const char* kUnknownLevelLabel = "   ???";

}  // namespace

const char* LogLevelLabel(LogLevel level) {
  const auto index = static_cast<int32_t>(level);
  if (LogLevelName(index) == nullptr) return kUnknownLevelLabel;
  return kLevelLabels[index].text;
}

}  // namespace zun
