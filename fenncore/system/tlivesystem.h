#pragma once

#include <cstdint>

// What the main loop needs to know of a window system: whether it is busy
// (a dialog, menu or task is open). A window system derives from this and
// enters itself in the live-systems table for as long as it exists, so that
// a close request waits until no window system is busy.
class tlivesystem {
public:
    virtual ~tlivesystem() = default;
    virtual int32_t busycount() const = 0;
};
