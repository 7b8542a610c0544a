// Feeds arbitrary bytes to the "Modern" reader, and damaged sealed files to
// it as well: random bytes never open the wrapped key, so the second path
// seals a payload with the smallest costs and then alters it, which reaches
// the stream's pieces, tags and ends. Inputs that ask for costly key
// derivations are only checked, not derived, so the target stays fast; the
// reader's own bounds are what keep a hostile file from costing more.
#include "fenncore/crypt/modernlayout.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/crypt/tmodernkeys.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

const std::string password = "fuzz password";

struct tcheapkeys : tmodernkeys {
    tcheapkeys() {
        passes = 1;
        memorykib = 8;
    }
};

uint32_t u32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

void openonly(const uint8_t* data, size_t size) {
    std::string message;
    const bool fits = checkmodernheader(data, static_cast<int64_t>(size), static_cast<int64_t>(size), message);
    if (!fits || u32(data + 5) > 2 || u32(data + 9) > 64) return;
    tstr8* b = str8new();
    b->addmem(data, static_cast<int32_t>(size));
    tcheapkeys keys;
    openbuffer(b, password, message, -1, &keys);
    str8free(b);
}

// Byte 0: compression (bit 0); byte 1: the number of edits (low 4 bits).
// The edits, 4 bytes each (position low, middle, high, value to add), come
// from the end; everything between is the payload.
void sealdamageopen(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const bool compress = (data[0] & 1) != 0;
    size_t edits = data[1] & 15;
    if (edits * 4 > size - 2) edits = (size - 2) / 4;
    const size_t payload = size - 2 - edits * 4;
    const uint8_t* edit = data + 2 + payload;

    tstr8* b = str8new();
    b->addmem(data + 2, static_cast<int32_t>(payload));
    std::string message;
    tcheapkeys keys;
    if (!sealbuffer(b, password, 60, compress, message, &keys)) __builtin_trap();
    const std::string sealed(reinterpret_cast<const char*>(b->memory), static_cast<size_t>(b->len));
    for (size_t i = 0; i < edits && b->len > 0; ++i) {
        const int32_t pos = (edit[4 * i] | edit[4 * i + 1] << 8 | edit[4 * i + 2] << 16) % b->len;
        b->memory[pos] = static_cast<uint8_t>(b->memory[pos] + edit[4 * i + 3]);
    }
    const bool changed = std::memcmp(sealed.data(), b->memory, sealed.size()) != 0;
    const bool ok = openbuffer(b, password, message, -1, &keys);
    // Untouched, it must come back whole; touched, it must not open at all:
    // every byte of the layout is authenticated.
    if (!changed && (!ok || b->len != static_cast<int32_t>(payload) ||
                     (payload > 0 && std::memcmp(b->memory, data + 2, payload) != 0)))
        __builtin_trap();
    if (changed && ok) __builtin_trap();
    str8free(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    openonly(data, size);
    sealdamageopen(data, size);
    return 0;
}
