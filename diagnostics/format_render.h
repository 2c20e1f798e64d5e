// The render routines of the built-in argument kinds: each settles the
// placeholder's specification for its kind and writes the value into the
// placeholder's window of the output, bounded by the room left.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diagnostics/format_positional.h"

namespace zun::format_detail {

// Render routines (FormatArgument::render) of the kinds in format_kinds.
size_t RenderSigned32(FormatContext& context);
size_t RenderUnsigned32(FormatContext& context);
size_t RenderSigned64(FormatContext& context);
size_t RenderUnsigned64(FormatContext& context);
size_t RenderDouble(FormatContext& context);
size_t RenderCString(FormatContext& context);
size_t RenderString(FormatContext& context);
size_t RenderStringView(FormatContext& context);

// Integers for a `*` amount (FormatArgument::integer) of the integer kinds.
int32_t Signed32Integer(const void* value);
int32_t Unsigned32Integer(const void* value);
int32_t Signed64Integer(const void* value);
int32_t Unsigned64Integer(const void* value);

}  // namespace zun::format_detail
