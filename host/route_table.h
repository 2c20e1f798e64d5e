// The host's router: every function of every loaded plugin by its method and
// path template.
//
// A template is read as literal text with placeholders: {name} matches a run
// of characters without "/", {+name} any run (slashes included), {#name} a
// fragment ("#" and any run). Requests are matched on their path without the
// query. Among the routes whose path matches, a template without
// placeholders wins at once; otherwise the one whose captured texts are
// shortest in total, the earlier one on a tie. An empty template stands for
// the function's name, as the plugin reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zun {
struct ApiFunction;
}

namespace zun::host {

class LoadedPlugin;

// What one template is made of.
struct TemplatePiece {
  enum class Kind { Literal, Segment, Rest };
  Kind kind = Kind::Literal;
  std::string text;  // literal text; a fragment's "#" is a literal
};

[[nodiscard]] std::vector<TemplatePiece> ParsePathTemplate(std::string_view pathTemplate);

// Whether `path` matches the pieces; `captured` receives the total length of
// the placeholders' texts.
[[nodiscard]] bool MatchPathPieces(const std::vector<TemplatePiece>& pieces, std::string_view path,
                                   size_t& captured);

struct Route {
  LoadedPlugin* plugin = nullptr;
  const ApiFunction* function = nullptr;
  uint32_t method = 0;     // 0: any method
  std::string methodName;  // code 8 only
  std::string pathTemplate;
  std::vector<TemplatePiece> pieces;
  bool exact = false;  // no placeholder
};

struct RouteLookup {
  enum class Outcome { Found, WrongMethod, UnknownPath };
  Outcome outcome = Outcome::UnknownPath;
  const Route* route = nullptr;
  std::vector<std::string> allowedMethods;  // WrongMethod: what the path answers
};

// The method code of an HTTP method name: "DELETE" 1 ... "PUT" 7, any other
// name 8 (it travels by name).
[[nodiscard]] uint32_t MethodCodeOf(std::string_view methodName);
// "DELETE" ... "PUT" for 1-7, "*" for 0 (any), the name itself for 8.
[[nodiscard]] std::string MethodLabel(uint32_t method, std::string_view methodName);

class RouteTable {
 public:
  void Add(LoadedPlugin* plugin, const ApiFunction& function);
  [[nodiscard]] RouteLookup Find(std::string_view methodName, std::string_view pathWithQuery) const;
  [[nodiscard]] const std::vector<Route>& Routes() const { return routes_; }

 private:
  std::vector<Route> routes_;
};

}  // namespace zun::host
