// The texts of body decoding that are not a reader's own.
#pragma once

#include "formats/msgpack_messages.h"

namespace zun {

// The content type names none of the body formats.
inline constexpr const char* kUnsupportedBodyContentType = "Unsupported body content type";

}  // namespace zun
