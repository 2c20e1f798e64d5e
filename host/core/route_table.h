// The host's router: every function of every loaded plugin by its method and
// path template, matched by the plugins' own route grammar and linear matcher
// (boundary/route_template.h), so host and plugin always agree on a route.
//
// Requests are matched on their path without the query. Among the routes
// whose path matches, the first is replaced only by one whose percent-decoded
// parameters are strictly shorter in total, and a chosen route without
// parameters ends the search: the choice the plugin's dispatch makes. An
// empty template stands for the function's name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "boundary/route_template.h"
#include "boundary/wire_codes.h"

namespace zun {
struct ApiFunction;
}

namespace zun::host {

class LoadedPlugin;

struct Route {
  LoadedPlugin* plugin = nullptr;
  const ApiFunction* function = nullptr;
  HttpMethod method = HttpMethod::None;  // None: any method
  std::string methodName;                // HttpMethod::Other only
  std::string pathTemplate;
  CompiledRoute compiled;
};

struct RouteLookup {
  enum class Outcome { Found, WrongMethod, UnknownPath };
  Outcome outcome = Outcome::UnknownPath;
  const Route* route = nullptr;
  std::vector<std::string> allowedMethods;  // WrongMethod: what the path answers
};

class RouteTable {
 public:
  void Add(LoadedPlugin* plugin, const ApiFunction& function);
  [[nodiscard]] RouteLookup Find(std::string_view methodName, std::string_view pathWithQuery) const;
  [[nodiscard]] const std::vector<Route>& Routes() const { return routes_; }

 private:
  std::vector<Route> routes_;
};

}  // namespace zun::host
