// Translation of path templates into route pieces and their regular-expression text.
#include "boundary/route_template.h"

namespace zun {

namespace {

// Characters with meaning in an ECMAScript pattern. AddLiteral puts a backslash before each of
// them in patternText, while the Literal piece keeps the bare character. For example, "/a.b" gives
// patternText "/a\.b" and a piece literal of "/a.b".
constexpr std::string_view kEscapedCharacters = "^$.*+?()[]|\\";
constexpr const char* kSegmentCapture = "([^/]*)";
constexpr const char* kRestCapture = "(.*)";

// Reads a template one character at a time and appends to the route's pieces, patternText,
// placeholders and captureCount as it goes. Between characters it keeps whether a '{' is open, the
// kind chosen so far and the name gathered so far. A placeholder still open when the characters
// run out is never closed, so none of it reaches the route.
class RouteTranslator {
 public:
  explicit RouteTranslator(CompiledRoute& route) : route_(route) {}

  void Take(char character) {
    if (character == '}') {
      Close();
    } else if (inside_) {
      TakeInside(character);
    } else if (character == '{') {
      inside_ = true;
      kind_ = RoutePlaceholderKind::Segment;
      name_.clear();
    } else {
      AddLiteral(character);
    }
  }

 private:
  void TakeInside(char character) {
    // '+' and '#' pick the kind only as the first character after '{'. Later ones join the name,
    // so "{a+b}" is a Segment named "a+b".
    if (name_.empty() && kind_ == RoutePlaceholderKind::Segment && character == '+') {
      kind_ = RoutePlaceholderKind::Rest;
    } else if (name_.empty() && kind_ == RoutePlaceholderKind::Segment && character == '#') {
      kind_ = RoutePlaceholderKind::Fragment;
    } else if (character == '{') {
      kind_ = RoutePlaceholderKind::Segment;
    } else {
      name_ += character;
    }
  }

  // A '}' outside a placeholder names a Segment without capturing anything,
  // which shifts the names of later placeholders against their captures.
  void Close() {
    if (inside_) AddCapture();
    route_.placeholders.push_back({inside_ ? kind_ : RoutePlaceholderKind::Segment, name_});
    inside_ = false;
    kind_ = RoutePlaceholderKind::Segment;
    name_.clear();
  }

  void AddCapture() {
    switch (kind_) {
      case RoutePlaceholderKind::Segment:
        route_.patternText += kSegmentCapture;
        route_.pieces.push_back({RoutePiece::Kind::Segment, {}});
        break;
      case RoutePlaceholderKind::Fragment:
        // The '#' joins a Literal piece just before it, so "/x{#f}" gives a Literal piece "/x#"
        // followed by a Rest piece.
        AddLiteral('#', /*escape=*/false);
        [[fallthrough]];
      case RoutePlaceholderKind::Rest:
        route_.patternText += kRestCapture;
        route_.pieces.push_back({RoutePiece::Kind::Rest, {}});
        break;
    }
    // Only closed placeholders count here. Close pushes a placeholder even for a stray '}', so
    // placeholders.size() can exceed captureCount.
    ++route_.captureCount;
  }

  void AddLiteral(char character, bool escape = true) {
    if (escape && kEscapedCharacters.find(character) != std::string_view::npos) {
      route_.patternText += '\\';
    }
    route_.patternText += character;
    // Adjacent literal characters merge into one piece, and a capture starts a new one. For
    // example, "/a/{id}/b" gives Literal "/a/", Segment, Literal "/b".
    if (route_.pieces.empty() || route_.pieces.back().kind != RoutePiece::Kind::Literal) {
      route_.pieces.push_back({RoutePiece::Kind::Literal, {}});
    }
    route_.pieces.back().literal += character;
  }

  CompiledRoute& route_;
  bool inside_ = false;
  RoutePlaceholderKind kind_ = RoutePlaceholderKind::Segment;
  std::string name_;
};

}  // namespace

CompiledRoute CompileRoute(std::string_view pathTemplate) {
  CompiledRoute route;
  // A template without '{' keeps exact true and gets no pieces or patternText. A '}' in it is
  // simply part of exactPath.
  if (pathTemplate.find('{') == std::string_view::npos) {
    route.exactPath = pathTemplate;
    return route;
  }
  route.exact = false;
  RouteTranslator translator(route);
  for (const char character : pathTemplate) translator.Take(character);
  return route;
}

}  // namespace zun
