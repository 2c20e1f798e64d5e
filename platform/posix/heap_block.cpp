// Block sizes from the C library's allocator.
#include "platform/heap_block.h"

#include <malloc.h>

namespace zun::platform {

size_t HeapBlockSize(void* block) { return block == nullptr ? 0 : malloc_usable_size(block); }

}  // namespace zun::platform
