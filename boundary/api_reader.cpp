// The API description's reader: routes, locations and the texts of codes.
#include "boundary/api_reader.h"

#include <array>

#include "boundary/request_method.h"

namespace zun {

namespace {

// Indexed by an argument location's wire word: 0 is "any" and 1 to 5 follow in the order of the
// codes, so the array has one entry more than the last code's word.
constexpr std::array<const char*, WireWord(kLastArgumentLocation) + 1> kLocationNames = {
    "any", "query", "path", "direct", "header", "body"};

// The element of a vector or map: its registered type, or its native type.
std::string ElementText(uint32_t elementType, const char* typeName) {
  // ApiText turns a null name into "", so the dereference is always valid. A non-empty registered
  // name wins over the element word: typeName "Party" gives "Party" whatever elementType holds,
  // and an empty name falls back to the native name of elementType.
  return *ApiText(typeName) != '\0' ? typeName : NativeTypeNameOfWord(elementType);
}

}  // namespace

std::string_view FunctionRouteTemplate(const ApiFunction& function) {
  const char* pathTemplate = ApiText(function.pathTemplate);
  // For a function named "GetParty" with an empty path template, the route is "GetParty". Both
  // texts live as long as the plugin, so the returned view stays valid.
  return *pathTemplate != '\0' ? pathTemplate : ApiText(function.name);
}

HttpMethod FunctionMethod(const ApiFunction& function) { return HttpMethodOfRequest(function.method); }

std::string MethodLabel(HttpMethod method, std::string_view methodName) {
  // None stands for any method.
  if (method == HttpMethod::None) return "*";
  // Other carries no fixed name; the caller passes the function's own methodName.
  if (method == HttpMethod::Other) return std::string(methodName);
  return HttpMethodName(method);
}

std::vector<ArgumentLocation> FunctionArgumentLocations(const ApiFunction& function) {
  // Every argument starts as Any, so arguments without a location record keep Any.
  // ForEachApiRecord stops at argumentCount, so index never passes the vector's end even when the
  // chain is longer.
  std::vector<ArgumentLocation> locations(function.argumentCount, ArgumentLocation::Any);
  ForEachApiRecord(function.argumentLocations, function.argumentCount,
                   [&](const ApiArgumentLocation& location, uint32_t index) {
                     locations[index] = CodeOfWord(location.location, kLastArgumentLocation);
                   });
  return locations;
}

const char* ArgumentLocationName(ArgumentLocation location) {
  const uint32_t word = WireWord(location);
  // A word past the table's last entry reads as "any" instead of indexing outside the array.
  return word < kLocationNames.size() ? kLocationNames[word] : "any";
}

std::string TypeDisplayText(uint32_t type, uint32_t elementType, const char* typeName) {
  const std::string name = ApiText(typeName);
  // typeName does double duty. For Vector and Map it names the element; for Enum and Struct it
  // names the type itself.
  switch (CodeOfWord(type, kLastNativeTypeCode)) {
    case NativeTypeCode::Vector:
      // Type Vector with typeName "Party" gives "vector<Party>". With an empty name and an element
      // word, it gives "vector<" plus that word's native name plus ">".
      return "vector<" + ElementText(elementType, typeName) + ">";
    case NativeTypeCode::Map:
      return "map<string, " + ElementText(elementType, typeName) + ">";
    case NativeTypeCode::Enum:
      return name.empty() ? "enum" : "enum " + name;
    case NativeTypeCode::Struct:
      return name.empty() ? "struct" : name;
    case NativeTypeCode::None:
      return "none";
    default:
      return NativeTypeNameOfWord(type);
  }
}

}  // namespace zun
