// The host: its log and core, the loaded plugins and the routes of their
// functions. Loads every plugin given (skipping, with a report, those that
// cannot be loaded or refuse the core), runs requests, delivers events and
// unloads every plugin at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/function_call.h"
#include "host/core/host_core.h"
#include "host/core/host_log.h"
#include "host/core/plugin_module.h"
#include "host/core/route_table.h"

namespace zun::host {

class PluginHost : public OutgoingRouter {
 public:
  PluginHost();
  ~PluginHost() override;
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Loads and initialises each plugin in order; the number that failed.
  unsigned LoadAll(const std::vector<PluginSpec>& specs, const CoreVersion& core);
  // Unloads every plugin (once); routes are gone afterwards.
  void UnloadAll();

  // Routes and runs one request; 404 for an unknown path, 405 for a path
  // answered only for other methods. HEAD falls back on the GET function.
  [[nodiscard]] HostResponse Run(const HostRequest& request);

  bool RouteOutgoing(const std::string& caller, ResponseRecord* response, IncomingRequest* request) override;

  [[nodiscard]] const std::vector<std::unique_ptr<LoadedPlugin>>& Plugins() const { return plugins_; }
  [[nodiscard]] const RouteTable& Routes() const { return routes_; }
  [[nodiscard]] HostLog& Log() { return log_; }
  [[nodiscard]] HostCore& Core() { return core_; }

 private:
  HostLog log_;
  HostCore core_;
  std::vector<std::unique_ptr<LoadedPlugin>> plugins_;
  RouteTable routes_;
};

}  // namespace zun::host
