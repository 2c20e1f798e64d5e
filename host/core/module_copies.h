// The private copies a watching host loads its modules from, in a folder of
// its own under the system's temporary folder. Loading a copy leaves the
// original free: a build may overwrite or replace it while the copy serves
// (a loaded DLL cannot be overwritten on Windows), and every copy has a path
// of its own, so the system never hands back a library it already has open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "host/core/expected.h"

namespace zun::host {

class ModuleCopies {
 public:
  ModuleCopies();
  ~ModuleCopies();  // removes the folder and whatever is left in it
  ModuleCopies(const ModuleCopies&) = delete;
  ModuleCopies& operator=(const ModuleCopies&) = delete;

  // Copies `original` to a new file of the folder ("name-N.ext"); its path.
  [[nodiscard]] Expected<std::string> Make(const std::string& original);
  // Removes a copy whose library is closed.
  static void Remove(const std::string& copy);

  [[nodiscard]] const std::filesystem::path& Folder() const { return folder_; }

 private:
  std::filesystem::path folder_;  // empty when none could be made
  uint64_t made_ = 0;
};

}  // namespace zun::host
