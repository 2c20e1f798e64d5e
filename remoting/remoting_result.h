// The outcome of one call: the function's return value or the failure with
// its message, and the response settings the function may choose. The
// dispatcher sets none of the settings itself.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "binding/binding_result.h"
#include "boundary/wire_codes.h"
#include "remoting/response_body_source.h"

namespace zun {

struct RemotingResult {
  BindingResult result;
  uint8_t flags = 0;
  WireBodyFormat format = WireBodyFormat::Default;
  uint32_t statusCode = 0;  // 0: the core derives its answer from the error flag
  std::string text;
  std::map<std::string, std::string> headers;  // copied into the response in this order
  std::unique_ptr<ResponseBodySource> bodySource;
};

}  // namespace zun
