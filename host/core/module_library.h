// A plugin module file opened as the system's shared library, and the
// entries it exports. Modules stay loaded until the process ends, as the
// core keeps them.
#pragma once

#include <string>

#include "host/core/expected.h"

namespace zun::host {

// The opened module, or the system's reason why it cannot be opened.
[[nodiscard]] Expected<void*> OpenModuleLibrary(const std::string& path);

// The address of the exported entry `name`; null when there is none.
[[nodiscard]] void* FindModuleEntry(void* library, const std::string& name);

}  // namespace zun::host
