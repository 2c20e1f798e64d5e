// Entering, snapshotting and tearing down the endpoints of a server context.
#include "remoting/remoting_server_context.h"

#include <utility>

#include "builtins/builtin_vocabulary.h"
#include "remoting/remoting_route.h"

namespace zun {

RemotingServerContext::RemotingServerContext() { RegisterBuiltins(*this); }

RemotingServerContext::~RemotingServerContext() {
  // The description goes first, since its records point at the functions and endpoints; Thaw then
  // undoes the Freeze of AdoptDescription before anything is removed.
  description_.reset();
  Thaw();
  bindings_.clear();
  std::unordered_map<const BindingFunction*, std::unique_ptr<RemotingEndpoint>> taken;
  {
    // The map is taken out whole under the lock; the endpoints are destroyed outside it.
    platform::CriticalSectionGuard guard(endpointLock_);
    taken.swap(endpoints_);
  }
  for (auto& [function, endpoint] : taken) {
    // The name is copied because the removal below takes it by view and removes the function that
    // holds it.
    const std::string name = function->name;
    // The invoker is destroyed before the endpoint and both before their function.
    endpoint->invoker.reset();
    endpoint.reset();
    BindingContext::RemoveFunction(name);
  }
}

bool RemotingServerContext::RemoveFunction(std::string_view name) {
  // A refused removal returns before the endpoint map is touched, so the endpoint stays.
  if (RemovalRefused(name)) return false;
  std::unique_ptr<RemotingEndpoint> removed;
  if (const BindingFunction* function = FindFunction(name); function != nullptr) {
    platform::CriticalSectionGuard guard(endpointLock_);
    if (const auto found = endpoints_.find(function); found != endpoints_.end()) {
      removed = std::move(found->second);
      endpoints_.erase(found);
    }
  }
  removed.reset();  // the invoker goes before the function it calls
  return BindingContext::RemoveFunction(name);
}

const RemotingEndpoint* RemotingServerContext::AddEndpoint(std::unique_ptr<BindingFunction> function,
                                                           std::unique_ptr<RemotingEndpoint> endpoint) {
  if (function == nullptr || endpoint == nullptr) {
    return nullptr;
  }
  // On a duplicate name this is null and the function is gone; the endpoint is destroyed on
  // return.
  const BindingFunction* entered = RegisterFunction(std::move(function));
  if (entered == nullptr) {
    return nullptr;
  }
  // The function is set and the route compiled before the endpoint enters the map, so no snapshot
  // ever holds an incomplete endpoint.
  endpoint->function = entered;
  // The route is compiled here, once, before any request can reach it.
  CompileEndpointRoute(*endpoint);
  platform::CriticalSectionGuard guard(endpointLock_);
  auto& slot = endpoints_[entered];
  slot = std::move(endpoint);
  return slot.get();
}

// The entries point into endpoints that stay owned by the map; they hold only while no removal
// runs.
std::vector<RemotingServerContext::EndpointEntry> RemotingServerContext::SnapshotEndpoints() const {
  platform::CriticalSectionGuard guard(endpointLock_);
  std::vector<EndpointEntry> snapshot;
  snapshot.reserve(endpoints_.size());
  for (const auto& [function, endpoint] : endpoints_) {
    snapshot.push_back(EndpointEntry{function, endpoint.get()});
  }
  return snapshot;
}

const RemotingEndpoint* RemotingServerContext::FindEndpoint(const BindingFunction& function) const {
  platform::CriticalSectionGuard guard(endpointLock_);
  const auto found = endpoints_.find(&function);
  return found == endpoints_.end() ? nullptr : found->second.get();
}

EndpointBinding& RemotingServerContext::BindingFor(std::string_view name) {
  // try_emplace creates an empty binding only when the name is absent; unordered_map nodes keep
  // their address through rehashing, so the reference stays valid.
  return bindings_.try_emplace(std::string(name)).first->second;
}

const EndpointBinding* RemotingServerContext::FindBinding(std::string_view name) const {
  // The key is built as a std::string because the map takes no string_view lookup.
  const auto found = bindings_.find(std::string(name));
  return found == bindings_.end() ? nullptr : &found->second;
}

}  // namespace zun
