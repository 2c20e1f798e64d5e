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
#include "remoting/argument_location.h"
#include "remoting/http_method.h"

namespace zun {

struct ArgumentSpec {
  std::string_view name{};
  ArgumentLocation location = ArgumentLocation::Any;
  std::string_view description{};
  // A missing (empty) value keeps the parameter's default instead of failing.
  bool optional = false;
  // What the API description shows instead of the type derived from C++.
  BindingTypeRef publishedType{};
};

inline ArgumentSpec ArgumentAt(ArgumentLocation location, std::string_view name, std::string_view description) {
  ArgumentSpec spec;
  spec.name = name;
  spec.location = location;
  spec.description = description;
  return spec;
}

// Shorthands, one per location.
inline ArgumentSpec Anywhere(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::Any, name, description);
}
inline ArgumentSpec InQuery(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::Query, name, description);
}
inline ArgumentSpec InPath(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::Path, name, description);
}
inline ArgumentSpec DirectOnly(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::DirectOnly, name, description);
}
inline ArgumentSpec InHeader(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::Header, name, description);
}
inline ArgumentSpec InBody(std::string_view name, std::string_view description = {}) {
  return ArgumentAt(ArgumentLocation::Body, name, description);
}

struct FunctionSpec {
  std::string_view name{};
  HttpMethod method = HttpMethod::None;  // None: any method
  std::string_view methodName{};           // with HttpMethod::Other
  std::string_view path{};                 // path template; empty: the function's name
  // One per parameter of the C++ function, in order, leaving out the
  // RemotingRequest and ResponseSettings parameters.
  std::vector<ArgumentSpec> arguments{};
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
