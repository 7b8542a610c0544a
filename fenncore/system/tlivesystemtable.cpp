/*
 * Keeps the fixed table of window-system pointers behind livesystems(). add fills the first empty
 * slot, remove clears every slot that holds the pointer, and busytotal adds each occupied slot's
 * busycount to the count of open message boxes.
 */
#include "tlivesystemtable.h"

#include "fenncore/data/fennassert.h"
#include "fenncore/system/tlivesystem.h"

bool tlivesystemtable::add(tlivesystem* system) {
    FENN_ASSERT(system != nullptr);
    // A system already listed reports success without taking a second slot, so adding it twice is
    // harmless.
    if (contains(system)) return true;
    for (tlivesystem*& s : systems) {
        if (s == nullptr) {
            s = system;
            return true;
        }
    }
    return false;
}

void tlivesystemtable::remove(tlivesystem* system) {
    for (tlivesystem*& s : systems) {
        if (s == system) s = nullptr;
    }
}

bool tlivesystemtable::contains(const tlivesystem* system) const {
    if (system == nullptr) return false;
    for (const tlivesystem* s : systems) {
        if (s == system) return true;
    }
    return false;
}

tlivesystem* tlivesystemtable::at(int32_t index) const {
    // Out-of-range indexes answer nullptr, the same as an empty slot, so callers can walk 0 to
    // slotcount - 1 without checks.
    if (index < 0 || index >= slotcount) return nullptr;
    return systems[index];
}

void tlivesystemtable::beginmessagebox() { ++messageboxes; }

void tlivesystemtable::endmessagebox() {
    if (messageboxes > 0) --messageboxes;
}

int64_t tlivesystemtable::busytotal() const {
    int64_t total = messageboxes;
    for (const tlivesystem* s : systems) {
        if (s != nullptr) total += s->busycount();
    }
    return total;
}

tlivesystemtable& livesystems() {
    static tlivesystemtable table;
    return table;
}
