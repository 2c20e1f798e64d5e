// The host: its log and core, the loaded plugins and the routes of their
// functions. Loads every plugin given (skipping, with a report, those that
// cannot be loaded or refuse the core), runs requests, delivers events and
// unloads every plugin at the end.
//
// A watching host loads each module from a private copy and can reload it:
// the plugins and their routes form one set, which every request takes as
// it starts; a reload puts a new set in place, so new requests reach the new
// module while running ones finish on the old, which is retired (unloaded,
// its library closed, its copy removed) once the last of them is done.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/core/function_call.h"
#include "host/core/host_core.h"
#include "host/core/host_log.h"
#include "host/core/module_copies.h"
#include "host/core/plugin_module.h"
#include "host/core/route_table.h"

namespace zun::host {

// What a reload did: the new module serves, or the old one keeps serving
// and `error` says why.
struct ReloadOutcome {
  bool reloaded = false;
  std::string pluginName;  // the module serving now
  std::string error;
  std::string replacedName;  // the plugin it took over from, when reloaded
};

class PluginHost : public OutgoingRouter {
 public:
  PluginHost();
  ~PluginHost() override;
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // Load every module from a private copy, so that it can be reloaded;
  // before LoadAll.
  void LoadFromPrivateCopies();
  // Loads and initialises each plugin in order; the number that failed.
  unsigned LoadAll(const std::vector<PluginSpec>& specs, const CoreVersion& core);
  // Unloads every plugin (once); routes are gone afterwards.
  void UnloadAll();

  // Loads the module file `path` anew (one of the loaded ones) and puts it in
  // place of its current module; the current one keeps serving when the new
  // one cannot be loaded, refuses the core or does not initialise.
  ReloadOutcome Reload(const std::string& path);
  // Retires the replaced modules that no running request holds any more.
  void RetireReplaced();
  // The files of the loaded modules, as given.
  [[nodiscard]] std::vector<std::string> ModulePaths() const;
  // Where the private copies are; empty when modules load from their files.
  [[nodiscard]] std::filesystem::path CopiesFolder() const;

  // Routes and runs one request; 404 for an unknown path, 405 for a path
  // answered only for other methods. HEAD falls back on the GET function.
  [[nodiscard]] HostResponse Run(const HostRequest& request);

  bool RouteOutgoing(const std::string& caller, ResponseRecord* response, IncomingRequest* request) override;

  // The plugins serving now; each stays loaded while the caller holds it.
  [[nodiscard]] std::vector<std::shared_ptr<LoadedPlugin>> Plugins() const;
  [[nodiscard]] HostLog& Log() { return log_; }
  [[nodiscard]] HostCore& Core() { return core_; }

 private:
  struct Served {
    PluginSpec spec;  // as given; its entry named from the given file
    std::shared_ptr<LoadedPlugin> plugin;
  };
  struct PluginSet {
    std::vector<Served> served;
    RouteTable routes;
  };
  struct Replaced {
    LoadedPlugin* plugin;
    std::string copy;
  };

  [[nodiscard]] std::shared_ptr<const PluginSet> Current() const;
  void Install(std::shared_ptr<PluginSet> next);
  Expected<std::shared_ptr<LoadedPlugin>> LoadOne(const PluginSpec& spec);
  void QueueRetirement(LoadedPlugin* plugin, std::string copy);

  HostLog log_;
  HostCore core_;
  CoreVersion coreVersion_;
  std::unique_ptr<ModuleCopies> copies_;  // set when loading from private copies
  std::mutex reloadLock_;                 // one reload at a time
  mutable std::mutex currentLock_;
  std::shared_ptr<const PluginSet> current_;
  std::mutex replacedLock_;
  std::vector<Replaced> replaced_;  // released by every request, awaiting retirement
};

}  // namespace zun::host
