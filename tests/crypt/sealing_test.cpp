#include "fenncore/crypt/sealing.h"
#include "fenncore/system/taskreport.h"
#include "tests/support/childprocess.h"
#include "tests/support/testbuffers.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <sys/resource.h>
#include <zlib.h>

namespace {

std::string prose(size_t n) {
    static const char* words[] = {"the ", "cipher ", "stirs ", "a ", "key ", "once ", "per ", "block.\n", "Files ", "compress "};
    std::mt19937 gen(7);
    std::string s;
    while (s.size() < n) s += words[gen() % 10];
    s.resize(n);
    return s;
}

std::string sealtext(const std::string& plain, int32_t strength, bool compress) {
    tbuf b(plain);
    std::string message;
    EXPECT_TRUE(sealbuffer(b.b, "open sesame", strength, compress, message)) << message;
    return b.text();
}

// Opens `bytes`; on failure answers the message (and checks the buffer was
// emptied), on success "=" and the plain text.
std::string opentext(const std::string& bytes, const std::string& password = "open sesame") {
    tbuf b(bytes);
    std::string message;
    if (!openbuffer(b.b, password, message)) {
        EXPECT_EQ("", b.text());
        return message;
    }
    return "=" + b.text();
}

// Encrypts raw content, with no trailer added, as a file whose content was
// damaged before it was sealed would be.
std::string encryptcontent(const std::string& content) {
    tbuf b(content);
    std::string message;
    EXPECT_TRUE(cryptbuffer(b.b, "open sesame", 60, message, true)) << message;
    return b.text();
}

std::string zlibtext(const std::string& s, bool compress, bool& ok) {
    tbuf b(s);
    std::string message;
    ok = zlibbuffer(b.b, message, compress, true);
    if (!ok) {
        EXPECT_EQ("Out of memory", message);
        EXPECT_EQ("", b.text());
    }
    return b.text();
}

TEST(sealing, SealsAndOpensAtEveryStrengthWithAndWithoutCompression) {
    const std::string contents[] = {"", "x", prose(70000), randomtext(3001, 2)};
    for (int32_t strength : {0, 1, 2, 8, 999, 1000, 1500}) {
        const bool three = strength < 2 || strength >= 1000;
        for (bool compress : {false, true}) {
            for (const auto& plain : contents) {
                const std::string enc = sealtext(plain, strength, compress);
                ASSERT_EQ(three ? "TBT3" : "TBT4", enc.substr(0, 4)) << strength;
                if (!three) {
                    const int32_t b = strength;
                    EXPECT_EQ(b, static_cast<uint8_t>(enc[13]) | (static_cast<uint8_t>(enc[14]) << 8));
                }
                if (!compress) {
                    EXPECT_EQ((three ? 1013u : 15u + static_cast<size_t>(strength)) + plain.size() + 1, enc.size());
                }
                ASSERT_EQ("=" + plain, opentext(enc)) << strength << " " << compress << " " << plain.size();
            }
        }
    }
}

// A caller that knows the plain length lets the payload inflate into a
// buffer of exactly that size; a wrong length must still give the right
// bytes, and a damaged payload the same failure.
TEST(sealing, AnExpectedLengthIsOnlyAHint) {
    const std::string plain = prose(300000);
    const std::string sealed = sealtext(plain, 60, true);
    const int64_t n = static_cast<int64_t>(plain.size());
    for (const int64_t expected : {int64_t{-1}, n, n - 1, n + 4096, int64_t{0}}) {
        tbuf b(sealed);
        std::string message;
        ASSERT_TRUE(openbuffer(b.b, "open sesame", message, expected)) << expected << ": " << message;
        EXPECT_EQ(b.text(), plain) << expected;
    }
    std::string damaged = sealtext(plain, 60, true);
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x40);
    tbuf b(damaged);
    std::string message;
    EXPECT_FALSE(openbuffer(b.b, "open sesame", message, n));
    EXPECT_EQ(b.text(), "");
}

TEST(sealing, ContentIsPayloadAndTrailer) {
    auto content = [](const std::string& plain, bool compress) {
        tbuf b(sealtext(plain, 8, compress));
        std::string message;
        EXPECT_TRUE(cryptbuffer(b.b, "open sesame", 8, message, false)) << message;
        return b.text();
    };
    EXPECT_EQ("\x11", content("", true));
    EXPECT_EQ("!", content("", false));
    EXPECT_EQ("abc!", content("abc", false));
    const std::string text = prose(5000);
    const std::string packed = content(text, true);
    ASSERT_EQ('\x11', packed.back());
    bool ok = false;
    EXPECT_EQ(text, zlibtext(packed.substr(0, packed.size() - 1), false, ok));
    EXPECT_TRUE(ok);
    EXPECT_LT(packed.size(), text.size() / 2);
}

TEST(sealing, FailureTextsOfSealingAndOpening) {
    const std::string good = sealtext("hello", 60, true);
    bool packed = false;
    const std::string stream = zlibtext("hello hello hello hello", true, packed);
    ASSERT_TRUE(packed);
    const struct {
        std::string bytes;
        const char* message;
    } cases[] = {
        {"not encrypted at all", "Unknown format"},
        {good.substr(0, 20), "Data corrupt"},
        {encryptcontent("payload\x05"), "Corrupted"},
        {encryptcontent(""), "Corrupted"},
        {encryptcontent("payload"), "Corrupted"},
        {encryptcontent("not a zlib stream\x11"), "Failed to decompress"},
        {encryptcontent(stream.substr(0, stream.size() - 3) + "\x11"), "Failed to decompress"},
        {encryptcontent(stream + "\x11"), "=hello hello hello hello"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.message, opentext(c.bytes)) << c.bytes.size();
    EXPECT_EQ("Access Denied", opentext(good, "open Sesame!"));

    std::string message;
    EXPECT_FALSE(openbuffer(nullptr, "pw", message));
    EXPECT_EQ("Task failed", message);
    EXPECT_FALSE(sealbuffer(nullptr, "pw", 8, false, message));
    EXPECT_FALSE(cryptbuffer(nullptr, "pw", 8, message, true));
    EXPECT_EQ("Task failed", message);
}

// A stream that inflates to far more than any file this program writes:
// 1.5 GiB of zeros in about 1.5 MB. One mebibyte of zeros is packed with a
// full flush, which leaves a piece that refers to nothing before it, and the
// piece is repeated; a final empty block and the checksum of the zeros (whose
// Adler-32 is 1 plus the count in its high half) end the stream.
std::string zlibbomb() {
    constexpr uint64_t mebibytes = 1536;
    const std::string zeros(1 << 20, '\0');
    std::string packed(1 << 16, '\0');
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, 9), Z_OK);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    zs.avail_in = static_cast<uInt>(zeros.size());
    zs.next_out = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
    packed.resize(packed.size() - zs.avail_out);
    deflateEnd(&zs);
    const std::string piece = packed.substr(2);
    std::string out = packed.substr(0, 2);
    for (uint64_t i = 0; i < mebibytes; ++i) out += piece;
    out += std::string("\x01\x00\x00\xff\xff", 5);
    const uint32_t adler = static_cast<uint32_t>(((mebibytes << 20) % 65521) << 16) | 1;
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xFF);
    return out;
}

// The largest resident size this process has had, in bytes.
int64_t peakmemory() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<int64_t>(u.ru_maxrss) * 1024;
}

TEST(sealing, AnInflatingBombStopsAtTheCapWithoutTheMemory) {
    const std::string sealed = encryptcontent(zlibbomb() + "\x11");
    ASSERT_LT(sealed.size(), 4u << 20);
    // In a copy of the test process, whose peak starts at what it holds now.
    const int rc = runforked([&] {
        const int64_t before = peakmemory();
        const bool refused = opentext(sealed) == "Failed to decompress";
        const int64_t grown = peakmemory() - before;
        return !refused ? 1 : (grown > (int64_t{1} << 30) + static_cast<int64_t>(sealed.size()) + (int64_t{64} << 20) ? 2 : 0);
    });
    EXPECT_EQ(rc, 0) << "1: not refused, 2: memory grew past the cap";
}

class recordingsink : public ttasksink {
public:
    void updatetask(const std::string&, double) override {}
    void setstatusline(int32_t, const std::string&) override {}
    void refreshtask() override {}
    bool taskcancelled() override { return true; }
    double taskpercent() const override { return 0; }
};

TEST(sealing, CancelReachesBothSequences) {
    const std::string enc = sealtext("some bytes", 123, false);
    recordingsink sink;
    settasksink(&sink);
    reportlines().cipher = 0;
    tbuf b("some bytes");
    std::string message;
    // A cancel is the user's, not a failure of the cipher.
    EXPECT_FALSE(sealbuffer(b.b, "open sesame", 123, false, message));
    EXPECT_EQ("Task cancelled", message);
    EXPECT_EQ("", b.text());
    EXPECT_EQ("Task cancelled", opentext(enc));
    settasksink(nullptr);
    resetreportlines();
}

// A sink that hears Cancel at its first look, or never.
class pollingsink : public ttasksink {
public:
    explicit pollingsink(bool cancel) : cancel(cancel) {}
    void updatetask(const std::string&, double) override {}
    void setstatusline(int32_t, const std::string&) override {}
    void refreshtask() override {}
    bool taskcancelled() override { return cancel; }
    bool pollcancel() override { return cancel; }
    double taskpercent() const override { return 0; }

private:
    bool cancel;
};

// Packing and unpacking a large buffer run on a worker while a task listens;
// a cancel answers at once with an empty buffer, and without one the result
// is the same stream as without a task.
TEST(sealing, LargePackingHearsCancelAndOtherwiseGivesTheSameStream) {
    const std::string plain = prose(12 * 1024 * 1024);
    bool ok = false;
    const std::string packed = zlibtext(plain, true, ok);
    ASSERT_TRUE(ok);
    for (const bool compress : {true, false}) {
        SCOPED_TRACE(compress ? "compress" : "decompress");
        const std::string& input = compress ? plain : packed;
        reportlines().cipher = 0;
        pollingsink listening(false);
        settasksink(&listening);
        tbuf same(input);
        std::string message;
        EXPECT_TRUE(zlibbuffer(same.b, message, compress, true));
        EXPECT_TRUE(same.text() == (compress ? packed : plain));

        pollingsink cancelling(true);
        settasksink(&cancelling);
        tbuf stopped(input);
        EXPECT_FALSE(zlibbuffer(stopped.b, message, compress, true));
        EXPECT_EQ("Task cancelled", message);
        EXPECT_EQ(0, stopped.b->len);
        settasksink(nullptr);
        resetreportlines();
        settlebackgroundwork(true);
    }
    // Sealing passes the cancel on as it is.
    pollingsink cancelling(true);
    settasksink(&cancelling);
    reportlines().cipher = 0;
    tbuf b(plain);
    std::string message;
    EXPECT_FALSE(sealbuffer(b.b, "open sesame", 123, true, message));
    EXPECT_EQ("Task cancelled", message);
    settasksink(nullptr);
    resetreportlines();
    settlebackgroundwork(true);
}

// The pass key is one block long and takes in about one block + 2 bytes of
// the password; the program's password hint tells a person so. Should the
// key mixing ever reach further, the hint must change with it.
TEST(sealing, OnlyAboutOneBlockAndTwoBytesOfAPasswordCount) {
    for (const int32_t strength : {8, 60, 123}) {
        SCOPED_TRACE(strength);
        const std::string password(static_cast<size_t>(strength) + 40, 'k');
        tbuf b("the plain text");
        std::string message;
        ASSERT_TRUE(sealbuffer(b.b, password, strength, false, message)) << message;
        const auto changed = [&](size_t at) {
            std::string other = password;
            other[at] = 'z';
            return other;
        };
        EXPECT_EQ("=the plain text", opentext(b.text(), changed(static_cast<size_t>(strength) + 2)));
        EXPECT_EQ("=the plain text", opentext(b.text(), password + "more"));
        EXPECT_NE("=the plain text", opentext(b.text(), changed(static_cast<size_t>(strength) + 1)));
        EXPECT_NE("=the plain text", opentext(b.text(), changed(0)));
    }
}

TEST(sealing, ZlibBufferEdges) {
    bool ok = false;
    EXPECT_EQ("", zlibtext("", true, ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ("", zlibtext("", false, ok));
    EXPECT_TRUE(ok);
    zlibtext("garbage that is no stream", false, ok);
    EXPECT_FALSE(ok);
    // A stream that expands a thousand times over runs through many growth
    // steps; random data makes the compressor's output outgrow its input.
    const std::string zeros(20'000'000, '\0');
    const std::string packed = zlibtext(zeros, true, ok);
    ASSERT_TRUE(ok);
    EXPECT_LT(packed.size(), zeros.size() / 100);
    EXPECT_EQ(zeros, zlibtext(packed, false, ok));
    const std::string noise = randomtext(1'000'000, 4);
    EXPECT_EQ(noise, zlibtext(zlibtext(noise, true, ok), false, ok));
    EXPECT_TRUE(ok);
}

TEST(sealing, TemporariesAreConsumed) {
    const int64_t live = str8livecount();
    std::string message;
    tstr8* temp = str8newtemp();
    temp->addtext("abc");
    EXPECT_TRUE(sealbuffer(temp, "pw", 8, true, message));
    tstr8* temp2 = str8newtemp();
    temp2->addtext(sealtext("abc", 8, true));
    EXPECT_TRUE(openbuffer(temp2, "open sesame", message));
    tstr8* temp3 = str8newtemp();
    temp3->addtext("abc");
    EXPECT_TRUE(compressbuffer(temp3, message));
    EXPECT_EQ(live, str8livecount());
}

// Python's zlib stands in for "any standard inflater and deflater".
class pythonzlib : public ::testing::Test {
protected:
    testfolder folder;
    void SetUp() override {
        if (std::system("python3 -c 'import zlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 with zlib is not available";
    }
    bool python(const std::string& script) {
        const std::string cmd = "python3 -c \"" + script + "\" '" + folder.file("in") + "' '" + folder.file("out") + "'";
        return std::system(cmd.c_str()) == 0;
    }
};

TEST_F(pythonzlib, OurStreamOpensThereAndTheirsOpensHere) {
    const std::string text = prose(100000) + randomtext(5000, 9);
    bool ok = false;
    folder.write("in", zlibtext(text, true, ok));
    ASSERT_TRUE(ok);
    ASSERT_TRUE(python("import sys,zlib; open(sys.argv[2],'wb').write(zlib.decompress(open(sys.argv[1],'rb').read()))"));
    EXPECT_EQ(text, folder.read("out"));

    folder.write("in", text);
    ASSERT_TRUE(python("import sys,zlib; open(sys.argv[2],'wb').write(zlib.compress(open(sys.argv[1],'rb').read(), 9))"));
    const std::string theirs = folder.read("out");
    EXPECT_EQ(text, zlibtext(theirs, false, ok));
    EXPECT_TRUE(ok);
    // And the same stream sealed as a compressed payload opens in full.
    EXPECT_EQ("=" + text, opentext(encryptcontent(theirs + "\x11")));
}

} // namespace

TEST_F(pythonzlib, LargeIncompressibleDataIsStoredAndTextInsideItStillCompresses) {
    bool ok = false;
    // Random bytes of a size that is no multiple of the 65,535-byte stored
    // block: the stream is the data plus a few bytes per block.
    const std::string noise = randomtext(6'000'007, 21);
    const std::string packed = zlibtext(noise, true, ok);
    ASSERT_TRUE(ok);
    EXPECT_LE(packed.size(), noise.size() + noise.size() / 65535 * 5 + 16);
    EXPECT_EQ(noise, zlibtext(packed, false, ok));
    folder.write("in", packed);
    ASSERT_TRUE(python("import sys,zlib; open(sys.argv[2],'wb').write(zlib.decompress(open(sys.argv[1],'rb').read()))"));
    EXPECT_EQ(noise, folder.read("out"));
    // One compressible stretch where a sample falls is enough to compress.
    std::string mixed = noise;
    const std::string words = prose(200000);
    mixed.replace(mixed.size() / 2, words.size(), words);
    const std::string smaller = zlibtext(mixed, true, ok);
    ASSERT_TRUE(ok);
    EXPECT_LT(smaller.size(), mixed.size() - 100000);
    EXPECT_EQ(mixed, zlibtext(smaller, false, ok));
}
