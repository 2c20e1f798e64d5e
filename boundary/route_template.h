// A path template such as /items/{id} compiled into what the matcher reads:
// the exact path of a template without '{', or a sequence of pieces (literal
// text and captures) with the placeholders named in capture order.
//
//   {name}   Segment   ([^/]*)   any run of characters without '/'
//   {+name}  Rest      (.*)      any run without a line feed or return
//   {#name}  Fragment  #(.*)     a '#', then as Rest
//
// `patternText` is the same pattern written as an ECMAScript regular
// expression (literal characters from "^$.*+?()[]|\" escaped); the matcher
// gives exactly the matches and captures that expression gives as a full
// match. Malformed templates are not rejected: a '}' outside a placeholder
// adds a nameless Segment placeholder but no capture, and a placeholder never
// closed is dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zun {

enum class RoutePlaceholderKind : uint32_t {
  Segment = 1,
  Rest = 2,
  Fragment = 3,
};

struct RoutePlaceholder {
  RoutePlaceholderKind kind = RoutePlaceholderKind::Segment;
  std::string name;
};

// One step of a compiled pattern. A Fragment is compiled as the literal '#'
// followed by a Rest capture.
struct RoutePiece {
  enum class Kind : uint8_t { Literal, Segment, Rest };
  Kind kind = Kind::Literal;
  std::string literal;  // Literal only
};

struct CompiledRoute {
  bool exact = true;      // no '{' in the template: compared byte for byte
  std::string exactPath;  // exact routes only
  std::vector<RoutePiece> pieces;
  std::vector<RoutePlaceholder> placeholders;  // in order of appearance
  size_t captureCount = 0;
  std::string patternText;  // the equivalent regular expression (not exact routes)
};

[[nodiscard]] CompiledRoute CompileRoute(std::string_view pathTemplate);

}  // namespace zun
