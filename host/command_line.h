// zun-host's command line: the command, its options and the plugins.
//
//   zun-host [--core-version X.Y.Z] [--log-level okay|warn|error] COMMAND ...
//     describe [--json] PLUGIN...
//     call [-H name:value]... [--content-type T --body FILE] METHOD PATH PLUGIN...
//     serve [--port N] [--max-body BYTES] [--max-headers BYTES] PLUGIN...
//     openapi [--plugin NAME] PLUGIN...
//   --entry NAME before a PLUGIN names that module's load entry.
// Options may stand anywhere after the program name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/function_call.h"
#include "host/plugin_module.h"

namespace zun::host {

inline constexpr int kDefaultPort = 8765;
inline constexpr size_t kDefaultMaxBody = 1u << 20;
inline constexpr size_t kDefaultMaxHeaders = 8u << 10;

struct CommandLine {
  std::string command;  // describe, call, serve, openapi
  CoreVersion core;
  int logLevel = 0;
  std::vector<PluginSpec> plugins;
  // describe
  bool json = false;
  // call
  HeaderList headers;
  std::string contentType;
  std::string bodyFile;  // "-": standard input
  std::string method;
  std::string path;
  // serve
  int port = kDefaultPort;  // 0: any free port
  size_t maxBody = kDefaultMaxBody;
  size_t maxHeaders = kDefaultMaxHeaders;
  // openapi: the plugin described; empty when only one is loaded
  std::string pluginName;
};

// False with `error` set on a usage error.
[[nodiscard]] bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& line,
                                    std::string& error);

}  // namespace zun::host
