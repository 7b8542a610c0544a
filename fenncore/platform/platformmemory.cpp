#include "platformmemory.h"

#include <cstdint>
#include <new>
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

namespace {

size_t roundedbulk(size_t size) { return (size + platformhugesize - 1) & ~(platformhugesize - 1); }

} // namespace

void* platformallocbulk(size_t size) {
    if (size < platformhugesize) return ::operator new(size);
    const size_t rounded = roundedbulk(size);
    if (rounded < size) throw std::bad_alloc();
    void* block = ::operator new(rounded, std::align_val_t(platformhugesize));
    madvise(block, rounded, MADV_HUGEPAGE);
    return block;
}

void platformfreebulk(void* block, size_t size) noexcept {
    // The unsized forms are used on purpose: clang only declares the sized
    // ones with -fsized-deallocation, and the size adds nothing here.
    if (size < platformhugesize) {
        ::operator delete(block);
        return;
    }
    ::operator delete(block, std::align_val_t(platformhugesize));
}
