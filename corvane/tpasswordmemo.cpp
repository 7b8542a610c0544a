#include "tpasswordmemo.h"

#include "fenncore/platform/platformsecrecy.h"

#include <sodium.h>

tpasswordmemo::tpasswordmemo() {
    // sodium_init may be called any number of times; below 0 the library
    // cannot work, and the memo then knows no password, so every new one is
    // asked twice.
    if (sodium_init() < 0) return;
    randombytes_buf(key.data(), key.size());
}

tpasswordmemo::~tpasswordmemo() {
    platformwipebytes(key.data(), key.size());
    platformwipebytes(hashes.data(), sizeof hashes);
}

tpasswordmemo::thash tpasswordmemo::hashof(const std::string& password) const {
    thash out{};
    crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(password.data()),
                       password.size(), key.data(), key.size());
    return out;
}

void tpasswordmemo::remember(int32_t slot, const std::string& password) {
    if (slot < 0 || slot >= slots) return;
    hashes[static_cast<size_t>(slot)] = hashof(password);
    known[static_cast<size_t>(slot)] = true;
}

bool tpasswordmemo::knows(int32_t slot, const std::string& password) const {
    if (slot < 0 || slot >= slots || !known[static_cast<size_t>(slot)]) return false;
    const thash h = hashof(password);
    return sodium_memcmp(h.data(), hashes[static_cast<size_t>(slot)].data(), hashbytes) == 0;
}
