// The request record a function may take: what arrived, as the dispatcher
// saw it. Lives for the duration of one call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

#include "binding/binding_property.h"
#include "binding/static_type.h"
#include "boundary/wire_codes.h"

namespace zun {

namespace spelling {
// The request record's identity text, and that of the transport's request,
// which a function may take instead (same layout).
inline constexpr char kRemotingRequest[] = "struct Orvo::RemotingRequest";
inline constexpr char kHttpBaseTransportRequest[] = "struct Orvo::HttpBaseTransport::Request";
}  // namespace spelling

class BindingContext;

struct RemotingRequest {
  uintptr_t requestContext = 0;  // the core's word, passed through
  const BindingContext* context = nullptr;
  int64_t receivedAt = 0;  // 100-nanosecond units since 1970-01-01 UTC
  HttpMethod method = HttpMethod::None;
  std::string methodName;                                // HttpMethod::Other only
  std::string path;                                      // as delivered, query included
  std::span<BindingProperty> arguments;                  // one value per function argument
  std::unordered_map<std::string, std::string> headers;  // names as delivered
};

template <>
struct StaticTypeName<RemotingRequest> : StaticTypeSpelledAs<spelling::kRemotingRequest> {};

// True for the identities of the request record types a function may take:
// RemotingRequest and the transport's request, which share one layout.
[[nodiscard]] bool IsRequestRecordType(const StaticTypeId* identity);

}  // namespace zun
