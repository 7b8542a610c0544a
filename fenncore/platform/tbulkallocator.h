#pragma once

#include "fenncore/platform/platformmemory.h"

#include <cstddef>
#include <limits>
#include <new>

// A standard allocator over platformallocbulk, for containers that hold one
// large block filled in whole at once (bitmap pixels), so that block gets
// huge pages when it is big enough to profit from them.
template <typename T>
class tbulkallocator {
public:
    using value_type = T;

    tbulkallocator() noexcept = default;
    template <typename U>
    tbulkallocator(const tbulkallocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(platformallocbulk(count * sizeof(T)));
    }
    void deallocate(T* block, size_t count) noexcept { platformfreebulk(block, count * sizeof(T)); }

    template <typename U>
    bool operator==(const tbulkallocator<U>&) const noexcept { return true; }
};
