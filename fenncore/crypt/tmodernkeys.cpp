/*
 * Derives and keeps the Argon2id pass keys of one job. sealsalt draws one random salt on first use
 * and hands back the same salt afterwards. passkey returns a kept key whose salt and costs match,
 * or derives and keeps a new one. The kept keys belong to the stored password, so a different
 * password clears them first.
 */
#include "tmodernkeys.h"

#include <sodium.h>

#include <cstring>

tmodernkeys::tmodernkeys() : started(sodium_init() >= 0) {}

tmodernkeys::~tmodernkeys() { wipe(); }

const uint8_t* tmodernkeys::sealsalt() {
    if (!hassalt) {
        randombytes_buf(salt, sizeof salt);
        hassalt = true;
    }
    return salt;
}

const uint8_t* tmodernkeys::passkey(const std::string& text, const uint8_t* withsalt, uint32_t withpasses,
                                    uint32_t withmemorykib, std::string& message) {
    if (!started) {
        message = "Unexpected error";
        return nullptr;
    }
    // Keys of another password are of no use any more.
    if (password.size() != text.size() ||
        (text.size() > 0 && sodium_memcmp(password.data(), text.data(), text.size()) != 0)) {
        entries.clear();
        password.assign(text.data(), text.size());
    }
    for (const auto& e : entries)
        if (e->passes == withpasses && e->memorykib == withmemorykib && std::memcmp(e->salt, withsalt, modernsaltbytes) == 0)
            return e->key.data();

    auto entry = std::make_unique<tentry>();
    std::memcpy(entry->salt, withsalt, modernsaltbytes);
    entry->passes = withpasses;
    entry->memorykib = withmemorykib;
    entry->key.resize(modernkeybytes);
    // Counted before the derivation, so a failed attempt counts too.
    ++derivations;
    if (crypto_pwhash(entry->key.data(), modernkeybytes, text.data(), text.size(), withsalt, withpasses,
                      static_cast<size_t>(withmemorykib) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0) {
        message = "Out of memory";
        return nullptr;
    }
    // Each entry sits behind a unique_ptr, so a returned key pointer stays valid when the vector
    // grows. On failure the entry is dropped and its key wiped.
    entries.push_back(std::move(entry));
    return entries.back()->key.data();
}

void tmodernkeys::wipe() {
    entries.clear();
    password.wipe();
    sodium_memzero(salt, sizeof salt);
    hassalt = false;
}
