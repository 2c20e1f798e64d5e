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

}  // namespace zun
