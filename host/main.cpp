// zun-host: loads plugin modules the way the core does and describes them,
// calls one of their functions, or serves them over HTTP on 127.0.0.1.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/core/call_command.h"
#include "host/core/command_line.h"
#include "host/core/describe_command.h"
#include "host/core/host_messages.h"
#include "host/core/openapi_command.h"
#include "host/core/plugin_host.h"
#include "host/http/serve_command.h"
#include "host/web/log_stream.h"

namespace {

constexpr int kUsageError = 2;

int RunCall(zun::host::PluginHost& host, const zun::host::CommandLine& line) {
  zun::host::HostRequest request;
  request.method = line.method;
  request.path = line.path;
  request.headers = line.headers;
  request.contentType = line.contentType;
  if (!line.bodyFile.empty() && !zun::host::ReadBodyFile(line.bodyFile, request.body)) {
    std::fprintf(stderr, zun::host::messages::kCannotReadBody, line.bodyFile.c_str());
    return kUsageError;
  }
  if (!request.contentType.empty()) request.headers.emplace_back("Content-Type", request.contentType);
  return zun::host::PrintCallAnswer(stdout, host.Run(request));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zun::host;
  Expected<CommandLine> parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed) {
    std::fprintf(stderr, messages::kUsagePrefix, parsed.Error().c_str());
    std::fputs(UsageText().c_str(), stderr);
    return kUsageError;
  }
  const CommandLine& line = *parsed;
  if (line.command == "help") {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  PluginHost host;
  host.Log().SetMinimumLevel(line.logLevel);
  // A watched module is loaded from a copy, so a build may overwrite it.
  if (line.watch) host.LoadFromPrivateCopies();
  // Attached before loading, so the live log holds the load lines.
  std::shared_ptr<LogStream> liveLog = line.command == "serve" ? AttachLiveLog(host.Log()) : nullptr;
  const unsigned failed = host.LoadAll(line.plugins, line.core);
  if (host.Plugins().empty()) {
    host.Log().Host(zun::LogLevel::Error, "%s", messages::kNoPluginLoaded);
    return 1;
  }
  int status = 0;
  if (line.command == "describe") {
    line.json ? DescribeJson(stdout, host) : DescribeText(stdout, host);
    status = failed == 0 ? 0 : 1;
  } else if (line.command == "call") {
    status = RunCall(host, line);
  } else if (line.command == "openapi") {
    status = PrintOpenApi(stdout, host, line.pluginName);
  } else {
    status = Serve(host, ServeOptions{line.port, line.limits, line.watch}, liveLog);
  }
  host.UnloadAll();
  return status;
}
