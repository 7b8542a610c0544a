#pragma once

#include "tstr8.h"

// Holds a lent buffer for the lifetime of a scope: locks it on construction
// and unlocks it (freeing a temporary whose last holder this was) on every
// exit path. The variable it guards is nulled when the buffer is freed.
class tstr8lease {
public:
    explicit tstr8lease(tstr8*& b) : ref(b) { str8lock(ref); }
    ~tstr8lease() { str8unlock(ref); }

    tstr8lease(const tstr8lease&) = delete;
    tstr8lease& operator=(const tstr8lease&) = delete;

private:
    tstr8*& ref;
};
