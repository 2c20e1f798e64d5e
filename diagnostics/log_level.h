// Severity of a log message, and its six-character label. The levels and
// their names are the wire's (boundary/wire_codes.h): a plugin hands the
// level to the core with each line, and a host shows it by that name.
#pragma once

#include "boundary/wire_codes.h"

namespace zun {

// "  OKAY", "  WARN", " ERROR", "ALWAYS"; "   ???" for a value outside the enumeration.
[[nodiscard]] const char* LogLevelLabel(LogLevel level);

}  // namespace zun
