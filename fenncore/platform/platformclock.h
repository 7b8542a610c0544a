#pragma once

#include <cstdint>

// Clocks and sleeping. Both counters wrap at 2^32 milliseconds; the wrap-safe
// 64-bit clock is built on top of them elsewhere.
uint32_t platformtickcount();
uint32_t platformmmtime();
void platformsleep(int32_t ms);

// Tests replace the tick source to drive the clock through a wrap. Passing
// nullptr restores the real counter.
using tplatformtickfn = uint32_t (*)();
void platformsettickcounter(tplatformtickfn fn);
