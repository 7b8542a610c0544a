#pragma once

#include <cstdint>
#include <string>

// Where each popup menu stood when it was last used, so that a menu opened
// again under the same title shows the list as the user left it. The window
// system keeps 20 titles; a new title takes the place of the one used
// longest ago.
class tmenumemory {
public:
    static constexpr int32_t entries = 20;

    struct tstate {
        int32_t scroll = 0;
        int32_t cursor = 0;
        int32_t selection = 1;
        int32_t hover = -1;
    };

    // The slot of a title (compared in lower case), renewing its use; a new
    // title takes the slot used longest ago and starts from nothing. -1 for
    // an empty title, which keeps no memory.
    int32_t use(const std::string& title);
    // The state remembered in a slot (a fresh state for a bad slot).
    tstate state(int32_t slot) const;
    void store(int32_t slot, const tstate& value);
    // Whether the title is remembered now (for tests).
    bool remembers(const std::string& title) const;

private:
    struct tentry {
        std::string title;
        int64_t used = 0;
        tstate state;
    };
    tentry table[entries];
    // Uses are counted rather than timed: two menus opened within the same
    // clock tick still have an order.
    int64_t uses = 0;
};
