// The codes the records and the core's functions carry for methods, native
// types, argument locations, body formats and log levels, and the names by
// which both sides show them: named once here, for plugins and hosts alike.
#pragma once

#include <cstdint>
#include <iterator>

namespace zun {

enum class HttpMethod : uint32_t {
  None = 0,  // in an endpoint: any method; in a request: every unknown code
  Delete = 1,
  Get = 2,
  Head = 3,
  Options = 4,
  Patch = 5,
  Post = 6,
  Put = 7,
  Other = 8,  // the method travels by name beside the code
};

// The native type codes of arguments, results and fields; 0 is no type.
enum class NativeTypeCode : uint32_t {
  None = 0,
  Bool = 1,
  Int8 = 2,
  UInt8 = 3,
  Int16 = 4,
  UInt16 = 5,
  Int32 = 6,
  UInt32 = 7,
  Int64 = 8,
  UInt64 = 9,
  Float = 10,
  Double = 11,
  String = 12,
  Object = 13,
  ByteArray = 14,
  Vector = 15,
  Enum = 16,
  Struct = 17,
  Callback = 18,
  Map = 19,
};

// Where a function argument may be filled from in a request. Every location
// also accepts a direct argument.
enum class ArgumentLocation : uint32_t {
  Any = 0,  // header, path parameter, query parameter
  Query = 1,
  Path = 2,
  DirectOnly = 3,  // only a direct argument; passed on to the core as it is
  Header = 4,
  Body = 5,  // the request body
};

// The format of a response body; the default lets the core choose.
enum class WireBodyFormat : uint32_t {
  Default = 0,
  Json = 1,
  Yaml = 2,
  MessagePack = 3,
};

// The severity a plugin gives a log line it hands to the core.
enum class LogLevel : int32_t {
  Okay = 0,    // routine progress
  Warn = 1,    // something unexpected that the framework worked around
  Error = 2,   // an operation failed
  Always = 3,  // shown whatever the level filters say
};

inline constexpr HttpMethod kLastHttpMethod = HttpMethod::Other;
inline constexpr NativeTypeCode kLastNativeTypeCode = NativeTypeCode::Map;
inline constexpr ArgumentLocation kLastArgumentLocation = ArgumentLocation::Body;
inline constexpr WireBodyFormat kLastWireBodyFormat = WireBodyFormat::MessagePack;
inline constexpr LogLevel kLastLogLevel = LogLevel::Always;

// The word a record carries for a code.
template <typename Code>
[[nodiscard]] constexpr uint32_t WireWord(Code code) {
  return static_cast<uint32_t>(code);
}

// A record's word read as a code: words past `last` become the code 0.
template <typename Code>
[[nodiscard]] constexpr Code CodeOfWord(uint32_t word, Code last) {
  return word <= WireWord(last) ? static_cast<Code>(word) : Code{};
}

// The names of the native types and of the log levels, indexed by code.
inline constexpr const char* kNativeTypeNames[] = {
    "",      "bool",   "int8",   "uint8",  "int16", "uint16", "int32", "uint32", "int64",    "uint64",
    "float", "double", "string", "object", "blob",  "vector", "enum",  "struct", "callback", "map"};
inline constexpr const char* kLogLevelNames[] = {"okay", "warn", "error", "always"};
static_assert(std::size(kNativeTypeNames) == WireWord(kLastNativeTypeCode) + 1);
static_assert(std::size(kLogLevelNames) == WireWord(kLastLogLevel) + 1);

// "bool", "int8", ... "map" for the native type codes; "" for None and for
// any code outside the enumeration.
[[nodiscard]] constexpr const char* NativeTypeName(NativeTypeCode code) {
  const uint32_t word = WireWord(code);
  return word < std::size(kNativeTypeNames) ? kNativeTypeNames[word] : "";
}

// "okay", "warn", "error", "always" for the levels' codes; nullptr for any
// other code, which each side shows in its own way.
[[nodiscard]] constexpr const char* LogLevelName(int32_t level) {
  return level >= 0 && level < static_cast<int32_t>(std::size(kLogLevelNames)) ? kLogLevelNames[level]
                                                                               : nullptr;
}

}  // namespace zun
