// Plugin modules as shared objects, through dlopen.
#include "host/module_library.h"

#include <dlfcn.h>

namespace zun::host {

// RTLD_NOW resolves every symbol while opening, so a module with an unresolved reference fails
// here; RTLD_LOCAL keeps its symbols from serving modules loaded later.
void* OpenModuleLibrary(const std::string& path, std::string& error) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) error = dlerror();
  return library;
}

void* FindModuleEntry(void* library, const std::string& name) { return dlsym(library, name.c_str()); }

void CloseModuleLibrary(void* library) {
  if (library != nullptr) dlclose(library);
}

}  // namespace zun::host
