#include "fenncore/crypt/ttbt.h"
#include "fenncore/platform/platformclock.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"
#include "tests/support/testbuffers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

int32_t readint4(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return static_cast<int32_t>(v);
}

// Encrypts with a fresh cipher at `strength`, choosing the layout as the
// sealing does.
bool encrypt(const std::string& password, int32_t strength, const std::string& plain, std::string& out, std::string& message) {
    ttbt cipher;
    cipher.setpassword(password);
    cipher.setstrength(strength);
    tbuf src(plain), dst;
    const bool ok = strength >= 1000 ? cipher.encrypttbt3(src.b, dst.b, message) : cipher.encrypttbt4(src.b, dst.b, message);
    out = dst.text();
    return ok;
}

bool decrypt(const std::string& password, const std::string& sealed, std::string& out, std::string& message) {
    ttbt cipher;
    cipher.setpassword(password);
    tbuf src(sealed), dst;
    const bool ok = cipher.decrypt(src.b, dst.b, message);
    out = dst.text();
    return ok;
}

std::string decryptok(const std::string& password, const std::string& sealed) {
    std::string out, message;
    EXPECT_TRUE(decrypt(password, sealed, out, message)) << message;
    return out;
}

std::string decrypterror(const std::string& password, const std::string& sealed) {
    std::string out, message = "untouched";
    EXPECT_FALSE(decrypt(password, sealed, out, message));
    EXPECT_EQ("", out);
    return message;
}

std::string sealed(const std::string& password, int32_t strength, const std::string& plain) {
    std::string out, message;
    EXPECT_TRUE(encrypt(password, strength, plain, out, message)) << message;
    return out;
}

// The layout with the 32-bit field at `at` set to v.
std::string withint4(std::string s, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// The "TBT4" layout with its block size field set to b.
std::string withblock(std::string s, int b) {
    s[13] = static_cast<char>(b & 0xFF);
    s[14] = static_cast<char>(b >> 8);
    return s;
}

// What checkheader says from the first bytes of `file`: "" when they fit.
std::string headerverdict(const std::string& file) {
    const std::string head = file.substr(0, ttbt::headerbytes);
    std::string message;
    const bool fits = ttbt::checkheader(reinterpret_cast<const uint8_t*>(head.data()), static_cast<int32_t>(head.size()),
                                        static_cast<int64_t>(file.size()), message);
    return fits ? "" : message;
}

TEST(ttbt, RoundTripsAtTheBlockEdgesWithExactLayoutSizes) {
    for (int32_t b : {2, 8, 60, 123, 259, 507, 999, 1000}) {
        const int32_t header = b == 1000 ? 13 : 15;
        // The key stream is made in groups of up to 50 blocks, so lengths
        // past a few groups cross those seams too.
        for (int32_t n : {0, 1, b - 1, b, b + 1, 50 * b + 1, 173 * b + 5}) {
            const std::string plain = randomtext(static_cast<size_t>(n), static_cast<uint32_t>(b * 7919 + n));
            const std::string enc = sealed("pass word", b, plain);
            ASSERT_EQ(static_cast<size_t>(header + b + n), enc.size()) << b << "/" << n;
            EXPECT_EQ(b == 1000 ? "TBT3" : "TBT4", enc.substr(0, 4));
            EXPECT_GE(static_cast<uint8_t>(enc[4]), 2);
            EXPECT_LE(static_cast<uint8_t>(enc[4]), 22);
            EXPECT_GE(readint4(enc, 5), 0);
            EXPECT_EQ(n, readint4(enc, 9));
            if (b < 1000) {
                EXPECT_EQ(b, static_cast<uint8_t>(enc[13]) | (static_cast<uint8_t>(enc[14]) << 8));
            }
            ASSERT_EQ(plain, decryptok("pass word", enc)) << b << "/" << n;
            // The check value is a plain sum, so a wrong password may now and
            // then balance it by chance; it must never give the plain text.
            std::string out, message;
            const bool ok = decrypt("wrong", enc, out, message);
            EXPECT_TRUE(ok ? out != plain || n == 0 : message == "Access Denied") << b << "/" << n << " " << message;
        }
    }
}

// Rebuilds the header and the first block from the keys with the public
// stirring step, so the layout is pinned to the algorithm and not just to
// itself: check = keysum(P) + first plain byte of every block; W = F plus r/2+1
// successive stirs of P; block j = plain + F stirred r + j + 1 times.
TEST(ttbt, LayoutFollowsTheKeysAndTheStirringStep) {
    for (int32_t b : {8, 1000}) {
        const std::string plain = randomtext(static_cast<size_t>(3 * b + 2), 99);
        ttbt cipher;
        cipher.setpassword("secret");
        cipher.setstrength(b);
        tbuf src(plain), dst;
        std::string message;
        ASSERT_TRUE(b == 1000 ? cipher.encrypttbt3(src.b, dst.b, message) : cipher.encrypttbt4(src.b, dst.b, message));
        const std::string enc = dst.text();
        const size_t start = b == 1000 ? 13 : 15;
        const int r = static_cast<uint8_t>(enc[4]);

        tbuf p(cipher.passkey.substr(0, static_cast<size_t>(b)));
        tbuf f(cipher.filekey.substr(0, static_cast<size_t>(b)));
        int32_t sum = 0;
        ASSERT_TRUE(ttbt::keysum(p.b, sum));
        const int32_t firsts = static_cast<uint8_t>(plain[0]) + static_cast<uint8_t>(plain[static_cast<size_t>(b)]) +
                               static_cast<uint8_t>(plain[static_cast<size_t>(2 * b)]) + static_cast<uint8_t>(plain[static_cast<size_t>(3 * b)]);
        EXPECT_EQ(sum + firsts, readint4(enc, 5));

        tbuf w(f.text());
        for (int i = 0; i < r / 2 + 1; ++i) ASSERT_TRUE(ttbt::mixkey(p.b, w.b, 1));
        EXPECT_EQ(w.text(), enc.substr(start, static_cast<size_t>(b)));

        tbuf block(plain.substr(0, static_cast<size_t>(b)));
        for (int i = 0; i < r; ++i) ASSERT_TRUE(ttbt::mixkey(f.b, nullptr, 0));
        ASSERT_TRUE(ttbt::mixkey(f.b, block.b, 1));
        EXPECT_EQ(block.text(), enc.substr(start + static_cast<size_t>(b), static_cast<size_t>(b)));

        // "TBT4" works in place, "TBT3" leaves the source alone.
        EXPECT_EQ(b == 1000 ? plain : enc, src.text());
    }
}

TEST(ttbt, MixkeyAndKeysumOnBuffers) {
    tbuf one("\x05");
    tbuf other("ab");
    EXPECT_FALSE(ttbt::mixkey(one.b, other.b, 1));
    EXPECT_EQ("\x05", one.text());
    EXPECT_EQ("ab", other.text());
    EXPECT_FALSE(ttbt::mixkey(nullptr, nullptr, 0));

    // Adding then subtracting the same stirred key restores the data; data
    // longer than the key is left alone but the key is still stirred.
    tbuf k1("0123456789"), k2("0123456789"), data("hello");
    ASSERT_TRUE(ttbt::mixkey(k1.b, data.b, 1));
    EXPECT_NE("hello", data.text());
    ASSERT_TRUE(ttbt::mixkey(k2.b, data.b, 2));
    EXPECT_EQ("hello", data.text());
    tbuf k3("0123456789"), longer("0123456789abc");
    ASSERT_TRUE(ttbt::mixkey(k3.b, longer.b, 1));
    EXPECT_EQ("0123456789abc", longer.text());
    EXPECT_EQ(k1.text(), k3.text());

    // Even and odd (1-based) positions are weighed differently.
    tbuf a(std::string("\x00\xFF", 2)), swapped(std::string("\xFF\x00", 2));
    int32_t sa = 0, ss = 0;
    ASSERT_TRUE(ttbt::keysum(a.b, sa));
    ASSERT_TRUE(ttbt::keysum(swapped.b, ss));
    EXPECT_NE(sa, ss);
    EXPECT_FALSE(ttbt::keysum(nullptr, sa));
}

TEST(ttbt, KeyPreparationPadsCutsAndRenewsTheFileKey) {
    auto keysfor = [](const std::string& password) {
        ttbt c;
        c.setpassword(password);
        EXPECT_TRUE(c.makekeys());
        EXPECT_FALSE(c.dirty);
        EXPECT_EQ(1000u, c.passkey.size());
        EXPECT_EQ(1000u, c.filekey.size());
        return std::make_pair(c.passkey, c.filekey);
    };
    const auto empty = keysfor("");
    const auto one = keysfor("x");
    const auto two = keysfor("xy");
    EXPECT_NE(empty.first, one.first);
    EXPECT_NE(one.first, two.first);
    EXPECT_EQ(two.first, keysfor("xy").first);
    EXPECT_NE(two.second, keysfor("xy").second);
    const std::string longpw = randomtext(1000, 3);
    EXPECT_EQ(keysfor(longpw).first, keysfor(longpw + "tail").first);

    ttbt c;
    EXPECT_TRUE(c.dirty);
    EXPECT_EQ(1000, c.strength);
    ASSERT_TRUE(c.makekeys());
    c.setstrength(1000);
    c.setpassword("");
    EXPECT_FALSE(c.dirty);
    const std::string before = c.filekey;
    ASSERT_TRUE(c.makekeys());
    EXPECT_EQ(before, c.filekey);
    for (auto [given, kept] : {std::pair{0, 2}, {1, 2}, {2, 2}, {999, 999}, {1500, 1000}, {-7, 2}}) {
        c.setstrength(given);
        EXPECT_EQ(kept, c.strength) << given;
    }
    EXPECT_TRUE(c.dirty);
    c.setpassword("Secret");
    ASSERT_TRUE(c.makekeys());
    c.setpassword("secret");
    EXPECT_TRUE(c.dirty);
}

TEST(ttbt, EncryptingTwiceGivesDifferentBytesThatBothDecrypt) {
    const std::string plain = randomtext(5000, 11);
    for (int32_t b : {60, 1000}) {
        const std::string a = sealed("pw!", b, plain);
        const std::string c = sealed("pw!", b, plain);
        EXPECT_NE(a, c);
        EXPECT_EQ(plain, decryptok("pw!", a));
        EXPECT_EQ(plain, decryptok("pw!", c));
    }
}

TEST(ttbt, DamageIsCaughtOnFirstBytesAndLocalElsewhere) {
    const std::string plain = randomtext(600, 5);
    const std::string enc = sealed("pw", 60, plain);
    const size_t start = 15 + 60;
    std::string first = enc;
    first[start + 120] = static_cast<char>(first[start + 120] + 1);
    EXPECT_EQ("Access Denied", decrypterror("pw", first));
    std::string other = enc;
    other[start + 121] = static_cast<char>(other[start + 121] + 3);
    std::string expect = plain;
    expect[121] = static_cast<char>(expect[121] + 3);
    EXPECT_EQ(expect, decryptok("pw", other));
}

TEST(ttbt, DecryptionRecognisesLayoutsAndRejectsBrokenOnes) {
    const std::string enc4 = sealed("pw", 8, "some plain text");
    const std::string enc3 = sealed("pw", 1000, "some plain text");
    std::string lower4 = enc4, lower3 = enc3;
    lower4.replace(0, 4, "tbt4");
    lower3.replace(0, 4, "tBt3");
    EXPECT_EQ("some plain text", decryptok("pw", lower4));
    EXPECT_EQ("some plain text", decryptok("pw", lower3));
    // Extra bytes after the cipher data are ignored.
    EXPECT_EQ("some plain text", decryptok("pw", enc4 + "extra bytes"));
    EXPECT_EQ("some plain text", decryptok("pw", enc3 + "x"));
    // A shorter stated length that still covers the same blocks balances the
    // check and cuts the result; one that drops a block does not balance.
    EXPECT_EQ("some plain tex", decryptok("pw", withint4(enc4, 9, 14)));

    const struct {
        std::string input;
        const char* message;
    } cases[] = {
        {"", "Unknown format"},
        {"TBT4", "Unknown format"},
        {enc4.substr(0, 14), "Unknown format"},
        {enc3.substr(0, 1012), "Unknown format"},
        {"XBT4" + enc4.substr(4), "Unknown format"},
        {withblock(enc4, 1), "Data corrupt"},
        {withblock(enc4, 1001), "Data corrupt"},
        {withint4(enc4, 9, -1), "Data corrupt"},
        {withint4(enc4, 5, -5), "Data corrupt"},
        {enc4.substr(0, enc4.size() - 1), "Data corrupt"},
        {enc3.substr(0, enc3.size() - 1), "Data corrupt"},
        {withint4(enc4, 9, 8), "Access Denied"},
        {withint4(enc4, 5, 0), "Data corrupt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.message, decrypterror("pw", c.input)) << c.input.size();
        if (std::string(c.message) != "Access Denied") {
            EXPECT_EQ(c.message, headerverdict(c.input)) << c.input.size();
        }
    }

    // With length 0 the first block is read and weighed even when it holds
    // only extra bytes, so they upset the check; with none there, all is well.
    const std::string empty = sealed("pw", 8, "");
    EXPECT_EQ("", decryptok("pw", empty));
    EXPECT_EQ("Access Denied", decrypterror("pw", empty + "ZZZZ"));
    EXPECT_EQ("Access Denied", decrypterror("wrong", empty));
    EXPECT_EQ("Access Denied", decrypterror("wrong", enc3));

    // A missing buffer fails without touching the message.
    ttbt cipher;
    tbuf b;
    std::string message = "untouched";
    EXPECT_FALSE(cipher.decrypt(nullptr, b.b, message));
    EXPECT_FALSE(cipher.encrypttbt3(b.b, nullptr, message));
    EXPECT_FALSE(cipher.encrypttbt4(nullptr, nullptr, message));
    EXPECT_EQ("untouched", message);
}

// The head of a file is enough to accept what decrypt can open, and (in the
// table above) to refuse what it refuses for want of a layout or of bytes;
// a file that runs past its last block is refused too, since this cipher
// never writes one.
TEST(ttbt, TheHeaderAloneTellsAFileThatCannotOpen) {
    const std::string enc4 = sealed("pw", 8, "some plain text");
    const std::string enc3 = sealed("pw", 1000, "some plain text");
    std::string lower4 = enc4;
    lower4.replace(0, 4, "tbt4");
    for (const std::string& fits : {enc4, enc3, lower4, enc4 + "x", sealed("pw", 8, "")}) EXPECT_EQ(headerverdict(fits), "");
    // Bytes past the last block are ignored by decrypt.
    EXPECT_EQ(headerverdict(enc4 + "extra bytes"), "Data corrupt");
    EXPECT_EQ(headerverdict(enc3 + std::string(1000, 'x')), "Data corrupt");
}

// A header field that no encryption can have written is damage, told from
// the header alone; "Access Denied" stays for a header that may be whole,
// where a wrong password and damage look alike. The bounds never refuse a
// real file, not even one whose every block starts with byte 255.
TEST(ttbt, AnImpossibleStirCountOrCheckValueIsDataCorrupt) {
    for (const int32_t strength : {2, 8, 60, 1000}) {
        const std::string enc = sealed("pw", strength, std::string(3000, '\xff'));
        EXPECT_EQ(headerverdict(enc), "");
        EXPECT_EQ(decryptok("pw", enc), std::string(3000, '\xff'));
        const int32_t check = readint4(enc, 5);
        auto withstirs = [&](int v) {
            std::string s = enc;
            s[4] = static_cast<char>(v);
            return s;
        };
        const struct {
            std::string input;
            const char* message;
        } cases[] = {
            {withstirs(0), "Data corrupt"},
            {withstirs(1), "Data corrupt"},
            {withstirs(23), "Data corrupt"},
            {withstirs(0x80 | enc[4]), "Data corrupt"},
            {withint4(enc, 5, strength - 1), "Data corrupt"},
            {withint4(enc, 5, check ^ 0x40000000), "Data corrupt"},
            {withint4(enc, 5, check + 1), "Access Denied"},
            {withstirs(enc[4] == 22 ? 21 : enc[4] + 1), "Access Denied"},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(c.message, decrypterror("pw", c.input)) << strength;
            EXPECT_EQ(std::string(c.message) == "Access Denied" ? "" : c.message, headerverdict(c.input)) << strength;
        }
        EXPECT_EQ("Access Denied", decrypterror("wrong", enc)) << strength;
    }
    // Random passwords, contents and strengths all pass the header check.
    std::mt19937 rng(7);
    for (int i = 0; i < 200; ++i) {
        const int32_t strength = 2 + static_cast<int32_t>(rng() % 999);
        const std::string password = randomtext(3 + rng() % 40, static_cast<uint32_t>(i));
        const std::string enc = sealed(password, strength, randomtext(rng() % 5000, static_cast<uint32_t>(i + 1000)));
        EXPECT_EQ(headerverdict(enc), "") << strength;
    }
}

TEST(ttbt, TemporariesAreConsumedAndOwnBuffersKept) {
    const int64_t live = str8livecount();
    {
        ttbt cipher;
        cipher.setpassword("pw");
        cipher.setstrength(100);
        std::string message;
        tbuf dest;
        tstr8* temp = str8newtemp();
        temp->addtext("plain");
        ASSERT_TRUE(cipher.encrypttbt4(temp, dest.b, message));
        EXPECT_EQ(live + 1, str8livecount());
        tstr8* temp3 = str8newtemp();
        temp3->addtext("plain");
        tbuf dest3;
        ASSERT_TRUE(cipher.encrypttbt3(temp3, dest3.b, message));
        tstr8* sealedtemp = str8newtemp();
        sealedtemp->addtext(dest.text());
        tbuf plain;
        ASSERT_TRUE(cipher.decrypt(sealedtemp, plain.b, message));
        EXPECT_EQ("plain", plain.text());
        EXPECT_EQ(live + 3, str8livecount());
        EXPECT_EQ(0, dest.b->lockcount);
    }
    EXPECT_EQ(live, str8livecount());
}

// A task status that records the lines it is given and answers cancel as told.
class recordingsink : public ttasksink {
public:
    bool cancel = false;
    std::vector<std::string> lines;
    void updatetask(const std::string&, double) override {}
    void setstatusline(int32_t, const std::string& text) override { lines.push_back(text); }
    void refreshtask() override {}
    bool taskcancelled() override { return cancel; }
    double taskpercent() const override { return 0; }
    // A cancel that arrives between two reports.
    bool pollcancel() override { return ++polls > pollsbeforecancel; }
    int64_t polls = 0;
    int64_t pollsbeforecancel = INT64_MAX;
};

// A clock that moves 45 ms per reading: every look for a cancel is due.
uint32_t steppedticks = 0;
uint32_t steppedclock() { return steppedticks += 45; }

class withsink : public ::testing::Test {
protected:
    recordingsink sink;
    void SetUp() override {
        settasksink(&sink);
        reportlines().cipher = 2;
    }
    void TearDown() override {
        settasksink(nullptr);
        resetreportlines();
        platformsettickcounter(nullptr);
        msclockreset();
    }
};

TEST_F(withsink, ACancelBetweenReportsStopsTheBlockLoops) {
    // Long enough for many groups of 50 blocks at the smallest and the
    // largest block.
    const std::string plain(400000, 'p');
    const std::string small = sealed("pw", 8, plain);
    const std::string large = sealed("pw", 1000, plain);
    platformsettickcounter(steppedclock);
    msclockreset();
    sink.pollsbeforecancel = 2;
    for (int32_t strength : {8, 1000}) {
        sink.polls = 0;
        std::string out, message;
        EXPECT_FALSE(encrypt("pw", strength, plain, out, message)) << strength;
        EXPECT_EQ("Task cancelled", message) << strength;
        EXPECT_EQ(3, sink.polls) << strength;
    }
    for (const std::string* file : {&small, &large}) {
        sink.polls = 0;
        EXPECT_EQ("Task cancelled", decrypterror("pw", *file));
        EXPECT_EQ(3, sink.polls);
    }
    EXPECT_FALSE(sink.cancel);   // no report said so: the looks between them did
}

TEST_F(withsink, CancelStopsEveryOperation) {
    const std::string enc4 = sealed("pw", 8, "abc");
    const std::string enc3 = sealed("pw", 1000, "abc");
    ASSERT_FALSE(sink.lines.empty());
    EXPECT_EQ("Encrypting\t100.00%", sink.lines.front());
    sink.lines.clear();
    sink.cancel = true;
    std::string out, message;
    EXPECT_FALSE(encrypt("pw", 8, "abc", out, message));
    EXPECT_EQ("Task cancelled", message);
    EXPECT_FALSE(encrypt("pw", 1000, "abc", out, message));
    EXPECT_EQ("Task cancelled", message);
    EXPECT_EQ("", out);
    EXPECT_EQ("Task cancelled", decrypterror("pw", enc4));
    EXPECT_EQ("Task cancelled", decrypterror("pw", enc3));
    EXPECT_EQ("Decrypting\t100.00%", sink.lines.back());

    // Without a status line for the cipher nothing is reported or cancelled.
    reportlines().cipher = -1;
    sink.lines.clear();
    EXPECT_EQ("abc", decryptok("pw", enc4));
    EXPECT_TRUE(sink.lines.empty());
}

} // namespace
