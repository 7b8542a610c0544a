#pragma once

#include <cstdint>

class tlivesystem;

// Every window system in existence, and the busy total that decides whether
// a close request may end the program. The total also counts platform
// message boxes, which run their own modal loop outside any window system.
class tlivesystemtable {
public:
    static constexpr int32_t slotcount = 40;

    // True when the system is (now) in the table; false when all slots are
    // taken.
    bool add(tlivesystem* system);
    // Leaves the table; a system that is not in it is ignored.
    void remove(tlivesystem* system);
    bool contains(const tlivesystem* system) const;
    // The system in a slot; nullptr for an empty slot or one outside the table.
    tlivesystem* at(int32_t index) const;

    // Raised while a platform message box is open; never lowered below 0.
    void beginmessagebox();
    void endmessagebox();

    // The busy counts of all live systems plus the open message boxes.
    int64_t busytotal() const;

private:
    tlivesystem* systems[slotcount] = {};
    int32_t messageboxes = 0;
};

// The process-wide table.
tlivesystemtable& livesystems();
