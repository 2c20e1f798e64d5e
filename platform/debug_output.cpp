// Debugger output channel with a replaceable handler; without one, text goes
// to the system's own debug output (platform/system_debug_output.h).
#include "platform/debug_output.h"

#include "platform/critical_section.h"
#include "platform/system_debug_output.h"

namespace zun::platform {

namespace {

struct Channel {
  CriticalSection mutex;
  DebugOutputHandler handler = nullptr;
  void* context = nullptr;
};

Channel& TheChannel() {
  static Channel channel;
  return channel;
}

}  // namespace

void OutputDebugText(const char* text) {
  if (text == nullptr) return;
  Channel& channel = TheChannel();
  CriticalSectionGuard lock(channel.mutex);
  if (channel.handler != nullptr) {
    channel.handler(text, channel.context);
  } else {
    WriteSystemDebugText(text);
  }
}

void SetDebugOutputHandler(DebugOutputHandler handler, void* context) {
  Channel& channel = TheChannel();
  CriticalSectionGuard lock(channel.mutex);
  channel.handler = handler;
  channel.context = context;
}

}  // namespace zun::platform
