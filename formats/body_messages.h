// The texts of body decoding that are not a reader's own.
#pragma once

#include "formats/msgpack_messages.h"

namespace zun {

// The content type names none of the body formats.
inline constexpr const char* kUnsupportedBodyContentType = "Unsupported body content type";
// The tree of a body did not fit the memory left to the process (%1: the
// body's size in bytes).
inline constexpr const char* kBodyOutOfMemory = "Not enough memory to read a body of %1 bytes";

}  // namespace zun
