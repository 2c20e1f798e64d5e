// Identities of the request record types.
#include "remoting/remoting_request.h"

namespace zun {

bool IsRequestRecordType(const StaticTypeId* identity) {
  if (identity == nullptr) return false;
  static const uint32_t kTransportRequestHash = StaticTypeHashOfSpelling(spelling::kHttpBaseTransportRequest);
  return identity->hash == StaticType::HashCode<RemotingRequest>() || identity->hash == kTransportRequestHash;
}

}  // namespace zun
