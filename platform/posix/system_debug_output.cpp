// Linux has no debugger output channel: text goes to standard error when the
// environment variable ZUN_DEBUG_OUTPUT is "stderr" and is dropped otherwise.
#include "platform/system_debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zun::platform {

namespace {
bool GoesToStandardError() {
  static const bool enabled = [] {
    const char* setting = std::getenv("ZUN_DEBUG_OUTPUT");
    return setting != nullptr && std::strcmp(setting, "stderr") == 0;
  }();
  return enabled;
}
}  // namespace

void WriteSystemDebugText(const char* text) {
  if (GoesToStandardError()) std::fputs(text, stderr);
}

}  // namespace zun::platform
