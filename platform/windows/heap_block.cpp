// Block sizes from the C runtime's heap.
#include "platform/heap_block.h"

#include <malloc.h>

namespace zun::platform {

size_t HeapBlockSize(void* block) { return block == nullptr ? 0 : _msize(block); }

}  // namespace zun::platform
