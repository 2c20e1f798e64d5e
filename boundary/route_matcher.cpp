// Full matching of route pieces in two passes. From the last piece back to
// the first, the set of positions from which the rest of the pieces can match
// the rest of the path is computed (one bit per position). Then, from the
// front, each capture takes the longest run its characters allow that ends
// where the next piece can go on: the first match in the order a backtracking
// matcher tries them, found without backtracking. Templates whose captures
// can only end at the next '/' or the path's end (most of them) take one
// pass from the front.
#include "boundary/route_matcher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zun {

namespace {

// A set of positions, one bit each, over words owned by the match.
class PositionSet {
 public:
  PositionSet(uint64_t* words, size_t count) : words_(words), count_(count) {}

  [[nodiscard]] bool Has(size_t position) const {
    return ((words_[position / 64] >> (position % 64)) & 1U) != 0;
  }
  void Add(size_t position) { words_[position / 64] |= uint64_t{1} << (position % 64); }
  [[nodiscard]] uint64_t Word(size_t index) const { return words_[index]; }
  void SetWord(size_t index, uint64_t word) { words_[index] = word; }
  [[nodiscard]] size_t WordCount() const { return count_; }
  [[nodiscard]] bool Empty() const {
    for (size_t index = 0; index < count_; ++index) {
      if (words_[index] != 0) return false;
    }
    return true;
  }

 private:
  uint64_t* words_;
  size_t count_;
};

// The words of every piece's set, side by side: on the stack for the short
// paths of most requests, in general memory for long ones.
class PositionSets {
 public:
  PositionSets(size_t sets, size_t positions) : wordsPerSet_((positions + 63) / 64) {
    const size_t total = sets * wordsPerSet_;
    if (total > kInlineWords) {
      heapWords_.assign(total, 0);
      words_ = heapWords_.data();
    } else {
      std::fill_n(inlineWords_, total, uint64_t{0});
    }
  }
  PositionSets(const PositionSets&) = delete;
  PositionSets& operator=(const PositionSets&) = delete;

  [[nodiscard]] PositionSet Set(size_t index) { return {words_ + index * wordsPerSet_, wordsPerSet_}; }

 private:
  static constexpr size_t kInlineWords = 32;

  size_t wordsPerSet_;
  uint64_t inlineWords_[kInlineWords];
  std::vector<uint64_t> heapWords_;
  uint64_t* words_ = inlineWords_;
};

// What a capture may hold: a Segment stops at '/', a Rest (ECMAScript '.')
// at line terminators.
[[nodiscard]] bool CaptureTakes(RoutePiece::Kind kind, char character) {
  if (kind == RoutePiece::Kind::Segment) return character != '/';
  return character != '\n' && character != '\r';
}

void FillLiteralStarts(const std::string& literal, std::string_view path, const PositionSet& next,
                       PositionSet& starts) {
  const size_t length = literal.size();
  if (length > path.size()) return;
  for (size_t position = 0; position + length <= path.size(); ++position) {
    if (next.Has(position + length) && path[position] == literal[0] &&
        std::memcmp(path.data() + position, literal.data(), length) == 0) {
      starts.Add(position);
    }
  }
}

// From the end back: a capture can start at a position that the next piece
// starts at, or whose character it takes when it can start one further on.
// Built a word of 64 positions at a time.
void FillCaptureStarts(RoutePiece::Kind kind, std::string_view path, const PositionSet& next,
                       PositionSet& starts) {
  const size_t positions = path.size() + 1;
  bool reachable = false;
  for (size_t wordIndex = starts.WordCount(); wordIndex-- > 0;) {
    const uint64_t nextWord = next.Word(wordIndex);
    uint64_t word = 0;
    const size_t first = wordIndex * 64;
    size_t bit = std::min<size_t>(64, positions - first);
    while (bit-- > 0) {
      const size_t position = first + bit;
      reachable = ((nextWord >> bit) & 1U) != 0 ||
                  (reachable && position < path.size() && CaptureTakes(kind, path[position]));
      word |= static_cast<uint64_t>(reachable) << bit;
    }
    starts.SetWord(wordIndex, word);
  }
}

// Positions from which `piece` followed by what `next` allows matches.
void FillStarts(const RoutePiece& piece, std::string_view path, const PositionSet& next,
                PositionSet& starts) {
  if (piece.kind == RoutePiece::Kind::Literal) {
    FillLiteralStarts(piece.literal, path, next, starts);
  } else {
    FillCaptureStarts(piece.kind, path, next, starts);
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

// True when every capture stops at '/' and is followed by the end of the
// template or by a literal that opens with '/' (as in "/items/{id}/parts"),
// except that the last piece may be a Rest capture: each capture can then
// only end at the next '/' or the end of the path.
[[nodiscard]] bool CapturesEndAtSlashes(const std::vector<RoutePiece>& pieces) {
  for (size_t index = 0; index < pieces.size(); ++index) {
    const RoutePiece& piece = pieces[index];
    if (piece.kind == RoutePiece::Kind::Literal) continue;
    if (index + 1 == pieces.size()) continue;
    if (piece.kind != RoutePiece::Kind::Segment) return false;
    const RoutePiece& next = pieces[index + 1];
    if (next.kind != RoutePiece::Kind::Literal || !next.literal.starts_with('/')) return false;
  }
  return true;
}

// The one match such pieces allow, in a single pass from the front.
[[nodiscard]] bool MatchSlashDelimited(const std::vector<RoutePiece>& pieces, std::string_view path,
                                       std::span<std::string_view> captures) {
  size_t position = 0;
  size_t captured = 0;
  for (const RoutePiece& piece : pieces) {
    const std::string_view rest = path.substr(position);
    if (piece.kind == RoutePiece::Kind::Literal) {
      if (!rest.starts_with(piece.literal)) return false;
      position += piece.literal.size();
      continue;
    }
    if (piece.kind == RoutePiece::Kind::Rest) {
      // The last piece: it takes the rest of the path if no line ends in it.
      if (rest.find('\n') != std::string_view::npos || rest.find('\r') != std::string_view::npos)
        return false;
      captures[captured++] = rest;
      return true;
    }
    const size_t length = std::min(rest.find('/'), rest.size());
    captures[captured++] = rest.substr(0, length);
    position += length;
  }
  return position == path.size();
}

}  // namespace

size_t CaptureCount(const std::vector<RoutePiece>& pieces) {
  return static_cast<size_t>(std::count_if(pieces.begin(), pieces.end(), [](const RoutePiece& piece) {
    return piece.kind != RoutePiece::Kind::Literal;
  }));
}

bool MatchRoutePieces(const std::vector<RoutePiece>& pieces, std::string_view path,
                      std::vector<std::string_view>& captures) {
  captures.resize(CaptureCount(pieces));
  if (MatchRoutePieces(pieces, path, std::span<std::string_view>(captures))) return true;
  captures.clear();
  return false;
}

bool MatchRoutePieces(const std::vector<RoutePiece>& pieces, std::string_view path,
                      std::span<std::string_view> captures) {
  // Most requests that miss differ in the literal text the template opens with.
  if (!pieces.empty() && pieces.front().kind == RoutePiece::Kind::Literal &&
      !path.starts_with(pieces.front().literal)) {
    return false;
  }
  if (CapturesEndAtSlashes(pieces)) return MatchSlashDelimited(pieces, path, captures);
  const size_t positions = path.size() + 1;
  PositionSets starts(pieces.size() + 1, positions);
  starts.Set(pieces.size()).Add(path.size());
  for (size_t index = pieces.size(); index-- > 0;) {
    PositionSet current = starts.Set(index);
    FillStarts(pieces[index], path, starts.Set(index + 1), current);
    if (current.Empty()) return false;
  }
  if (!starts.Set(0).Has(0)) return false;

  size_t position = 0;
  size_t captured = 0;
  for (size_t index = 0; index < pieces.size(); ++index) {
    const RoutePiece& piece = pieces[index];
    if (piece.kind == RoutePiece::Kind::Literal) {
      position += piece.literal.size();
      continue;
    }
    const size_t end = LongestCapture(piece.kind, path, position, starts.Set(index + 1));
    captures[captured++] = path.substr(position, end - position);
    position = end;
  }
  return true;
}

}  // namespace zun
