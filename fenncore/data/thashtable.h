#pragma once

#include "tobjectex.h"

#include <cstdint>

// A fixed open-addressing table from 20-bit keys to 12-bit codes, the string
// table of the LZW coder. Each slot holds key * 4096 + code; a slot whose
// upper 20 bits are all set is empty, so the key 0xFFFFF cannot be stored.
// Entries are never removed one by one: reset() empties the whole table.
class thashtable : public tobjectex {
public:
    static constexpr int32_t slotcount = 8009;

    thashtable();

    void reset();
    // Stores the pair in the first empty slot of the key's probe sequence.
    // False when the key cannot be stored or the sequence has no empty slot
    // left (the probe sequence visits only about half of the table).
    bool add(int32_t key, int32_t code);
    // The code stored for key, or -1.
    int32_t find(int32_t key) const;

    // The probe sequence: the home slot, then slot i leads to 2 * i - 8009
    // (plus 8009 when negative), and slot 0 to the last slot.
    static int32_t homeslot(int32_t key);
    static int32_t nextslot(int32_t i);

    uint32_t slots[slotcount];
};
