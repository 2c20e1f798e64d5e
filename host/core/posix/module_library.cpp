// Plugin modules as shared objects, through dlopen.
#include "host/core/module_library.h"

#include <dlfcn.h>

namespace zun::host {

Expected<void*> OpenModuleLibrary(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return Failure{dlerror()};
  return library;
}

void* FindModuleEntry(void* library, const std::string& name) { return dlsym(library, name.c_str()); }

}  // namespace zun::host
