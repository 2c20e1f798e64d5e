// Plugin modules as DLLs, through LoadLibraryW; paths arrive as UTF-8.
#include "host/core/module_library.h"

#include <windows.h>

#include <string>

namespace zun::host {

namespace {

std::wstring Widen(const std::string& text) {
  // Passing -1 makes the count include the terminating NUL. A result of 0 means the conversion
  // failed; the empty string is then handed to LoadLibraryW, which fails.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), length);
  // Drops the terminator that the count included: "ab" gives length 3 and is resized to 2.
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::string LastErrorText() {
  const DWORD code = GetLastError();
  char* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and writes its address into `text`, which
  // is why its address is cast and the buffer is freed with LocalFree.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                          FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text != nullptr ? std::string(text, length) : std::string();
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  // The numeric code is always appended, so the text is never empty even when FormatMessageA found
  // nothing, e.g. " (error 5)".
  return message + " (error " + std::to_string(code) + ")";
}

}  // namespace

Expected<void*> OpenModuleLibrary(const std::string& path) {
  HMODULE library = LoadLibraryW(Widen(path).c_str());
  if (library == nullptr) return Failure{LastErrorText()};
  return reinterpret_cast<void*>(library);
}

void* FindModuleEntry(void* library, const std::string& name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name.c_str()));
}

}  // namespace zun::host
