// The host's router over the functions' compiled path templates and methods.
#include "host/core/route_table.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "boundary/api_description.h"
#include "boundary/api_reader.h"
#include "boundary/percent_decoding.h"
#include "boundary/request_method.h"
#include "boundary/route_matcher.h"

namespace zun::host {

namespace {

// None accepts every method. Other routes also compare the method's text exactly, so a route for
// "PURGE" answers only a request naming "PURGE".
bool MethodAccepts(const Route& route, HttpMethod method, std::string_view methodName) {
  if (route.method == HttpMethod::None) return true;
  return route.method == method && (method != HttpMethod::Other || route.methodName == methodName);
}

// The total length of the route's decoded parameters when the path matches
// (a later placeholder of the same name replaces an earlier one), and
// whether it has any; nothing when the path does not match.
struct PathMatch {
  size_t length = 0;
  bool hasParameters = false;
};

std::optional<PathMatch> MatchPath(const CompiledRoute& route, std::string_view path,
                                   std::vector<std::string_view>& captures) {
  // An exact route compares the whole path and reports zero length and no parameters, which makes
  // it unbeatable in Find.
  if (route.exact) {
    if (path != route.exactPath) return std::nullopt;
    return PathMatch{};
  }
  if (!MatchRoutePieces(route.pieces, path, captures)) return std::nullopt;
  std::vector<std::pair<std::string_view, size_t>> named;
  // Pairs captures with placeholders up to the shorter of the two. With "/{a}/{a}" and captures
  // "xx" and "y", the second overwrites the first, so the total length is 1, not 3.
  for (size_t index = 0; index < captures.size() && index < route.placeholders.size(); ++index) {
    const std::string_view name = route.placeholders[index].name;
    // Measured after percent-decoding, so "%41" counts as 1.
    const size_t length = PercentDecode(captures[index]).size();
    auto same =
        std::find_if(named.begin(), named.end(), [&](const auto& entry) { return entry.first == name; });
    if (same != named.end()) {
      same->second = length;
    } else {
      named.emplace_back(name, length);
    }
  }
  PathMatch match;
  match.hasParameters = !named.empty();
  for (const auto& entry : named) match.length += entry.second;
  return match;
}

}  // namespace

// Keeps the addresses of `plugin` and `function`, so both must stay alive as long as the table is
// used.
void RouteTable::Add(LoadedPlugin* plugin, const ApiFunction& function) {
  Route route;
  route.plugin = plugin;
  route.function = &function;
  route.method = FunctionMethod(function);
  if (route.method == HttpMethod::Other) route.methodName = ApiText(function.methodName);
  route.pathTemplate = FunctionRouteTemplate(function);
  route.compiled = CompileRoute(route.pathTemplate);
  routes_.push_back(std::move(route));
}

RouteLookup RouteTable::Find(std::string_view methodName, std::string_view pathWithQuery) const {
  // With no '?', find gives npos and the whole target is the path.
  const std::string_view path = pathWithQuery.substr(0, pathWithQuery.find('?'));
  const HttpMethod method = HttpMethodOfName(methodName);
  RouteLookup lookup;
  size_t best = 0;
  std::vector<std::string_view> captures;
  for (const Route& route : routes_) {
    const std::optional<PathMatch> match = MatchPath(route.compiled, path, captures);
    if (!match) continue;
    // The path matched but the method did not. The route's label is kept for the WrongMethod
    // answer, once for each such route.
    if (!MethodAccepts(route, method, methodName)) {
      lookup.allowedMethods.push_back(MethodLabel(route.method, route.methodName));
      continue;
    }
    // Only a strictly shorter total replaces the current choice. Totals 5, 3, 3 choose the second
    // route, and a later total of 5 never wins.
    if (lookup.route != nullptr && match->length >= best) continue;
    lookup.route = &route;
    best = match->length;
    // A route without parameters has length 0, which nothing can beat, so the search stops there.
    if (!match->hasParameters) break;
  }
  if (lookup.route != nullptr) {
    lookup.outcome = RouteLookup::Outcome::Found;
    // Labels gathered from routes that refused the method are dropped once some route accepted it.
    lookup.allowedMethods.clear();
  } else {
    lookup.outcome =
        lookup.allowedMethods.empty() ? RouteLookup::Outcome::UnknownPath : RouteLookup::Outcome::WrongMethod;
  }
  return lookup;
}

}  // namespace zun::host
