// The route of an endpoint and the choice among routes for one request.
//
//   for each route, in order:
//     path:   the delivered path up to its query ("?" and after are the
//             query's, bound apart); exact routes compare bytes, others must
//             match that whole path, and each capture, percent-decoded, is stored under the name of
//             the placeholder at the same position (a later name overwrites)
//     method: endpoint None takes any; else code and method name must agree
//     choose: the first passing route, replaced only by one whose decoded
//             parameters are strictly shorter in total; a chosen route
//             without parameters ends the search
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "boundary/percent_decoding.h"
#include "boundary/route_template.h"
#include "boundary/wire_codes.h"

namespace zun {

struct BindingFunction;
struct RemotingEndpoint;

// Decoded path parameters in name order, one per name: a route has a
// handful, so a sorted list costs less than a map built for every request.
using PathParameters = NamedTextList;

// Stores `value` under `name`, replacing the value of an equal name.
void SetPathParameter(PathParameters& parameters, std::string_view name, std::string value);

struct RemotingRoute {
  const BindingFunction* function = nullptr;
  const RemotingEndpoint* endpoint = nullptr;
  const CompiledRoute* compiled = nullptr;     // the endpoint's, or `ownCompiled`
  std::unique_ptr<CompiledRoute> ownCompiled;  // when the endpoint had none
};

// What one request is matched with, and what the match chose.
struct RequestMatch {
  HttpMethod method = HttpMethod::None;
  std::string_view methodName;  // HttpMethod::Other only
  std::string_view path;        // as delivered, query included
  const BindingFunction* function = nullptr;
  const RemotingEndpoint* endpoint = nullptr;
  PathParameters parameters;
};

// The template an endpoint is reached by: its path template, or the name of
// its function when the template is empty.
[[nodiscard]] std::string_view EndpointTemplate(const RemotingEndpoint& endpoint);

// Compiles the endpoint's route once; whoever completes an endpoint calls
// this before the endpoint serves requests. Routes are immutable afterwards.
void CompileEndpointRoute(RemotingEndpoint& endpoint);

// The endpoint's route, using its compiled route when it has one and
// compiling one for this route otherwise.
[[nodiscard]] RemotingRoute MakeRemotingRoute(const RemotingEndpoint& endpoint);

// True when a route was chosen; its function, endpoint and parameters are
// left in `match`. `checkMethod` false skips the method check.
[[nodiscard]] bool MatchRoutes(RequestMatch& match, std::span<const RemotingRoute> routes,
                               bool checkMethod = true);

}  // namespace zun
