// The runtime is the process's shared C++ library: its reserve serves every
// module and the core alike, and stays.
#include "platform/runtime_reserve.h"

namespace zun::platform {

void ReleaseRuntimeReserveAtUnload() {}

}  // namespace zun::platform
