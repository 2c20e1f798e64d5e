// The boundary's code numbers as the OpenAPI writer reads them: native type
// codes, argument locations and request methods. They mirror the codes the
// API description records carry and are meant to give way to the boundary's
// own named codes once it has them.
#pragma once

#include <cstdint>

namespace zun::host::openapi_codes {

// Native type codes 1-19; 0 is "none".
inline constexpr uint32_t kNone = 0;
inline constexpr uint32_t kBool = 1;
inline constexpr uint32_t kInt8 = 2;
inline constexpr uint32_t kUint8 = 3;
inline constexpr uint32_t kInt16 = 4;
inline constexpr uint32_t kUint16 = 5;
inline constexpr uint32_t kInt32 = 6;
inline constexpr uint32_t kUint32 = 7;
inline constexpr uint32_t kInt64 = 8;
inline constexpr uint32_t kUint64 = 9;
inline constexpr uint32_t kFloat = 10;
inline constexpr uint32_t kDouble = 11;
inline constexpr uint32_t kString = 12;
inline constexpr uint32_t kObject = 13;
inline constexpr uint32_t kBlob = 14;
inline constexpr uint32_t kVector = 15;
inline constexpr uint32_t kEnum = 16;
inline constexpr uint32_t kStruct = 17;
inline constexpr uint32_t kCallback = 18;
inline constexpr uint32_t kMap = 19;

// Argument locations.
inline constexpr uint32_t kAnywhere = 0;
inline constexpr uint32_t kQuery = 1;
inline constexpr uint32_t kPath = 2;
inline constexpr uint32_t kDirectOnly = 3;
inline constexpr uint32_t kHeader = 4;
inline constexpr uint32_t kBody = 5;

// Request methods: 1-7 are "DELETE" ... "PUT", 8 travels by name, 0 is any.
inline constexpr uint32_t kAnyMethod = 0;
inline constexpr uint32_t kLastNamedMethod = 7;
inline constexpr uint32_t kMethodByName = 8;

}  // namespace zun::host::openapi_codes
