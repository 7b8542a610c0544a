#pragma once

#include <cstdint>
#include <string>

// Encryption strength levels -1..5 ("Variable" to "Extreme" in the classic
// layouts, then "Modern") and the maximum file size choices 0..7.

constexpr int32_t levelvariable = -1;
constexpr int32_t levelnominal = 0;
constexpr int32_t levelextreme = 4;
// Argon2id and XChaCha20-Poly1305 (fenncore/crypt/modernlayout.h): a
// 256-bit key from every byte of the password, and every byte of the file
// authenticated.
constexpr int32_t levelmodern = 5;

int32_t clamplevel(int32_t level);
std::string levelname(int32_t level);

// What a level means, for the strength menu's hints: the names run from
// "Nominal" (the smallest fixed key) through "Low" to "Extreme", so "Low" is
// the second step up, not a weaker key than "Nominal".
std::string levelmeaning(int32_t level);

// Key size in bits of a level; "Variable" gives 20 bits per password
// character, at least 64, and "Modern" 256.
int32_t keybits(int32_t level, int32_t passwordchars);

// The strength handed to the sealing: bits / 8, clamped to 2..1,000.
int32_t keybytes(int32_t bits);

// Maximum file size of a choice in "Mb" of 1,024,000 bytes: 1, 5, 10, 20,
// 35, 50, 75 or 100.
int32_t sizelimitmb(int32_t choice);
constexpr int64_t megabyte = 1024000;

// The bytes of a password that reach the key at a strength of `bits`: the
// pass key is one block long, and mixing the password into it reaches
// about one block + 2 bytes of it.
int32_t countedpasswordbytes(int32_t bits);

// Whether a level name or number ("modern", "Nominal", "2"; any case) names
// a level, and which.
bool parselevel(const std::string& text, int32_t& level);

// The password box's hint: what a password may be and, when it is longer
// than the strength of `bits` takes in, how much of it counts.
std::string passwordhint(size_t passwordbytes, int32_t level, int32_t bits);

// Characters of a password as a person counts them: UTF-8 sequences count
// once, so the 3..1,000 rule does not depend on the script.
int32_t passwordchars(const std::string& password);
