#pragma once

#include <cstdint>

class tstr8;

// A fingerprint of a buffer's bytes: its length with a CRC-32 and an
// Adler-32 of the content, two unrelated 32-bit sums. Comparing fingerprints
// stands in for comparing the bytes themselves when keeping a second copy of
// a large buffer would cost more than the check is worth; two different
// contents of the same length match only by a 1 in 2^64 accident.
struct tcontentcheck {
    int32_t len = 0;
    uint32_t crc = 0;
    uint32_t adler = 0;

    bool operator==(const tcontentcheck&) const = default;
};

tcontentcheck contentcheck(const tstr8* buffer);
