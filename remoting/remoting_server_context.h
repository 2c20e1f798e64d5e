// The registry of a plugin that answers requests: a BindingContext that also
// owns the endpoint of every function reachable by request, the endpoint
// bindings handed to the core, and the API description built from them.
//
// Locking is taken care of in this class: one mutex guards the endpoint map
// for the map operation only; readers work on a snapshot. The endpoint
// bindings and the description are written once at load, before the core
// sends any request, and only read afterwards.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "binding/binding_context.h"
#include "boundary/api_description_storage.h"
#include "platform/critical_section.h"
#include "remoting/remoting_endpoint.h"

namespace zun {

class RemotingServerContext : public BindingContext {
 public:
  // One function reachable by request, as a snapshot holds it.
  struct EndpointEntry {
    const BindingFunction* function;
    const RemotingEndpoint* endpoint;
  };

  // Registers the builtin vocabulary.
  RemotingServerContext();
  // Takes every endpoint out, destroys its invoker and the endpoint, and
  // removes its function from the registry; then the description goes.
  ~RemotingServerContext() override;

  // Registers `function` and enters `endpoint` for it: the one place where an
  // endpoint is completed (its function is set here). Returns the entered
  // endpoint, or null when a function of that name exists already (both
  // arguments are then destroyed and the first function stays).
  const RemotingEndpoint* AddEndpoint(std::unique_ptr<BindingFunction> function,
                                      std::unique_ptr<RemotingEndpoint> endpoint);

  // Removes the function `name` together with its endpoint, so that no
  // endpoint is left pointing at a removed function. Answers whether the
  // function existed. Refused (false) once the description is built: the
  // core holds its records, which point at the function and its endpoint.
  bool RemoveFunction(std::string_view name) override;

  // A copy of the endpoint map, taken under its lock.
  [[nodiscard]] std::vector<EndpointEntry> SnapshotEndpoints() const;
  [[nodiscard]] const RemotingEndpoint* FindEndpoint(const BindingFunction& function) const;

  // The binding of the function `name`, created empty on first use; its
  // address stays valid while the context lives.
  EndpointBinding& BindingFor(std::string_view name);
  [[nodiscard]] const EndpointBinding* FindBinding(std::string_view name) const;
  void ReserveBindings(size_t count) { bindings_.reserve(count); }

  // The API description, once built; owned here and freed with the context.
  // Adopting it freezes the registry, so that nothing it points at is removed.
  [[nodiscard]] const ApiDescriptionStorage* Description() const { return description_.get(); }
  void AdoptDescription(std::unique_ptr<ApiDescriptionStorage> description) {
    description_ = std::move(description);
    Freeze();
  }

 private:
  mutable platform::CriticalSection endpointLock_;
  std::unordered_map<const BindingFunction*, std::unique_ptr<RemotingEndpoint>> endpoints_;
  std::unordered_map<std::string, EndpointBinding> bindings_;
  std::unique_ptr<ApiDescriptionStorage> description_;
};

}  // namespace zun
