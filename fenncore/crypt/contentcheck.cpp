/*
 * Fingerprints a buffer by its length and its CRC-32 and Adler-32 sums, computed with libdeflate;
 * a null or non-positive-length buffer gets zero length and CRC.
 */
#include "contentcheck.h"

#include "fenncore/data/tstr8.h"

#include <libdeflate.h>

tcontentcheck contentcheck(const tstr8* buffer) {
    tcontentcheck c;
    if (buffer == nullptr || buffer->len <= 0) {
        c.adler = 1;  // the Adler-32 of no bytes
        return c;
    }
    const auto n = static_cast<size_t>(buffer->len);
    c.len = buffer->len;
    // The seeds 0 and 1 are each checksum's starting value, so an empty buffer would also give the
    // values set above.
    c.crc = libdeflate_crc32(0, buffer->memory, n);
    c.adler = libdeflate_adler32(1, buffer->memory, n);
    return c;
}
