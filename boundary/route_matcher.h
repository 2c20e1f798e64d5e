// The matcher of compiled route pieces: a full match of the whole path with
// the captures an ECMAScript regular expression of the same pieces would give
// (greedy captures, earlier captures taking as much as any match allows).
//
// It never recurses and needs time and bits in proportion to the path's
// length times the number of pieces, so a path of megabytes is no hazard.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "boundary/route_template.h"

namespace zun {

// True when `path` matches the pieces as a whole; `captures` then holds one
// view into `path` per capture, in order. On false `captures` is cleared.
[[nodiscard]] bool MatchRoutePieces(const std::vector<RoutePiece>& pieces, std::string_view path,
                                    std::vector<std::string_view>& captures);

// The number of captures a match of `pieces` gives.
[[nodiscard]] size_t CaptureCount(const std::vector<RoutePiece>& pieces);

// As above, into storage of the caller's (at least CaptureCount(pieces)
// views), so that a request's match need not allocate.
[[nodiscard]] bool MatchRoutePieces(const std::vector<RoutePiece>& pieces, std::string_view path,
                                    std::span<std::string_view> captures);

}  // namespace zun
