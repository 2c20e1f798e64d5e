// zun-host serve: listening, and the graceful stop.
#include "host/http/serve_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/core/host_messages.h"
#include "host/core/module_watcher.h"
#include "host/core/plugin_host.h"
#include "host/http/http_front.h"
#include "host/http/http_server.h"
#include "host/web/log_stream.h"

namespace zun::host {

std::shared_ptr<LogStream> AttachLiveLog(HostLog& log) {
  // The live log outlives the server: the host's log keeps its listener.
  auto liveLog = std::make_shared<LogStream>();
  log.AddListener([liveLog](const LogLine& line) {
    liveLog->Publish(
        ServerSentEvent(kLogEventType, LogLineJson(line.source, HostLogLevelName(line.level), line.text)));
  });
  return liveLog;
}

namespace {

// Reloads each module file that changes and tells the live log how it went.
std::unique_ptr<ModuleWatcher> WatchModules(PluginHost& host, const std::shared_ptr<LogStream>& liveLog) {
  const std::vector<std::string> paths = host.ModulePaths();
  for (const std::string& path : paths) host.Log().Host(LogLevel::Okay, messages::kWatching, path.c_str());
  return std::make_unique<ModuleWatcher>(
      paths, kWatchInterval,
      [&host, liveLog](const std::string& path) {
        const ReloadOutcome outcome = host.Reload(path);
        liveLog->Publish(
            ServerSentEvent(kReloadEventType, ReloadEventJson(path, outcome.pluginName, outcome.reloaded,
                                                              outcome.replacedName, outcome.error)));
      },
      [&host] { host.RetireReplaced(); });
}

}  // namespace

int Serve(PluginHost& host, const ServeOptions& options, std::shared_ptr<LogStream> liveLog) {
  HttpFront front(host, liveLog);
  HttpServer server(front, options.limits);
  const Expected<uint16_t> port = server.Listen(static_cast<uint16_t>(options.port));
  if (!port) {
    host.Log().Host(LogLevel::Error, messages::kCannotListen, options.port, port.Error().c_str());
    return 1;
  }
  std::printf(messages::kListening, static_cast<int>(*port));
  std::printf("\n");
  std::fflush(stdout);
  const std::unique_ptr<ModuleWatcher> watcher = options.watch ? WatchModules(host, liveLog) : nullptr;
  server.SetStoppingHook([&host, liveLog] {
    host.Log().Host(LogLevel::Always, "%s", messages::kStopping);
    liveLog->Close();  // open live logs end, so stopping waits for none
  });
  server.Run();
  host.Log().Host(LogLevel::Always, "%s", messages::kStopped);
  return 0;
}

}  // namespace zun::host
