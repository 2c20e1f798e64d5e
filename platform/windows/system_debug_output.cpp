// The debugger's output: the system drops the text when no debugger listens.
#include "platform/system_debug_output.h"

#include <windows.h>

namespace zun::platform {

void WriteSystemDebugText(const char* text) { OutputDebugStringA(text); }

}  // namespace zun::platform
