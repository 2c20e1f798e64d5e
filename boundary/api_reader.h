// Reading the flat API description as a core or host does: walking its
// linked arrays, a function's route and argument locations, and the names
// and display texts of its codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "boundary/api_description.h"
#include "boundary/wire_codes.h"

namespace zun {

// Visits `visit(record, index)` for each record of a linked array, trusting
// neither the count nor the links alone.
template <typename Record, typename Visit>
void ForEachApiRecord(const Record* first, uint32_t count, Visit visit) {
  const Record* record = first;
  for (uint32_t index = 0; index < count && record != nullptr; ++index, record = record->next) {
    visit(*record, index);
  }
}

// A record's text: null reads as the empty text.
[[nodiscard]] inline const char* ApiText(const char* text) { return text != nullptr ? text : ""; }

// The template a function is reached by: its path template, or its name when
// the template is empty.
[[nodiscard]] std::string_view FunctionRouteTemplate(const ApiFunction& function);

// The function's method code; a code past the last reads as None (any).
[[nodiscard]] HttpMethod FunctionMethod(const ApiFunction& function);

// "DELETE" ... "PUT" for their codes, "*" for None (any method), and the
// given name for Other.
[[nodiscard]] std::string MethodLabel(HttpMethod method, std::string_view methodName);

// The location of each argument in order; arguments without a location
// record, and unknown codes, read as Any.
[[nodiscard]] std::vector<ArgumentLocation> FunctionArgumentLocations(const ApiFunction& function);

// NativeTypeName (wire_codes.h) of a record's word.
[[nodiscard]] inline const char* NativeTypeNameOfWord(uint32_t word) {
  return NativeTypeName(CodeOfWord(word, kLastNativeTypeCode));
}

// "any", "query", "path", "direct", "header", "body".
[[nodiscard]] const char* ArgumentLocationName(ArgumentLocation location);

// A type as people read it: "uint64", "vector<Party>", "map<string, int32>",
// "enum PartyPrivacy", "Party"; "none" for no type.
[[nodiscard]] std::string TypeDisplayText(uint32_t type, uint32_t elementType, const char* typeName);

}  // namespace zun
