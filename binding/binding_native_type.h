// Codes of the native types of members, arguments and return types, and the
// type names by which messages show them.
#pragma once

#include <cstdint>

#include "boundary/wire_codes.h"

namespace zun {

// The wire's native type codes, under the name the binding has always used:
// one enumeration, so a code never needs translating between the two.
//   None: no type (an unset published type, or no element type); Object: a
//   BindingProperty; ByteArray: a vector of bytes; Map: a hash map from
//   string to the element type.
using BindingNativeType = NativeTypeCode;

// "bool", "int8", ... "map"; "" for 0 and for any code outside 1..19: the
// wire's names of the codes.
[[nodiscard]] constexpr const char* BindingNativeTypeName(BindingNativeType code) {
  return NativeTypeName(code);
}

}  // namespace zun
