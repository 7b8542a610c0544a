#include "platformmemory.h"

#include <cstdint>
#include <sys/mman.h>

void platformadvisebulk(void* block, size_t size) {
    if (block == nullptr || size < platformbulksize) return;
    // madvise wants page-aligned ranges; only whole huge pages inside the
    // block can become huge anyway, so round inwards to 2 MB.
    constexpr uintptr_t huge = uintptr_t(2) << 20;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + size) & ~(huge - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}
