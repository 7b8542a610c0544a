/*
 * Checks the dynamic list family: the untyped tdynamiclist and its byte, integer and string
 * children, which keep fixed-size items in one block whose capacity grows in steps. setvalue grows
 * capacity and count as needed, and reads outside the count give zero or an empty string. Growing,
 * shrinking, clearing and destruction report slots through oncreateitem and onfreeitem, except
 * when resize is told not to. shift and swap reorder items in place, and onswap can take over the
 * swap. sortlist builds a separate index and leaves items where they are, while the string child
 * owns its strings and splits and joins text by line.
 */
#include "fenncore/data/tdynamicbyte.h"
#include "fenncore/data/tdynamicinteger.h"
#include "fenncore/data/tdynamicstring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Collects only the first count strings through value, so slots beyond the count never appear in
// the result.
std::vector<std::string> items(const tdynamicstring& l) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < l.count; ++i) out.push_back(l.value(i));
    return out;
}

// Walks capacity rather than count and reads items directly, so every allocated slot shows as one
// character; the shift cases set capacity 5 so exactly five letters come back.
std::string letters(const tdynamicbyte& l) {
    std::string out;
    for (int32_t i = 0; i < l.capacity; ++i) out += static_cast<char>(l.items[i]);
    return out;
}

TEST(tdynamiclist, TypedChildrenFixTheirItemSize) {
    tdynamicbyte b;
    tdynamicinteger i;
    tdynamicstring s;
    EXPECT_TRUE(b.fixedsize && i.fixedsize && s.fixedsize);
    EXPECT_EQ(b.itemsize, 1);
    EXPECT_EQ(i.itemsize, 4);
    // maxitems is 2147483647 divided by the item size, less one: 536870911 - 1 = 536870910 for
    // 4-byte items, so maxitems times 4 stays below 2147483647.
    EXPECT_EQ(i.maxitems, 2147483647 / 4 - 1);
    EXPECT_EQ(i.step, 200);

    // A typed list ignores a different item size asked of resize.
    EXPECT_TRUE(i.resize(0, 10, true, 1));
    EXPECT_EQ(i.itemsize, 4);

    // An untyped list takes it.
    tdynamiclist raw;
    // With true as the third argument, resize sets count 2 and capacity 3 and adopts item size 6,
    // after which maxitems is 2147483647 / 6 - 1 = 357913940.
    EXPECT_TRUE(raw.resize(2, 3, true, 6));
    EXPECT_EQ(raw.itemsize, 6);
    EXPECT_EQ(raw.capacity, 3);
    EXPECT_EQ(raw.count, 2);
    EXPECT_EQ(raw.maxitems, 2147483647 / 6 - 1);
}

TEST(tdynamiclist, SetvalueGrowsByStepsWithZeroedItems) {
    tdynamicinteger l;
    // Index 450 needs 451 slots, and capacity grows in steps of 200 (200, 400, 600), so it lands
    // on 600; the count becomes 451 and the 450 untouched items read as zero.
    l.setvalue(450, 77);
    EXPECT_EQ(l.capacity, 600);
    EXPECT_EQ(l.count, 451);
    for (int32_t k = 0; k < 450; ++k) ASSERT_EQ(l.value(k), 0) << k;
    EXPECT_EQ(l.value(450), 77);
    EXPECT_EQ(l.value(451), 0) << "reads beyond the count give 0";
    EXPECT_EQ(l.value(-1), 0);

    // A negative index is ignored: nothing is written and the count stays 451.
    l.setvalue(-1, 5);
    EXPECT_EQ(l.count, 451);
    l.setvalue(3, 9);
    EXPECT_EQ(l.count, 451) << "writing below the count leaves it";

    // ensure(n) makes index n usable: 599 already fits in 600 slots, while 600 needs a 601st slot
    // and takes one more step to 800.
    EXPECT_TRUE(l.ensure(599));
    EXPECT_EQ(l.capacity, 600);
    EXPECT_TRUE(l.ensure(600));
    EXPECT_EQ(l.capacity, 800);

    // Growing again after a shrink must zero the reused bytes.
    l.setcapacity(2);
    l.setcapacity(400);
    EXPECT_EQ(l.count, 2);
    EXPECT_EQ(l.items[2], 0);
    EXPECT_EQ(l.items[3], 0);

    // setcount reports success but clamps the count to the capacity of 400.
    EXPECT_TRUE(l.setcount(5000));
    EXPECT_EQ(l.count, 400) << "the count never exceeds the capacity";

    tdynamicbyte b;
    // A byte list also takes its first step straight to 200 slots.
    b.setvalue(0, 200);
    EXPECT_EQ(b.value(0), 200);
    EXPECT_EQ(b.capacity, 200);
}

TEST(tdynamiclist, NotificationsAndSwapHook) {
    std::vector<std::string> log;  // outlives the list, whose destruction still reports
    tdynamicinteger l;
    // The handler checks that it receives the list itself and an index already inside the new
    // capacity, so the slot exists when the hook runs.
    l.oncreateitem = [&](tdynamiclist* list, int32_t i) {
        EXPECT_EQ(list, &l);
        EXPECT_LT(i, list->capacity) << "a created slot is usable when reported";
        log.push_back("+" + std::to_string(i));
    };
    l.onfreeitem = [&](tdynamiclist*, int32_t i) { log.push_back("-" + std::to_string(i)); };

    // Trace of the expected log: growing to 3 reports +0 +1 +2; shrinking to 1 reports -1 -2 in
    // ascending order; both resize calls pass false and report nothing; clear then frees the
    // remaining 2 slots as -0 -1.
    l.setcapacity(3);
    l.setcapacity(1);
    l.resize(0, 4, false, 4);
    l.resize(0, 2, false, 4);
    l.clear();
    EXPECT_EQ(log, (std::vector<std::string>{"+0", "+1", "+2", "-1", "-2", "-0", "-1"}));
    // clear drops the block entirely, leaving capacity 0 and no memory.
    EXPECT_EQ(l.capacity, 0);
    EXPECT_EQ(l.memory, nullptr);

    l.setvalue(2, 30);
    l.setvalue(1, 20);
    EXPECT_TRUE(l.swap(1, 2));
    EXPECT_EQ(l.value(1), 30);
    EXPECT_EQ(l.value(2), 20);
    // swap returns false for an index equal to the capacity or a negative one.
    EXPECT_FALSE(l.swap(0, l.capacity));
    EXPECT_FALSE(l.swap(-1, 0));

    std::vector<std::pair<int32_t, int32_t>> swaps;
    // Once onswap is set, swap calls it with both indexes and moves no items itself, so the values
    // stay as the previous swap left them.
    l.onswap = [&](tdynamiclist*, int32_t a, int32_t b) { swaps.emplace_back(a, b); };
    EXPECT_TRUE(l.swap(1, 2));
    EXPECT_EQ(l.value(1), 30) << "the hook replaces the byte swap";
    EXPECT_EQ(swaps.size(), 1u);

    log.clear();
    {
        // A list going out of scope reports onfreeitem for every slot it holds, here 0 and 1.
        tdynamicbyte d;
        d.onfreeitem = [&](tdynamiclist*, int32_t i) { log.push_back("-" + std::to_string(i)); };
        d.setcapacity(2);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"-0", "-1"})) << "destruction frees every slot";
}

TEST(tdynamiclist, ShiftRotatesThroughSwaps) {
    struct {
        int32_t index, by;
        const char* want;
    } cases[] = {
        {2, 1, "abecd"},  {2, -1, "acdeb"}, {0, 2, "edabc"}, {0, -1, "bcdea"},
        {4, 1, "abcde"},  {5, 1, "abcde"},  {-1, 1, "abcde"}, {1, 9, "abcde"},
    };
    // Every case starts from abcde in a five-slot byte list. A positive by moves the items from
    // index upward and brings the last ones into the gap: (2,1) gives abecd, and (0,2) gives
    // edabc, with the two wrapped letters in reverse order. (2,-1) gives acdeb and (0,-1) gives
    // bcdea. An index at the last slot or past either end, or a by larger than the run after the
    // index, leaves the letters unchanged in these cases.
    for (const auto& c : cases) {
        tdynamicbyte l;
        l.setcapacity(5);
        for (int32_t i = 0; i < 5; ++i) l.setvalue(i, static_cast<uint8_t>('a' + i));
        l.shift(c.index, c.by);
        EXPECT_EQ(letters(l), c.want) << c.index << "," << c.by;
    }

    // Strings move as owned pointers: nothing is lost or duplicated.
    tdynamicstring s;
    // settext fills five strings and setcapacity(5) keeps exactly those slots; shift(2,1) then
    // brings e to index 2 and moves c and d up.
    s.settext("a\nb\nc\nd\ne");
    s.setcapacity(5);
    s.shift(2, 1);
    EXPECT_EQ(items(s), (std::vector<std::string>{"a", "b", "e", "c", "d"}));
}

TEST(tdynamiclist, SortingBuildsAnIndexAndLeavesItemsInPlace) {
    tdynamicstring s;
    s.setvalue(0, "b");
    s.setvalue(1, "A");
    s.setvalue(2, "c");
    EXPECT_EQ(s.sorted(1), 1) << "no index yet";
    // Comparison folds letters, so A sorts before b and the index reads 1, 0, 2, while value still
    // returns items in their written order.
    s.sortlist(true);
    EXPECT_TRUE(s.ownsindex);
    EXPECT_EQ((std::vector<int32_t>{s.sorted(0), s.sorted(1), s.sorted(2)}), (std::vector<int32_t>{1, 0, 2}));
    EXPECT_EQ(s.value(0), "b");
    EXPECT_EQ(s.sortedvalue(0), "A");
    EXPECT_EQ(s.sorted(3), 3) << "beyond the index count";
    // sortedtext and text both end every line with \r\n, the last one included; only the order
    // differs.
    EXPECT_EQ(s.sortedtext(), "A\r\nb\r\nc\r\n");
    EXPECT_EQ(s.text(), "b\r\nA\r\nc\r\n");

    s.sortlist(false);
    EXPECT_EQ(s.sortedtext(), "c\r\nb\r\nA\r\n");

    // Case folding covers letters only, and a prefix sorts first.
    tdynamicstring t;
    // Letters compare as lowercase and other bytes keep their value: '[' (0x5B) sorts before every
    // letter, and '_' (0x5F) sorts before 'a' (0x61), so b_ precedes Ba; B, a prefix of b_, comes
    // before it.
    t.settext("b_\nB\nBa\n[\nab");
    t.sortlist(true);
    EXPECT_EQ(t.sortedtext(), "[\r\nab\r\nB\r\nb_\r\nBa\r\n");

    // Many values with heavy duplication: the index is a sorted permutation
    // and the items never move.
    tdynamicinteger l;
    std::mt19937 rng(42);
    std::vector<int32_t> values;
    for (int32_t i = 0; i < 20000; ++i) {
        // rng() % 500 - 250 gives values in -250..249, so the 20000 items repeat each value about
        // 40 times.
        values.push_back(static_cast<int32_t>(rng() % 500) - 250);
        l.setvalue(i, values.back());
    }
    // For each direction, neighbours reached through the index must be in order, the index entries
    // must be exactly 0..count-1, and every item must still hold the value written at its
    // position.
    for (bool ascending : {true, false}) {
        l.sortlist(ascending);
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < l.count; ++i) {
            seen.push_back(l.sorted(i));
            if (i > 0) {
                const int32_t prev = l.value(l.sorted(i - 1));
                const int32_t cur = l.value(l.sorted(i));
                ASSERT_TRUE(ascending ? prev <= cur : prev >= cur) << i;
            }
        }
        std::sort(seen.begin(), seen.end());
        for (int32_t i = 0; i < l.count; ++i) ASSERT_EQ(seen[i], i);
        for (int32_t i = 0; i < l.count; ++i) ASSERT_EQ(l.value(i), values[i]);
    }

    // All equal items and an already sorted run must not degrade into deep
    // recursion.
    tdynamicbyte same;
    // 100000 writes of the same byte; the index must still cover every item.
    for (int32_t i = 0; i < 100000; ++i) same.setvalue(i, 7);
    same.sortlist(true);
    EXPECT_EQ(same.sortindex->count, 100000);
}

TEST(tdynamicstring, SettextSplitsLines) {
    struct {
        const char* text;
        std::vector<std::string> want;
    } cases[] = {
        {"one\r\ntwo\n\nthree", {"one", "two", "", "three"}},
        {"a\n\rb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\r\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"\n", {""}},
        {"", {}},
        {"solo", {"solo"}},
    };
    // Each list starts with a leftover item, and settext must replace it rather than append. As
    // the cases show, \r\n and \n\r each count as one break and \r\r as two. A single trailing
    // break adds no empty line, a double one adds one, and empty text gives no items.
    for (const auto& c : cases) {
        tdynamicstring s;
        s.setvalue(0, "left over");
        s.settext(c.text);
        EXPECT_EQ(items(s), c.want) << c.text;
    }

    tdynamicstring s;
    s.settext("one\r\ntwo\n\nthree");
    // text ends every item with \r\n, whatever breaks settext was given.
    EXPECT_EQ(s.text(), "one\r\ntwo\r\n\r\nthree\r\n");
    // value gives an empty string for an index past the count or a negative one.
    EXPECT_EQ(s.value(4), "");
    EXPECT_EQ(s.value(-1), "");
}

TEST(tdynamicstring, StringsAreReleasedOnEveryPath) {
    // Run under AddressSanitizer, this catches leaks on shrink with and
    // without notification, on overwrite and on destruction.
    std::vector<int32_t> freed;  // outlives the list, whose destruction still reports
    tdynamicstring s;
    // 450 strings of 40 bytes with letters cycling every 26 slots; slot 449 holds 'h' because 449
    // % 26 is 7. 450 items push capacity to 600.
    for (int32_t i = 0; i < 450; ++i) s.setvalue(i, std::string(40, static_cast<char>('a' + i % 26)));
    s.onfreeitem = [&](tdynamiclist* l, int32_t i) {
        freed.push_back(i);
        // The handler still sees the value that is going.
        if (i == 449) {
            EXPECT_EQ(static_cast<tdynamicstring*>(l)->value(i), std::string(40, 'h'));
        }
    };
    // Shrinking from 600 to 400 slots reports each of the 200 dropped slots, empty ones included,
    // and the handler can still read the string before it is released.
    s.setcapacity(400);
    EXPECT_EQ(freed.size(), 200u);
    EXPECT_EQ(s.count, 400);
    // resize with false shrinks to 100 without reports; as with the integer list above, this typed
    // list ignores the item size 8.
    s.resize(s.count, 100, false, 8);
    EXPECT_EQ(freed.size(), 200u);
    // Overwriting slot 5 and emptying slot 6 must release the old strings.
    s.setvalue(5, "replaced");
    s.setvalue(6, "");
    EXPECT_EQ(s.value(5), "replaced");
    EXPECT_EQ(s.value(6), "");
    // Regrowing to 300 brings slot 150 back as a null pointer, which reads as empty.
    s.setcapacity(300);
    EXPECT_EQ(s.value(150), "") << "new slots start empty";
    EXPECT_EQ(s.items[150], nullptr);
}

} // namespace
