/*
 * Millisecond clocks read from CLOCK_MONOTONIC, with a replaceable tick source, plus a sleep.
 */
#include "platformclock.h"

#include <ctime>
#include <atomic>

namespace {

// Atomic so the source can be swapped while another thread reads the clock.
std::atomic<tplatformtickfn> tickoverride{nullptr};

uint32_t monotonicms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole milliseconds in 64 bits; the cast keeps the low 32, so the value wraps every 2^32 ms.
    const uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

} // namespace

uint32_t platformtickcount() {
    if (const tplatformtickfn fn = tickoverride.load()) return fn();
    return monotonicms();
}

uint32_t platformmmtime() {
    if (const tplatformtickfn fn = tickoverride.load()) return fn();
    return monotonicms();
}

void platformsleep(int32_t ms) {
    if (ms <= 0) return;
    timespec ts{};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // An interrupted sleep goes on with the time left, which nanosleep writes back into ts.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void platformsettickcounter(tplatformtickfn fn) { tickoverride.store(fn); }
