// The system's own debug output, where debug text goes when no handler is
// installed. One implementation per platform (platform/posix/, platform/windows/).
#pragma once

namespace zun::platform {

// Sends a NUL-terminated text to the system's debug output.
void WriteSystemDebugText(const char* text);

}  // namespace zun::platform
