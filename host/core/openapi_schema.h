// JSON Schema for the values of an API description: how native type codes map
// to schema types, formats and bounds, and the component names of the
// described records and enumerations (records closed, enumerations as string
// enums of their names).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/core/flat_json.h"

namespace zun {
struct ApiDescription;
struct ApiType;
}  // namespace zun

namespace zun::host {

using OpenApiWriter = PrettyJsonWriter;

// The shared error answer, {"error": text}, under this components key.
inline constexpr const char* kErrorSchemaKey = "zun.Error";

// The components/schemas key of every described type: its name with each
// character outside [A-Za-z0-9._-] made "_", and "_2", "_3"... where two
// names (or the error schema's key) would meet.
class SchemaNames {
 public:
  explicit SchemaNames(const ApiDescription& description);
  // The key of the described type of this name; null when none is described.
  [[nodiscard]] const std::string* Find(const char* typeName) const;

 private:
  std::map<std::string, std::string> keys_;
};

// One value's schema object: `type` the word of a native type code,
// `elementType` that of a vector's or map's elements (a word past the last
// code is no type), `typeName` the described record or
// enumeration it refers to ("" for none), `description` written when set.
void WriteValueSchema(OpenApiWriter& writer, uint32_t type, uint32_t elementType, const char* typeName,
                      const char* description, const SchemaNames& names);

// A described type's component schema.
void WriteTypeComponent(OpenApiWriter& writer, const ApiType& type, const SchemaNames& names);

void WriteErrorSchema(OpenApiWriter& writer);

}  // namespace zun::host
