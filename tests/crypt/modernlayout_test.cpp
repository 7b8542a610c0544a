/*
 * Tests the sealed-file layout by sealing text with sealbuffer and opening it with openbuffer,
 * then holding the bytes against an independent libsodium reader. The layout, as the reader checks
 * it, is a 125-byte head (magic and algorithm byte, little-endian passes and KiB, salt, nonce,
 * wrapped file key, stream header) followed by secretstream pieces of at most 65536 + 17 bytes.
 * The tmodernkeys object passed to both calls caches derived keys and counts derivations, which
 * the tests read to check caching. The other tests flip bits, cut and splice streams, and forge
 * header costs, and expect only the library's failure messages.
 */
#include "fenncore/crypt/modernlayout.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/crypt/tmodernkeys.h"
#include "tests/support/testbuffers.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string password = "correct horse battery";

// Keys with the smallest costs the layout allows, so that a derivation takes
// microseconds instead of half a second.
struct tcheapkeys : tmodernkeys {
    // One pass and 8 KiB are the floor: the hostile-header cases show that 0 passes and 7 KiB are
    // refused.
    tcheapkeys() {
        passes = 1;
        memorykib = 8;
    }
};

std::string seal(const std::string& plain, tmodernkeys& keys, bool compress = false,
                 const std::string& with = password) {
    tbuf b(plain);
    std::string message;
    // On failure the message explains why; the sealed bytes are read back from the buffer either
    // way.
    EXPECT_TRUE(sealbuffer(b.b, with, 60, compress, message, &keys)) << message;
    return b.text();
}

// "=" and the plain text, or the failure message (the buffer must then be
// empty).
std::string open(const std::string& sealed, tmodernkeys& keys, const std::string& with = password) {
    tbuf b(sealed);
    std::string message;
    // The "=" prefix keeps a successful open of text that happens to equal a failure message
    // distinct from a real failure.
    if (!openbuffer(b.b, with, message, -1, &keys)) {
        EXPECT_EQ("", b.text());
        return message;
    }
    return "=" + b.text();
}

uint32_t u32at(const std::string& s, size_t at) {
    uint32_t v = 0;
    // Reads little-endian by folding from the highest byte down; bytes 08 00 00 00 give 8.
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

// An independent reader written from the layout's table with libsodium
// alone: what other programs reading our files would do.
std::string readbytable(const std::string& file, const std::string& with) {
    const auto* p = reinterpret_cast<const uint8_t*>(file.data());
    // Byte 4 must be 2, Argon2id; 125 is the smallest possible file, the head with no pieces.
    if (file.size() < 125 || file.compare(0, 4, "CVM1") != 0 || p[4] != 2) return "bad header";
    uint8_t passkey[32], filekey[32];
    // The cost fields go straight into crypto_pwhash, memory in KiB scaled to bytes, with the salt
    // at bytes 13 to 28.
    if (crypto_pwhash(passkey, 32, with.data(), with.size(), p + 13, u32at(file, 5), size_t{u32at(file, 9)} * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return "pwhash";
    // The first 53 bytes, head, salt and nonce, are the associated data, so altering any cost or
    // the salt makes the 48-byte wrapped key (32 + 16 MAC) fail to open.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(filekey, nullptr, nullptr, p + 53, 48, p, 53, p + 29, passkey) != 0)
        return "wrapped key";
    crypto_secretstream_xchacha20poly1305_state st;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&st, p + 101, filekey) != 0) return "stream header";
    std::string plain;
    std::vector<uint8_t> piece(65536);
    size_t at = 125;
    for (;;) {
        // Each piece is one tag byte, up to 65536 content bytes and a 16-byte MAC; the last piece
        // is whatever remains.
        const size_t n = std::min<size_t>(65536 + 17, file.size() - at);
        unsigned long long got = 0;
        uint8_t tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&st, piece.data(), &got, &tag, p + at, n, nullptr, 0) != 0)
            return "piece";
        plain.append(reinterpret_cast<const char*>(piece.data()), got);
        at += n;
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) break;
        // Only the final piece may be short, so a cut at a piece edge cannot pass as a complete
        // file.
        if (got != 65536) return "short piece";
    }
    // Trailing bytes after the final tag are refused, so appending whole pieces is detected.
    return at == file.size() ? plain : "bytes after the end";
}

TEST(modernlayout, RoundTripsEveryPieceEdgeStoredAndCompressed) {
    ASSERT_GE(sodium_init(), 0);
    // Sizes sit on each side of the 65536-byte piece edge; the two large ones are mostly 'q', so
    // compression has something to remove.
    const size_t sizes[] = {0, 1, 65534, 65535, 65536, 65537, 3 * 65536 + 5, 2'500'000};
    for (const bool compress : {false, true}) {
        for (const size_t n : sizes) {
            SCOPED_TRACE(std::to_string(n) + (compress ? " compressed" : " stored"));
            tcheapkeys keys;
            const std::string plain = n > 100'000 ? std::string(n, 'q') + randomtext(1000, 3) : randomtext(n, 9);
            const std::string sealed = seal(plain, keys, compress);
            ASSERT_EQ("CVM1", sealed.substr(0, 4));
            EXPECT_EQ(1u, u32at(sealed, 5));
            EXPECT_EQ(8u, u32at(sealed, 9));
            if (!compress) {
                // Content = the bytes + trailer 33, in pieces of 64 KiB + 17.
                const size_t content = plain.size() + 1;
                // For 65535 bytes, content is 65536, giving one full piece plus an empty final
                // piece: 125 + 65536 + 34.
                EXPECT_EQ(125 + content + 17 * (content / 65536 + 1), sealed.size());
                EXPECT_EQ(plain + '\x21', readbytable(sealed, password));
            }
            EXPECT_EQ("=" + plain, open(sealed, keys));
            tcheapkeys fresh;
            // A fresh keys object has no cached key, so this open must derive from the file's own
            // salt and costs.
            EXPECT_EQ("=" + plain, open(sealed, fresh));
        }
    }
}

TEST(modernlayout, EveryByteOfTheDefaultCostsAndPasswordCounts) {
    // The defaults are the layout's, and two passwords equal in their first
    // 200 bytes each open only their own files.
    tmodernkeys defaults;
    EXPECT_EQ(3u, defaults.passes);
    EXPECT_EQ(262144u, defaults.memorykib);
    // Long passwords sharing a 200-byte stem show the whole password feeds the derivation, not a
    // prefix.
    const std::string stem(200, 'x');
    tcheapkeys keys;
    const std::string a = seal("alpha", keys, false, stem + "A");
    const std::string b = seal("bravo", keys, false, stem + "B");
    tcheapkeys reader;
    EXPECT_EQ("=alpha", open(a, reader, stem + "A"));
    EXPECT_EQ("Access Denied", open(a, reader, stem + "B"));
    EXPECT_EQ("=bravo", open(b, reader, stem + "B"));
    EXPECT_EQ("Access Denied", open(b, reader, stem + "A"));
    EXPECT_EQ("Access Denied", open(b, reader, stem));
}

TEST(modernlayout, OneJobDerivesOncePerSaltAndCosts) {
    tcheapkeys sealer;
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) files.push_back(seal("file " + std::to_string(i), sealer));
    EXPECT_EQ(1, sealer.derivations);
    // Same salt in every file, fresh nonces and file keys in each.
    EXPECT_EQ(files[0].substr(13, 16), files[4].substr(13, 16));
    // Bytes 29 to 100 hold the nonce and wrapped key, which differ even though the salt is shared.
    EXPECT_NE(files[0].substr(29, 72), files[4].substr(29, 72));

    tcheapkeys reader;
    for (int i = 0; i < 5; ++i) EXPECT_EQ("=file " + std::to_string(i), open(files[i], reader));
    EXPECT_EQ(1, reader.derivations);
    tcheapkeys another;
    EXPECT_EQ("=other", open(seal("other", another), reader));
    EXPECT_EQ(2, reader.derivations);
    // A wrong password is derived anew and does not spoil the kept keys.
    EXPECT_EQ("Access Denied", open(files[1], reader, "wrong password"));
    EXPECT_EQ("=file 1", open(files[1], reader));
}

TEST(modernlayout, AFlippedBitAnywhereIsRefused) {
    tcheapkeys keys;
    const std::string plain = randomtext(2 * 65536 + 300, 4);
    const std::string sealed = seal(plain, keys);
    std::vector<size_t> positions;
    // Every head byte is flipped; depending on the field the failure may show as a bad format, a
    // denied key or corruption.
    for (size_t i = 0; i < 125; ++i) positions.push_back(i);   // header, salt, nonce, wrapped key, stream header
    for (size_t at = 125; at < sealed.size(); at += 65553) {   // each piece: its tag byte, body and MAC
        const size_t end = std::min(sealed.size(), at + 65553);
        // Per piece: its first bytes, middle, and the last 17, where the MAC lies.
        for (const size_t p : {at, at + 1, at + 2, (at + end) / 2, end - 17, end - 2, end - 1}) positions.push_back(p);
    }
    for (const size_t p : positions) {
        for (const int bit : {0, 7}) {
            std::string damaged = sealed;
            damaged[p] = static_cast<char>(damaged[p] ^ (1 << bit));
            const std::string got = open(damaged, keys);
            EXPECT_TRUE(got == "Data corrupt" || got == "Access Denied" || got == "Unknown format")
                << "byte " << p << " bit " << bit << ": " << got.substr(0, 40);
        }
    }
}

TEST(modernlayout, CutSwappedAndLengthenedStreamsAreDataCorrupt) {
    tcheapkeys keys;
    const std::string plain = randomtext(3 * 65536 + 1000, 5);
    const std::string sealed = seal(plain, keys);
    ASSERT_EQ("=" + plain, open(sealed, keys));
    std::vector<std::string> cases;
    // Cuts land exactly on each piece edge, one byte short of it, and 17 bytes past it.
    for (size_t edge = 125; edge < sealed.size(); edge += 65553) {
        cases.push_back(sealed.substr(0, edge));
        cases.push_back(sealed.substr(0, edge - 1));
        cases.push_back(sealed.substr(0, edge + 17));
    }
    cases.push_back(sealed.substr(0, sealed.size() - 1));
    std::string swapped = sealed;
    // Swapping the first two pieces keeps every MAC valid on its own; only the stream's chaining
    // catches it.
    std::memcpy(&swapped[125], &sealed[125 + 65553], 65553);
    std::memcpy(&swapped[125 + 65553], &sealed[125], 65553);
    cases.push_back(swapped);
    cases.push_back(sealed + '\0');
    cases.push_back(sealed + sealed.substr(sealed.size() - 17));
    cases.push_back(sealed + sealed.substr(125, 65553));
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ("Data corrupt", open(cases[i], keys)) << "case " << i;
}

TEST(modernlayout, HostileHeadersAreRefusedBeforeAnyDerivation) {
    tcheapkeys keys;
    const std::string sealed = seal("payload", keys);
    struct tcase {
        size_t at;
        uint32_t value;
        int bytes;
    };
    const tcase cases[] = {
        {4, 1, 1},              // Argon2i, not id
        {4, 3, 1},              // unknown algorithm
        {5, 0, 4},              // no passes
        {5, 17, 4},             // too many passes
        {5, 0xFFFFFFFF, 4},
        {9, 7, 4},              // under 8 KiB
        {9, 1048577, 4},        // over 1 GiB
        {9, 0xFFFFFFFF, 4},
    };
    for (const tcase& c : cases) {
        std::string hostile = sealed;
        // Writes the value little-endian over the field, one byte for the algorithm and four for
        // each cost.
        for (int i = 0; i < c.bytes; ++i) hostile[c.at + i] = static_cast<char>(c.value >> (8 * i));
        tcheapkeys fresh;
        EXPECT_EQ("Data corrupt", open(hostile, fresh)) << "at " << c.at << " value " << c.value;
        EXPECT_EQ(0, fresh.derivations);
        std::string message;
        // Fifteen bytes reach the memory field, so the header check judges the costs from the head
        // alone, before any key work.
        EXPECT_FALSE(checkfileheader(reinterpret_cast<const uint8_t*>(hostile.data()), 15,
                                     static_cast<int64_t>(hostile.size()), message));
        EXPECT_EQ("Data corrupt", message);
    }
    std::string message;
    EXPECT_TRUE(checkfileheader(reinterpret_cast<const uint8_t*>(sealed.data()), 15, static_cast<int64_t>(sealed.size()),
                                message))
        << message;
}

} // namespace
