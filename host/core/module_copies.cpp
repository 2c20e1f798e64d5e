// Private copies of module files.
#include "host/core/module_copies.h"

#include <random>
#include <system_error>

#include "host/core/host_log.h"
#include "host/core/host_messages.h"

namespace zun::host {

namespace fs = std::filesystem;

namespace {

// A new folder with a random name; create_directory fails on one that
// exists, so two hosts never share one.
fs::path MakeFolder() {
  std::error_code failure;
  const fs::path temporary = fs::temp_directory_path(failure);
  // Without a temporary folder the copier has no folder, and every Make then fails with
  // kNoCopyFolder.
  if (failure) return {};
  std::random_device random;
  // A name already taken makes create_directory return false, and another random name is tried, up
  // to 16 times.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const fs::path folder = temporary / ("zun-host-modules-" + std::to_string(random()));
    if (fs::create_directory(folder, failure)) return folder;
  }
  return {};
}

}  // namespace

ModuleCopies::ModuleCopies() : folder_(MakeFolder()) {}

ModuleCopies::~ModuleCopies() {
  std::error_code ignored;
  // The error_code overload does not throw, so a failed removal leaves files behind rather than
  // ending the destructor with an exception.
  if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

Expected<std::string> ModuleCopies::Make(const std::string& original) {
  if (folder_.empty()) return Failure{Printf(messages::kNoCopyFolder, original.c_str())};
  const fs::path source(original);
  // made_ grows before use, so "/build/plug.dll" becomes "plug-1.dll", then "plug-2.dll"; a name
  // is never reused, even after Remove.
  const fs::path copy =
      folder_ / (source.stem().string() + "-" + std::to_string(++made_) + source.extension().string());
  std::error_code failure;
  fs::copy_file(source, copy, fs::copy_options::overwrite_existing, failure);
  if (failure) {
    // A partly written copy is removed before the failure is returned.
    Remove(copy.string());
    return Failure{Printf(messages::kCannotCopyModule, original.c_str(), failure.message().c_str())};
  }
  return copy.string();
}

void ModuleCopies::Remove(const std::string& copy) {
  std::error_code ignored;
  fs::remove(copy, ignored);
}

}  // namespace zun::host
