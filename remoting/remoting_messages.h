// Every text the request dispatcher reports, in one place. %1, %2, %3 are
// filled by FormatText; each constant says with what.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/body_messages.h"

namespace zun {

// The route of the endpoint does not match the request; sent with status 404.
inline constexpr const char* kInvalidFunction = "Invalid function";
inline constexpr uint32_t kInvalidFunctionStatus = 404;

// %1: the argument's name (for an unnamed direct argument its position);
// %2: the function's name.
inline constexpr const char* kUnknownArgument = "Unknown argument '%1' for '%2'.";
// %1: the argument's name; %2: the function's name.
inline constexpr const char* kInvalidArgumentLocation =
    "Argument '%1' for '%2' was specified in an invalid location.";
// %1: the member-path segment.
inline constexpr const char* kIndexIncorrectFormat = "Index %1 is in an incorrect format";
inline constexpr const char* kIndexOutOfRange = "Index %1 is out of range";
// %1: the argument's name; %2: the function's name; %3: the limit.
inline constexpr const char* kMemberPathTooDeep =
    "Member path of argument '%1' for '%2' is deeper than the limit of %3 levels.";
// %1: the argument's name.
inline constexpr const char* kExpectedValue = "Expected value for argument '%1'.";
// %1: the function's name.
inline constexpr const char* kFunctionNotCallable = "Function '%1' has no invoker.";

// An exception reached the request entry (an allocation failure while
// binding or decoding, or a throwing invoker); %1: what it says.
inline constexpr const char* kRequestNotHandled = "The request could not be handled: %1";
// %1 of kRequestNotHandled for an exception that says nothing.
inline constexpr const char* kUnknownException = "unknown exception";

// %1: the parameter (argument name, or the last member-path segment);
// %2: the function's name; %3: the reader's message.
inline constexpr const char* kCannotDeserializeMessagePack =
    "Couldn't deserialize MessagePack value for parameter '%1' of '%2': %3";
inline constexpr const char* kCannotDeserializeJson =
    "Couldn't deserialize JSON value for parameter '%1' of '%2': %3";
inline constexpr const char* kCannotDeserializeYaml =
    "Couldn't deserialize YAML value for parameter '%1' of '%2': %3";

// Body failures besides the readers' own messages (formats/body_messages.h):
// kUnsupportedBodyContentType, "Unsupported body content type", and
// kMessagePackExtraData, "Extra MessgePack data found in body".

// Member-path indexes grow a collection up to the index, so they stay below
// this bound, and so do the elements all indexes of one request add: a
// request may not make the plugin allocate gigabytes.
inline constexpr uint32_t kMemberIndexLimit = 65536;

}  // namespace zun
