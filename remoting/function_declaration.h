// How a function is published: its name, route, arguments and descriptive
// texts, as plain structs written where the function is registered:
//
//   {.name = "GetParty", .method = HttpMethod::Get, .path = "/v1/parties/{partyId}",
//    .arguments = {InPath("partyId", "Id of the party")},
//    .description = "The party with this id"}
#pragma once

#include <string_view>
#include <vector>

#include "binding/binding_type_ref.h"
#include "boundary/wire_codes.h"

namespace zun {

struct ArgumentDeclaration {
  std::string_view name{};
  ArgumentLocation location = ArgumentLocation::Any;
  std::string_view description{};
  // A missing (empty) value keeps the parameter's default instead of failing.
  bool optional = false;
  // What the API description shows instead of the type derived from C++.
  BindingTypeRef publishedType{};
};

inline ArgumentDeclaration ArgumentAt(ArgumentLocation location, std::string_view name,
                                      std::string_view description) {
  ArgumentDeclaration declaration;
  declaration.name = name;
  declaration.location = location;
  declaration.description = description;
  return declaration;
}

// Shorthands, one per location.
inline ArgumentDeclaration Anywhere(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::Any, name, description);
}
inline ArgumentDeclaration InQuery(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::Query, name, description);
}
inline ArgumentDeclaration InPath(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::Path, name, description);
}
inline ArgumentDeclaration DirectOnly(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::DirectOnly, name, description);
}
inline ArgumentDeclaration InHeader(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::Header, name, description);
}
inline ArgumentDeclaration InBody(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::Body, name, description);
}

struct FunctionDeclaration {
  std::string_view name{};
  HttpMethod method = HttpMethod::None;  // None: any method
  std::string_view methodName{};         // with HttpMethod::Other
  std::string_view path{};               // path template; empty: the function's name
  // One per parameter of the C++ function, in order, leaving out the
  // RemotingRequest and ResponseSettings parameters.
  std::vector<ArgumentDeclaration> arguments{};
  std::string_view description{};
  std::string_view help{};
  std::vector<std::string_view> tags{};
  bool threadSafe = false;
  // The function starts an operation whose outcome is its return type, which
  // should be a registered record.
  bool async = false;
  // What the API description shows instead of the return type derived from C++.
  BindingTypeRef publishedReturns{};
};

}  // namespace zun
