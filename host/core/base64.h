// Standard base64 with padding: how the host writes blobs into JSON.
#pragma once

#include <cstddef>
#include <string>

namespace zun::host {

[[nodiscard]] std::string EncodeBase64(const void* data, size_t size);

}  // namespace zun::host
