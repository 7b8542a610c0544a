#include "msclock.h"

#include "fenncore/platform/platformclock.h"

namespace {

// A reading more than this far below the previous one is taken as a wrap of
// the 32-bit counter rather than a clock that went backwards.
constexpr int64_t wrapjump = 600000;

struct twrapclock {
    int64_t offset = 0;   // sum of the readings carried over past each wrap
    int64_t last = 0;     // previous raw reading

    int64_t read(uint32_t raw) {
        const int64_t now = raw;
        if (now < last - wrapjump) offset += last;
        last = now;
        return offset + now;
    }
};

twrapclock tickclock;
twrapclock mmtimeclock;

} // namespace

int64_t msclock() { return tickclock.read(platformtickcount()); }

int64_t mmclock() { return mmtimeclock.read(platformmmtime()); }

void msclockreset() {
    tickclock = {};
    mmtimeclock = {};
}
