// Loading, routing and unloading the host's plugins.
#include "host/core/plugin_host.h"

#include <algorithm>

#include "boundary/api_description.h"
#include "boundary/incoming_request.h"
#include "boundary/request_method.h"
#include "boundary/response_record.h"
#include "host/core/host_messages.h"

namespace zun::host {

namespace {

std::string JoinUnique(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string PathOf(const std::string& pathWithQuery) {
  return pathWithQuery.substr(0, pathWithQuery.find('?'));
}

}  // namespace

PluginHost::PluginHost() : core_(log_) { core_.SetRouter(this); }

PluginHost::~PluginHost() { UnloadAll(); }

unsigned PluginHost::LoadAll(const std::vector<PluginSpec>& specs, const CoreVersion& core) {
  unsigned failed = 0;
  for (const PluginSpec& spec : specs) {
    Expected<std::unique_ptr<LoadedPlugin>> loaded = LoadedPlugin::Load(spec, core);
    if (!loaded) {
      log_.Host(HostLogLevel::Error, "%s", loaded.Error().c_str());
      ++failed;
      continue;
    }
    std::unique_ptr<LoadedPlugin> plugin = std::move(*loaded);
    if (!plugin->Initialize(core_.InterfaceFor(plugin->Name()))) {
      log_.Host(HostLogLevel::Error, messages::kInitializeFailed, spec.path.c_str());
      plugin->Unload();
      ++failed;
      continue;
    }
    log_.Host(HostLogLevel::Okay, messages::kLoaded, plugin->Name().c_str(), spec.path.c_str(),
              plugin->ApiVersion().c_str(), plugin->Description().functionCount);
    plugins_.push_back(std::move(plugin));
  }
  for (const auto& plugin : plugins_) {
    const ApiDescription& description = plugin->Description();
    const ApiFunction* function = description.functions;
    for (uint32_t i = 0; i < description.functionCount && function != nullptr;
         ++i, function = function->next) {
      routes_.Add(plugin.get(), *function);
    }
  }
  return failed;
}

void PluginHost::UnloadAll() {
  routes_ = RouteTable();
  for (auto& plugin : plugins_) {
    if (plugin->Unloaded()) continue;
    plugin->Unload();
    log_.Host(HostLogLevel::Okay, messages::kUnloaded, plugin->Name().c_str());
  }
}

HostResponse PluginHost::Run(const HostRequest& request) {
  RouteLookup lookup = routes_.Find(request.method, request.path);
  // HEAD is answered by the GET function when no function takes HEAD itself
  // (the server sends the headers only); the function is called as for GET,
  // which its dispatcher expects.
  if (lookup.outcome != RouteLookup::Outcome::Found && request.method == "HEAD") {
    const RouteLookup asGet = routes_.Find("GET", request.path);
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
  const RouteLookup lookup = routes_.Find(method, request->path != nullptr ? request->path : "");
  if (lookup.outcome != RouteLookup::Outcome::Found) return false;
  // The caller's record goes to the callee as it is: the callee fills it and
  // stores its release operation, which the caller runs.
  IncomingRequest forwarded = *request;
  InvokeHandleRequest(*lookup.route->plugin, *lookup.route->function, *response, forwarded);
  // The caller reads the status as an HTTP client would: the status the
  // host answers over HTTP.
  response->statusCode = static_cast<uint32_t>(AnsweredStatus(*response));
  log_.Host(HostLogLevel::Okay, messages::kRoutedRequest, caller.c_str(), method.c_str(),
            request->path != nullptr ? request->path : "", lookup.route->plugin->Name().c_str(),
            lookup.route->function->name != nullptr ? lookup.route->function->name : "");
  return true;
}

}  // namespace zun::host
