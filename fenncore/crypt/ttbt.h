#pragma once

#include "fenncore/data/tobjectex.h"
#include "fenncore/data/tstr8.h"

#include <cstdint>
#include <string>

// The program's password cipher. A 1,000-byte pass key derived from the
// password wraps a random file key that travels inside the encrypted layout;
// the file key is stirred once per block and each block is added to it byte
// by byte (mod 256). A running 32-bit check value lets decryption tell a
// wrong password or damaged data from good data.
//
// "TBT3" (strength 1,000): "TBT3", stirs (1 byte), check (int32), length
// (int32), the 1,000-byte wrapped key, then the cipher data in 1,000-byte
// blocks. "TBT4" (strength 2..999): "TBT4", stirs, check, length, block size
// B (uint16), the B-byte wrapped key, then the cipher data in B-byte blocks.
// All integers are little-endian; the cipher data is as long as the plain
// data.
//
// A ttbt is made for one operation and thrown away; the buffers follow the
// lending rule, and every operation answers a bool with its failure reason in
// `message`.
class ttbt : public tobjectex {
public:
    ttbt() = default;
    ~ttbt() override;

    std::string password;       // the password last set
    std::string filekey;        // random file key, 1,000 bytes once prepared
    std::string passkey;        // key derived from the password alone, 1,000 bytes once prepared
    bool dirty = true;          // password or strength changed since the keys were prepared
    int32_t strength = 1000;    // key and block size in bytes, 2..1,000
    bool yieldcpu = true;       // long runs let the window system handle pending input

    // Exact, case-sensitive comparison; a change marks the keys for renewal.
    void setpassword(const std::string& text);
    // Clamped to 2..1,000.
    void setstrength(int32_t n);

    // Writes the "TBT3" layout of source into the emptied dest; source stays
    // as it was.
    bool encrypttbt3(tstr8* source, tstr8* dest, std::string& message);
    // Enciphers source in place with blocks of `strength` bytes, puts the
    // "TBT4" header in front of it and copies the result into the emptied
    // dest, so both end up holding the encrypted layout.
    bool encrypttbt4(tstr8* source, tstr8* dest, std::string& message);
    // Recognises either layout, deciphers source in place and copies the
    // plain data into the emptied dest.
    bool decrypt(tstr8* source, tstr8* dest, std::string& message);
    // The same two operations without the copy into dest, for callers that
    // only want the result in source: a large buffer is then never held
    // twice. The failure texts are the same.
    bool encrypttbt4(tstr8* source, std::string& message);
    bool decrypt(tstr8* source, std::string& message);

    // Bytes enough to tell the layout and its fields: checkheader needs no
    // more than these from the start of a file.
    static constexpr int32_t headerbytes = 15;
    // Checks the first `have` bytes of a file of `filesize` bytes before the
    // rest is read: false with "Unknown format" when neither layout is there,
    // or with "Data corrupt" when its fields cannot match the file's size or
    // cannot have been written by an encryption (a stir count or check value
    // out of range), the same texts decrypt would give for the whole file.
    // "Access Denied" is left for a header that may be whole: a wrong
    // password and a damaged wrapped key look alike without it.
    static bool checkheader(const uint8_t* head, int32_t have, int64_t filesize, std::string& message);

    // Prepares the pass key and a fresh random file key when dirty.
    bool makekeys();
    // One stir of `key` (at least 2 bytes, else false and nothing changes);
    // then with mode 1 or 2, adds or subtracts the stirred key to or from
    // `other` byte by byte, when other holds 1 to len(key) bytes.
    static bool mixkey(tstr8* key, tstr8* other, int32_t mode);
    // The password check sum of `key`; false only when key is absent.
    static bool keysum(tstr8* key, int32_t& sum);
};
