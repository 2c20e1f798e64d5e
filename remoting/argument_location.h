// Where a function argument may be filled from in a request. Every location
// also accepts a direct argument.
#pragma once

#include <cstdint>

namespace zun {

enum class ArgumentLocation : uint32_t {
  Any = 0,  // header, path parameter, query parameter
  Query = 1,
  Path = 2,
  DirectOnly = 3,  // only a direct argument; passed on to the core as it is
  Header = 4,
  Body = 5,  // the request body
};

}  // namespace zun
