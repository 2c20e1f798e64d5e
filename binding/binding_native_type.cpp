// Type names of the native type codes.
#include "binding/binding_native_type.h"

namespace zun {

namespace {

// Indexed by the numeric value of a type code, so the order must follow the codes; entry 0 is the
// name of None.
constexpr const char* kNativeTypeNames[] = {
    "",      "bool",   "int8",   "uint8",  "int16", "uint16", "int32", "uint32", "int64",    "uint64",
    "float", "double", "string", "object", "blob",  "vector", "enum",  "struct", "callback", "map",
};

}  // namespace

const char* BindingNativeTypeName(BindingNativeType code) {
  const auto index = static_cast<uint32_t>(code);
  // Any code past the end of the table, such as 20, gets the empty name instead of a read beyond
  // the array.
  if (index >= sizeof kNativeTypeNames / sizeof kNativeTypeNames[0]) {
    return "";
  }
  return kNativeTypeNames[index];
}

}  // namespace zun
