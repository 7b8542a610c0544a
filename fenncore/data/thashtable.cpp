/*
 * Walks the probe path of the fixed key-to-code table. add() claims the first empty slot on a
 * key's path, and find() follows the same path until it meets the key or an empty slot.
 */
#include "thashtable.h"

#include <cstring>

namespace {

constexpr uint32_t keymask = 0xFFFFFu;

bool isempty(uint32_t slot) { return (slot >> 12) == keymask; }

} // namespace

thashtable::thashtable() { reset(); }

void thashtable::reset() { std::memset(slots, 0xFF, sizeof(slots)); }

int32_t thashtable::homeslot(int32_t key) {
    const auto k = static_cast<uint32_t>(key) & keymask;
    // Example: key 0x12345 gives 0x12345 ^ 0x1234 = 78193, and 78193 % 8009 = 6112.
    return static_cast<int32_t>((k ^ (k / 16)) % slotcount);
}

int32_t thashtable::nextslot(int32_t i) {
    // Doubling slot 0 would stay at 0 forever, so it leads to the last slot instead.
    if (i == 0) return slotcount - 1;
    const int32_t j = 2 * i - slotcount;
    return j < 0 ? j + slotcount : j;
}

bool thashtable::add(int32_t key, int32_t code) {
    const auto k = static_cast<uint32_t>(key) & keymask;
    if (k != static_cast<uint32_t>(key) || k == keymask) return false;
    // Doubling modulo 8009 runs through a cycle of 4004 slots, so a bounded
    // walk is needed to give up on a full cycle instead of spinning.
    int32_t i = homeslot(key);
    for (int32_t step = 0; step < slotcount; ++step) {
        if (isempty(slots[i])) {
            slots[i] = (k << 12) | (static_cast<uint32_t>(code) & 0xFFFu);
            return true;
        }
        i = nextslot(i);
    }
    return false;
}

int32_t thashtable::find(int32_t key) const {
    const auto k = static_cast<uint32_t>(key) & keymask;
    if (k != static_cast<uint32_t>(key) || k == keymask) return -1;
    int32_t i = homeslot(key);
    for (int32_t step = 0; step < slotcount; ++step) {
        const uint32_t slot = slots[i];
        // Stopping at an empty slot is sound because slots are only emptied all at once, so a
        // stored key never lies past an empty slot on its own path.
        if (isempty(slot)) return -1;
        if ((slot >> 12) == k) return static_cast<int32_t>(slot & 0xFFFu);
        i = nextslot(i);
    }
    return -1;
}
