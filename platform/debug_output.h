// The debugger output channel: one process-wide destination for debug text.
//
// With no handler installed, text goes to the system's debug output: on
// Windows the debugger's output (dropped when no debugger listens); on Linux
// standard error when the environment variable ZUN_DEBUG_OUTPUT is "stderr",
// and nowhere otherwise. Tests install a handler to capture it.
#pragma once

namespace zun::platform {

using DebugOutputHandler = void (*)(const char* text, void* context);

// Sends a NUL-terminated text to the channel.
void OutputDebugText(const char* text);

// Replaces the channel's handler; null restores the default.
void SetDebugOutputHandler(DebugOutputHandler handler, void* context);

}  // namespace zun::platform
