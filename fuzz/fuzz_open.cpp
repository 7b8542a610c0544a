// Feeds arbitrary bytes to the opening sequence, and damaged sealed buffers
// to it as well: random bytes almost never get past the check value, so the
// second path seals a payload first and then alters it, which reaches the
// decipher loop and the inflater.
#include "fenncore/crypt/sealing.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const std::string password = "fuzz password";

void openonly(const uint8_t* data, size_t size) {
    tstr8* b = str8new();
    b->addmem(data, static_cast<int32_t>(size));
    std::string message;
    openbuffer(b, password, message);
    str8free(b);
}

// Byte 0 picks the strength (low 3 bits) and compression (bit 3); byte 1 the
// number of edits (low 4 bits). The edits, 3 bytes each (position low, high,
// value to add), come from the end; everything between is the payload.
void sealdamageopen(const uint8_t* data, size_t size) {
    if (size < 2) return;
    static const int32_t strengths[8] = {2, 3, 8, 16, 17, 60, 999, 1000};
    const int32_t strength = strengths[data[0] & 7];
    const bool compress = (data[0] & 8) != 0;
    size_t edits = data[1] & 15;
    if (edits * 3 > size - 2) edits = (size - 2) / 3;
    const size_t payload = size - 2 - edits * 3;
    const uint8_t* edit = data + 2 + payload;

    tstr8* b = str8new();
    b->addmem(data + 2, static_cast<int32_t>(payload));
    std::string message;
    if (!sealbuffer(b, password, strength, compress, message)) __builtin_trap();
    for (size_t i = 0; i < edits && b->len > 0; ++i) {
        const int32_t pos = (edit[3 * i] | (edit[3 * i + 1] << 8)) % b->len;
        b->memory[pos] = static_cast<uint8_t>(b->memory[pos] + edit[3 * i + 2]);
    }
    const bool ok = openbuffer(b, password, message);
    // Untouched (or edits that add 0) must come back whole.
    bool changed = false;
    for (size_t i = 0; i < edits; ++i) changed = changed || edit[3 * i + 2] != 0;
    if (!changed && (!ok || b->len != static_cast<int32_t>(payload) || (payload > 0 && __builtin_memcmp(b->memory, data + 2, payload) != 0))) {
        __builtin_trap();
    }
    str8free(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    openonly(data, size);
    sealdamageopen(data, size);
    return 0;
}
