#include "fenncore/crypt/keymixing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The stir written out literally, byte by byte, as a reference for the
// nibble-state and vector versions.
void stirliteral(uint8_t* k, int32_t len) {
    const uint8_t first = k[0];
    for (int32_t i = 0; i < len; ++i) {
        const uint32_t current = k[i];
        const uint32_t before = i > 0 ? k[i - 1] : 0;
        const uint32_t after = i + 1 < len ? k[i + 1] : first;
        k[i] = static_cast<uint8_t>((current & 15) + (before & 15) + (after & 0xF0) + mixaddend);
        if (i + 1 < len) {
            k[i + 1] = static_cast<uint8_t>((current & 15) * mixweightcurrent + (before & 15) * mixweightbefore + (after & 15) + (after >> 4));
        }
    }
}

std::vector<uint8_t> randombytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
}

TEST(keymixing, ScalarStirMatchesTheLiteralStep) {
    for (int32_t len = 2; len <= 70; ++len) {
        for (uint32_t seed = 0; seed < 8; ++seed) {
            auto a = randombytes(static_cast<size_t>(len), seed * 1000 + static_cast<uint32_t>(len));
            auto b = a;
            for (int round = 0; round < 3; ++round) {
                stirliteral(a.data(), len);
                mixstirscalar(b.data(), len);
                ASSERT_EQ(a, b) << "len " << len << " round " << round;
            }
        }
    }
    // Keys made of extreme bytes exercise the carries out of the low nibble.
    for (uint8_t fill : {uint8_t{0}, uint8_t{0x0F}, uint8_t{0xF0}, uint8_t{0xFF}}) {
        std::vector<uint8_t> a(37, fill), b(37, fill);
        stirliteral(a.data(), 37);
        mixstirscalar(b.data(), 37);
        EXPECT_EQ(a, b);
    }
}

TEST(keymixing, VectorStreamMatchesScalarAtEveryLength) {
    if (!mixsimdavailable()) GTEST_SKIP() << "no SSSE3/SSE4.1 here";
    for (int32_t len = 2; len <= mixmaxkey; len += (len < 70 ? 1 : 37)) {
        const int32_t count = 7;
        auto a = randombytes(static_cast<size_t>(len), static_cast<uint32_t>(len));
        auto b = a;
        std::vector<uint8_t> sa(static_cast<size_t>(count * len + mixstreamslack), 0xAA);
        std::vector<uint8_t> sb(sa.size(), 0x55);
        mixkeystreamscalar(a.data(), len, count, sa.data());
        mixkeystreamsimd(b.data(), len, count, sb.data());
        ASSERT_EQ(a, b) << "len " << len;
        ASSERT_EQ(0, std::memcmp(sa.data(), sb.data(), static_cast<size_t>(count * len))) << "len " << len;
    }
}

// The short-key path runs several stirs at once and refills its pipeline
// every 64 stirs, and the cipher asks for the stream in groups of up to 50
// blocks; the stream must not depend on where those cuts fall. Each case
// draws the stream in the given calls, with and without a stream buffer, and
// holds it against the scalar stir.
TEST(keymixing, StreamInGroupsMatchesScalarAcrossCuts) {
    struct tcase {
        const char* name;
        std::vector<int32_t> calls;  // stirs asked for per call
    };
    const tcase cases[] = {
        {"single stirs", {1, 1, 1}},
        {"cipher groups", {50, 50, 17}},
        {"one chunk and one more", {65}},
        {"across two chunks", {63, 130, 2}},
    };
    for (int32_t len = 2; len <= 80; ++len) {
        for (const tcase& c : cases) {
            for (uint32_t seed = 0; seed < 3; ++seed) {
                auto a = randombytes(static_cast<size_t>(len), seed * 7919 + static_cast<uint32_t>(len));
                auto b = a;
                auto keyonly = a;
                for (int32_t count : c.calls) {
                    const auto n = static_cast<size_t>(count * len);
                    std::vector<uint8_t> sa(n + mixstreamslack, 0xAA), sb(n + mixstreamslack, 0x55);
                    mixkeystreamscalar(a.data(), len, count, sa.data());
                    mixkeystream(b.data(), len, count, sb.data());
                    mixkeystream(keyonly.data(), len, count, nullptr);
                    ASSERT_EQ(0, std::memcmp(sa.data(), sb.data(), n)) << c.name << ", len " << len << ", seed " << seed;
                    ASSERT_EQ(a, b) << c.name << ", len " << len << ", seed " << seed;
                    ASSERT_EQ(a, keyonly) << c.name << ", len " << len << ", seed " << seed;
                }
            }
        }
    }
}

TEST(keymixing, VectorStirMatchesScalarOnExtremeKeys) {
    if (!mixsimdavailable()) GTEST_SKIP() << "no SSSE3/SSE4.1 here";
    for (int32_t len : {2, 3, 8, 15, 16, 17, 31, 32, 33, 999, 1000, 1024}) {
        for (uint8_t fill : {uint8_t{0}, uint8_t{0x0F}, uint8_t{0xF0}, uint8_t{0xFF}}) {
            std::vector<uint8_t> a(static_cast<size_t>(len), fill), b = a;
            for (int round = 0; round < 40; ++round) {
                mixstirscalar(a.data(), len);
                mixkeystreamsimd(b.data(), len, 1, nullptr);
            }
            EXPECT_EQ(a, b) << "len " << len << " fill " << int(fill);
        }
    }
}

TEST(keymixing, LongKeysFallBackToTheScalarStir) {
    auto a = randombytes(3000, 5);
    auto b = a;
    mixstir(a.data(), 3000);
    stirliteral(b.data(), 3000);
    EXPECT_EQ(a, b);
    // Keys shorter than two bytes are left alone.
    uint8_t one = 0x5A;
    mixstir(&one, 1);
    EXPECT_EQ(0x5A, one);
}

TEST(keymixing, StreamPassesAddAndSubtractInPlaceAndMovingDown) {
    const int32_t n = 1000;
    auto plain = randombytes(static_cast<size_t>(n), 1);
    auto stream = randombytes(static_cast<size_t>(n), 2);
    // Encrypt in place, then decrypt while moving the bytes 17 down, as the
    // decryption does over the header.
    std::vector<uint8_t> buf(static_cast<size_t>(n + 17));
    std::memcpy(buf.data() + 17, plain.data(), static_cast<size_t>(n));
    addstream(buf.data() + 17, buf.data() + 17, stream.data(), n);
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<uint8_t>(plain[i] + stream[i]), buf[17 + i]);
    subtractstream(buf.data(), buf.data() + 17, stream.data(), n);
    EXPECT_EQ(0, std::memcmp(buf.data(), plain.data(), static_cast<size_t>(n)));
}

} // namespace
