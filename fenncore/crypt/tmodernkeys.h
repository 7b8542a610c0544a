#pragma once

#include "tsecretbytes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Argon2id costs of the "Modern" layout: 3 passes over 256 MiB by default
// (libsodium's "moderate"), and the bounds a file's header must keep so that
// a hostile file can neither make the program allocate more than 1 GiB nor
// spin for long before anything is known about the password.
inline constexpr uint32_t moderndefaultpasses = 3;
inline constexpr uint32_t moderndefaultmemorykib = 262144;
inline constexpr uint32_t modernminpasses = 1;
inline constexpr uint32_t modernmaxpasses = 16;
inline constexpr uint32_t modernminmemorykib = 8;
inline constexpr uint32_t modernmaxmemorykib = 1048576;
inline constexpr size_t modernsaltbytes = 16;
inline constexpr size_t modernkeybytes = 32;

// The pass keys of one job. Deriving a key costs about half a second and
// 256 MiB on purpose, so a job derives each (salt, passes, memory) once: an
// encrypting job gives every file it seals the same salt, and a decrypting
// job keeps every key it derived for the files that follow. The keys live in
// locked memory and are wiped when the job ends (or the password changes).
class tmodernkeys {
public:
    tmodernkeys();
    ~tmodernkeys();
    tmodernkeys(const tmodernkeys&) = delete;
    tmodernkeys& operator=(const tmodernkeys&) = delete;

    // The costs written into files this job seals.
    uint32_t passes = moderndefaultpasses;
    uint32_t memorykib = moderndefaultmemorykib;

    // Whether libsodium could be started; without it nothing can be sealed
    // or opened in this layout.
    bool ready() const { return started; }

    // The salt of every file this job seals, drawn from the system's random
    // source on first use.
    const uint8_t* sealsalt();

    // The 32-byte pass key of `password` with that salt and those costs,
    // derived on first use and kept. Null with "Out of memory" when the
    // derivation could not get its memory.
    const uint8_t* passkey(const std::string& password, const uint8_t* salt, uint32_t passes, uint32_t memorykib,
                           std::string& message);

    // Forgets every key and the salt.
    void wipe();

    // Derivations run so far, for the figures and tests that count them.
    int32_t derivations = 0;

private:
    struct tentry {
        uint8_t salt[modernsaltbytes] = {};
        uint32_t passes = 0;
        uint32_t memorykib = 0;
        tsecretbytes key;
    };

    bool started = false;
    bool hassalt = false;
    uint8_t salt[modernsaltbytes] = {};
    tsecretbytes password;   // the password the kept keys belong to
    std::vector<std::unique_ptr<tentry>> entries;
};
