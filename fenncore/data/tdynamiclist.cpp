/*
 * Manages one raw block of capacity times itemsize bytes for typed children. resize is the single
 * path that grows, shrinks or reshapes the block; ensure, setcount, setcapacity and clear all go
 * through it, and memorymoved lets children re-aim their typed views when realloc moves the block.
 * Optional handlers hear of slots being created and freed, and may take over swapping. Sorting
 * never moves items: it orders an integer index of item positions, which sorted then reads.
 */
#include "tdynamiclist.h"

#include "tdynamicinteger.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int32_t maxint32 = std::numeric_limits<int32_t>::max();

// With 4-byte items this gives 2,147,483,647 / 4 - 1 = 536,870,910 slots.
int32_t maxitemsfor(int32_t itemsize) { return maxint32 / itemsize - 1; }

} // namespace

tdynamiclist::tdynamiclist() { maxitems = maxitemsfor(itemsize); }

tdynamiclist::~tdynamiclist() {
    // Only the base class's hooks run from here; a typed child that holds
    // resources in its slots releases them in its own destructor first.
    clear();
    std::free(memory);
    memory = nullptr;
    if (ownsindex) delete sortindex;
    sortindex = nullptr;
}

void tdynamiclist::itemcreated(int32_t index) {
    if (oncreateitem) oncreateitem(this, index);
}

void tdynamiclist::itemfreed(int32_t index) {
    if (onfreeitem) onfreeitem(this, index);
}

bool tdynamiclist::resize(int32_t newcount, int32_t newcapacity, bool notify, int32_t newitemsize) {
    // A locked item size ignores newitemsize; an unlocked one takes it, raised to at least 1.
    const int32_t isize = fixedsize ? itemsize : std::max(newitemsize, int32_t{1});
    maxitems = maxitemsfor(isize);
    newcapacity = std::clamp(newcapacity, int32_t{0}, maxitems);
    const int32_t oldcapacity = std::clamp(capacity, int32_t{0}, maxitems);

    // Old bytes use the current item size, so changing only the item size also reallocates.
    const size_t oldbytes = static_cast<size_t>(capacity) * static_cast<size_t>(itemsize);
    const size_t newbytes = static_cast<size_t>(newcapacity) * static_cast<size_t>(isize);

    // Freed slots are reported while their bytes still exist.
    if (newcapacity < oldcapacity && notify) {
        for (int32_t i = newcapacity; i < oldcapacity; ++i) itemfreed(i);
    }

    if (newbytes != oldbytes) {
        uint8_t* old = memory;
        if (newbytes == 0) {
            std::free(memory);
            memory = nullptr;
        } else {
            void* block = std::realloc(memory, newbytes);
            if (block) {
                memory = static_cast<uint8_t*>(block);
            } else if (newbytes > oldbytes) {
                // Failed growth leaves the block, item size, capacity and count untouched.
                return false;
            }
            // A block that could not shrink is simply kept: it is larger
            // than needed.
        }
        // Growing from 4 to 8 one-byte slots zeroes bytes 4 to 7.
        if (newbytes > oldbytes) std::memset(memory + oldbytes, 0, newbytes - oldbytes);
        if (memory != old) memorymoved();
    }

    itemsize = isize;
    capacity = newcapacity;
    // With capacity 8, a requested count of 20 becomes 8, so setcount never grows the list.
    count = std::clamp(newcount, int32_t{0}, capacity);

    // Created slots are reported once the list can be used at its new size,
    // so a handler may already write to them.
    if (newcapacity > oldcapacity && notify) {
        for (int32_t i = oldcapacity; i < newcapacity; ++i) itemcreated(i);
    }
    return true;
}

void tdynamiclist::shift(int32_t index, int32_t by) {
    // Acts on all capacity slots, not only those within the count, and moves items only by
    // swapping them.
    if (index < 0 || index >= capacity || by == 0) return;
    if (by > 0) {
        // Capacity 6, index 1, by 2: swaps (5,3), (4,2) and (3,1) move items 1..3 to slots 3..5,
        // and old items 5 and 4 land in slots 1 and 2.
        for (int64_t d = static_cast<int64_t>(capacity) - 1; d >= static_cast<int64_t>(index) + by; --d) {
            swap(static_cast<int32_t>(d), static_cast<int32_t>(d - by));
        }
    } else {
        // Capacity 5, index 2, by -1: items 2..4 move to slots 1..3 and old item 1 ends in slot 4.
        for (int32_t a = index; a < capacity; ++a) {
            const int64_t b = static_cast<int64_t>(a) + by;
            if (b >= 0) swap(a, static_cast<int32_t>(b));
        }
    }
}

void tdynamiclist::reset() {}

void tdynamiclist::memorymoved() {}

void tdynamiclist::clear() { resize(0, 0, true, itemsize); }

bool tdynamiclist::ensure(int32_t index) {
    if (index < capacity) return true;
    // Asks for the next multiple of step above index: with step 16, index 20 asks for 32 slots.
    const int64_t want = (static_cast<int64_t>(index) / step + 1) * step;
    if (want > maxitems) return false;
    return resize(count, static_cast<int32_t>(want), true, itemsize) && index < capacity;
}

bool tdynamiclist::setcount(int32_t n) { return resize(n, capacity, true, itemsize); }

bool tdynamiclist::setcapacity(int32_t n) { return resize(count, n, true, itemsize); }

bool tdynamiclist::swap(int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a >= capacity || b >= capacity) return false;
    if (a == b) return true;
    // The handler performs the exchange entirely, and the list moves no bytes.
    if (onswap) {
        onswap(this, a, b);
        return true;
    }
    uint8_t* pa = memory + static_cast<size_t>(a) * static_cast<size_t>(itemsize);
    uint8_t* pb = memory + static_cast<size_t>(b) * static_cast<size_t>(itemsize);
    std::swap_ranges(pa, pa + itemsize, pb);
    return true;
}

void tdynamiclist::sortlist(bool ascending) {
    if (!sortindex) {
        sortindex = new (std::nothrow) tdynamicinteger();
        if (!sortindex) return;
        ownsindex = true;
    }
    // The index mirrors this list's count and capacity and starts as 0, 1, 2 and so on.
    if (!sortindex->resize(count, capacity, true, sortindex->itemsize)) return;
    for (int32_t i = 0; i < sortindex->capacity; ++i) sortindex->items[i] = i;
    sortindex->count = count;
    sortby(ascending);
}

void tdynamiclist::sortby(bool ascending) {
    if (!sortindex) return;
    // Only positions held by both the index and the list are sorted.
    const int32_t n = std::min(sortindex->count, count);
    if (n > 1) quicksort(sortindex->items, 0, n - 1, ascending);
}

int32_t tdynamiclist::sorted(int32_t i) const {
    if (!sortindex || i < 0 || i >= sortindex->count) return i;
    return sortindex->items[i];
}

int32_t tdynamiclist::compareitems(int32_t a, int32_t b) const {
    return std::memcmp(memory + static_cast<size_t>(a) * static_cast<size_t>(itemsize),
                       memory + static_cast<size_t>(b) * static_cast<size_t>(itemsize),
                       static_cast<size_t>(itemsize));
}

// Middle element as pivot with two indices moving towards each other. The
// smaller part is sorted by recursion and the larger one by the loop, which
// keeps the stack depth logarithmic even for unlucky inputs.
void tdynamiclist::quicksort(int32_t* index, int32_t lo, int32_t hi, bool ascending) const {
    auto cmp = [&](int32_t a, int32_t b) { return ascending ? compareitems(a, b) : compareitems(b, a); };
    while (lo < hi) {
        // The pivot is an item number, not a slot, so the swaps around it leave it valid.
        const int32_t pivot = index[lo + (hi - lo) / 2];
        int32_t i = lo;
        int32_t j = hi;
        while (i <= j) {
            while (cmp(index[i], pivot) < 0) ++i;
            while (cmp(index[j], pivot) > 0) --j;
            if (i <= j) {
                std::swap(index[i], index[j]);
                ++i;
                --j;
            }
        }
        // The shorter of lo..j and i..hi goes to recursion, and the loop continues on the other.
        if (j - lo < hi - i) {
            if (lo < j) quicksort(index, lo, j, ascending);
            lo = i;
        } else {
            if (i < hi) quicksort(index, i, hi, ascending);
            hi = j;
        }
    }
}
