/*
 * Tests the packed file list kept in a tstr8 buffer. listinit writes a 24-byte header, listadd
 * appends entries while the list is unfinished, and listend sorts them and appends an index table
 * of 4-byte entry offsets, turning the magic's first byte from 'F' to 'f'. Only a finished list
 * can be read with listget, re-sorted with listsort or filled in with listsetdetails. The tests
 * cover field clamping, every sort order and its key, and damaged headers, entries or index slots,
 * which must make listget fail rather than read outside the buffer.
 */
#include "fenncore/files/filelist.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A list buffer owned by the test.
class listbuffer {
public:
    // Owns one buffer from str8new, released by str8free in the destructor; copying is deleted so
    // the buffer is freed exactly once.
    listbuffer() : list(str8new()) {}
    ~listbuffer() { str8free(list); }
    listbuffer(const listbuffer&) = delete;
    listbuffer& operator=(const listbuffer&) = delete;
    tstr8* list;
};

bool addfile(tstr8* list, const std::string& name, int64_t size, int32_t year = 2020, int32_t month = 1,
             int32_t day = 1) {
    // Every test file gets icon 170, an empty label and a time of 12:00:00, so only the name, size
    // and date vary between files.
    return listadd(list, listkindfile, 170, "", name, 0, 0, 12, day, month, year, size);
}

bool addfolder(tstr8* list, const std::string& name) {
    return listadd(list, listkindfolder, 37, "", name, 0, 0, 0, 1, 1, 2020, 0);
}

bool addplace(tstr8* list, int32_t kind, const std::string& name) {
    // Place entries carry no date (year 0) and no size; the kind argument chooses heading, path or
    // drive.
    return listadd(list, kind, 0, "", name, 0, 0, 0, 1, 1, 0, 0);
}

std::string shown(tstr8* list) {
    std::string out;
    tlistitem item;
    // Reads indices upward until listget fails, so it yields an empty string for an unfinished or
    // damaged list.
    for (int32_t i = 0; listget(list, i, item); ++i) out += (out.empty() ? "" : ",") + item.name;
    return out;
}

TEST(filelist, EntriesRoundTripWithClampedFields) {
    listbuffer b;
    ASSERT_TRUE(listinit(b.list));
    // A fresh list is only its 24-byte header: magic, used length at offset 4, counts at 16 and
    // the index table offset at 20.
    EXPECT_EQ(b.list->len, 24);
    EXPECT_EQ(b.list->text(0, 4), "Flt1");

    const int64_t big = 3LL * 1024 * 1024 * 1024;
    // The 3 GiB size does not fit in 32 bits, so reading it back unchanged shows the size field
    // holds 64 bits.
    ASSERT_TRUE(listadd(b.list, listkindfile, 189, "a label", "big.vrex", 58, 59, 23, 31, 12, 2024, big));
    // Out-of-range values are clamped on the way in.
    ASSERT_TRUE(listadd(b.list, 9, -4, "", "odd", 75, -1, 30, 0, 13, 60000, -5));
    ASSERT_TRUE(listadd(b.list, listkinddrive, 9, "Root", "/", 0, 0, 0, 1, 1, 0, 0));
    ASSERT_TRUE(listadd(b.list, listkindheading, 0, "", "Drives", 0, 0, 0, 1, 1, 0, 0));

    tlistcounts counts;
    ASSERT_TRUE(listinfo(b.list, counts));
    EXPECT_EQ(counts.places, 1);
    EXPECT_EQ(counts.folders, 1);
    EXPECT_EQ(counts.files, 1);
    // Four entries were added, but the total is 3 because the entry added with kind 9 is not
    // counted.
    EXPECT_EQ(counts.total, 3);  // the reserved kind counts nowhere

    ASSERT_TRUE(listend(b.list, sortname));
    EXPECT_EQ(b.list->charat(0), 'f');
    // The drive and the heading come before the file, and the entry added with kind 9 gets no
    // index slot, so only three names show.
    EXPECT_EQ(shown(b.list), "/,Drives,big.vrex");  // the reserved entry is not indexed

    tlistitem item;
    ASSERT_TRUE(listget(b.list, 2, item));
    EXPECT_EQ(item.kind, listkindfile);
    EXPECT_EQ(item.icon, 189);
    EXPECT_EQ(item.size, big);
    EXPECT_EQ(item.label, "a label");
    EXPECT_EQ(std::vector<int32_t>({item.second, item.minute, item.hour, item.day, item.month, item.year}),
              std::vector<int32_t>({58, 59, 23, 31, 12, 2024}));
    ASSERT_TRUE(listget(b.list, 0, item));
    EXPECT_EQ(item.kind, listkinddrive);
    EXPECT_EQ(item.label, "Root");

    // The clamped entry, read straight from its bytes: it follows the first
    // entry (29 + 8 + 7 bytes long).
    const int32_t second = 24 + 29 + 8 + 7;
    // The byte at offset 4 reads 5 for the entry added with kind 9.
    EXPECT_EQ(b.list->byteat(second + 4), 5);
    EXPECT_EQ(b.list->int8at(second + 9), 0);
    // The time packs as hour*3600 + minute*60 + second; hour 30 clamps to 23, minute -1 to 0 and
    // second 75 to 59, giving 23*3600 + 0 + 59.
    EXPECT_EQ(b.list->int4at(second + 17), 23 * 3600 + 0 * 60 + 59);
    // The date packs as month + 13*day + 416*year, with 416 = 13*32. Month 13 clamps to 12, day 0
    // to 1 and year 60000 to 50000.
    EXPECT_EQ(b.list->int4at(second + 21), 12 + 1 * 13 + 50000 * 416);
}

TEST(filelist, LifecycleAndRefusals) {
    listbuffer b;
    tlistitem item;
    item.name = "stale";
    item.kind = 2;

    // Nothing works on a buffer that is not a list.
    EXPECT_FALSE(addfile(b.list, "x", 1));
    EXPECT_FALSE(listend(b.list, 0));
    EXPECT_FALSE(listget(b.list, 0, item));
    // listget resets its output item even when it fails, so a caller never sees a stale name or
    // kind.
    EXPECT_EQ(item.name, "");  // a failure clears the outputs
    EXPECT_EQ(item.kind, 0);

    ASSERT_TRUE(listinit(b.list));
    ASSERT_TRUE(addfile(b.list, "one", 1));
    ASSERT_TRUE(addfile(b.list, "two", 2));
    EXPECT_FALSE(listget(b.list, 0, item));  // not finished yet
    EXPECT_FALSE(listsort(b.list, sortname));

    ASSERT_TRUE(listend(b.list, sortnamedown));
    const std::string finished = b.list->text(0, b.list->len);
    // A second listend on a finished list succeeds but ignores the new order and leaves every byte
    // as it was.
    EXPECT_TRUE(listend(b.list, sortname));  // already finished: unchanged
    EXPECT_EQ(b.list->text(0, b.list->len), finished);
    EXPECT_FALSE(addfile(b.list, "three", 3));  // would land on the index table
    EXPECT_EQ(shown(b.list), "two,one");

    // Two entries make 0 and 1 the only valid indices; negative and past-the-end indices both
    // fail.
    for (int32_t bad : {-1, 2, 1000}) EXPECT_FALSE(listget(b.list, bad, item)) << bad;

    // One entry point behind all six; the name is matched in any case.
    tlistcounts counts;
    // listcall picks the operation by name regardless of case. An unknown name or a null list
    // makes it return false.
    EXPECT_TRUE(listcall("GET", b.list, 1, item, counts));
    EXPECT_EQ(item.name, "one");
    EXPECT_TRUE(listcall("Info", b.list, 0, item, counts));
    EXPECT_EQ(counts.total, 2);
    EXPECT_FALSE(listcall("remove", b.list, 0, item, counts));
    EXPECT_FALSE(listcall("get", nullptr, 0, item, counts));

    // listinit starts over on any buffer.
    ASSERT_TRUE(listinit(b.list));
    EXPECT_EQ(b.list->len, 24);
    ASSERT_TRUE(listinfo(b.list, counts));
    EXPECT_EQ(counts.total, 0);
}

TEST(filelist, UnreadDetailsAreMarkedAndFilledInPlace) {
    listbuffer b;
    ASSERT_TRUE(listinit(b.list));
    tlistitem unread;
    unread.kind = listkindfile;
    unread.name = "later";
    // Because detailed is false, listadd stores a size and date of zero, as the next check on the
    // date shows.
    unread.size = 77;   // ignored: the entry says it was not read
    unread.year = 2021;
    unread.detailed = false;
    ASSERT_TRUE(listadd(b.list, unread));
    ASSERT_TRUE(addfile(b.list, "known", 5));
    EXPECT_EQ(b.list->int4at(24 + 21), 0);   // the unread entry's date
    tlistcounts counts;
    tlistitem filled;
    filled.size = 9;
    filled.second = 70;   // clamped as listadd clamps
    filled.hour = 3;
    filled.day = 2;
    filled.month = 3;
    filled.year = 2022;
    // listsetdetails, like listget, works only after listend has finished the list.
    EXPECT_FALSE(listsetdetails(b.list, 0, filled));   // not finished yet

    ASSERT_TRUE(listend(b.list, sortsize));
    // The unread entry counts as size 0, so it sorts ahead of the 5-byte file.
    EXPECT_EQ(shown(b.list), "later,known");
    tlistitem item;
    ASSERT_TRUE(listget(b.list, 0, item));
    EXPECT_FALSE(item.detailed);
    EXPECT_EQ(item.size, 0);

    EXPECT_FALSE(listsetdetails(b.list, 2, filled));
    // Index 2 is past the two entries, while index 0 is filled in place, which keeps the name and
    // sets the detailed flag.
    ASSERT_TRUE(listsetdetails(b.list, 0, filled));
    ASSERT_TRUE(listget(b.list, 0, item));
    EXPECT_EQ(item.name, "later");
    EXPECT_TRUE(item.detailed);
    EXPECT_EQ(item.size, 9);
    EXPECT_EQ(std::vector<int32_t>({item.second, item.hour, item.day, item.month, item.year}),
              std::vector<int32_t>({59, 3, 2, 3, 2022}));
    // With size 9 now above 5, the same order reverses the two entries.
    ASSERT_TRUE(listsort(b.list, sortsize));
    EXPECT_EQ(shown(b.list), "known,later");
    EXPECT_TRUE(listinfo(b.list, counts));
    EXPECT_EQ(counts.files, 2);
}

TEST(filelist, SortOrders) {
    // Places interleaved with the rest show that every order but "As Is"
    // pulls them to the front in the order they were added.
    auto build = [](tstr8* list) {
        listinit(list);
        addplace(list, listkindheading, "H");
        addfolder(list, "beta");
        addfile(list, "b.txt", 300, 2020, 1, 2);
        addplace(list, listkindpath, "P");
        addfolder(list, "Alpha");
        addfile(list, "A.doc", 100, 2021, 5, 5);
        addfile(list, "c.TXT", 200, 2019, 12, 31);
        addplace(list, listkinddrive, "D");
        addfile(list, "d", 300, 2020, 1, 1);
    };
    struct {
        int32_t order;
        const char* want;
    } cases[] = {
        {sortname, "H,P,D,Alpha,beta,A.doc,b.txt,c.TXT,d"},
        {sortsize, "H,P,D,Alpha,beta,A.doc,c.TXT,b.txt,d"},
        {sortdate, "H,P,D,Alpha,beta,c.TXT,d,b.txt,A.doc"},
        {sorttype, "H,P,D,Alpha,beta,A.doc,b.txt,c.TXT,d"},
        {sortasis, "H,beta,b.txt,P,Alpha,A.doc,c.TXT,D,d"},
        {sortnamedown, "H,P,D,beta,Alpha,d,c.TXT,b.txt,A.doc"},
        {sortsizedown, "H,P,D,Alpha,beta,d,b.txt,c.TXT,A.doc"},
        {sortdatedown, "H,P,D,Alpha,beta,A.doc,b.txt,d,c.TXT"},
        {sorttypedown, "H,P,D,Alpha,beta,d,c.TXT,b.txt,A.doc"},
        {sortasisdown, "H,P,D,d,c.TXT,A.doc,Alpha,b.txt,beta"},
        {-1, "H,P,D,Alpha,beta,A.doc,b.txt,c.TXT,d"},  // unknown orders sort by name
    };
    listbuffer resorted;
    build(resorted.list);
    // One list is re-sorted through all the orders in turn, while each case also builds a fresh
    // list. Both must give the same names, so listsort depends only on the entries and not on the
    // previous order.
    ASSERT_TRUE(listend(resorted.list, sortasis));
    for (const auto& c : cases) {
        listbuffer fresh;
        build(fresh.list);
        ASSERT_TRUE(listend(fresh.list, c.order));
        EXPECT_EQ(shown(fresh.list), c.want) << "listend " << c.order;
        ASSERT_TRUE(listsort(resorted.list, c.order));
        EXPECT_EQ(shown(resorted.list), c.want) << "listsort " << c.order;
    }
    EXPECT_EQ(sortordername(sortsizedown), "Size (Large-Small)");
    // An order outside the known range has an empty name, although listend and listsort treat it
    // as name order.
    EXPECT_EQ(sortordername(10), "");
}

TEST(filelist, SortKeys) {
    tlistitem item;
    item.name = "Report.Final.TxT";
    item.size = 1234;
    item.year = 987;
    item.month = 3;
    item.day = 4;
    item.hour = 5;
    item.minute = 6;
    item.second = 7;
    struct {
        int32_t order;
        const char* want;
    } cases[] = {
        {sortname, "report.final.txt"},
        {sortnamedown, "report.final.txt"},
        {sortsize, "00000000000000001234|report.final.txt"},
        {sortsizedown, "00000000000000001234|report.final.txt"},
        {sortdate, "09870304050607|report.final.txt"},
        {sorttype, "TXT|report.final.txt"},
        {sortasis, ""},
    };
    // For example, year 987 pads to "0987", followed by two-digit month, day, hour, minute and
    // second, then "|" and the lower-cased name. The size is padded to 20 digits, the type is the
    // last extension upper-cased, and the down orders share their key with the up orders.
    for (const auto& c : cases) EXPECT_EQ(listsortkey(c.order, item), c.want) << c.order;
}

TEST(filelist, DamagedListsAreRefusedNotOverread) {
    // Two files "a" and "b": entries at 24 and 54 (30 bytes each), used
    // length 84, index table [24, 54] at 84.
    struct {
        const char* what;
        std::function<void(tstr8*)> damage;
        bool first, second;
    } cases[] = {
        {"intact", [](tstr8*) {}, true, true},
        {"entry runs past the used length", [](tstr8* l) { l->putint4(24, 1000); }, false, true},
        {"entry shorter than its fixed part", [](tstr8* l) { l->putint4(24, 20); }, false, true},
        {"name longer than its entry", [](tstr8* l) { l->putint4(24 + 25, 2); }, false, true},
        {"negative name length", [](tstr8* l) { l->putint4(24 + 25, -1); }, false, true},
        {"index slot past the entries", [](tstr8* l) { l->putint4(84, 80); }, false, true},
        {"index slot inside the header", [](tstr8* l) { l->putint4(84, 4); }, false, true},
        {"index table beyond the buffer", [](tstr8* l) { l->putint4(20, 200); }, false, false},
        {"index table in the header", [](tstr8* l) { l->putint4(20, 0); }, false, false},
        {"used length beyond the buffer", [](tstr8* l) { l->putint4(4, 1000); }, false, false},
        {"used length below the header", [](tstr8* l) { l->putint4(4, 3); }, false, false},
        {"counts larger than the index", [](tstr8* l) { l->putint4(16, 1000000); }, true, true},
        {"negative counts", [](tstr8* l) { l->putint4(16, -5); }, false, false},
        {"unfinished magic", [](tstr8* l) { l->putbyte(0, 'F'); }, false, false},
        {"foreign magic", [](tstr8* l) { l->putbyte(1, 'X'); }, false, false},
    };
    for (const auto& c : cases) {
        listbuffer b;
        ASSERT_TRUE(listinit(b.list));
        ASSERT_TRUE(addfile(b.list, "a", 1));
        ASSERT_TRUE(addfile(b.list, "b", 2));
        ASSERT_TRUE(listend(b.list, sortasis));
        // 84 bytes of header and entries plus two 4-byte index slots give 92.
        ASSERT_EQ(b.list->len, 92);
        c.damage(b.list);
        tlistitem item;
        EXPECT_EQ(listget(b.list, 0, item), c.first) << c.what;
        EXPECT_EQ(listget(b.list, 1, item), c.second) << c.what;
        EXPECT_FALSE(listget(b.list, 2, item)) << c.what;
        // Re-sorting a damaged list must stay inside it as well.
        listsort(b.list, sortsize);
        for (int32_t i = 0; i < 3; ++i) listget(b.list, i, item);
    }
}

TEST(filelist, ManyEntries) {
    listbuffer b;
    ASSERT_TRUE(listinit(b.list));
    const int32_t n = 50000;
    // Sizes fall as i rises, so sorting by size reverses the order in which the files were added:
    // file49999 (size 1) comes first and file0 last.
    for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(addfile(b.list, "file" + std::to_string(i), n - i));
    ASSERT_TRUE(listend(b.list, sortsize));
    tlistitem item;
    ASSERT_TRUE(listget(b.list, 0, item));
    EXPECT_EQ(item.name, "file" + std::to_string(n - 1));
    ASSERT_TRUE(listget(b.list, n - 1, item));
    EXPECT_EQ(item.name, "file0");
    EXPECT_FALSE(listget(b.list, n, item));
}

} // namespace
