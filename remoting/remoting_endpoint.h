// How a registered function is reached by request: its route (method and path
// template), where each argument may come from, and the invoker that calls it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boundary/route_template.h"
#include "boundary/wire_codes.h"
#include "remoting/remoting_invoker.h"

namespace zun {

struct BindingFunction;

struct RemotingEndpoint {
  const BindingFunction* function = nullptr;
  std::unique_ptr<RemotingInvoker> invoker;
  std::string pathTemplate;  // empty: the function's name is the path
  HttpMethod method = HttpMethod::None;
  std::string methodName;  // HttpMethod::Other only
  // One per argument of the function, in argument order: always complete.
  std::vector<ArgumentLocation> argumentLocations;
  // Carried into the API description without being interpreted.
  uint8_t flag = 0;
  std::vector<std::vector<std::string>> textLists;
  // The route compiled once by CompileEndpointRoute (remoting/remoting_route.h)
  // when the endpoint is complete; null: compiled anew for every request.
  std::unique_ptr<const CompiledRoute> compiledRoute;
};

// What the core hands back with each request for a function (the API
// description's userData): the context that owns the endpoint, and the
// endpoint.
struct EndpointBinding {
  class BindingContext* context = nullptr;
  const RemotingEndpoint* endpoint = nullptr;
};

}  // namespace zun
