// Loads zun-parties.dll like the core does (LoadLibraryW, GetProcAddress),
// performs the handshake, prints what came back, unloads the plugin and frees
// the DLL. Usage: zun-loader [MODULE] [MAJOR.MINOR.PATCH] [ENTRY]; the module
// defaults to zun-parties.dll beside this program, the entry to
// load_zun_parties (a plugin module of another name exports load_<its short name>).
#include <windows.h>

#include <cstdio>
#include <string>

#include "boundary/plugin_callbacks.h"
#include "boundary/plugin_handshake.h"

namespace {

struct CoreVersion {
  unsigned major = 18;
  unsigned minor = 0;
  unsigned patch = 0;
};

bool ParseVersion(const char* text, CoreVersion& version) {
  return std::sscanf(text, "%u.%u.%u", &version.major, &version.minor, &version.patch) == 3;
}

// GetModuleFileNameW gives this program's own path; the DLL is expected in the same folder, and
// either slash counts as a separator.
std::wstring DefaultModulePath() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  const size_t separator = path.find_last_of(L"\\/");
  const std::wstring dir = separator == std::wstring::npos ? L"." : path.substr(0, separator);
  return dir + L"\\zun-parties.dll";
}

// Converts from the active ANSI code page in two passes: the first call returns the needed length
// including the terminating NUL, the second fills the buffer, and the resize drops that NUL. When
// conversion fails the length is 0, so one slot is kept and the resize leaves an empty string.
std::wstring Widen(const char* text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

}  // namespace

int main(int argc, char** argv) {
  const std::wstring module = argc > 1 ? Widen(argv[1]) : DefaultModulePath();
  CoreVersion core;
  if (argc > 2 && !ParseVersion(argv[2], core)) {
    std::fprintf(stderr, "usage: zun-loader [MODULE] [MAJOR.MINOR.PATCH] [ENTRY]\n");
    return 2;
  }
  HMODULE library = LoadLibraryW(module.c_str());
  if (library == nullptr) {
    // Only GetLastError's numeric code is printed; no message text is looked up.
    std::fprintf(stderr, "cannot load %ls: error %lu\n", module.c_str(), GetLastError());
    return 1;
  }
  const char* entry = argc > 3 ? argv[3] : "load_zun_parties";
  // GetProcAddress returns a FARPROC, which passes through void* on its way to the entry-point
  // type.
  auto load = reinterpret_cast<LoadZunPartiesFn>(reinterpret_cast<void*>(GetProcAddress(library, entry)));
  if (load == nullptr) {
    std::fprintf(stderr, "%ls exports no %s\n", module.c_str(), entry);
    return 1;
  }
  // As in the Linux loader: the version goes in, the four null fields are for the entry point to
  // fill, and a null plugin afterwards means a refusal.
  zun::PluginHandshake handshake{core.major, core.minor, core.patch, nullptr, nullptr, nullptr, nullptr};
  load(&handshake);
  std::printf("core plugin API %u.%u.%u\n", core.major, core.minor, core.patch);
  if (handshake.plugin == nullptr) {
    std::printf("handshake refused: the plugin is not compatible with this core\n");
    // There is no plugin to unload on this path, so only the DLL is freed before exiting with 3.
    FreeLibrary(library);
    return 3;
  }
  // Each version field is cast to unsigned so the arguments match %u.
  std::printf("plugin '%s' speaks plugin API %u.%u.%u\n", handshake.name,
              static_cast<unsigned>(handshake.apiVersionMajor),
              static_cast<unsigned>(handshake.apiVersionMinor),
              static_cast<unsigned>(handshake.apiVersionPatch));
  std::printf("callbacks %s, API description %s\n", handshake.callbacks ? "present" : "missing",
              handshake.apiDescription ? "present" : "missing");
  zun::PluginMemoryStats stats{};
  handshake.callbacks->GetMemoryStats(handshake.plugin, &stats);
  // Cast to unsigned for the same reason, so each argument matches %u.
  std::printf("allocations so far %u, live bytes at peak %u\n", static_cast<unsigned>(stats.words[6]),
              static_cast<unsigned>(stats.words[0]));
  handshake.callbacks->Unload(handshake.plugin);
  // The order matters: Unload runs code that lives in the DLL, so FreeLibrary may only come after
  // it returns.
  FreeLibrary(library);
  std::printf("unloaded\n");
  return 0;
}
