// What the C runtime's heap knows about a block it handed out.
#pragma once

#include <cstddef>

namespace zun::platform {

// The usable size of a block from malloc/realloc (at least the size asked
// for); 0 for null. Not const: the compiler would take a const block for one
// that is read, and warn about fresh blocks.
[[nodiscard]] size_t HeapBlockSize(void* block);

}  // namespace zun::platform
