// Request method names.
#include "boundary/request_method.h"

#include <array>

namespace zun {

namespace {
// Indexed by a method's wire word; index 0 holds the empty text.
constexpr std::array<const char*, 8> kMethodNames = {"",        "DELETE", "GET",  "HEAD",
                                                     "OPTIONS", "PATCH",  "POST", "PUT"};
}  // namespace

const char* HttpMethodName(HttpMethod method) {
  const uint32_t word = WireWord(method);
  // Any word past the table, including 8 (the method that travels by name), also gives the empty
  // text.
  return word < kMethodNames.size() ? kMethodNames[word] : "";
}

HttpMethod HttpMethodOfName(std::string_view name) {
  // The search starts at Delete's word, so the empty entry at index 0 never matches, and an empty
  // name gives Other.
  for (uint32_t word = WireWord(HttpMethod::Delete); word < kMethodNames.size(); ++word) {
    if (name == kMethodNames[word]) return static_cast<HttpMethod>(word);
  }
  return HttpMethod::Other;
}

}  // namespace zun
