// HTTP method codes of requests and endpoints.
#pragma once

#include <cstdint>

#include "boundary/request_method.h"

namespace zun {

enum class HttpMethod : uint32_t {
  None = 0,  // in an endpoint: any method; in a request: every unknown code
  Delete = 1,
  Get = 2,
  Head = 3,
  Options = 4,
  Patch = 5,
  Post = 6,
  Put = 7,
  Other = 8,  // the method travels by name beside the code
};

// "DELETE" ... "PUT" for codes 1 to 7; the empty text for every other code.
[[nodiscard]] inline const char* HttpMethodName(HttpMethod method) {
  return RequestMethodName(static_cast<uint32_t>(method));
}

// A request's method word as a code: 1 to 8 kept, anything else None.
[[nodiscard]] inline HttpMethod HttpMethodOfRequest(uint32_t code) {
  return static_cast<HttpMethod>(RequestMethodCode(code));
}

}  // namespace zun
