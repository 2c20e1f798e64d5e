// zun-host call: routes one request in process and prints "status N", then
// the result as JSON (pretty), the text or streamed bytes, or the error
// text. Exit status 0 on success, 1 on an error response (a failed function
// or a status of 400 and above).
#pragma once

#include <cstdio>
#include <string>

#include "host/core/function_call.h"

namespace zun::host {

class PluginHost;

// Reads the body file ("-" for standard input); false when it cannot.
[[nodiscard]] bool ReadBodyFile(const std::string& path, std::string& body);

// Prints `answer` as call does; the exit status.
int PrintCallAnswer(std::FILE* out, const HostResponse& answer);

}  // namespace zun::host
