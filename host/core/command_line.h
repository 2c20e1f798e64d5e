// zun-host's command line: the command, its options and the plugins. One
// table of options makes both the parser and the usage text (UsageText).
// Options may stand anywhere after the program name; --entry NAME before a
// PLUGIN names that module's load entry.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/core/expected.h"
#include "host/core/function_call.h"
#include "host/core/http_limits.h"
#include "host/core/plugin_module.h"

namespace zun::host {

inline constexpr int kDefaultPort = 8765;

struct CommandLine {
  std::string command;  // describe, call, serve, openapi; "help" for --help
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
  HttpLimits limits;
  // openapi: the plugin described; empty when only one is loaded
  std::string pluginName;
};

// The command line, or the usage error that refuses it.
[[nodiscard]] Expected<CommandLine> ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text, generated from the table of options.
[[nodiscard]] std::string UsageText();

}  // namespace zun::host
