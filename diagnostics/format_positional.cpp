// The positional message formatter's loop: plain text copied, "%%" collapsed,
// each placeholder parsed, its `*` integers fetched and its argument rendered
// by its kind, until the format or the buffer ends. The parts live beside
// this file: the placeholder parser, the specification's settling and limits,
// and the render routines.
#include "diagnostics/format_positional.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "diagnostics/format_placeholder_parser.h"
#include "diagnostics/format_render.h"

namespace zun {
namespace {

using format_detail::PlaceholderParser;
using format_detail::PlaceholderReferences;

// Fetches the integer of a `*` argument; false when it is out of range or has none.
[[nodiscard]] bool FetchStar(uint64_t number, const FormatArgument* arguments, const void* const* values,
                             size_t count, int32_t& integer) {
  if (number == 0 || number > count) return false;
  const FormatArgument& argument = arguments[number - 1];
  if (argument.integer == nullptr) return false;
  integer = argument.integer(values[number - 1]);
  return true;
}

struct FormatRun {
  char* buffer;
  size_t capacity;
  const FormatArgument* arguments;
  const void* const* values;
  size_t count;
  size_t written = 0;
  uint64_t counter = 1;  // the implicit argument number, shared with `*`
};

// Renders the placeholder at `cursor`; false ends the formatting.
[[nodiscard]] bool RenderPlaceholder(FormatRun& run, const char*& cursor) {
  FormatContext context;
  PlaceholderReferences references;
  PlaceholderParser parser(context, run.count, run.counter);
  if (!parser.Parse(cursor, references)) return false;
  if (references.argument > run.count) return false;
  int32_t precision = 0;
  int32_t width = 0;
  if (references.precisionArgument != 0 &&
      !FetchStar(references.precisionArgument, run.arguments, run.values, run.count, precision)) {
    return false;
  }
  if (references.widthArgument != 0 &&
      !FetchStar(references.widthArgument, run.arguments, run.values, run.count, width)) {
    return false;
  }
  if (references.widthArgument != 0) context.starValues[context.starCount++] = width;
  if (references.precisionArgument != 0) context.starValues[context.starCount++] = precision;

  const auto index = static_cast<size_t>(references.argument - 1);
  const FormatArgument& argument = run.arguments[index];
  if (argument.render == nullptr) return false;
  context.output = run.buffer + run.written;
  context.written = run.written;
  context.room = run.capacity - run.written;
  context.value = run.values[index];
  run.written += std::min(argument.render(context), context.room);
  return true;
}

}  // namespace

namespace format_kinds {
const FormatArgument kSigned32{format_detail::RenderSigned32, format_detail::Signed32Integer};
const FormatArgument kUnsigned32{format_detail::RenderUnsigned32, format_detail::Unsigned32Integer};
const FormatArgument kSigned64{format_detail::RenderSigned64, format_detail::Signed64Integer};
const FormatArgument kUnsigned64{format_detail::RenderUnsigned64, format_detail::Unsigned64Integer};
const FormatArgument kDouble{format_detail::RenderDouble, nullptr};
const FormatArgument kCString{format_detail::RenderCString, nullptr};
const FormatArgument kString{format_detail::RenderString, nullptr};
const FormatArgument kStringView{format_detail::RenderStringView, nullptr};
}  // namespace format_kinds

size_t FormatPositional(char* buffer, size_t capacity, const char* format, const FormatArgument* arguments,
                        const void* const* values, size_t count) {
  if (buffer == nullptr || capacity == 0) return 0;
  // The C library cannot report more than INT_MAX characters.
  FormatRun run{buffer, std::min<size_t>(capacity, INT_MAX), arguments, values,
                arguments == nullptr || values == nullptr ? 0 : count};
  const char* cursor = format == nullptr ? "" : format;
  while (*cursor != '\0' && run.written < run.capacity - 1) {
    if (*cursor != '%') {
      const char* stop = cursor;
      while (*stop != '\0' && *stop != '%') ++stop;
      const size_t plain = std::min(static_cast<size_t>(stop - cursor), run.capacity - 1 - run.written);
      std::memcpy(run.buffer + run.written, cursor, plain);
      run.written += plain;
      cursor += plain;
    } else if (cursor[1] == '%') {
      run.buffer[run.written++] = '%';
      cursor += 2;
    } else if (!RenderPlaceholder(run, cursor)) {
      break;
    }
  }
  const size_t end = std::min(run.written, run.capacity - 1);
  run.buffer[end] = '\0';
  return end;
}

}  // namespace zun
