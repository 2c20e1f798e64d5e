// Loading, routing and unloading the host's plugins.
#include "host/core/plugin_host.h"

#include <algorithm>
#include <utility>

#include "boundary/api_description.h"
#include "boundary/incoming_request.h"
#include "boundary/request_method.h"
#include "boundary/response_record.h"
#include "host/core/host_messages.h"

namespace zun::host {

namespace {

// The names are taken by value, so sorting leaves the caller's list alone. Duplicates are dropped:
// {"POST","GET","GET"} gives "GET, POST".
std::string JoinUnique(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// With no '?', find gives npos and substr keeps the whole string.
std::string PathOf(const std::string& pathWithQuery) {
  return pathWithQuery.substr(0, pathWithQuery.find('?'));
}

}  // namespace

// core_ is built with log_, which is declared before it. current_ starts as an empty set, so
// Current never returns null.
PluginHost::PluginHost() : core_(log_), current_(std::make_shared<PluginSet>()) { core_.SetRouter(this); }

PluginHost::~PluginHost() { UnloadAll(); }

void PluginHost::LoadFromPrivateCopies() { copies_ = std::make_unique<ModuleCopies>(); }

// Each plugin that fails is logged and counted without stopping the rest.
unsigned PluginHost::LoadAll(const std::vector<PluginSpec>& specs, const CoreVersion& core) {
  // Kept for the LoadOne calls that Reload makes later.
  coreVersion_ = core;
  auto next = std::make_shared<PluginSet>();
  unsigned failed = 0;
  for (const PluginSpec& spec : specs) {
    Expected<std::shared_ptr<LoadedPlugin>> loaded = LoadOne(spec);
    if (!loaded) {
      log_.Host(LogLevel::Error, "%s", loaded.Error().c_str());
      ++failed;
      continue;
    }
    std::shared_ptr<LoadedPlugin> plugin = std::move(*loaded);
    log_.Host(LogLevel::Okay, messages::kLoaded, plugin->Name().c_str(), spec.path.c_str(),
              plugin->ApiVersion().c_str(), plugin->Description().functionCount);
    next->served.push_back(Served{spec, std::move(plugin)});
  }
  // The set is installed even when every spec failed, replacing the current one with an empty set.
  Install(std::move(next));
  return failed;
}

void PluginHost::UnloadAll() {
  std::shared_ptr<const PluginSet> last;
  {
    std::lock_guard<std::mutex> guard(currentLock_);
    // Requests starting after this swap find no routes, while running ones keep the old set.
    last = std::exchange(current_, std::make_shared<PluginSet>());
  }
  for (const Served& served : last->served) {
    if (served.plugin->Unloaded()) continue;
    served.plugin->Unload();
    log_.Host(LogLevel::Okay, messages::kUnloaded, served.plugin->Name().c_str());
  }
  // If this was the last reference, the copied plugins' deleters queue them and RetireReplaced
  // retires them now. Plugins held by running requests are queued when those finish and are
  // retired by a later call.
  last.reset();
  RetireReplaced();
}

ReloadOutcome PluginHost::Reload(const std::string& path) {
  // Reloads run one at a time, so two can never each copy the same set and have one install
  // discard the other's module.
  std::lock_guard<std::mutex> reloading(reloadLock_);
  std::shared_ptr<const PluginSet> now = Current();
  const auto found = std::find_if(now->served.begin(), now->served.end(),
                                  [&](const Served& served) { return served.spec.path == path; });
  // Paths match exactly as given to LoadAll.
  if (found == now->served.end()) return {false, "", Printf(messages::kNotLoaded, path.c_str()), ""};
  const std::shared_ptr<LoadedPlugin> old = found->plugin;
  Expected<std::shared_ptr<LoadedPlugin>> loaded = LoadOne(found->spec);
  // The set is untouched, so the old module keeps serving.
  if (!loaded) {
    log_.Host(LogLevel::Error, messages::kKeptServing, path.c_str(), old->Name().c_str(),
              loaded.Error().c_str());
    return {false, old->Name(), loaded.Error(), ""};
  }
  const std::shared_ptr<LoadedPlugin> fresh = std::move(*loaded);
  auto next = std::make_shared<PluginSet>();
  // The served list is copied with one entry swapped; Install rebuilds every route in the same
  // order.
  next->served = now->served;
  next->served[static_cast<size_t>(found - now->served.begin())].plugin = fresh;
  Install(std::move(next));
  // Events go to the new module from now on, while requests finish on the old.
  core_.ForgetInstance(old->Core());
  log_.Host(LogLevel::Okay, messages::kReloaded, fresh->Name().c_str(), path.c_str(),
            fresh->ApiVersion().c_str(), fresh->Description().functionCount, old->Name().c_str());
  return {true, fresh->Name(), "", old->Name()};
}

void PluginHost::RetireReplaced() {
  std::vector<Replaced> due;
  {
    std::lock_guard<std::mutex> guard(replacedLock_);
    // The queue is taken out under the lock, so closing libraries runs without it and deleters
    // firing meanwhile append to an empty list.
    due.swap(replaced_);
  }
  for (Replaced& replaced : due) {
    core_.ForgetInstance(replaced.plugin->Core());
    // Used only for the log: a plugin that UnloadAll already unloaded is not reported again.
    const bool wasServing = !replaced.plugin->Unloaded();
    const std::string name = replaced.plugin->Name();
    replaced.plugin->CloseLibrary();
    core_.ReleaseInterface(replaced.plugin->Core());
    delete replaced.plugin;
    // The copy file is removed last, after the library is closed and the object deleted.
    ModuleCopies::Remove(replaced.copy);
    if (wasServing) log_.Host(LogLevel::Okay, messages::kRetired, name.c_str());
  }
}

std::vector<std::string> PluginHost::ModulePaths() const {
  std::vector<std::string> paths;
  for (const Served& served : Current()->served) paths.push_back(served.spec.path);
  return paths;
}

std::filesystem::path PluginHost::CopiesFolder() const {
  return copies_ != nullptr ? copies_->Folder() : std::filesystem::path();
}

std::vector<std::shared_ptr<LoadedPlugin>> PluginHost::Plugins() const {
  std::vector<std::shared_ptr<LoadedPlugin>> plugins;
  for (const Served& served : Current()->served) plugins.push_back(served.plugin);
  return plugins;
}

std::shared_ptr<const PluginHost::PluginSet> PluginHost::Current() const {
  // The lock covers only copying the pointer; callers use the set without it.
  std::lock_guard<std::mutex> guard(currentLock_);
  return current_;
}

void PluginHost::Install(std::shared_ptr<PluginSet> next) {
  // Routes in the order the plugins were given: on a clash the first wins.
  for (const Served& served : next->served) {
    const ApiDescription& description = served.plugin->Description();
    const ApiFunction* function = description.functions;
    for (uint32_t i = 0; i < description.functionCount && function != nullptr;
         ++i, function = function->next) {
      // The table holds raw plugin pointers, valid while this set, which owns the plugins, lives.
      next->routes.Add(served.plugin.get(), *function);
    }
  }
  // Declared before the guard, so the old set is released after the lock is dropped, and any
  // deleter it runs takes replacedLock_ outside currentLock_.
  std::shared_ptr<const PluginSet> previous;
  std::lock_guard<std::mutex> guard(currentLock_);
  previous = std::exchange(current_, std::move(next));
}

Expected<std::shared_ptr<LoadedPlugin>> PluginHost::LoadOne(const PluginSpec& spec) {
  std::string copy;
  if (copies_ != nullptr) {
    Expected<std::string> made = copies_->Make(spec.path);
    // When the copy cannot be made, the load fails.
    if (!made) return Failure{made.Error()};
    copy = std::move(*made);
  }
  // The entry is named from the file as given, never from its copy.
  PluginSpec named = spec;
  if (named.entry.empty()) named.entry = EntryNameForModule(spec.path);
  Expected<std::unique_ptr<LoadedPlugin>> loaded = LoadedPlugin::Load(named, coreVersion_, copy);
  if (!loaded) {
    // No deleter owns the copy yet, so each failure path removes it itself.
    if (!copy.empty()) ModuleCopies::Remove(copy);
    return Failure{loaded.Error()};
  }
  std::unique_ptr<LoadedPlugin> plugin = std::move(*loaded);
  // On a refused initialise, the unique_ptr deletes the plugin on return, after its instance is
  // forgotten and its library closed.
  if (!plugin->Initialize(core_.InterfaceFor(plugin->Name()))) {
    core_.ForgetInstance(plugin->Core());
    plugin->CloseLibrary();
    if (!copy.empty()) ModuleCopies::Remove(copy);
    return Failure{Printf(messages::kInitializeFailed, spec.path.c_str())};
  }
  // Without a copy, the plugin is deleted normally. With one, the deleter only queues it, so its
  // library stays open until RetireReplaced. The deleter captures this, so the host must outlive
  // every holder.
  if (copy.empty()) return std::shared_ptr<LoadedPlugin>(std::move(plugin));
  return std::shared_ptr<LoadedPlugin>(
      plugin.release(), [this, copy](LoadedPlugin* replaced) { QueueRetirement(replaced, copy); });
}

void PluginHost::QueueRetirement(LoadedPlugin* plugin, std::string copy) {
  std::lock_guard<std::mutex> guard(replacedLock_);
  // Runs on whichever thread drops the last reference.
  replaced_.push_back(Replaced{plugin, std::move(copy)});
}

HostResponse PluginHost::Run(const HostRequest& request) {
  // The set stays whole, with its modules loaded, until this request is done.
  const std::shared_ptr<const PluginSet> serving = Current();
  const RouteTable& routes = serving->routes;
  RouteLookup lookup = routes.Find(request.method, request.path);
  // HEAD is answered by the GET function when no function takes HEAD itself
  // (the server sends the headers only); the function is called as for GET,
  // which its dispatcher expects.
  if (lookup.outcome != RouteLookup::Outcome::Found && request.method == "HEAD") {
    // HEAD falls back on GET only when the HEAD lookup did not find a function.
    const RouteLookup asGet = routes.Find("GET", request.path);
    if (asGet.outcome == RouteLookup::Outcome::Found) {
      HostRequest getRequest = request;
      getRequest.method = "GET";
      return CallFunction(*asGet.route->plugin, *asGet.route->function, getRequest);
    }
  }
  switch (lookup.outcome) {
    case RouteLookup::Outcome::UnknownPath:
      return ErrorResponse(404, Printf(messages::kUnknownPath, PathOf(request.path).c_str()));
    case RouteLookup::Outcome::WrongMethod: {
      const std::string allowed = JoinUnique(lookup.allowedMethods);
      HostResponse answer = ErrorResponse(405, Printf(messages::kWrongMethod, PathOf(request.path).c_str(),
                                                      request.method.c_str(), allowed.c_str()));
      // The header lists the same methods as the message text.
      answer.headers.emplace_back("Allow", allowed);
      return answer;
    }
    case RouteLookup::Outcome::Found:
      break;
  }
  return CallFunction(*lookup.route->plugin, *lookup.route->function, request);
}

bool PluginHost::RouteOutgoing(const std::string& caller, ResponseRecord* response,
                               IncomingRequest* request) {
  const std::string method(RequestMethodText(request->method, request->methodName));
  const std::shared_ptr<const PluginSet> serving = Current();
  // A null path is looked up as the empty path.
  const RouteLookup lookup = serving->routes.Find(method, request->path != nullptr ? request->path : "");
  // For an unknown path or a wrong method alike, it answers false and leaves the response record
  // untouched.
  if (lookup.outcome != RouteLookup::Outcome::Found) return false;
  // The caller's record goes to the callee as it is: the callee fills it and
  // stores its release operation, which the caller runs.
  IncomingRequest forwarded = *request;
  InvokeHandleRequest(*lookup.route->plugin, *lookup.route->function, *response, forwarded);
  // The caller reads the status as an HTTP client would: the status the
  // host answers over HTTP.
  response->statusCode = static_cast<uint32_t>(AnsweredStatus(*response));
  // The log is written after the call, with the callee's plugin and function names.
  log_.Host(LogLevel::Okay, messages::kRoutedRequest, caller.c_str(), method.c_str(),
            request->path != nullptr ? request->path : "", lookup.route->plugin->Name().c_str(),
            lookup.route->function->name != nullptr ? lookup.route->function->name : "");
  return true;
}

}  // namespace zun::host
