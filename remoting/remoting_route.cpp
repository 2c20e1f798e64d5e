// Route building and the choice of a route for a request.
#include "remoting/remoting_route.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "binding/binding_function.h"
#include "boundary/percent_decoding.h"
#include "boundary/route_matcher.h"
#include "remoting/remoting_endpoint.h"

namespace zun {

namespace {

// Templates with more placeholders than this keep their captures in
// general memory.
constexpr size_t kInlineCaptures = 8;

// Fills `parameters` from the path when the route matches it.
[[nodiscard]] bool MatchPath(const CompiledRoute& route, std::string_view path, PathParameters& parameters) {
  // Exact routes compare the whole path, already cut before its query, and fill no parameters.
  if (route.exact) return path == route.exactPath;
  // Up to kInlineCaptures captures live in this stack array; a template with more spills into a
  // vector sized to its capture count.
  std::array<std::string_view, kInlineCaptures> inlineCaptures;
  std::vector<std::string_view> spilledCaptures;
  std::span<std::string_view> captures(inlineCaptures);
  const size_t captureCount = CaptureCount(route.pieces);
  if (captureCount > kInlineCaptures) {
    spilledCaptures.resize(captureCount);
    captures = spilledCaptures;
  }
  // Trims the span to one slot per capture: with 3 captures, the first 3 of the 8 inline slots.
  captures = captures.first(captureCount);
  if (!MatchRoutePieces(route.pieces, path, captures)) return false;
  // Captures pair with placeholders by position up to the shorter list; SetPathParameter
  // overwrites an equal name, so the list may end shorter than reserved.
  parameters.reserve(std::min(captures.size(), route.placeholders.size()));
  for (size_t index = 0; index < captures.size() && index < route.placeholders.size(); ++index) {
    SetPathParameter(parameters, route.placeholders[index].name, PercentDecode(captures[index]));
  }
  return true;
}

[[nodiscard]] bool MethodAccepts(const RemotingEndpoint& endpoint, const RequestMatch& match) {
  // methodName is compared for every code, so with the same code the names must agree too.
  if (endpoint.method == HttpMethod::None) return true;
  return endpoint.method == match.method && endpoint.methodName == match.methodName;
}

// The total of the decoded value bytes, names not counted: {id: "42", kind: "a"} gives 3.
[[nodiscard]] size_t ParameterLength(const PathParameters& parameters) {
  size_t length = 0;
  for (const auto& [name, value] : parameters) length += value.size();
  return length;
}

}  // namespace

void SetPathParameter(PathParameters& parameters, std::string_view name, std::string value) {
  // The binary search keeps the list sorted by name: with [a, c], "b" lands before c, "d" is
  // appended and "a" replaces the value of a.
  const auto place =
      std::lower_bound(parameters.begin(), parameters.end(), name,
                       [](const auto& entry, std::string_view key) { return entry.first < key; });
  if (place == parameters.end()) {
    parameters.emplace_back(std::string(name), std::move(value));
  } else if (place->first == name) {
    place->second = std::move(value);
  } else {
    parameters.emplace(place, std::string(name), std::move(value));
  }
}

std::string_view EndpointTemplate(const RemotingEndpoint& endpoint) {
  // The function's name stands in only for an empty template on an endpoint with a function;
  // without one, the empty template itself is returned.
  if (!endpoint.pathTemplate.empty() || endpoint.function == nullptr) return endpoint.pathTemplate;
  return endpoint.function->name;
}

void CompileEndpointRoute(RemotingEndpoint& endpoint) {
  endpoint.compiledRoute = std::make_unique<const CompiledRoute>(CompileRoute(EndpointTemplate(endpoint)));
}

RemotingRoute MakeRemotingRoute(const RemotingEndpoint& endpoint) {
  RemotingRoute route;
  route.function = endpoint.function;
  route.endpoint = &endpoint;
  // A route reuses the endpoint's compiled route; otherwise it compiles its own and owns it, and
  // the heap object keeps `compiled` valid when the route is moved.
  if (endpoint.compiledRoute != nullptr) {
    route.compiled = endpoint.compiledRoute.get();
  } else {
    route.ownCompiled = std::make_unique<CompiledRoute>(CompileRoute(EndpointTemplate(endpoint)));
    route.compiled = route.ownCompiled.get();
  }
  return route;
}

bool MatchRoutes(RequestMatch& match, std::span<const RemotingRoute> routes, bool checkMethod) {
  // The query is bound on its own: a route that saw it could never be exact,
  // and its last placeholder would capture the query text with the path.
  const std::string_view routedPath = match.path.substr(0, match.path.find('?'));
  bool chosen = false;
  size_t chosenLength = 0;
  for (const RemotingRoute& route : routes) {
    // A route without a compiled route or an endpoint can never be chosen.
    if (route.compiled == nullptr || route.endpoint == nullptr) continue;
    PathParameters parameters;
    if (!MatchPath(*route.compiled, routedPath, parameters)) continue;
    if (checkMethod && !MethodAccepts(*route.endpoint, match)) continue;
    const size_t length = ParameterLength(parameters);
    // A tie keeps the earlier route: after one of length 5, a route of length 2 replaces it,
    // another of length 5 does not.
    if (chosen && length >= chosenLength) continue;
    chosen = true;
    chosenLength = length;
    match.function = route.function;
    match.endpoint = route.endpoint;
    match.parameters = std::move(parameters);
    // A route with no parameters has length 0, which nothing can undercut, so the search stops
    // here.
    if (match.parameters.empty()) break;
  }
  return chosen;
}

}  // namespace zun
