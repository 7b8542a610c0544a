#pragma once

#include <cstdint>

// The process-wide millisecond clock: a signed 64-bit count built from the
// platform's 32-bit tick counter that keeps rising across the counter's wrap.
int64_t msclock();

// The same construction over the multimedia timer; only the message pump's
// time budget uses it.
int64_t mmclock();

// Forgets the carried offsets (tests that swap the tick source use it).
void msclockreset();
