/*
 * These tests cover tvars8, a store of name-value settings kept in one byte buffer, its core, as a
 * run of records. Each record has a 16-byte header of two lengths followed by the name and value
 * bytes. Its text form is "name: value" lines ending in CRLF. Helpers convert a store to a
 * std::string, load text through a temporary buffer, build raw records byte by byte, and walk the
 * records with nextrecord. With these, the tests check order, case-blind lookup, parsing rules,
 * buffer ownership, and the walk on damaged cores.
 */
#include "fenncore/files/tvars8.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace {

// Stores are compared through totext, which lists the records in their stored order.
std::string textof(const tvars8& v) { return str8tostring(v.totext()); }

// A temporary buffer is passed, which fromtext uses up, so the helper has nothing to free.
void load(tvars8& v, const std::string& text) { v.fromtext(str8temptext(text)); }

// A raw record as the store lays it out, with any lengths the test likes.
std::string rawrecord(int32_t namelen, int32_t valuelen, const std::string& payload) {
    std::string r;
    // Each length is written as four little-endian bytes, then eight zero bytes pad the header to
    // 16. For example, rawrecord(1, 2, "abc") is 19 bytes that read as name "a" and value "bc".
    for (int32_t v : {namelen, valuelen})
        for (int i = 0; i < 4; ++i) r.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    r.append(8, '\0');
    return r + payload;
}

// The walk's records as "name=value", plus the position where the last successful nextrecord step
// left the cursor.
struct twalk {
    std::vector<std::string> names;
    int32_t endpos = 0;
};

twalk walk(const tvars8& v) {
    twalk w;
    // pos is the cursor into the core. offset receives the start of the record found, and nl and
    // vl receive its name and value lengths.
    int32_t pos = 0, offset = 0, nl = 0, vl = 0;
    while (v.nextrecord(pos, offset, nl, vl)) w.names.push_back(v.recordname(offset, nl) + "=" + v.recordvalue(offset, nl, vl));
    // On damaged data, endpos shows how far the walk got before it stopped.
    w.endpos = pos;
    return w;
}

}  // namespace

// Lookups ignore case. Writing to an existing name removes its record and appends a new one, so
// the text order follows the order of the last writes.
TEST(tvars8, namesmatchwithoutcaseandthelastwritegoestotheend) {
    tvars8 v;
    v.seti("Power", 2);
    v.sets("Size", "7");
    EXPECT_TRUE(v.has("POWER"));
    EXPECT_EQ(v.gets("power"), "2");
    EXPECT_EQ(v.geti("POWER"), 2);
    EXPECT_EQ(textof(v), "Power: 2\r\nSize: 7\r\n");

    // Writing an existing name replaces its record and moves it last, under
    // the spelling of the new write.
    v.sets("POWER", "3");
    EXPECT_EQ(textof(v), "Size: 7\r\nPOWER: 3\r\n");

    v.sets("", "ignored");
    EXPECT_FALSE(v.has(""));
    EXPECT_EQ(textof(v), "Size: 7\r\nPOWER: 3\r\n");

    v.clear();
    EXPECT_EQ(textof(v), "");
    EXPECT_FALSE(v.has("size"));
}

// The def getters fall back only for absent names. A value that is present but empty or not a
// number gives "" or 0 rather than the default. geti reads "1,024" as 1024, and setb stores "1" or
// "0".
TEST(tvars8, typedgettersanswerdefaultsonlyformissingnames) {
    tvars8 v;
    v.sets("empty", "");
    v.sets("word", "abc");
    v.sets("num", "1,024");
    v.setb("on", true);
    v.setb("off", false);
    v.seti("neg", -3);

    EXPECT_EQ(v.getsdef("empty", "dflt"), "");
    EXPECT_EQ(v.getsdef("missing", "dflt"), "dflt");
    EXPECT_EQ(v.gets("missing"), "");

    EXPECT_EQ(v.geti("num"), 1024);
    EXPECT_EQ(v.geti("neg"), -3);
    EXPECT_EQ(v.geti("word"), 0);
    EXPECT_EQ(v.getidef("word", 9), 0);
    EXPECT_EQ(v.getidef("missing", 9), 9);

    EXPECT_TRUE(v.getb("on"));
    EXPECT_FALSE(v.getb("off"));
    EXPECT_FALSE(v.getbdef("off", true));
    EXPECT_TRUE(v.getbdef("missing", true));
    EXPECT_EQ(v.gets("on"), "1");
    EXPECT_EQ(v.gets("off"), "0");
}

// Names sharing their first 300 characters hash alike, so only the full, case-folded comparison
// tells them apart, and the bare stem matches neither.
TEST(tvars8, longnamesaretoldapartbythefullcomparison) {
    // The checksum only covers the first 256 characters, so these collide.
    const std::string stem(300, 'k');
    tvars8 v;
    v.sets(stem + "a", "first");
    v.sets(stem + "b", "second");
    EXPECT_EQ(tvars8checksum(stem + "a"), tvars8checksum(stem + "b"));
    EXPECT_EQ(v.gets(stem + "A"), "first");
    EXPECT_EQ(v.gets(stem + "B"), "second");
    EXPECT_FALSE(v.has(stem));
}

// Characters are folded to upper case and weighted by position. The first weighs 0, the second 1
// and the third 16, all times 10000, so "xyA" gives ('Y' + 16 * 'A') * 10000 and swapping two
// characters changes the sum.
TEST(tvars8, checksumweighsbypositionandfoldscase) {
    EXPECT_EQ(tvars8checksum("Q"), 0);  // the first character weighs nothing
    EXPECT_EQ(tvars8checksum("xA"), 'A' * 10000LL);
    EXPECT_EQ(tvars8checksum("xyA"), ('Y' + 'A' * 16) * 10000LL);
    EXPECT_EQ(tvars8checksum("power"), tvars8checksum("POWER"));
    EXPECT_NE(tvars8checksum("ab"), tvars8checksum("ba"));
}

// Every case starts from a store holding "old", which fromtext clears. A line needs a colon. The
// name is the text before the first colon, kept exactly, and the value starts two bytes after that
// colon, so "a:x" gives "". LF, CR or both end a line, and lines that are empty or have an empty
// name are dropped. A name repeated in another case keeps only its last record, placed last.
TEST(tvars8, fromtextlinerules) {
    struct tcase {
        const char* what;
        std::string text;
        std::string want;  // totext afterwards
    };
    const std::vector<tcase> cases = {
        {"colon and one character", "a:x", "a: \r\n"},
        {"colon and blank only", "a: ", "a: \r\n"},
        {"no colon", "nothing here\r\nb: 1", "b: 1\r\n"},
        {"last line without break", "a: 1\r\nb: 2", "a: 1\r\nb: 2\r\n"},
        {"same name in another case", "Zoom: 1\r\nx: 0\r\nZOOM: 2\r\n", "x: 0\r\nZOOM: 2\r\n"},
        {"LF, LF CR and lone CR breaks", "a: 1\nb: 2\n\rc: 3\rd: 4", "a: 1\r\nb: 2\r\nc: 3\r\nd: 4\r\n"},
        {"empty lines", "\r\n\r\n\na: 1\r\n\r\n\r\n", "a: 1\r\n"},
        {"name kept exactly", " a b :  v ", " a b :  v \r\n"},
        {"value from the first colon on", "url: https://x:80/", "url: https://x:80/\r\n"},
        {"empty name", ": v\r\nb: 1", "b: 1\r\n"},
        {"empty text", "", ""},
        {"bytes pass through", std::string("k: \0\xff\x01", 6), std::string("k: \0\xff\x01\r\n", 8)},
    };
    for (const tcase& c : cases) {
        tvars8 v;
        v.sets("old", "gone");
        load(v, c.text);
        EXPECT_EQ(textof(v), c.want) << c.what;
    }
}

// Each line used to search the whole store, so 40,000 keys took 4 s and
// 100,000 about half a minute; reading is linear now and takes a fraction
// of a second.
TEST(tvars8, alongtextreadsinlineartime) {
    std::string text;
    // There are 100,000 distinct names, then "KEY7" repeats key7 in another case. The repeat
    // replaces the earlier record, so the count stays at keys and KEY7 ends up last.
    const int32_t keys = 100000;
    for (int32_t i = 0; i < keys; ++i) text += "key" + std::to_string(i) + ": v\r\n";
    text += "KEY7: last\r\n";
    tvars8 v;
    // Processor time, so a busy machine does not make it fail.
    const std::clock_t start = std::clock();
    load(v, text);
    EXPECT_LT(std::clock() - start, 3 * CLOCKS_PER_SEC);
    EXPECT_EQ(walk(v).names.size(), static_cast<size_t>(keys));
    EXPECT_EQ(v.gets("key7"), "last");
    EXPECT_EQ(walk(v).names.back(), "KEY7=last");
    EXPECT_EQ(v.gets("key99999"), "v");
}

// keeponly keeps the records the predicate accepts, in their old order. Later writes still append
// at the end, and a predicate that refuses every name empties the store.
TEST(tvars8, keeponlydropstheothersandkeepstheorder) {
    tvars8 v;
    load(v, "a: 1\r\nx: 2\r\nb: 3\r\ny: 4\r\n");
    v.keeponly([](std::string_view name) { return name == "a" || name == "b" || name == "y"; });
    EXPECT_EQ(textof(v), "a: 1\r\nb: 3\r\ny: 4\r\n");
    v.sets("a", "5");
    EXPECT_EQ(textof(v), "b: 3\r\ny: 4\r\na: 5\r\n");
    v.keeponly([](std::string_view) { return false; });
    EXPECT_EQ(textof(v), "");
}

TEST(tvars8, fromtextfollowsthelendingrule) {
    // Counting live buffers first lets the last check show that the temporary was freed and that
    // nothing else was left behind.
    const int64_t before = str8livecount();
    tvars8 v;
    tstr8* temp = str8temptext("a: 1");
    // A temporary is consumed and the caller's pointer is set to null. An ordinary buffer is only
    // read, so its owner must still free it.
    v.fromtext(temp);
    EXPECT_EQ(temp, nullptr);  // a temporary is used up
    EXPECT_EQ(v.gets("a"), "1");

    tstr8* plain = str8newtext("b: 2");
    v.fromtext(plain);
    ASSERT_NE(plain, nullptr);  // an ordinary buffer stays with its owner
    EXPECT_EQ(plain->lockcount, 0);
    EXPECT_EQ(v.gets("b"), "2");
    EXPECT_FALSE(v.has("a"));
    str8free(plain);

    // An absent buffer, or the store's own core, leaves the store empty.
    v.fromtext(nullptr);
    EXPECT_EQ(textof(v), "");
    v.sets("c", "3");
    // Loading from the store's own core leaves it empty while the core pointer stays allocated, as
    // the check below confirms.
    v.fromtext(v.core);
    EXPECT_EQ(textof(v), "");
    ASSERT_NE(v.core, nullptr);

    EXPECT_EQ(str8livecount(), before + 1);  // only the store's core remains
}

// A value holding ": " and an empty value both survive, because the value is taken from the first
// colon on.
TEST(tvars8, textformroundtrips) {
    tvars8 a;
    a.sets("help.show", "1");
    a.sets("font", "DejaVu Sans: 12");
    a.seti("zoom", 2);
    a.sets("blank", "");
    const std::string text = textof(a);
    tvars8 b;
    load(b, text);
    EXPECT_EQ(textof(b), text);
    EXPECT_EQ(b.gets("font"), "DejaVu Sans: 12");
}

// The walk keeps the records before the first one whose header is short or whose lengths run past
// the end. A length with its top bit set reads as 0. For example, rawrecord(-1, 2, "hi") reads as
// "" = "hi" over 18 bytes, and with the good record after it the walk ends at 18 + 19 = 37.
TEST(tvars8, recordwalkstopsatdamage) {
    const std::string good = rawrecord(1, 2, "abc");  // a = "bc"
    struct tcase {
        const char* what;
        std::string core;
        std::vector<std::string> records;
        int32_t endpos;
    };
    const std::vector<tcase> cases = {
        {"empty", "", {}, 0},
        {"header one byte short", std::string(15, '\0'), {}, 0},
        {"sixteen zero bytes is an empty record", std::string(16, '\0'), {"="}, 16},
        {"one good record", good, {"a=bc"}, 19},
        {"short header after a good record", good + std::string(15, '\x7f'), {"a=bc"}, 19},
        {"value runs past the end", good + rawrecord(1, 5, "xyz"), {"a=bc"}, 19},
        {"name length near the int32 limit", good + rawrecord(0x7FFFFFFF, 0x7FFFFFFF, "x"), {"a=bc"}, 19},
        {"top bit set reads as 0", rawrecord(-1, 2, "hi") + good, {"=hi", "a=bc"}, 37},
        {"both lengths negative", rawrecord(-5, INT32_MIN, "") + good, {"=", "a=bc"}, 35},
    };
    for (const tcase& c : cases) {
        tvars8 v;
        // settext writes the bytes straight into the core, skipping sets, so that damaged layouts
        // can be fed to the walk.
        v.core->settext(c.core);
        const twalk w = walk(v);
        EXPECT_EQ(w.names, c.records) << c.what;
        EXPECT_EQ(w.endpos, c.endpos) << c.what;
        // Lookups on a damaged core stay inside it.
        EXPECT_EQ(v.gets("a"), c.records.empty() || c.records.back() != "a=bc" ? "" : "bc") << c.what;
    }
}

// A negative pos starts the walk at 0. Each step moves past the 16-byte header and the payload, so
// "a" = "1" ends at 18 and "b" ends at 36. The failing call at the end leaves pos at 36.
TEST(tvars8, nextrecordtreatsnegativepositionasstart) {
    tvars8 v;
    v.sets("a", "1");
    v.sets("b", "2");
    int32_t pos = -40, offset = -1, nl = -1, vl = -1;
    ASSERT_TRUE(v.nextrecord(pos, offset, nl, vl));
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(nl, 1);
    EXPECT_EQ(vl, 1);
    EXPECT_EQ(pos, 18);
    ASSERT_TRUE(v.nextrecord(pos, offset, nl, vl));
    EXPECT_EQ(v.recordname(offset, nl), "b");
    EXPECT_FALSE(v.nextrecord(pos, offset, nl, vl));
    EXPECT_EQ(pos, 36);
}
