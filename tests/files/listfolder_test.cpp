#include "fenncore/files/listfolder.h"

#include "fenncore/files/drives.h"
#include "fenncore/files/filelist.h"
#include "fenncore/files/filetypes.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/imaging/tpicturecache.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int64_t threegb = 3LL * 1000 * 1000 * 1000;

// A folder with a bit of everything, and the home and program folders
// pointed into the same temporary folder.
class listing : public ::testing::Test {
protected:
    void SetUp() override {
        list = str8new();
        fs::create_directories(tmp.file("home"));
        sethomeoverride(tmp.file("home"));
        setrootoverride(tmp.file("prog"));
        fs::create_directories(tmp.file("data/sub"));
        tmp.write("data/a.txt", "0123456789");
        tmp.write("data/b.log", "0123456789");
        tmp.write("data/.dot", "");
        tmp.write("data/big.bin", "");
        tmp.write("data/keep.big", "");
        fs::resize_file(tmp.file("data/big.bin"), threegb);  // sparse: takes no disk space
        fs::resize_file(tmp.file("data/keep.big"), threegb);
        fs::create_directory_symlink(tmp.file("data/sub"), tmp.file("data/linkdir"));
        fs::create_symlink(tmp.file("data/a.txt"), tmp.file("data/linkfile"));
        folder = tmp.file("data") + "/";
    }
    void TearDown() override {
        str8free(list);
        sethomeoverride("");
        setrootoverride("");
        refreshfoldericons();
    }

    std::vector<tlistitem> items() {
        std::vector<tlistitem> out;
        tlistitem item;
        for (int32_t i = 0; listget(list, i, item); ++i) out.push_back(item);
        return out;
    }
    std::string names() {
        std::string out;
        for (const tlistitem& item : items()) out += (out.empty() ? "" : ",") + item.name;
        return out;
    }

    testfolder tmp;  // "class": drives.h has a function of that name
    tstr8* list = nullptr;
    std::string folder;
};

TEST_F(listing, ContentsWithPathEntriesAndFilters) {
    ASSERT_TRUE(listfolder(1, list, sortname, "*.big", 51200000, 0, true, true, true, "*.log", "", folder));
    const std::vector<tlistitem> got = items();

    // Heading, home, then one entry per ancestor: "/", "/tmp/", ... folder.
    std::vector<std::string> ancestors;
    for (size_t i = 0; i < folder.size(); ++i)
        if (folder[i] == '/') ancestors.push_back(folder.substr(0, i + 1));
    ASSERT_EQ(got.size(), 2 + ancestors.size() + 6);
    EXPECT_EQ(got[0].kind, listkindheading);
    EXPECT_EQ(got[0].name, "");
    EXPECT_EQ(got[1].kind, listkindpath);
    EXPECT_EQ(got[1].name, "");
    for (size_t i = 0; i < ancestors.size(); ++i) {
        EXPECT_EQ(got[2 + i].kind, listkindpath);
        EXPECT_EQ(got[2 + i].name, ancestors[i]);
    }
    EXPECT_EQ(got[2].label, drivelabel("/", true));
    EXPECT_EQ(got[2].icon, icondisk);
    EXPECT_EQ(got[2 + ancestors.size() - 1].icon, iconfolder);

    // The link to a folder lists as a folder; the 3 GB file above the
    // maximum stays only because the always-listed mask names it, and keeps
    // its true size; b.log is excluded; hidden files are listed.
    std::string contents;
    for (size_t i = 2 + ancestors.size(); i < got.size(); ++i) contents += got[i].name + ",";
    EXPECT_EQ(contents, "linkdir,sub,.dot,a.txt,keep.big,linkfile,");
    const tlistitem& linkdir = got[2 + ancestors.size()];
    EXPECT_EQ(linkdir.kind, listkindfolder);
    const tlistitem& keep = got[got.size() - 2];
    EXPECT_EQ(keep.kind, listkindfile);
    EXPECT_EQ(keep.size, threegb);
    const tlistitem& atxt = got[got.size() - 3];
    EXPECT_EQ(atxt.size, 10);
    EXPECT_EQ(atxt.icon, 173);
    EXPECT_GE(atxt.year, 2000);

    tlistcounts counts;
    ASSERT_TRUE(listinfo(list, counts));
    EXPECT_EQ(counts.places, static_cast<int32_t>(2 + ancestors.size()));
    EXPECT_EQ(counts.folders, 2);
    EXPECT_EQ(counts.files, 4);
}

TEST_F(listing, WhatIsWanted) {
    struct {
        const char* what;
        bool files, folders, paths;
        int64_t maxsize, minsize;
        const char* include;
        const char* exclude;
        const char* want;
    } cases[] = {
        {"files only", true, false, false, -1, 0, "", "", ".dot,a.txt,b.log,big.bin,keep.big,linkfile"},
        {"folders only", false, true, false, -1, 0, "", "", "linkdir,sub"},
        {"nothing", false, false, true, -1, 0, "", "", ""},
        {"include masks", true, true, false, -1, 0, "*.txt;*.LOG", "", "linkdir,sub,a.txt,b.log"},
        {"exclude beats include", true, false, false, -1, 0, "*.txt;*.log", "b*", "a.txt"},
        {"minimum size", true, false, false, -1, 5, "", "", "a.txt,b.log,big.bin,keep.big,linkfile"},
        {"maximum size", true, false, false, 9, 0, "", "", ".dot"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(listfolder(1, list, sortname, "", c.maxsize, c.minsize, c.files, c.folders, c.paths, c.exclude,
                               c.include, folder))
            << c.what;
        EXPECT_EQ(names(), c.want) << c.what;
    }
    // Files outside the size window can be kept, with their sizes read, for
    // the caller to show out of reach.
    ASSERT_TRUE(listfolder(1, list, sortname, "*.big", 9, 0, true, false, false, "", "", folder,
                           tlistdetails::needed, toversize::keep));
    EXPECT_EQ(names(), ".dot,a.txt,b.log,big.bin,keep.big,linkfile");
    for (const tlistitem& item : items()) {
        if (item.name == "big.bin") {
            EXPECT_TRUE(item.detailed);
            EXPECT_EQ(item.size, threegb);
        }
    }
    // Without files, folders and path entries all wanted there is no heading.
    ASSERT_TRUE(listfolder(1, list, sortname, "", -1, 0, false, true, true, "", "", folder));
    EXPECT_EQ(items()[0].kind, listkindpath);
}

TEST_F(listing, TheTemporariesOfUnfinishedSavesAreNeverListed) {
    tmp.write("data/.a.txt.fenn-Ab12Cd", "half");
    tmp.write("data/.notes.fenn-x", "not a temporary");
    ASSERT_TRUE(listfolder(1, list, sortname, "*", -1, 0, true, false, false, "", "", folder));
    EXPECT_EQ(names(), ".dot,.notes.fenn-x,a.txt,b.log,big.bin,keep.big,linkfile");
}

TEST_F(listing, ByNameOnlyReadsDetailsWhereNeededAndFillsTheRestLater) {
    ASSERT_TRUE(listfolder(1, list, sortname, "*.big", 51200000, 0, true, true, true, "*.log", "", folder));
    const std::vector<tlistitem> full = items();

    // The size window needs a.txt's size, but not keep.big's, which the
    // always-listed mask keeps anyway; folders need nothing. The entries
    // are the same ones, and the unread ones read as size 0.
    ASSERT_TRUE(listfolder(1, list, sortname, "*.big", 51200000, 0, true, true, true, "*.log", "", folder,
                           tlistdetails::needed));
    std::vector<tlistitem> lazy = items();
    ASSERT_EQ(lazy.size(), full.size());
    auto find = [&lazy](const std::string& name) {
        for (const tlistitem& it : lazy)
            if (it.name == name) return it;
        return tlistitem();
    };
    EXPECT_TRUE(find("a.txt").detailed);
    EXPECT_EQ(find("a.txt").size, 10);
    EXPECT_FALSE(find("keep.big").detailed);
    EXPECT_EQ(find("keep.big").size, 0);
    EXPECT_FALSE(find("sub").detailed);

    // Filling in gives exactly the full listing.
    EXPECT_TRUE(listreaddetails(list, folder, 0, static_cast<int32_t>(lazy.size()), true));
    lazy = items();
    for (size_t i = 0; i < full.size(); ++i) {
        EXPECT_EQ(lazy[i].name, full[i].name);
        EXPECT_TRUE(lazy[i].detailed) << lazy[i].name;
        EXPECT_EQ(lazy[i].size, full[i].size) << lazy[i].name;
        EXPECT_EQ(std::make_tuple(lazy[i].year, lazy[i].month, lazy[i].day, lazy[i].hour, lazy[i].minute,
                                  lazy[i].second),
                  std::make_tuple(full[i].year, full[i].month, full[i].day, full[i].hour, full[i].minute,
                                  full[i].second))
            << lazy[i].name;
    }

    // An order by size reads every file's size, with or without a window.
    ASSERT_TRUE(listfolder(1, list, sortsizedown, "", -1, 0, true, false, false, "", "", folder, tlistdetails::needed));
    EXPECT_EQ(names(), "keep.big,big.bin,linkfile,b.log,a.txt,.dot");
    for (const tlistitem& it : items()) EXPECT_TRUE(it.detailed) << it.name;

    // A file that is gone by the time its details are asked for stays unread.
    ASSERT_TRUE(listfolder(1, list, sortname, "", -1, 0, true, false, false, "", "", folder, tlistdetails::needed));
    fs::remove(tmp.file("data/b.log"));
    EXPECT_FALSE(listreaddetails(list, folder, 0, 6, false));
    lazy = items();
    EXPECT_EQ(lazy[2].name, "b.log");
    EXPECT_FALSE(lazy[2].detailed);
    EXPECT_TRUE(lazy[1].detailed);
}

TEST_F(listing, RefusedAndMissingFolders) {
    // Both folders exist, but their names are refused before the disk is
    // asked: the list is finished and empty.
    fs::create_directories(tmp.file("we|ird"));
    tmp.write("we|ird/inside.txt", "x");
    for (const std::string& refused : {tmp.file("we|ird"), tmp.file("data/sub/../sub")}) {
        EXPECT_FALSE(listfolder(1, list, sortname, "", -1, 0, true, true, true, "", "", refused)) << refused;
        tlistcounts counts;
        ASSERT_TRUE(listinfo(list, counts));
        EXPECT_EQ(counts.total, 0) << refused;
        EXPECT_EQ(list->charat(0), 'f');
    }
    // A folder with "*" in its name may be listed.
    fs::create_directories(tmp.file("st*r"));
    tmp.write("st*r/x.txt", "x");
    EXPECT_TRUE(listfolder(1, list, sortname, "", -1, 0, true, false, false, "", "", tmp.file("st*r")));
    EXPECT_EQ(names(), "x.txt");

    // A missing folder keeps its path entries and answers false.
    EXPECT_FALSE(listfolder(1, list, sortname, "", -1, 0, true, true, true, "", "", tmp.file("gone/")));
    EXPECT_EQ(items().back().name, tmp.file("gone/"));
}

TEST_F(listing, HomeList) {
    ASSERT_TRUE(listfolder(1, list, sortname, "", -1, 0, true, true, true, "", "", ""));
    const std::vector<tlistitem> got = items();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0].kind, listkindheading);
    EXPECT_EQ(got[0].name, "Drives");
    EXPECT_EQ(got[1].kind, listkinddrive);
    EXPECT_EQ(got[1].name, "/");
    EXPECT_EQ(got[1].icon, icondisk);

    size_t at = 1;
    while (at < got.size() && got[at].kind == listkinddrive) {
        EXPECT_NE(got[at].name.substr(1, 1), ":") << "no drive letters here";
        ++at;
    }
    ASSERT_LT(at, got.size());
    EXPECT_EQ(got[at].name, "Special Folders");

    std::vector<std::string> want = {rootfolder(),     makerfolder(),        schemesfolder(),
                                     settingsfolder(), desktopfolder(),      startmenufolder(),
                                     portabletempfolder(), tempfolder()};
    if (commontemp() != tempfolder()) want.push_back(commontemp());
    std::vector<std::string> special;
    for (size_t i = at + 1; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, listkinddrive);
        special.push_back(got[i].name);
    }
    EXPECT_EQ(special, want);
    EXPECT_EQ(got[at + 1].icon, iconopen);
    EXPECT_EQ(got[at + 8].label, "Temp");
    EXPECT_EQ(got[at + 7].label, "Portable Temp");
}

} // namespace

// A folder large enough that the sizes are read in several parts at once:
// every file gets its own size, and the size window keeps exactly the
// files that fit, whichever part read them.
TEST_F(listing, ALargeFolderReadsEverySizeOnce) {
    const std::string big = tmp.file("many") + "/";
    fs::create_directories(big);
    constexpr int32_t count = 10000;
    for (int32_t i = 0; i < count; ++i)
        tmp.write("many/f" + std::to_string(100000 + i), std::string(static_cast<size_t>(i % 7), 'x'));
    ASSERT_TRUE(listfolder(1, list, sortname, "", 3, 0, true, false, false, "", "", big, tlistdetails::needed));
    const std::vector<tlistitem> kept = items();
    int32_t expected = 0;
    for (int32_t i = 0; i < count; ++i) expected += i % 7 <= 3 ? 1 : 0;
    ASSERT_EQ(static_cast<int32_t>(kept.size()), expected);
    for (const tlistitem& it : kept) {
        const int32_t i = std::stoi(it.name.substr(1)) - 100000;
        ASSERT_TRUE(it.detailed) << it.name;
        ASSERT_EQ(it.size, i % 7) << it.name;
    }
}

namespace {

// A TEA picture of one colour: its header and runs of 250 pixels.
std::string teapicture(int32_t width, int32_t height, int64_t pixels = -1) {
    std::string t = "TEA1#";
    for (int32_t v : {width, height})
        for (int i = 0; i < 4; ++i) t += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    if (pixels < 0) pixels = int64_t{width} * height;
    for (int64_t left = pixels; left > 0; left -= 250) t += std::string("\x10\x20\x30", 3) + static_cast<char>(left < 250 ? left : 250);
    return t;
}

} // namespace

// A folder picture is looked at by its header before anything is allocated:
// 300 subfolders with 13 bytes each that claim 8000 x 8000 pixels took 280 s
// to list (256 MB each), and a real picture larger than an icon needs is
// passed over as well.
TEST_F(listing, FolderPicturesAreCheckedByTheirHeaderFirst) {
    const std::string top = tmp.file("pictured") + "/";
    struct tcase {
        const char* name;
        std::string picture;
        bool shown;
    } cases[] = {
        {"claims8000", teapicture(8000, 8000, 0), false},
        {"oneshort", teapicture(300, 2, 599 - 250), false},
        {"toolarge", teapicture(folderpictureside + 1, 8), false},
        {"notatea", "\x89PNG\r\n\x1a\n not really", false},
        {"padded", teapicture(4, 4) + std::string(1000, '\0'), false},
        {"largest", teapicture(folderpictureside, folderpictureside), true},
        {"small", teapicture(20, 10), true},
    };
    const auto put = [this](const std::string& folder, const std::string& picture) {
        fs::create_directories(tmp.file("pictured/" + folder));
        tmp.write("pictured/" + folder + "/.wz.tea", picture);
    };
    for (const tcase& c : cases) put(c.name, c.picture);
    for (int32_t i = 0; i < 300; ++i) put("many" + std::to_string(1000 + i), teapicture(8000, 8000, 0));

    // Processor time, so a busy machine does not make it fail.
    const std::clock_t start = std::clock();
    ASSERT_TRUE(listfolder(1, list, sortname, "", -1, 0, false, true, false, "", "", top));
    // What a busy machine left waiting is settled here.
    tpicturebudget rest = picturebudget(60000, int64_t{1} << 40);
    listfolderpictures(1, list, top, 0, 1000, rest);
    EXPECT_LT(std::clock() - start, 2 * CLOCKS_PER_SEC);
    for (const tlistitem& it : items()) {
        bool shown = false;
        for (const tcase& c : cases) {
            if (it.name == c.name) shown = c.shown;
        }
        EXPECT_EQ(it.icon >= firstcachedpicture, shown) << it.name << " " << it.icon;
        if (!shown) {
            EXPECT_EQ(it.icon, iconfolder) << it.name;
        }
    }
    tpicturecache::shared().dropowner(1);
}

// Many real pictures: a listing spends a bounded amount on them and leaves
// the rest waiting, with the standard icon, for later steps.
TEST_F(listing, FolderPicturesBeyondTheBudgetWaitForLaterSteps) {
    const std::string top = tmp.file("gallery") + "/";
    constexpr int32_t count = 24;
    for (int32_t i = 0; i < count; ++i) {
        fs::create_directories(tmp.file("gallery/p" + std::to_string(10 + i)));
        tmp.write("gallery/p" + std::to_string(10 + i) + "/.wz.tea", teapicture(folderpictureside, folderpictureside));
    }
    ASSERT_TRUE(listfolder(1, list, sortname, "", -1, 0, false, true, false, "", "", top));
    int32_t waiting = 0;
    for (const tlistitem& it : items()) {
        if (it.icon < 0) {
            ++waiting;
            EXPECT_EQ(iconshown(it.icon), iconfolder);
        } else {
            EXPECT_GE(it.icon, firstcachedpicture) << it.name;
        }
    }
    // Each picture costs 4 MB decoded; the listing's 32 MB end well before 24.
    EXPECT_GE(waiting, count - static_cast<int32_t>(listpicturebytes / (4 << 20)));
    EXPECT_EQ(tpicturecache::shared().count(1), count - waiting);

    // Steps of a small budget each settle at least one, the given rows only.
    tpicturebudget step = picturebudget(1000, 1);
    EXPECT_FALSE(listfolderpictures(1, list, top, count - 1, 1, step));
    EXPECT_GE(items().back().icon, firstcachedpicture);
    tpicturebudget rest = picturebudget(60000, int64_t{1} << 40);
    EXPECT_FALSE(listfolderpictures(1, list, top, 0, count, rest));
    for (const tlistitem& it : items()) EXPECT_GE(it.icon, firstcachedpicture) << it.name;
    EXPECT_EQ(tpicturecache::shared().count(1), count);
    tpicturecache::shared().dropowner(1);
}
