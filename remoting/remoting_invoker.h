// What turns a function's argument values into a native call. Built when the
// function is registered and owned by its endpoint.
//
//   handle = PrepareArguments(result, arguments, context)  // values -> natives
//   if (result ok) Invoke(result, request or null, handle, context)
//   if (handle != 0) ReleaseArguments(handle)
//
// Failures are recorded in the result, never thrown.
#pragma once

#include <cstdint>
#include <span>

#include "binding/binding_property.h"

namespace zun {

struct RemotingResult;
struct RemotingRequest;
struct StaticTypeId;

class RemotingInvoker {
 public:
  RemotingInvoker() = default;
  RemotingInvoker(const RemotingInvoker&) = delete;
  RemotingInvoker& operator=(const RemotingInvoker&) = delete;
  virtual ~RemotingInvoker() = default;

  // Converts the values (one per argument) into native arguments; returns a
  // handle for Invoke and ReleaseArguments, 0 when there is nothing to release.
  [[nodiscard]] virtual uintptr_t PrepareArguments(RemotingResult& result,
                                                   std::span<BindingProperty> arguments,
                                                   uintptr_t requestContext) = 0;
  // Calls the function; it writes its return value and response settings
  // into `result`. `request` is null unless RequestType() names the request
  // record.
  virtual void Invoke(RemotingResult& result, RemotingRequest* request, uintptr_t handle,
                      uintptr_t requestContext) = 0;
  virtual void ReleaseArguments(uintptr_t handle) = 0;
  // The request record type the function takes, or null when it takes none.
  [[nodiscard]] virtual const StaticTypeId* RequestType() const = 0;
};

}  // namespace zun
