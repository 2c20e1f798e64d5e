// Percent decoding and query splitting.
#include "boundary/percent_decoding.h"
#include "boundary/ascii.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace zun {

namespace {

[[nodiscard]] size_t FirstEscape(std::string_view text) {
  for (size_t index = 0; index < text.size(); ++index) {
    if (text[index] == '%' || text[index] == '+') return index;
  }
  return text.size();
}

// Texts this long are searched by the library's vectorised search instead.
constexpr size_t kLongText = 64;

// The first escape of the whole text, in two linear passes for a long one.
[[nodiscard]] size_t FirstEscapeOfText(std::string_view text) {
  if (text.size() < kLongText) return FirstEscape(text);
  return std::min({text.find('%'), text.find('+'), text.size()});
}

}  // namespace

std::string PercentDecode(std::string_view text) {
  size_t index = FirstEscapeOfText(text);
  // Most names and values hold no escape at all.
  if (index == text.size()) return std::string(text);
  std::string decoded;
  decoded.reserve(text.size());
  decoded.append(text.data(), index);
  while (index < text.size()) {
    if (text[index] == '+') {
      decoded += ' ';
    } else if (index + 2 < text.size()) {
      // The digits combine by OR, so a non-digit (16) leaves its mark as is.
      const uint32_t byte = ((HexDigitValue(text[index + 1]) * 16) | HexDigitValue(text[index + 2])) & 0xFF;
      decoded += static_cast<char>(byte);
      index += 2;
    }
    ++index;  // never past the end: an escape's digits are taken only when both are there
    // Runs without escapes are copied whole.
    const size_t runLength = FirstEscape(text.substr(index));
    decoded.append(text.data() + index, runLength);
    index += runLength;
  }
  return decoded;
}

namespace {

// Up to this many distinct names an earlier one is found by a scan; past it,
// through a map, so that a query of many names stays linear.
constexpr size_t kScannedQueryNames = 8;

class QueryNamePositions {
 public:
  explicit QueryNamePositions(const QueryParameters& parameters) : parameters_(parameters) {}

  // The index of the earlier parameter of that name, or none.
  [[nodiscard]] std::optional<size_t> Find(const std::string& name) {
    if (parameters_.size() <= kScannedQueryNames) {
      for (size_t index = 0; index < parameters_.size(); ++index) {
        if (parameters_[index].first == name) return index;
      }
      return std::nullopt;
    }
    for (size_t index = positions_.size(); index < parameters_.size(); ++index) {
      positions_.try_emplace(parameters_[index].first, index);
    }
    const auto found = positions_.find(name);
    return found == positions_.end() ? std::nullopt : std::optional<size_t>(found->second);
  }

 private:
  const QueryParameters& parameters_;
  std::unordered_map<std::string, size_t> positions_;  // name -> index in `parameters_`
};

}  // namespace

QueryParameters ParseQuery(std::string_view query) {
  QueryParameters parameters;
  // Room for the pieces up front, but not for thousands of repeats of one name.
  constexpr size_t kReservedQueryPieces = 16;
  parameters.reserve(std::min<size_t>(kReservedQueryPieces, std::count(query.begin(), query.end(), '&') + 1));
  QueryNamePositions positions(parameters);
  size_t start = 0;
  while (true) {
    const size_t end = query.find('&', start);
    const std::string_view piece = query.substr(start, end == std::string_view::npos ? end : end - start);
    const size_t equals = std::min(piece.find('='), piece.size());
    std::string name = PercentDecode(piece.substr(0, equals));
    const std::string_view encodedValue = piece.substr(std::min(equals + 1, piece.size()));
    if (const std::optional<size_t> earlier = positions.Find(name)) {
      parameters[*earlier].second = PercentDecode(encodedValue);
    } else {
      parameters.emplace_back(std::move(name), PercentDecode(encodedValue));
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parameters;
}

}  // namespace zun
