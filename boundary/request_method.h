// The names of request methods and their codes.
#pragma once

#include <cstdint>
#include <string_view>

#include "boundary/wire_codes.h"

namespace zun {

// "DELETE", "GET", "HEAD", "OPTIONS", "PATCH", "POST", "PUT" for their codes;
// the empty text for every other code.
[[nodiscard]] const char* HttpMethodName(HttpMethod method);
[[nodiscard]] inline const char* RequestMethodName(uint32_t method) {
  return HttpMethodName(CodeOfWord(method, kLastHttpMethod));
}

// A record's method word as a code: 1 to 8 kept, anything else None.
[[nodiscard]] inline HttpMethod HttpMethodOfRequest(uint32_t word) {
  return CodeOfWord(word, kLastHttpMethod);
}
[[nodiscard]] inline uint32_t RequestMethodCode(uint32_t word) { return WireWord(HttpMethodOfRequest(word)); }

// The code of a method name: "DELETE" ... "PUT" their own, any other name
// Other (it travels by name).
[[nodiscard]] HttpMethod HttpMethodOfName(std::string_view name);

// The method a request names: its name beside the code Other (when given),
// the code's name otherwise.
[[nodiscard]] inline std::string_view RequestMethodText(uint32_t word, const char* methodName) {
  if (HttpMethodOfRequest(word) == HttpMethod::Other && methodName != nullptr) return methodName;
  return RequestMethodName(word);
}

}  // namespace zun
