// Full matching of route pieces in two passes. From the last piece back to
// the first, the set of positions from which the rest of the pieces can match
// the rest of the path is computed (one bit per position). Then, from the
// front, each capture takes the longest run its characters allow that ends
// where the next piece can go on: the first match in the order a backtracking
// matcher tries them, found without backtracking.
#include "remoting/route_matcher.h"

#include <cstdint>
#include <cstring>

namespace zun {

namespace {

class PositionSet {
 public:
  explicit PositionSet(size_t positions) : words_((positions + 63) / 64, 0) {}

  [[nodiscard]] bool Has(size_t position) const {
    return ((words_[position / 64] >> (position % 64)) & 1U) != 0;
  }
  void Add(size_t position) { words_[position / 64] |= uint64_t{1} << (position % 64); }
  [[nodiscard]] bool Empty() const {
    for (const uint64_t word : words_) {
      if (word != 0) return false;
    }
    return true;
  }

 private:
  std::vector<uint64_t> words_;
};

// What a capture may hold: a Segment stops at '/', a Rest (ECMAScript '.')
// at line terminators.
[[nodiscard]] bool CaptureTakes(RoutePiece::Kind kind, char character) {
  if (kind == RoutePiece::Kind::Segment) return character != '/';
  return character != '\n' && character != '\r';
}

// Positions from which `piece` followed by what `next` allows matches.
void FillStarts(const RoutePiece& piece, std::string_view path, const PositionSet& next,
                PositionSet& starts) {
  const size_t size = path.size();
  if (piece.kind == RoutePiece::Kind::Literal) {
    const size_t length = piece.literal.size();
    if (length > size) return;
    for (size_t position = 0; position + length <= size; ++position) {
      if (next.Has(position + length) &&
          std::memcmp(path.data() + position, piece.literal.data(), length) == 0) {
        starts.Add(position);
      }
    }
    return;
  }
  if (next.Has(size)) starts.Add(size);
  for (size_t position = size; position-- > 0;) {
    if (next.Has(position) || (CaptureTakes(piece.kind, path[position]) && starts.Has(position + 1))) {
      starts.Add(position);
    }
  }
}

// The longest capture from `start` that ends in `next`; `start` is known to
// be a position from which a match goes on.
[[nodiscard]] size_t LongestCapture(RoutePiece::Kind kind, std::string_view path, size_t start,
                                    const PositionSet& next) {
  size_t end = start;
  while (end < path.size() && CaptureTakes(kind, path[end])) ++end;
  while (!next.Has(end)) --end;
  return end;
}

}  // namespace

bool MatchRoutePieces(const std::vector<RoutePiece>& pieces, std::string_view path,
                      std::vector<std::string_view>& captures) {
  captures.clear();
  const size_t positions = path.size() + 1;
  std::vector<PositionSet> starts(pieces.size() + 1, PositionSet(positions));
  starts[pieces.size()].Add(path.size());
  for (size_t index = pieces.size(); index-- > 0;) {
    FillStarts(pieces[index], path, starts[index + 1], starts[index]);
    if (starts[index].Empty()) return false;
  }
  if (!starts[0].Has(0)) return false;

  size_t position = 0;
  for (size_t index = 0; index < pieces.size(); ++index) {
    const RoutePiece& piece = pieces[index];
    if (piece.kind == RoutePiece::Kind::Literal) {
      position += piece.literal.size();
      continue;
    }
    const size_t end = LongestCapture(piece.kind, path, position, starts[index + 1]);
    captures.push_back(path.substr(position, end - position));
    position = end;
  }
  return true;
}

}  // namespace zun
