#pragma once

#include <cstdint>

// A list of registry slots: the window system's own list of the controls it
// owns and every control's list of its children. Entries are 16-bit slot
// numbers, -1 marks an entry freed in place so that the order of the others
// never changes while a pass walks the list.
struct tslotlist {
    static constexpr int32_t capacity = 1000;

    int16_t entries[capacity];
    int32_t count = 0;

    // Reuses the first free entry, else appends; a slot already listed is not
    // added twice. False when the list is full.
    bool add(int32_t slot) {
        int32_t freeentry = -1;
        for (int32_t i = 0; i < count; ++i) {
            if (entries[i] == slot) return true;
            if (freeentry < 0 && entries[i] < 0) freeentry = i;
        }
        if (freeentry >= 0) {
            entries[freeentry] = static_cast<int16_t>(slot);
            return true;
        }
        if (count >= capacity) return false;
        entries[count++] = static_cast<int16_t>(slot);
        return true;
    }
    // Frees the entry that holds the slot, keeping the others in place.
    void remove(int32_t slot) {
        for (int32_t i = 0; i < count; ++i) {
            if (entries[i] == slot) entries[i] = -1;
        }
        while (count > 0 && entries[count - 1] < 0) --count;
    }
    bool contains(int32_t slot) const {
        for (int32_t i = 0; i < count; ++i) {
            if (entries[i] == slot) return true;
        }
        return false;
    }
};
