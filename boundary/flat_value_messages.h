// Texts of the failures met while converting flat values from the core.
#pragma once

namespace zun::messages {

// In each text, %1 takes the path that names the value being filled, and the later numbered marks
// take the details that the message cites.
inline constexpr const char* kFlatIncompatibleKind =
    "Couldn't assign value to '%1' of type object because the input is of an incompatible type '%2'.";
inline constexpr const char* kFlatNullEntries =
    "Couldn't assign value to '%1' because the input %2 has %3 entries at a null address.";
// This covers an input whose entry count is larger than memory could ever hold.
inline constexpr const char* kFlatTooManyEntries =
    "Couldn't assign value to '%1' because the input %2 claims more entries (%3) than memory can hold.";
// %2 is the deepest nesting the readers accept.
inline constexpr const char* kFlatTooDeep =
    "Couldn't assign value to '%1' because the input is nested deeper than %2 levels.";
inline constexpr const char* kFlatUnnamedField =
    "Couldn't assign value to '%1' because a field of the input structure has no name.";

}  // namespace zun::messages
