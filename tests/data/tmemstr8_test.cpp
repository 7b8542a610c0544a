/*
 * Checks tmemstr8, a stream over the tstr8 buffer passed to its constructor. A write ends the
 * buffer at the last byte written. Reads and seeks are clamped to the buffer's length, and setsize
 * resizes the buffer and pulls the position back when it falls past the end. With a null buffer,
 * every call does nothing.
 */
#include "fenncore/data/tmemstr8.h"
#include "fenncore/data/tstr8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(tmemstr8, WriteCutsOffWhatFollows) {
    tstr8 b;
    b.settext("0123456789");
    tmemstr8 s(&b);
    // Writing 3 bytes at position 0 of a 10-byte buffer leaves length 3, because the buffer is cut
    // at position plus bytes written.
    EXPECT_EQ(s.write("abc", 3), 3);
    EXPECT_EQ(b.astext(), "abc");
    EXPECT_EQ(s.position(), 3);

    // Writing in the middle also ends the buffer at the written bytes.
    b.settext("0123456789");
    EXPECT_EQ(s.seek(4, tstream::frombeginning), 4);
    // From position 4, writing XY leaves 0123XY; a later zero-length write returns 0 and keeps the
    // length at 7.
    EXPECT_EQ(s.write("XY", 2), 2);
    EXPECT_EQ(b.astext(), "0123XY");
    EXPECT_EQ(s.write("Z", 1), 1);
    EXPECT_EQ(b.astext(), "0123XYZ");
    EXPECT_EQ(s.write("Z", 0), 0);
    EXPECT_EQ(b.len, 7);

    // A run of small writes builds the whole stream.
    tstr8 big;
    tmemstr8 w(&big);
    std::string want;
    // 5000 single-byte writes make the buffer grow many times, and no byte may be lost.
    for (int i = 0; i < 5000; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        ASSERT_EQ(w.write(&c, 1), 1);
        want += c;
    }
    EXPECT_EQ(big.astext(), want);
}

TEST(tmemstr8, ReadAndSeekStayInsideTheBuffer) {
    tstr8 b;
    b.settext("abcdef");
    tmemstr8 s(&b);
    char buf[8] = {};
    EXPECT_EQ(s.read(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    EXPECT_EQ(s.read(buf, 8), 2) << "a read at the end copies what is left";
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(s.read(buf, 8), 0);

    struct {
        int64_t offset;
        int32_t origin;
        int64_t want;
    } seeks[] = {
        {2, tstream::frombeginning, 2}, {3, tstream::fromcurrent, 5}, {-1, tstream::fromcurrent, 4},
        {0, tstream::fromend, 6},       {-9, tstream::fromcurrent, 0}, {100, tstream::frombeginning, 6},
        {-2, tstream::frombeginning, 0},
    };
    // Traced from position 6 after the reads: 2 from the start gives 2, +3 gives 5, -1 gives 4,
    // and the end gives 6; -9 from current clamps to 0, 100 from the start clamps to the length 6,
    // and -2 from the start clamps to 0.
    for (const auto& c : seeks) EXPECT_EQ(s.seek(c.offset, c.origin), c.want) << c.offset << "/" << c.origin;

    s.seek(5, tstream::frombeginning);
    // From position 5, setsize(3) truncates and moves the position to 3; growing to 10 then leaves
    // the position there.
    s.setsize(3);
    EXPECT_EQ(b.astext(), "abc");
    EXPECT_EQ(s.position(), 3) << "the position is pulled back to the new size";
    s.setsize(10);
    EXPECT_EQ(b.len, 10);
    EXPECT_EQ(s.position(), 3);
}

TEST(tmemstr8, AbsentBufferDoesNothing) {
    // With no buffer, read, write and seek all return 0 and setsize changes nothing.
    tmemstr8 s(nullptr);
    char buf[4] = {};
    EXPECT_EQ(s.read(buf, 4), 0);
    EXPECT_EQ(s.write("ab", 2), 0);
    EXPECT_EQ(s.seek(3, tstream::frombeginning), 0);
    s.setsize(5);
    EXPECT_EQ(s.position(), 0);
}

} // namespace
