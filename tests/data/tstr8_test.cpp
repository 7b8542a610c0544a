/*
 * Checks tstr8, a byte buffer with a length, a capacity that grows in size-dependent steps, and
 * readers and writers that clamp positions. It also checks a lending rule: a buffer made as a
 * temporary is freed, and the caller's pointer nulled, by the first routine that copies from it or
 * reads it out, unless a lock holds it. Global counters of live buffers and bytes in use let the
 * fixture catch a buffer left behind or freed twice. The tests cover growth, little-endian
 * integers, 0- and 1-based ranges, insertion, chunked records, comparison, deletion, reuse of
 * large freed blocks and locking.
 */
#include "fenncore/data/tstr8.h"
#include "fenncore/data/tstr8lease.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Every test must hand back every buffer it made, temporaries included.
class tstr8test : public ::testing::Test {
protected:
    // Records the global counters before each test so TearDown can compare them once the test
    // body's local buffers are destroyed.
    void SetUp() override {
        live = str8livecount();
        bytes = str8bytesinuse();
    }
    void TearDown() override {
        EXPECT_EQ(str8livecount(), live) << "a buffer leaked or was freed twice";
        EXPECT_EQ(str8bytesinuse(), bytes);
    }
    int64_t live = 0;
    int64_t bytes = 0;
};

std::string str(const tstr8& b) { return b.astext(); }

TEST_F(tstr8test, NewBufferHasNoMemory) {
    tstr8 b;
    EXPECT_EQ(b.len, 0);
    EXPECT_EQ(b.capacity, 0);
    EXPECT_EQ(b.memory, nullptr);
    EXPECT_EQ(b.pint4, nullptr);
    // ptrat on a buffer with no memory gives null.
    EXPECT_EQ(b.ptrat(0), nullptr);
    EXPECT_TRUE(b.isempty());
    EXPECT_EQ(b.reserved, 0);
    EXPECT_FALSE(b.istemp);

    // str8free takes the pointer variable itself and nulls it after freeing.
    tstr8* t = str8newtemp();
    EXPECT_TRUE(t->istemp);
    str8free(t);
    EXPECT_EQ(t, nullptr);
}

TEST_F(tstr8test, MinlenGrowsBySteps) {
    struct {
        int32_t n, capacity;
    } cases[] = {
        {0, 0},         {1, 101},         {50, 150},          {100, 200},        {101, 1101},
        {1000, 2000},   {1001, 11001},    {10000, 20000},     {10001, 110001},   {100000, 200000},
        {100001, 1100001},
    };
    // Capacity is n plus a step set by n's size: 100 up to 100, 1000 up to 1000, 10000 up to
    // 10000, and so on, so 101 gets 1101 and 100001 gets 1100001. n = 0 allocates nothing, and
    // bytes in use rise by exactly the capacity.
    for (const auto& c : cases) {
        tstr8 b;
        const int64_t before = str8bytesinuse();
        EXPECT_TRUE(b.minlen(c.n));
        EXPECT_EQ(b.capacity, c.capacity) << c.n;
        EXPECT_EQ(b.len, 0) << c.n;
        EXPECT_EQ(str8bytesinuse() - before, c.capacity) << c.n;
        // Room already there: nothing moves.
        uint8_t* block = b.memory;
        EXPECT_TRUE(b.minlen(c.n / 2));
        EXPECT_EQ(b.capacity, c.capacity);
        EXPECT_EQ(b.memory, block);
    }
}

TEST_F(tstr8test, AppendsKeepSlackAndSetlenGivesItBack) {
    tstr8 b;
    std::string want;
    // Many small appends of every kind reallocate only at step boundaries.
    for (int i = 0; i < 300; ++i) {
        // Byte 1 opens capacity 101; byte 102 no longer fits and takes capacity 102 + 1000, which
        // holds the rest up to byte 300.
        b.addbyte(i);
        want += static_cast<char>(i & 0xFF);
    }
    EXPECT_EQ(b.capacity, 102 + 1000);  // the step taken when byte 102 arrived
    EXPECT_EQ(str(b), want);

    // setlen sizes the block exactly to the new length, dropping the slack.
    EXPECT_TRUE(b.setlen(10));
    EXPECT_EQ(b.capacity, 10);
    EXPECT_EQ(b.len, 10);
    EXPECT_EQ(str(b), want.substr(0, 10));

    // setcapacity with false cuts the length when the capacity falls below it, and does not raise
    // the length when growing.
    EXPECT_TRUE(b.setcapacity(4, false));
    EXPECT_EQ(b.len, 4);
    EXPECT_TRUE(b.setcapacity(50, false));
    EXPECT_EQ(b.len, 4) << "a larger capacity without exact keeps the length";

    // clear frees the block, so memory and pbytes are both null.
    EXPECT_TRUE(b.clear());
    EXPECT_EQ(b.memory, nullptr);
    EXPECT_EQ(b.capacity, 0);
    EXPECT_EQ(b.pbytes, nullptr);
}

TEST_F(tstr8test, LargeAppendsKeepEveryByte) {
    tstr8 b;
    std::vector<uint8_t> chunk(4093);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>(i * 7);
    // 600 rounds of 4093 bytes come to 2455800 bytes; every 97th round, offsets 5 and 4092 of its
    // copy are compared with the chunk.
    const int rounds = 600;  // about 2.4 MB, crossing several growth steps
    for (int r = 0; r < rounds; ++r) ASSERT_TRUE(b.addmem(chunk.data(), static_cast<int32_t>(chunk.size())));
    ASSERT_EQ(b.len, rounds * static_cast<int32_t>(chunk.size()));
    for (int r = 0; r < rounds; r += 97) {
        ASSERT_EQ(b.byteat(r * 4093 + 5), chunk[5]);
        ASSERT_EQ(b.byteat(r * 4093 + 4092), chunk[4092]);
    }
    // A null source or a zero count adds nothing and still reports success.
    EXPECT_TRUE(b.addmem(nullptr, 5));
    EXPECT_TRUE(b.addmem(chunk.data(), 0));
    EXPECT_EQ(b.len, rounds * 4093);
}

TEST_F(tstr8test, IntegersAreLittleEndianAndReadsStopAtTheEnd) {
    tstr8 b;
    b.addint4(0x04030201);
    b.addint2(-2);
    b.addbool(true);
    b.addbool(false);
    b.addbyte(0x1FF);  // only the low byte is kept
    // Values are stored little-endian: -2 as FE FF, true and false as 01 and 00, and 0x1FF cut to
    // FF.
    EXPECT_EQ(str(b), std::string("\x01\x02\x03\x04\xFE\xFF\x01\x00\xFF", 9));
    EXPECT_EQ(b.int4at(0), 0x04030201);
    EXPECT_EQ(b.int2at(4), -2);
    EXPECT_EQ(b.pint4[0], 0x04030201);

    tstr8 c;
    c.addmem("\x10\x20\x30\x40\x50\x60\x70\x80\x90", 9);
    // A read gives 0 unless every byte it covers lies inside the length. int4at(len-4) reads bytes
    // 5..8 as 0x90807060, while len-3 would need a tenth byte. int4item(i) reads at 4*i, so item 1
    // is bytes 4..7 and item 2 would run to byte 11. byte1 counts from 1, so byte1(1) is the first
    // byte and byte1(0) is out of range.
    struct {
        const char* what;
        int64_t got, want;
    } reads[] = {
        {"int4at(len-4)", c.int4at(c.len - 4), static_cast<int32_t>(0x90807060)},
        {"int4at(len-3)", c.int4at(c.len - 3), 0},
        {"int4at(-1)", c.int4at(-1), 0},
        {"int2at(len-2)", c.int2at(c.len - 2), static_cast<int16_t>(0x9080)},
        {"int2at(len-1)", c.int2at(c.len - 1), 0},
        {"int8at(1)", c.int8at(1), static_cast<int64_t>(0x9080706050403020ull)},
        {"int8at(2)", c.int8at(2), 0},
        {"int4item(1)", c.int4item(1), static_cast<int32_t>(0x80706050)},
        {"int4item(2)", c.int4item(2), 0},
        {"byteat(-1)", c.byteat(-1), 0},
        {"byteat(len)", c.byteat(c.len), 0},
        {"byteat(len-1)", c.byteat(c.len - 1), 0x90},
        {"byte1(0)", c.byte1(0), 0},
        {"byte1(1)", c.byte1(1), 0x10},
        {"byte1(len)", c.byte1(c.len), 0x90},
        {"byte1(len+1)", c.byte1(c.len + 1), 0},
        {"bytetrue(0)", c.bytetrue(0), 1},
        {"bytetrue(len)", c.bytetrue(c.len), 0},
    };
    for (const auto& r : reads) EXPECT_EQ(r.got, r.want) << r.what;

    // setbyte1 is 1-based and ignores 0 and len+1 without growing, so only the third call lands,
    // at byteat(1).
    c.setbyte1(0, 1);
    c.setbyte1(c.len + 1, 1);
    c.setbyte1(2, 0xAA);
    EXPECT_EQ(c.len, 9);
    EXPECT_EQ(c.byteat(1), 0xAA);
    // ptrat clamps its position into the buffer: -5 gives the first byte and 100 the last.
    EXPECT_EQ(*c.ptrat(-5), 0x10);
    EXPECT_EQ(*c.ptrat(100), 0x90);
}

TEST_F(tstr8test, TextReadsAreCutAtTheEnd) {
    tstr8 b;
    b.settext("abcdef");
    // text is 0-based with its count cut at the end; text1 is 1-based, so text1(6,3) gives only
    // the last byte.
    EXPECT_EQ(b.text(0, 3), "abc");
    EXPECT_EQ(b.text(4, 10), "ef");
    EXPECT_EQ(b.text(6, 1), "");
    EXPECT_EQ(b.text(2, 0), "");
    EXPECT_EQ(b.text1(1, 3), "abc");
    EXPECT_EQ(b.text1(6, 3), "f");
    EXPECT_EQ(b.text1(7, 3), "");
    EXPECT_EQ(b.charat(1), 'b');

    b.settext("xy");
    EXPECT_EQ(b.capacity, 2) << "settext sizes the block exactly";
    // Setting empty text frees the block.
    b.settext("");
    EXPECT_EQ(b.memory, nullptr);
}

TEST_F(tstr8test, InsertionClampsTheSourceRange) {
    struct {
        int32_t at, last, first;
        bool ok;
        const char* want;
    } cases[] = {
        {1, 2, 0, true, "XabcY"},    {1, 100, 4, true, "XefY"},   {1, 1, -3, true, "XabY"},
        {-5, 0, 0, true, "aXY"},     {100, 5, 5, true, "XYf"},    {2, 5, 0, true, "XYabcdef"},
        {1, 2, 6, false, "XY"},      {1, -1, 0, false, "XY"},     {1, 2, 3, false, "XY"},
    };
    tstr8 src;
    src.settext("abcdef");
    // Traced on source abcdef and target XY, first..last is a 0-based inclusive range. last is cut
    // to 5, first is raised to 0, and at is clamped into 0..len, so -5 inserts at the front and
    // 100 at the end. A first past the source, a negative last, or a first greater than last
    // returns false and changes nothing.
    for (const auto& c : cases) {
        tstr8 b;
        b.settext("XY");
        tstr8* p = &src;
        EXPECT_EQ(b.insrange(p, c.at, c.last, c.first), c.ok) << c.want;
        EXPECT_EQ(str(b), c.want);
        EXPECT_EQ(p, &src) << "an ordinary buffer is never consumed";
    }

    tstr8 b;
    b.settext("XY");
    tstr8 empty;
    tstr8* none = nullptr;
    tstr8* e = &empty;
    // A null or empty source inserts nothing and still succeeds.
    EXPECT_TRUE(b.insrange(none, 0, 5, 0));
    EXPECT_TRUE(b.insrange(e, 0, 5, 0));
    EXPECT_EQ(str(b), "XY");
}

TEST_F(tstr8test, AddingAndInsertingForms) {
    tstr8 src;
    src.settext("abcdef");
    tstr8* s = &src;
    tstr8 b;
    // Trace: add gives abcdef, addrange (1-based start 2, count 3) gives bcd, addrange0 (0-based)
    // gives cde, count 0 adds nothing, addupto from 0-based 4 up to 9 is cut to ef, and ins at 3
    // puts another abcdef after abc.
    b.add(s);
    b.addrange(s, 2, 3);    // 1-based: bcd
    b.addrange0(s, 2, 3);   // 0-based: cde
    b.addrange(s, 1, 0);    // nothing
    b.addupto(s, 4, 9);     // ef
    b.ins(s, 3);
    EXPECT_EQ(str(b), "abcabcdefdefbcdcdeef");

    tstr8 t;
    // insbytes at 1 places 9 after the first byte; addbytesrange with 2, 2 takes 6 and 7;
    // addtextrange with 1, 2 takes 12 from 0123; the total is 11 bytes.
    t.addbytes({1, 2, 3});
    t.insbytes({9}, 1);
    t.addbytesrange({5, 6, 7, 8}, 2, 2);
    t.addtext("hi");
    t.instext("<", 0);
    t.addtextrange("0123", 1, 2);
    EXPECT_EQ(str(t), std::string("<\x01\x09\x02\x03\x06\x07hi12", 11));

    // Inserting a buffer into itself must read its bytes before they move.
    tstr8 self;
    self.settext("abc");
    tstr8* me = &self;
    EXPECT_TRUE(self.ins(me, 1));
    // Inserting abc at 1 gives a, then abc, then bc.
    EXPECT_EQ(str(self), "aabcbc");

    tstr8 a;
    a.settext("old");
    EXPECT_TRUE(a.assign(&src));
    EXPECT_EQ(str(a), "abcdef");
    // Assigning a buffer to itself leaves its content intact.
    EXPECT_TRUE(a.assign(&a));
    EXPECT_EQ(str(a), "abcdef");
}

TEST_F(tstr8test, OverWritesAndGrows) {
    struct {
        int32_t at;
        const char* want;
    } cases[] = {
        {0, "XYcdef"}, {-2, "XYcdef"}, {4, "abcdXY"}, {5, "abcdeXY"},
    };
    // over writes XY at a position clamped to 0 from below, and grows the buffer when the bytes
    // run past the end, as at 5.
    for (const auto& c : cases) {
        tstr8 b;
        b.settext("abcdef");
        EXPECT_TRUE(b.over(str8temptext("XY"), c.at));
        EXPECT_EQ(str(b), c.want) << c.at;
    }
    tstr8 b;
    b.settext("ab");
    // Writing at 6 into a 2-byte buffer extends the length to 8, with XY at 6 and 7.
    EXPECT_TRUE(b.over(str8temptext("XY"), 6));
    EXPECT_EQ(b.len, 8);
    EXPECT_EQ(b.text(6, 2), "XY");
}

TEST_F(tstr8test, PutsGrowAndClampNegativePositions) {
    tstr8 b;
    // putbyte grows the buffer to reach the position and clamps a negative position to 0.
    b.putbyte(5, 0x41);
    EXPECT_EQ(b.len, 6);
    EXPECT_EQ(b.byteat(5), 0x41);
    b.putbyte(-3, 0x42);
    EXPECT_EQ(b.byteat(0), 0x42);
    EXPECT_EQ(b.len, 6);

    b.putint4(-1, 0x11223344);
    EXPECT_EQ(b.int4at(0), 0x11223344);
    // putint4item(2) writes at byte 8, growing the length to 12; putint4pair writes its two values
    // at 10 and 14, growing it to 18.
    b.putint4item(2, 7);
    EXPECT_EQ(b.len, 12);
    EXPECT_EQ(b.int4at(8), 7);
    b.putint4pair(10, -1, 3);
    EXPECT_EQ(b.len, 18);
    EXPECT_EQ(b.int4at(10), -1);
    EXPECT_EQ(b.int4at(14), 3);

    tstr8 t;
    t.settext("0123456789");
    // puttext writes n bytes of the text at the position: 3 bytes give 01abc56789, n = 0 writes
    // nothing, and at 8 the count is cut to the 3 bytes of XYZ, growing the length to 11.
    t.puttext(2, 3, "abcdef");
    t.puttext(0, 0, "zz");
    t.puttext(8, 50, "XYZ");  // n is cut to the text
    EXPECT_EQ(str(t), "01abc567XYZ");

    // setbyte replaces the whole buffer with one byte holding the low 8 bits, 300 - 256 = 44
    // (0x2C), in an exact 1-byte block.
    t.setbyte(300);
    EXPECT_EQ(str(t), std::string("\x2C", 1));
    EXPECT_EQ(t.capacity, 1);
}

TEST_F(tstr8test, ChunksRoundTripAndDamageDoesNotLoop) {
    tstr8 b;
    tstr8 payload;
    payload.settext("hello");
    // Each chunk is a 4-byte tag, a 4-byte size and the payload, so hello takes 8 + 5 bytes and
    // the null payload takes 8.
    b.addchunk(7, &payload);
    b.addchunk(8, nullptr);
    EXPECT_EQ(b.len, 8 + 5 + 8);

    tstr8 out;
    int32_t pos = 0, tag = 0;
    std::vector<int32_t> tags;
    while (b.readchunk(pos, tag, &out)) tags.push_back(tag);
    EXPECT_EQ(tags, (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(tag, -1);
    EXPECT_EQ(pos, b.len);
    EXPECT_EQ(str(out), "hello");

    // A size running past the end copies what is there and ends the walk;
    // a negative size must not move the reader backwards.
    tstr8 bad;
    // The first record has tag 1 and size -100; the second has tag 2 and size 50, with only abc
    // behind it. The walk must read both and stop, and steps is capped at 5 so a reader that goes
    // backwards fails the test instead of looping.
    bad.addint4(1);
    bad.addint4(-100);
    bad.addint4(2);
    bad.addint4(50);
    bad.addtext("abc");
    tstr8 got;
    pos = 0;
    int steps = 0;
    while (bad.readchunk(pos, tag, &got)) ASSERT_LT(++steps, 5);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(str(got), "abc");
}

TEST_F(tstr8test, CopyoutZeroFillsAndStopsAtTheEnd) {
    tstr8 b;
    b.settext("abcdef");
    char dest[8];
    std::memset(dest, 'x', sizeof dest);
    // The arguments are destination, its size, count and 0-based position. 100 bytes from 3 give
    // def and zero the rest of the 8; a 2-byte destination takes only ab; from the length itself
    // nothing is copied and all 8 bytes are zeroed.
    b.copyout(dest, 8, 100, 3);
    EXPECT_EQ(std::string(dest, 8), std::string("def\0\0\0\0\0", 8));
    b.copyout(dest, 2, 100, 0);
    EXPECT_EQ(std::string(dest, 2), "ab");
    b.copyout(dest, 8, 2, 1);
    EXPECT_EQ(std::string(dest, 8), std::string("bc\0\0\0\0\0\0", 8));
    b.copyout(dest, 8, 4, 6);
    EXPECT_EQ(std::string(dest, 8), std::string(8, '\0'));
}

TEST_F(tstr8test, Comparisons) {
    tstr8 b;
    b.settext("ABCdef");
    tstr8 abc, def, longer, empty;
    abc.settext("ABC");
    def.settext("def");
    longer.settext("defg");
    // startswith accepts an empty or null prefix; matchat fails when the range runs past the
    // length or the position is negative.
    EXPECT_TRUE(b.startswith(&abc));
    EXPECT_FALSE(b.startswith(&def));
    EXPECT_TRUE(b.startswith(&empty));
    EXPECT_TRUE(b.startswith(nullptr));
    EXPECT_TRUE(b.matchat(3, &def));
    EXPECT_FALSE(b.matchat(3, &longer)) << "a range running past len does not match";
    EXPECT_FALSE(b.matchat(-1, &abc));

    struct {
        int32_t at;
        std::initializer_list<uint8_t> list;
        bool casesensitive, want;
    } cases[] = {
        {0, {'a', 'b', 'c'}, false, true},  {0, {'a', 'b', 'c'}, true, false},
        {0, {'A', 'B', 'C'}, true, true},   {3, {'D', 'E', 'F'}, false, true},
        {3, {'D', 'E', 'F'}, true, false},  {4, {'e', 'f', 'g'}, false, false},
        {0, {'[', 'B'}, false, false},      {-1, {'A'}, false, false},
    };
    // samebytes compares a byte list at a 0-based position. Without case sensitivity, abc matches
    // ABC and DEF matches def; with it, they do not match. A list running past the end or a
    // negative position fails.
    for (const auto& c : cases) {
        EXPECT_EQ(b.samebytes(c.at, c.list, c.casesensitive), c.want) << c.at << " " << c.casesensitive;
    }

    // Folding covers letters only: '@' (0x40) and '`' (0x60) stay apart.
    tstr8 sym;
    sym.settext("@");
    EXPECT_FALSE(sym.samebytes(0, {'`'}, false));
}

TEST_F(tstr8test, DeletionShrinksTheBlock) {
    struct {
        int32_t pos, count;
        const char* want;
    } cases[] = {
        {1, 2, "adef"}, {-2, 3, "bcdef"}, {4, 10, "abcd"}, {6, 1, "abcdef"}, {2, 0, "abcdef"}, {0, 6, ""},
    };
    // Each case deletes from abcdef held with spare capacity from minlen(200). del clips its
    // 0-based range to the buffer, so -2 with count 3 covers only index 0 and removes just a; a
    // position at the end or a zero count removes nothing.
    for (const auto& c : cases) {
        tstr8 b;
        b.settext("abcdef");
        b.addbyte('!');
        b.setlen(6);
        b.minlen(200);
        EXPECT_TRUE(b.del(c.pos, c.count));
        EXPECT_EQ(str(b), c.want) << c.pos << "," << c.count;
    }
    tstr8 b;
    b.settext("abcdef");
    b.minlen(500);
    // delrange removes 0-based indexes 1 through 3 and shrinks the block to the 3 bytes left.
    // fillrange clips its inclusive range the same way: -4..1 fills indexes 0 and 1, and 2..99
    // fills only index 2.
    b.delrange(1, 3);
    EXPECT_EQ(str(b), "aef");
    EXPECT_EQ(b.capacity, 3);
    b.fillrange(-4, 1, '*');
    b.fillrange(2, 99, '+');
    EXPECT_EQ(str(b), "**+");

    tstr8* t = str8newtext("abcdef");
    // str8delete counts from 1, so position 2 with count 2 removes bc.
    EXPECT_TRUE(str8delete(t, 2, 2));
    EXPECT_EQ(str(*t), "adef");
    str8free(t);
}

// Large blocks shrink in place, and the block of a buffer just emptied is
// taken by the next buffer of about its size. The block's real size travels
// with it through swaps; if it did not, a later buffer could be handed a
// block smaller than it asked for, which filling it to the end would show.
TEST_F(tstr8test, LargeBlocksShrinkInPlaceAndPassToTheNextBuffer) {
    constexpr int32_t mb = 1 << 20;
    tstr8 a;
    ASSERT_TRUE(a.setlen(10 * mb));
    std::memset(a.memory, 'a', static_cast<size_t>(a.len));
    tstr8 small;
    small.settext("xy");
    // After the swap, small owns the 10 MB block and a owns xy.
    a.swapcontent(&small);
    const uint8_t* block = small.memory;
    // Shrinking to 6 MB keeps the same block and its bytes, and capacity reports 6 MB.
    ASSERT_TRUE(small.setlen(6 * mb));
    EXPECT_EQ(small.memory, block);
    EXPECT_EQ(small.capacity, 6 * mb);
    EXPECT_EQ(small.memory[6 * mb - 1], 'a');
    // Clearing keeps the block as spare instead of releasing it, so the next buffer of about its
    // size can take it.
    EXPECT_TRUE(small.clear());

    tstr8 next;
    ASSERT_TRUE(next.setlen(9 * mb));
    EXPECT_EQ(next.memory, block);
    std::memset(next.memory, 'n', static_cast<size_t>(next.len));
    tstr8 larger;
    // larger takes a fresh block while next still holds the old one, which becomes spare again
    // when next is cleared.
    ASSERT_TRUE(larger.setlen(40 * mb));
    EXPECT_TRUE(next.clear());
    tstr8 tiny;
    ASSERT_TRUE(tiny.setlen(5 * mb));   // too small for the kept block by far
    EXPECT_NE(tiny.memory, block);
    EXPECT_EQ(str(a), "xy");
    // The kept block counts toward spare bytes until str8releasespare frees it.
    EXPECT_GE(str8sparebytes(), 9 * mb);
    str8releasespare();
    EXPECT_EQ(str8sparebytes(), 0);
}

// --- The lending rule -------------------------------------------------------

TEST_F(tstr8test, CopyingFromATemporaryConsumesIt) {
    // An ordinary buffer passed to add is copied from and left alone.
    tstr8 ordinary;
    ordinary.settext("ab");
    tstr8* keep = &ordinary;
    tstr8 b;
    EXPECT_TRUE(b.add(keep));
    EXPECT_EQ(keep, &ordinary);
    EXPECT_EQ(str(ordinary), "ab");

    // Every routine that copies from or reads out a buffer, fed a temporary
    // held in a variable: the temporary is freed and the variable nulled.
    struct {
        const char* name;
        std::function<void(tstr8&, tstr8*&)> use;
    } cases[] = {
        {"add", [](tstr8& d, tstr8*& s) { d.add(s); }},
        {"addrange", [](tstr8& d, tstr8*& s) { d.addrange(s, 1, 2); }},
        {"addrange count 0", [](tstr8& d, tstr8*& s) { d.addrange(s, 1, 0); }},
        {"addrange0", [](tstr8& d, tstr8*& s) { d.addrange0(s, 0, 2); }},
        {"addupto", [](tstr8& d, tstr8*& s) { d.addupto(s, 0, 1); }},
        {"ins", [](tstr8& d, tstr8*& s) { d.ins(s, 0); }},
        {"insrange outside", [](tstr8& d, tstr8*& s) { d.insrange(s, 0, 99, 50); }},
        {"over", [](tstr8& d, tstr8*& s) { d.over(s, 3); }},
        {"str8length", [](tstr8&, tstr8*& s) { EXPECT_EQ(str8length(s), 3); }},
        {"str8tostring", [](tstr8&, tstr8*& s) { EXPECT_EQ(str8tostring(s), "xyz"); }},
        {"str8tostringrange", [](tstr8&, tstr8*& s) { EXPECT_EQ(str8tostringrange(s, 2, 5), "yz"); }},
        {"str8setlen", [](tstr8&, tstr8*& s) { str8setlen(s, 1); }},
        {"str8delete", [](tstr8&, tstr8*& s) { str8delete(s, 1, 1); }},
        {"unlock", [](tstr8&, tstr8*& s) { str8lock(s); str8unlock(s); }},
        {"lease", [](tstr8&, tstr8*& s) { tstr8lease hold(s); }},
    };
    // Each case makes a fresh temporary holding xyz; it and d both count as live, hence before +
    // 2. After the call, the temporary must be gone and t null, leaving only d.
    for (const auto& c : cases) {
        const int64_t before = str8livecount();
        tstr8 d;
        tstr8* t = str8newtemp();
        t->settext("xyz");
        EXPECT_EQ(str8livecount(), before + 2);
        c.use(d, t);
        EXPECT_EQ(t, nullptr) << c.name;
        EXPECT_EQ(str8livecount(), before + 1) << c.name;
    }

    // Inline temporaries need no variable at all.
    const int64_t before = str8livecount();
    tstr8 d;
    // Each inline temporary is freed inside the call that takes it. The expected bytes are: ab;
    // then str8tempbyte clamped to 0..255, so 300 gives FF and -4 gives 00, unlike setbyte's
    // low-byte wrap; then 01 02; ell from 1-based 2 with count 3; yz from 1-based 3 cut at the
    // end; and a chunk with tag 5, size 1 and q. That makes 20 bytes, and only d stays live.
    d.add(str8temptext("ab"));
    d.add(str8tempbyte(300));
    d.add(str8tempbyte(-4));
    d.add(str8tempbytes({1, 2}));
    d.add(str8temptextrange("hello", 2, 3));
    d.add(str8temprange(str8temptext("wxyz"), 3, 9));
    d.addchunk(5, str8temptext("q"));
    EXPECT_EQ(str(d), std::string("ab\xFF\x00\x01\x02" "ellyz\x05\x00\x00\x00\x01\x00\x00\x00q", 20));
    EXPECT_EQ(str8length(str8temptext("four")), 4);
    EXPECT_EQ(str8livecount(), before + 1);
}

TEST_F(tstr8test, ATemporaryLivesUntilItsLastHolderLetsGo) {
    tstr8* t = str8newtemp();
    t->settext("abc");
    // Each lock raises lockcount; unlock lowers it, and it frees the temporary and nulls the
    // pointer only when the count reaches 0.
    EXPECT_TRUE(str8lock(t));
    EXPECT_TRUE(str8lock(t));
    str8unlock(t);
    ASSERT_NE(t, nullptr) << "the first unlock of two must not free it";
    EXPECT_EQ(t->lockcount, 1);

    // A routine called while an outer holder keeps it locked copies from it
    // without consuming it.
    tstr8 b;
    b.add(t);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(str(b), "abc");

    // The last unlock frees the temporary and nulls t.
    str8unlock(t);
    EXPECT_EQ(t, nullptr);

    // An ordinary buffer is never freed by unlocking, and lockcount never
    // goes below 0.
    tstr8* o = str8new();
    // Unlocking an ordinary buffer twice leaves lockcount at 0, and str8freetemp leaves an
    // ordinary buffer alone.
    str8unlock(o);
    str8unlock(o);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->lockcount, 0);
    str8freetemp(o);
    ASSERT_NE(o, nullptr);
    str8free(o);
    str8free(o);  // freeing a nulled variable is harmless

    tstr8* none = nullptr;
    // Each helper here accepts a null pointer: lock fails, length is 0, text is empty, setlen
    // fails and clear does nothing.
    EXPECT_FALSE(str8lock(none));
    str8unlock(none);
    EXPECT_EQ(str8length(none), 0);
    EXPECT_EQ(str8tostring(none), "");
    EXPECT_FALSE(str8setlen(none, 3));
    str8clear(none);
}

TEST_F(tstr8test, CreationHelpers) {
    // A negative size gives an empty buffer; a size of 12 gives length and capacity 12, which
    // str8clear empties.
    tstr8* a = str8newsize(-5);
    EXPECT_EQ(a->len, 0);
    str8free(a);
    a = str8newsize(12);
    EXPECT_EQ(a->len, 12);
    EXPECT_EQ(a->capacity, 12);
    str8clear(a);
    EXPECT_EQ(a->len, 0);
    str8free(a);

    tstr8* s = nullptr;
    // str8settext makes a buffer when given null and reuses an existing one, keeping the pointer.
    str8settext(s, "made");
    ASSERT_NE(s, nullptr);
    tstr8* same = s;
    str8settext(s, "again");
    EXPECT_EQ(s, same);
    EXPECT_EQ(str(*s), "again");
    str8free(s);

    tstr8* n = str8newtext("xyz");
    // str8newtext makes an ordinary buffer, not a temporary, and info reports its length and
    // memory pointer.
    EXPECT_FALSE(n->istemp);
    EXPECT_EQ(n->info().len, 3);
    EXPECT_EQ(n->info().memory, n->memory);
    str8free(n);
}

} // namespace
