// File names of paths, the same on every platform.
#include "platform/process.h"

namespace zun::platform {

const char* FileNameOfPath(const char* path) {
  const char* name = path;
  for (const char* cursor = path; *cursor != '\0'; ++cursor) {
    if (*cursor == '/' || *cursor == '\\') name = cursor + 1;
  }
  return name;
}

}  // namespace zun::platform
