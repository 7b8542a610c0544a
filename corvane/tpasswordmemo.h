#pragma once

#include <array>
#include <cstdint>
#include <string>

// Which password each panel last used with success, kept as a keyed hash
// only: the password itself is never kept, and the key is made afresh for
// every run of the program and never leaves its memory, so the hashes mean
// nothing outside this run. The window asks for a new password twice before
// it encrypts with it; a password this memo knows is not asked again.
class tpasswordmemo {
public:
    static constexpr int32_t slots = 7;

    tpasswordmemo();
    ~tpasswordmemo();
    tpasswordmemo(const tpasswordmemo&) = delete;
    tpasswordmemo& operator=(const tpasswordmemo&) = delete;

    // Notes that `password` worked in panel `slot` (it replaces what the
    // panel had).
    void remember(int32_t slot, const std::string& password);
    // Whether `password` is the one the panel last noted.
    bool knows(int32_t slot, const std::string& password) const;

private:
    static constexpr size_t hashbytes = 32;
    using thash = std::array<uint8_t, hashbytes>;
    thash hashof(const std::string& password) const;

    std::array<uint8_t, 32> key{};
    std::array<thash, slots> hashes{};
    std::array<bool, slots> known{};
};
