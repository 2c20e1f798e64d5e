// The boundary's codes as the OpenAPI writer compares them with the words of
// the API description records: each is the word of its named code.
#pragma once

#include <cstdint>

#include "boundary/wire_codes.h"

namespace zun::host::openapi_codes {

// Each value is computed at compile time, so the writer compares the records' raw words with these
// directly, with no conversion at run time.
inline constexpr uint32_t kNone = WireWord(NativeTypeCode::None);
inline constexpr uint32_t kBool = WireWord(NativeTypeCode::Bool);
inline constexpr uint32_t kInt8 = WireWord(NativeTypeCode::Int8);
inline constexpr uint32_t kUint8 = WireWord(NativeTypeCode::UInt8);
inline constexpr uint32_t kInt16 = WireWord(NativeTypeCode::Int16);
inline constexpr uint32_t kUint16 = WireWord(NativeTypeCode::UInt16);
inline constexpr uint32_t kInt32 = WireWord(NativeTypeCode::Int32);
inline constexpr uint32_t kUint32 = WireWord(NativeTypeCode::UInt32);
inline constexpr uint32_t kInt64 = WireWord(NativeTypeCode::Int64);
inline constexpr uint32_t kUint64 = WireWord(NativeTypeCode::UInt64);
inline constexpr uint32_t kFloat = WireWord(NativeTypeCode::Float);
inline constexpr uint32_t kDouble = WireWord(NativeTypeCode::Double);
inline constexpr uint32_t kString = WireWord(NativeTypeCode::String);
// These match the words WriteWebhook passes: Struct for a declared event's payload, Object for an
// undeclared one.
inline constexpr uint32_t kObject = WireWord(NativeTypeCode::Object);
inline constexpr uint32_t kBlob = WireWord(NativeTypeCode::ByteArray);
inline constexpr uint32_t kVector = WireWord(NativeTypeCode::Vector);
inline constexpr uint32_t kEnum = WireWord(NativeTypeCode::Enum);
inline constexpr uint32_t kStruct = WireWord(NativeTypeCode::Struct);
inline constexpr uint32_t kCallback = WireWord(NativeTypeCode::Callback);
inline constexpr uint32_t kMap = WireWord(NativeTypeCode::Map);

// The words of the argument locations; kAnywhere is the word of ArgumentLocation::Any, the
// location SortArguments assumes for an argument with no entry.
inline constexpr uint32_t kAnywhere = WireWord(ArgumentLocation::Any);
inline constexpr uint32_t kQuery = WireWord(ArgumentLocation::Query);
inline constexpr uint32_t kPath = WireWord(ArgumentLocation::Path);
inline constexpr uint32_t kDirectOnly = WireWord(ArgumentLocation::DirectOnly);
inline constexpr uint32_t kHeader = WireWord(ArgumentLocation::Header);
inline constexpr uint32_t kBody = WireWord(ArgumentLocation::Body);

// 1-7 name their method; the last code carries the method by name.
inline constexpr uint32_t kAnyMethod = WireWord(HttpMethod::None);
// HttpMethod::Put is the last named method, so its word closes the range the comment above gives.
inline constexpr uint32_t kLastNamedMethod = WireWord(HttpMethod::Put);
// The word of HttpMethod::Other, the case Place lists under "method given by name".
inline constexpr uint32_t kMethodByName = WireWord(HttpMethod::Other);

}  // namespace zun::host::openapi_codes
