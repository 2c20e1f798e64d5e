// The host's router over the functions' path templates and method codes.
#include "host/route_table.h"

#include <array>

#include "boundary/api_description.h"
#include "boundary/request_method.h"

namespace zun::host {

namespace {

// Index i holds the name of code i + 1, so this order fixes "DELETE" as 1 and "PUT" as 7.
constexpr std::array<const char*, 7> kMethodNames = {"DELETE", "GET",  "HEAD", "OPTIONS",
                                                     "PATCH",  "POST", "PUT"};

// Joins text onto a trailing literal piece, so a fragment's "#" merges with the literal before it;
// empty text adds nothing.
void AppendLiteral(std::vector<TemplatePiece>& pieces, std::string_view text) {
  if (text.empty()) return;
  if (!pieces.empty() && pieces.back().kind == TemplatePiece::Kind::Literal) {
    pieces.back().text += text;
  } else {
    pieces.push_back({TemplatePiece::Kind::Literal, std::string(text)});
  }
}

// Backtracking match of the pieces from index on; only on success does `captured` grow by what
// these placeholders took. Example: "/a/", Segment, "/x" against "/a/bc/x": the segment may take
// at most "bc", tries that first, "/x" fits, so 2 is added.
bool MatchFrom(const std::vector<TemplatePiece>& pieces, size_t index, std::string_view path,
               size_t& captured) {
  if (index == pieces.size()) return path.empty();
  const TemplatePiece& piece = pieces[index];
  if (piece.kind == TemplatePiece::Kind::Literal) {
    if (path.substr(0, piece.text.size()) != piece.text) return false;
    return MatchFrom(pieces, index + 1, path.substr(piece.text.size()), captured);
  }
  // A placeholder takes as much as it may and gives back until the rest fits.
  size_t longest = piece.kind == TemplatePiece::Kind::Rest ? path.size() : path.find('/');
  if (longest == std::string_view::npos) longest = path.size();
  // Counts length down from longest to 0, so an earlier placeholder keeps the longest text that
  // still lets the rest match; an empty capture is allowed.
  for (size_t length = longest + 1; length-- > 0;) {
    size_t rest = 0;
    if (MatchFrom(pieces, index + 1, path.substr(length), rest)) {
      captured += length + rest;
      return true;
    }
  }
  return false;
}

// A route with code 8 also needs the same method name, compared exactly.
bool MethodAccepts(const Route& route, uint32_t code, std::string_view methodName) {
  if (route.method == 0) return true;
  if (route.method != code) return false;
  return code != kRequestMethodOther || route.methodName == methodName;
}

}  // namespace

// Scans for "{...}" pairs: "{+x}" and "{#x}" become Rest, any other, "{}" included, a Segment.
// Example: "/files/{+path}" gives Literal "/files/" then Rest; "/doc{#f}" gives Literal "/doc#"
// then Rest. Text with no further "{" ends the scan as one literal.
std::vector<TemplatePiece> ParsePathTemplate(std::string_view pathTemplate) {
  std::vector<TemplatePiece> pieces;
  size_t at = 0;
  while (at < pathTemplate.size()) {
    const size_t open = pathTemplate.find('{', at);
    const size_t close = open == std::string_view::npos ? open : pathTemplate.find('}', open);
    if (close == std::string_view::npos) {
      // An unclosed placeholder is dropped, as the plugin drops it.
      AppendLiteral(pieces, pathTemplate.substr(at, open == std::string_view::npos ? open : open - at));
      break;
    }
    AppendLiteral(pieces, pathTemplate.substr(at, open - at));
    const char marker = open + 1 < close ? pathTemplate[open + 1] : '\0';
    if (marker == '#') {
      AppendLiteral(pieces, "#");
      pieces.push_back({TemplatePiece::Kind::Rest, {}});
    } else {
      pieces.push_back({marker == '+' ? TemplatePiece::Kind::Rest : TemplatePiece::Kind::Segment, {}});
    }
    at = close + 1;
  }
  return pieces;
}

bool MatchPathPieces(const std::vector<TemplatePiece>& pieces, std::string_view path, size_t& captured) {
  captured = 0;
  return MatchFrom(pieces, 0, path, captured);
}

// Case-sensitive: "get" is not "GET" and yields the other-method code.
uint32_t MethodCodeOf(std::string_view methodName) {
  for (size_t i = 0; i < kMethodNames.size(); ++i) {
    if (methodName == kMethodNames[i]) return static_cast<uint32_t>(i + 1);
  }
  return kRequestMethodOther;
}

std::string MethodLabel(uint32_t method, std::string_view methodName) {
  if (method == 0) return "*";
  if (method == kRequestMethodOther) return std::string(methodName);
  const char* name = RequestMethodName(method);
  // A code for which RequestMethodName returns an empty name is shown as "?".
  return *name == '\0' ? "?" : name;
}

void RouteTable::Add(LoadedPlugin* plugin, const ApiFunction& function) {
  Route route;
  route.plugin = plugin;
  // The route keeps the function's address, so the ApiFunction must outlive the table.
  route.function = &function;
  route.method = RequestMethodCode(function.method);
  if (route.method == kRequestMethodOther && function.methodName != nullptr)
    route.methodName = function.methodName;
  const char* pathTemplate = function.pathTemplate;
  // An absent or empty template falls back to the function's name; with no name either, the pieces
  // are empty and match only an empty path.
  if (pathTemplate == nullptr || *pathTemplate == '\0')
    pathTemplate = function.name == nullptr ? "" : function.name;
  route.pathTemplate = pathTemplate;
  route.pieces = ParsePathTemplate(route.pathTemplate);
  // Exact means no pieces or a single literal, that is, no placeholder.
  route.exact = route.pieces.size() <= 1 &&
                (route.pieces.empty() || route.pieces[0].kind == TemplatePiece::Kind::Literal);
  routes_.push_back(std::move(route));
}

RouteLookup RouteTable::Find(std::string_view methodName, std::string_view pathWithQuery) const {
  const std::string_view path = pathWithQuery.substr(0, pathWithQuery.find('?'));
  const uint32_t code = MethodCodeOf(methodName);
  RouteLookup lookup;
  size_t best = 0;
  for (const Route& route : routes_) {
    size_t captured = 0;
    if (!MatchPathPieces(route.pieces, path, captured)) continue;
    if (!MethodAccepts(route, code, methodName)) {
      lookup.allowedMethods.push_back(MethodLabel(route.method, route.methodName));
      continue;
    }
    // A later route replaces the chosen one only with strictly fewer captured characters or by
    // being exact where the chosen one is not, so ties keep the earlier route; an exact winner
    // stops the scan.
    if (lookup.route == nullptr || captured < best || (route.exact && !lookup.route->exact)) {
      lookup.route = &route;
      best = captured;
      if (route.exact) break;
    }
  }
  if (lookup.route != nullptr) {
    lookup.outcome = RouteLookup::Outcome::Found;
    // Labels gathered from routes skipped for their method matter only when nothing matched; one
    // label may repeat when several routes share it.
    lookup.allowedMethods.clear();
  } else {
    lookup.outcome =
        lookup.allowedMethods.empty() ? RouteLookup::Outcome::UnknownPath : RouteLookup::Outcome::WrongMethod;
  }
  return lookup;
}

}  // namespace zun::host
