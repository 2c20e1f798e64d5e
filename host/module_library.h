// A plugin module file opened as the system's shared library, and the
// entries it exports. Modules stay loaded until the process ends, as the
// core keeps them, unless a reload retires one and closes it.
#pragma once

#include <string>

namespace zun::host {

// The opened module; null with `error` set when it cannot be opened.
[[nodiscard]] void* OpenModuleLibrary(const std::string& path, std::string& error);

// The address of the exported entry `name`; null when there is none.
[[nodiscard]] void* FindModuleEntry(void* library, const std::string& name);

// Closes the module; nothing of it may run or be used afterwards.
void CloseModuleLibrary(void* library);

}  // namespace zun::host
