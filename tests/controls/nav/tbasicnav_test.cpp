/*
 * Tests the folder history table on its own, then a browser-style tbasicnav on a GUI fixture over
 * a small temporary folder tree. The navtest fixture builds the tree with fixed sizes and
 * modification times and creates a navigator named "panel". Each test then drives the navigator
 * through gofolder, commands, toolbar links or simulated pointer and key events, and reads back
 * rows through names, indexof, entryitem and iteminfo. Listings and history land only after settle
 * has advanced the clock and pumped events, so each test calls it between acting and checking.
 * Shared state is reset in SetUp: the shared history, the list of recorded spawns and the root
 * override.
 */
#include "tests/support/childprocess.h"
#include "tests/support/testfolder.h"
#include "tests/system/guifixture.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/nav/tnavhistory.h"
#include "fenncore/data/textformat.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/filetypes.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/teaformat.h"
#include "fenncore/imaging/tpicturecache.h"
#include "fenncore/platform/platformshell.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One argument list per spawn request, in call order. SetUp clears it, and
// CopiesAndExploreHandPathsOverWhole checks its contents.
std::vector<std::vector<std::string>> spawned;

// Installed as the platform spawner in SetUp. It records each requested command line and reports
// success without running anything or touching the message string.
bool fakespawn(const std::vector<std::string>& args, std::string&) {
    spawned.push_back(args);
    return true;
}

// Moves the file's modification time the given number of hours into the past, so the date sort
// orders have a fixed order to check.
void settime(const std::string& path, int32_t hoursago) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hoursago));
}

} // namespace

// The history table on its own: limits and moves without any window.
class navhistorytest : public ::testing::Test {
protected:
    // h is the test's own table rather than the shared one, and clearing it gives each test an
    // empty history.
    void SetUp() override { h.clear(); }
    tnavhistory h;
};

// After 101 records the oldest folder, /f1/, has fallen out, leaving /f2/ to /f101/. Asking for
// "PANEL" finds the history recorded as "panel", so names match regardless of case. From /f101/
// there are exactly 99 steps back, and the 100th fails.
TEST_F(navhistorytest, KeepsTheLast100FoldersAndGoesBackToTheSecondOpened) {
    // Every record succeeds, including the 101st that pushes the oldest entry out.
    for (int32_t i = 1; i <= 101; ++i) ASSERT_TRUE(h.record("panel", "/f" + std::to_string(i) + "/", 0, 0, false));
    EXPECT_EQ(h.size("PANEL"), 100);
    tnavhistory::tentry to;
    int32_t moves = 0;
    while (h.back("panel", 0, 0, to)) ++moves;
    EXPECT_EQ(moves, 99);
    EXPECT_EQ(to.folder, "/f2/");
}

// Four folders are recorded and two steps back land on /b/, leaving /c/ and /d/ ahead. Recording
// /e/ then drops those two, which leaves /a/ /b/ /e/, a size of 3.
TEST_F(navhistorytest, OpeningAfterGoingBackDropsTheForwardEntries) {
    for (const char* f : {"/a/", "/b/", "/c/", "/d/"}) h.record("n", f, 0, 0, false);
    tnavhistory::tentry to;
    // The 3 and 4 are the scroll and item handed over for the folder being left.
    ASSERT_TRUE(h.back("n", 3, 4, to));
    ASSERT_TRUE(h.back("n", 0, 0, to));
    EXPECT_TRUE(h.hasnext("n"));
    h.record("n", "/e/", 0, 0, false);
    EXPECT_FALSE(h.hasnext("n"));
    EXPECT_EQ(h.size("n"), 3);
    // Recording the current folder again only updates its positions.
    h.record("n", "/E/", 7, 8, true);
    EXPECT_EQ(h.size("n"), 3);
    ASSERT_TRUE(h.current("n", to));
    EXPECT_EQ(to.scroll, 7);
    EXPECT_EQ(to.item, 8);
}

// Every slot up to maxhistories takes a new name. After that, an unseen name is refused on each
// record and reports neither a previous nor a next entry. An empty name is refused too.
TEST_F(navhistorytest, A41stNameGetsNoHistory) {
    for (int32_t i = 0; i < tnavhistory::maxhistories; ++i) ASSERT_TRUE(h.record("nav" + std::to_string(i), "/a/", 0, 0, false));
    EXPECT_FALSE(h.record("late", "/a/", 0, 0, false));
    EXPECT_FALSE(h.record("late", "/b/", 0, 0, false));
    EXPECT_FALSE(h.hasprev("late"));
    EXPECT_FALSE(h.hasnext("late"));
    EXPECT_FALSE(h.record("", "/a/", 0, 0, false));
}

// A browser-style navigator on the null driver over a fixture tree:
//   tree/  a.vrex (10 b, newest)  b.txt (30 b, oldest)  c.bin (20 b)
//          sub1/ (40 files)  sub2/  .wz.tea
class navtest : public guifixture {
protected:
    // The shared history is cleared because the navigator records into tnavhistory::shared(). That
    // history's first entry, the home list, appears when the navigator is named.
    void SetUp() override {
        guifixture::SetUp();
        tnavhistory::shared().clear();
        spawned.clear();
        platformsetspawner(fakespawn);
        setrootoverride(tmp.file("prog"));
        tree = tmp.file("tree") + "/";
        fs::create_directories(tree + "sub1");
        fs::create_directories(tree + "sub2");
        tmp.write("tree/a.vrex", std::string(10, 'a'));
        tmp.write("tree/b.txt", std::string(30, 'b'));
        tmp.write("tree/c.bin", std::string(20, 'c'));
        tmp.write("tree/.wz.tea", "picture");
        // Dates run b.txt (48 hours ago), c.bin, then a.vrex (1 hour ago). Sizes run a.vrex 10,
        // c.bin 20, b.txt 30. So name, size and date orders all differ.
        settime(tree + "b.txt", 48);
        settime(tree + "c.bin", 24);
        settime(tree + "a.vrex", 1);
        // 40 files named f100 to f139 make sub1 longer than one page. Three-digit numbers keep
        // name order the same as number order.
        for (int32_t i = 0; i < 40; ++i) {
            const std::string n = std::to_string(100 + i);
            tmp.write("tree/sub1/f" + n + ".txt", n);
        }
        nav = new tbasicnav(base);
        nav->setbounds(trect{0, 0, 399, 299});
        nav->setbrowser();
        nav->setname("panel");
    }
    // Removes the spawner and the root override before the base fixture tears down, so later tests
    // start without them.
    void TearDown() override {
        platformsetspawner(nullptr);
        setrootoverride("");
        guifixture::TearDown();
    }

    // Lets the navigator take up what was asked of it.
    void settle() {
        // Advancing the clock lets timer-driven work, such as a requested listing, come due before
        // the pump handles it.
        advance(300);
        pump();
    }
    // open goes through gofolder, the same path as a non-history navigation, and settles so the
    // following checks see the new listing.
    void open(const std::string& folder) {
        nav->gofolder(folder);
        settle();
    }
    // Names of the folder and file entries in list order.
    std::string names() const {
        // Rows below placecount are the summary and path entries, so the loop starts after them. "
        // <fail>" makes a failed lookup show up in the compared text.
        std::string out;
        tnavinfo info;
        for (int32_t i = nav->placecount(); i < nav->total(); ++i) {
            if (!nav->iteminfo(i, false, info)) return out + " <fail>";
            out += (out.empty() ? "" : " ") + info.entry.name;
        }
        return out;
    }
    // Searches every row, place rows included, so the index can be passed straight to the list.
    // Returns -1 when no row has that name.
    int32_t indexof(const std::string& name) const {
        tnavinfo info;
        for (int32_t i = 0; i < nav->total(); ++i) {
            if (nav->iteminfo(i, false, info) && info.entry.name == name) return i;
        }
        return -1;
    }
    // Scrolls the row onto the page if needed and clicks its centre. rowrect is relative to the
    // list, so the list's bounds are added. The final advance of 400 keeps the next click from
    // joining this one as a double click; the double-click test joins its clicks with a gap of 50.
    void clickrow(int32_t index, uint32_t modifiers = 0) {
        tbasicmenu* l = nav->filelist();
        if (l->rowrect(index).isempty()) l->scrollto(index);
        const trect r = l->rowrect(index);
        ASSERT_FALSE(r.isempty()) << "row " << index << " is not on the page";
        const int32_t x = l->bounds().left + (r.left + r.right) / 2;
        const int32_t y = l->bounds().top + (r.top + r.bottom) / 2;
        // The system learns of a held Shift or Ctrl from the key itself.
        if ((modifiers & pmshift) != 0) driver.keydown(pkshift, modifiers);
        if ((modifiers & pmctrl) != 0) driver.keydown(pkctrl, modifiers);
        driver.move(x, y, modifiers);
        driver.press(x, y, 1, modifiers);
        driver.release(x, y, 1, modifiers);
        if (modifiers != 0) driver.keyup(pkshift, 0);
        pump();
        advance(400);
    }

    testfolder tmp;
    std::string tree;
    tbasicnav* nav = nullptr;
};

// A style number from elsewhere (a setting) that names no style shows
// nothing rather than half a navigator.
TEST_F(navtest, AStyleOutsideTheNamedOnesShowsNothing) {
    // -1 and 9 lie outside the named styles. Both fall back to tnavstyle::none and hide the file
    // list.
    for (int32_t number : {-1, 9}) {
        nav->setstyle(static_cast<tnavstyle>(number));
        EXPECT_EQ(nav->style(), tnavstyle::none) << number;
        EXPECT_FALSE(nav->filelist()->visible()) << number;
    }
}

// The .wz.tea written in SetUp is missing from the expected names, so the folder picture file is
// not listed.
TEST_F(navtest, ListsFoldersFirstThenFilesWithoutTheFolderPicture) {
    open(tree);
    EXPECT_EQ(nav->shownfolder(), tree);
    EXPECT_EQ(names(), "sub1 sub2 a.vrex b.txt c.bin");
    EXPECT_EQ(nav->foldercount(), 2);
    EXPECT_EQ(nav->filecount(), 3);
    EXPECT_TRUE(nav->message().empty());
    // The first row sums the folder up; the path entries follow it.
    tmenuitem row;
    // Row 0 is the summary row and row 1 the first path entry, both below placecount.
    nav->entryitem(0, row);
    EXPECT_EQ(row.caption, "2 folders, 3 files");
    nav->entryitem(1, row);
    EXPECT_EQ(row.caption, "Home");
}

// Besides the dot names, the tree holds ".b.txt.fenn-Q1w2E3", which is expected to stay out of the
// listing. Dot names sort ahead of letters among both folders and files.
TEST_F(navtest, NamesBeginningWithADotAreListedButNotTheProgramsTemporaries) {
    fs::create_directories(tree + ".hiddendir");
    tmp.write("tree/.notes", "n");
    tmp.write("tree/.x.vrex", "v");
    tmp.write("tree/.b.txt.fenn-Q1w2E3", "half a save");
    open(tree);
    EXPECT_EQ(names(), ".hiddendir sub1 sub2 .notes .x.vrex a.vrex b.txt c.bin");
    // The masks still apply to them as to any name.
    nav->setmasks("*.vrex", "");
    settle();
    EXPECT_EQ(names(), ".hiddendir sub1 sub2 .x.vrex a.vrex");
    tnavinfo info;
    // Asking with true fills fullname: the shown folder plus the entry name.
    ASSERT_TRUE(nav->iteminfo(indexof(".x.vrex"), true, info));
    EXPECT_TRUE(info.infiles);
    EXPECT_EQ(info.fullname, tree + ".x.vrex");
}

// From the dates and sizes in SetUp: 1 orders files by size (10, 20, 30 bytes) and 6 reverses it.
// 2 runs oldest first and 7 newest first. 3 and 8 match the extensions bin, txt, vrex and their
// reverse. 5 and 9 are the only ones that reverse the folders.
TEST_F(navtest, TheTenSortOrdersOrderTheFilesAndKeepFoldersByName) {
    open(tree);
    // Folders keep their name order (reversed only by Name Z-A); the "As
    // Is" orders show everything in the order it was read.
    struct tcase {
        const char* command;
        const char* names;
    };
    const tcase cases[] = {
        {"nav.sort.0", "sub1 sub2 a.vrex b.txt c.bin"}, {"nav.sort.5", "sub2 sub1 c.bin b.txt a.vrex"},
        {"nav.sort.1", "sub1 sub2 a.vrex c.bin b.txt"}, {"nav.sort.6", "sub1 sub2 b.txt c.bin a.vrex"},
        {"nav.sort.2", "sub1 sub2 b.txt c.bin a.vrex"}, {"nav.sort.7", "sub1 sub2 a.vrex c.bin b.txt"},
        {"nav.sort.3", "sub1 sub2 c.bin b.txt a.vrex"}, {"nav.sort.8", "sub1 sub2 a.vrex b.txt c.bin"},
        {"nav.sort.4", "a.vrex b.txt c.bin sub1 sub2"}, {"nav.sort.9", "sub2 sub1 c.bin b.txt a.vrex"},
        {"nav.sort.12", "sub2 sub1 c.bin b.txt a.vrex"},
    };
    // command accepts "nav.sort.12", yet sort() still reports 9 afterwards, so an order number
    // outside 0 to 9 leaves the sort unchanged.
    for (const tcase& c : cases) {
        EXPECT_TRUE(nav->command(c.command));
        settle();
        EXPECT_EQ(names(), c.names) << c.command;
    }
    EXPECT_EQ(nav->sort(), 9);

    // A browser stores its sort under the given prefix but writes no preview key. loadsettings
    // ignores the out-of-range 44, keeping 9, and accepts 2.
    tvars8 store;
    nav->savesettings(store, "nav0");
    EXPECT_EQ(store.gets("nav0.sort"), "9");
    EXPECT_FALSE(store.has("nav0.preview"));
    store.seti("nav0.sort", 44);
    nav->loadsettings(store, "nav0");
    EXPECT_EQ(nav->sort(), 9);
    store.seti("nav0.sort", 2);
    nav->loadsettings(store, "nav0");
    EXPECT_EQ(nav->sort(), 2);
}

// A 200-pixel list cannot show 40 files, which leaves room to scroll to 12. Indices count the
// place rows too, so cursor 20 is a row inside the listing.
TEST_F(navtest, BackAndForwardRestoreWhereTheListStoodAndANewFolderDropsForward) {
    nav->filelist()->setbounds(trect{0, 0, 399, 199});
    open(tree);
    open(tree + "sub1");
    EXPECT_EQ(nav->total(), nav->placecount() + 40);
    tbasicmenu* l = nav->filelist();
    l->scrollto(12);
    l->select(20, 1);
    ASSERT_EQ(l->scrollposition(), 12);

    EXPECT_TRUE(nav->hasprev());
    EXPECT_FALSE(nav->hasnext());
    nav->command("nav.prev");
    settle();
    EXPECT_EQ(nav->shownfolder(), tree);
    EXPECT_TRUE(nav->hasnext());

    // Going forward through the history puts back the scroll position and cursor that sub1 had
    // when it was left.
    nav->command("nav.next");
    settle();
    EXPECT_EQ(nav->shownfolder(), tree + "sub1/");
    EXPECT_EQ(l->scrollposition(), 12);
    EXPECT_EQ(l->cursor(), 20);

    // Opening it again (not through the history) starts at the top.
    nav->command("nav.up");
    settle();
    EXPECT_EQ(nav->shownfolder(), tree);
    open(tree + "sub1");
    EXPECT_EQ(l->scrollposition(), 0);
    EXPECT_EQ(l->cursor(), 0);

    // Two steps back leave entries ahead. Opening sub2 by gofolder then drops them, so only going
    // back remains possible.
    nav->command("nav.prev");
    settle();
    nav->command("nav.prev");
    settle();
    EXPECT_TRUE(nav->hasnext());
    open(tree + "sub2");
    EXPECT_FALSE(nav->hasnext());
    EXPECT_TRUE(nav->hasprev());
}

// From "/" one more step up leaves shownfolder empty, which is the home list.
TEST_F(navtest, UpClimbsOneFolderAndFromTheRootReachesTheHomeList) {
    open(tree + "sub1");
    nav->command("nav.up");
    settle();
    EXPECT_EQ(nav->shownfolder(), tree);
    open("/");
    nav->command("nav.up");
    settle();
    EXPECT_EQ(nav->shownfolder(), "");
    EXPECT_GT(nav->foldercount(), 0);   // drives and special folders
    // The home list holds no folder to go up from.
    const int32_t changes = nav->changes();
    // changes() is unchanged after this, so nav.up on the home list does nothing at all, not even
    // a relisting.
    nav->command("nav.up");
    settle();
    EXPECT_EQ(nav->changes(), changes);
}

// No command follows the removal; the next settle alone makes the navigator notice that the folder
// is gone.
TEST_F(navtest, AFolderRemovedWhileShownLeavesItsPathEntriesAndAMessage) {
    open(tree + "sub1");
    ASSERT_EQ(nav->filecount(), 40);
    fs::remove_all(tree + "sub1");
    settle();
    EXPECT_EQ(nav->filecount(), 0);
    EXPECT_EQ(nav->total(), nav->placecount());
    EXPECT_NE(nav->message().find("cannot be read"), std::string::npos);
    // The same message goes to the system's help line and into the summary row's caption.
    EXPECT_EQ(sys->helpline, nav->message());
    tmenuitem row;
    nav->entryitem(0, row);
    EXPECT_NE(row.caption.find("cannot be read"), std::string::npos);
    tnavinfo info;
    // Index total is one past the last row and -1 is before the first; both are rejected.
    EXPECT_FALSE(nav->iteminfo(nav->total(), true, info));
    EXPECT_FALSE(nav->iteminfo(-1, true, info));

    // Coming back to a readable folder clears the message.
    nav->command("nav.up");
    settle();
    EXPECT_TRUE(nav->message().empty());
    // sub1 no longer exists, so the tree lists only sub2 and the three files.
    EXPECT_EQ(names(), "sub2 a.vrex b.txt c.bin");
}

TEST_F(navtest, AnUnreadableFolderListsNothingAndSaysSo) {
    fs::permissions(tree + "sub1", fs::perms::none);
    // Returns 0 when the folder lists no files and a message is shown, and 1 otherwise. The forked
    // branch returns 2 when dropping privileges fails, so the exit code tells which step went
    // wrong.
    const auto check = [&] {
        open(tree + "sub1");
        return nav->filecount() == 0 && !nav->message().empty() ? 0 : 1;
    };
    // Permissions do not stop the superuser, so a suite run as root checks
    // this from a copy of itself that runs as an ordinary user.
    if (!runningasroot()) {
        EXPECT_EQ(check(), 0);
        return;
    }
    EXPECT_EQ(runforked([&] { return dropprivileges() ? check() : 2; }), 0);
}

// Select All takes the folders and files, never the summary and path rows
// above them; a click starts a run, a shifted click ends it, and a Ctrl+click
// takes one entry out of the selection or puts it in.
TEST_F(navtest, SelectAllAndClicksWithShiftOrCtrlShapeTheSelectionIteminfoWalks) {
    // The list is set up with setrangelist before the folder is opened.
    nav->filelist()->setrangelist();
    open(tree);
    ASSERT_GT(nav->placecount(), 1);
    nav->command("nav.selectall");
    tnavinfo info;
    // currentitem asks about the cursor row. After Select All the cursor is on the first folder,
    // at placecount, and five entries are selected: two folders and three files.
    ASSERT_TRUE(nav->iteminfo(tbasicnav::currentitem, true, info));
    EXPECT_EQ(info.current, nav->placecount());
    EXPECT_EQ(info.selected, 5);

    // The batch job's walk: places are skipped, files are taken by name.
    std::vector<std::string> files;
    int32_t places = 0;
    int32_t folders = 0;
    // Walks the selected run from the current row. Folders report a trailing slash and a size of
    // -1. relative numbers a file among the files alone: the row index minus the place and folder
    // counts.
    for (int32_t i = info.current; i < info.current + info.selected; ++i) {
        tnavinfo it;
        ASSERT_TRUE(nav->iteminfo(i, true, it)) << i;
        if (it.inplaces) ++places;
        if (it.infolders) {
            ++folders;
            EXPECT_EQ(it.fullname, tree + it.entry.name + "/");
            EXPECT_EQ(it.size, -1);
        }
        if (it.infiles) {
            files.push_back(it.fullname);
            EXPECT_EQ(it.relative, i - it.placecount - it.foldercount);
        }
    }
    EXPECT_EQ(places, 0);
    EXPECT_EQ(folders, 2);
    EXPECT_EQ(files, (std::vector<std::string>{tree + "a.vrex", tree + "b.txt", tree + "c.bin"}));

    // A click starts a run, a shifted click ends it.
    const int32_t first = indexof("sub2");
    const int32_t last = indexof("b.txt");
    clickrow(first);
    EXPECT_EQ(nav->filelist()->cursor(), first);
    EXPECT_EQ(nav->filelist()->selectionlength(), 1);
    EXPECT_EQ(nav->shownfolder(), tree);   // one click selects, it does not open
    clickrow(last, pmshift);
    EXPECT_EQ(nav->filelist()->cursor(), first);
    EXPECT_EQ(nav->filelist()->selectionlength(), last - first + 1);
    ASSERT_TRUE(nav->iteminfo(last, true, info));
    EXPECT_EQ(info.fullname, tree + "b.txt");
    EXPECT_EQ(info.size, 30);

    tbasicmenu* list = nav->filelist();
    clickrow(indexof("a.vrex"), pmctrl);   // inside the run: taken out
    clickrow(indexof("c.bin"), pmctrl);    // outside: put in, and current
    // selection() lists each selected row index. a.vrex has gone from the middle of the run and
    // c.bin has been added at the end.
    EXPECT_EQ(list->selection(), (std::vector<int32_t>{first, last, indexof("c.bin")}));
    EXPECT_EQ(list->selectionlength(), 3);
    EXPECT_EQ(list->cursor(), indexof("c.bin"));
    EXPECT_FALSE(list->isselected(indexof("a.vrex")));
    EXPECT_EQ(nav->shownfolder(), tree);
    // With c.bin out again, the cursor moves to the first selected row still left, sub2.
    clickrow(indexof("c.bin"), pmctrl);    // out again: the current item is the first one left
    EXPECT_EQ(list->selection(), (std::vector<int32_t>{first, last}));
    EXPECT_EQ(list->cursor(), first);
    clickrow(indexof("a.vrex"));           // a plain click starts afresh
    EXPECT_EQ(list->selection(), (std::vector<int32_t>{indexof("a.vrex")}));
}

// Two press and release pairs 50 apart make a double click on sub2, which opens it. Going back
// then shows the tree with the cursor on sub2, so the position was recorded before leaving.
TEST_F(navtest, ADoubleClickOpensAFolderAndRecordsWhereTheListStood) {
    open(tree);
    const int32_t sub2 = indexof("sub2");
    tbasicmenu* l = nav->filelist();
    const trect r = l->rowrect(sub2);
    const int32_t x = l->bounds().left + (r.left + r.right) / 2;
    const int32_t y = l->bounds().top + (r.top + r.bottom) / 2;
    driver.move(x, y);
    driver.press(x, y, 1);
    driver.release(x, y, 1);
    pump();
    advance(50);
    driver.press(x, y, 1);
    driver.release(x, y, 1);
    pump();
    settle();
    EXPECT_EQ(nav->shownfolder(), tree + "sub2/");
    nav->command("nav.prev");
    settle();
    EXPECT_EQ(l->cursor(), sub2);
}

// The list tells the navigator how a row was chosen: an arrow key only moves
// the cursor, Enter opens the row it moved to.
TEST_F(navtest, ArrowKeysOnTheListMoveTheCursorAndEnterOpensTheFolder) {
    open(tree);
    tbasicmenu* l = nav->filelist();
    l->takefocus();
    // The cursor starts on sub1, so one step down must land on sub2.
    l->select(indexof("sub1"), 1);
    driver.key(pkdown);
    pump();
    settle();
    EXPECT_EQ(l->cursor(), indexof("sub2"));
    EXPECT_EQ(nav->shownfolder(), tree) << "a cursor move opens nothing";
    driver.key(pkenter);
    pump();
    settle();
    EXPECT_EQ(nav->shownfolder(), tree + "sub2/");
}

// The list's menu is the navigator's: a right click over the list offers
// the sort orders, and its choice reaches the navigator. No other pointer
// action opens it, not even a move after the right click.
TEST_F(navtest, ARightClickOnTheListOffersTheNavigatorsMenuAndNothingElseDoes) {
    open(tree);
    int32_t shown = 0;
    // Takes the place of showing a menu. It counts each showing, checks the owner is the file
    // list, and answers as if "nav.sort.5" had been chosen.
    sys->menushower = [&](tbasiccontrol& owner, const std::string&, int32_t&, std::string& command, int32_t& code) {
        ++shown;
        EXPECT_EQ(&owner, nav->filelist());
        command = "nav.sort.5";
        code = 100;
        return true;
    };
    tbasicmenu* l = nav->filelist();
    const trect r = l->rowrect(indexof("b.txt"));
    const int32_t x = l->bounds().left + (r.left + r.right) / 2;
    const int32_t y = l->bounds().top + (r.top + r.bottom) / 2;
    driver.move(x, y);
    driver.press(x, y, 1);
    driver.release(x, y, 1);
    pump();
    advance(400);
    // Button 1 is a left click and shows no menu. Button 3 is pressed, released and followed by a
    // small move, and the menu is shown exactly once, with its command changing the sort to 5.
    EXPECT_EQ(shown, 0) << "a left click";
    driver.press(x, y, 3);
    driver.release(x, y, 3);
    driver.move(x + 2, y);
    pump();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(nav->sort(), 5);
}

TEST_F(navtest, FilesOutsideTheSizeWindowAreGreyedOutWithTheirSizeUnlessTheAlwaysMaskNamesThem) {
    tmp.write("tree/big.vrex", std::string(2000, 'v'));
    tmp.write("tree/big.bin", std::string(2000, 'b'));
    // The names, with the rows out of reach in brackets.
    const auto shown = [&] {
        std::string out;
        tmenuitem row;
        for (int32_t i = nav->placecount(); i < nav->total(); ++i) {
            nav->entryitem(i, row);
            const std::string name = row.caption.substr(0, row.caption.find('\t'));
            out += (out.empty() ? "" : " ") + (row.enabled ? name : "(" + name + ")");
        }
        return out;
    };
    const auto summary = [&] {
        tmenuitem row;
        nav->entryitem(0, row);
        return row.caption;
    };
    // The window runs from no lower limit to 1000 bytes. big.bin (2000) is greyed out, while
    // big.vrex passes only because the always mask names it.
    nav->setsizewindow(-tbasicnav::nolimit, 1000);
    nav->setalwaysmask("*.vrex");
    open(tree);
    EXPECT_EQ(shown(), "sub1 sub2 a.vrex b.txt (big.bin) big.vrex c.bin");
    EXPECT_EQ(summary(), "2 folders, 5 files, 1 over the size limit");
    tmenuitem row;
    nav->entryitem(indexof("big.bin"), row);
    // A greyed row still shows its size after the tab and carries a non-empty hint.
    EXPECT_EQ(row.caption, "big.bin\t" + sizetext(2000));
    EXPECT_FALSE(row.hint.empty());

    nav->setalwaysmask("");
    settle();
    EXPECT_EQ(shown(), "sub1 sub2 a.vrex b.txt (big.bin) (big.vrex) c.bin");
    EXPECT_EQ(summary(), "2 folders, 5 files, 2 over the size limit");
    // With a lower limit of 15, only a.vrex (10 bytes) falls outside the window, and the 2000-byte
    // files become available.
    nav->setsizewindow(15, tbasicnav::nolimit);
    settle();
    EXPECT_EQ(shown(), "sub1 sub2 (a.vrex) b.txt big.bin big.vrex c.bin");
    nav->setsizewindow(-tbasicnav::nolimit, tbasicnav::nolimit);
    settle();
    // With both limits set to nolimit nothing is greyed, and the summary drops its over-the-limit
    // clause.
    EXPECT_EQ(shown(), "sub1 sub2 a.vrex b.txt big.bin big.vrex c.bin");
    EXPECT_EQ(summary(), "2 folders, 5 files");
}

TEST_F(navtest, APathSelectsItsNamedItemWhenAskedTo) {
    // gopath to a file opens its folder. Without selectnamed the cursor stays on row 0, the
    // summary row.
    nav->gopath(tree + "c.bin");
    settle();
    EXPECT_EQ(nav->shownfolder(), tree);
    EXPECT_EQ(nav->filelist()->cursor(), 0);   // browsers do not select by name unless asked

    nav->selectnamed = true;
    nav->gopath(tree + "sub1/f125.txt");
    settle();
    EXPECT_EQ(nav->fullname(), tree + "sub1/f125.txt");
    const trect r = nav->filelist()->rowrect(nav->filelist()->cursor());
    EXPECT_FALSE(r.isempty());   // scrolled into view

    // A missing file still opens its folder, but nothing is selected by name.
    nav->gopath(tree + "missing.txt");
    settle();
    EXPECT_EQ(nav->shownfolder(), tree);
    EXPECT_EQ(nav->filelist()->cursor(), 0);

    // A typed path to a file always selects it; one to nothing opens nothing.
    nav->selectnamed = false;
    // openpath trims the surrounding spaces. It returns false for a path to nothing or for blank
    // text, and a folder path without a trailing slash opens with one.
    EXPECT_TRUE(nav->openpath("  " + tree + "sub1/f130.txt "));
    settle();
    EXPECT_EQ(nav->fullname(), tree + "sub1/f130.txt");
    EXPECT_FALSE(nav->openpath(tree + "nothing/here"));
    EXPECT_FALSE(nav->openpath("   "));
    EXPECT_TRUE(nav->openpath(tree + "sub2"));
    settle();
    EXPECT_EQ(nav->shownfolder(), tree + "sub2/");
}

TEST_F(navtest, ANameThatIsNotUtf8ShowsReplacementsButSelectsTheRealFile) {
    // These bytes are not valid UTF-8 and are written as a file name unchanged.
    const std::string raw = "caf\xE9 \xFF.txt";
    tmp.write("tree/sub2/" + raw, "latin-1 bytes");
    open(tree + "sub2");
    const int32_t at = indexof(raw);
    ASSERT_GE(at, 0);
    tmenuitem row;
    nav->entryitem(at, row);
    // The caption shows a replacement sequence for each invalid byte, while fullname keeps the raw
    // bytes, so loadtext reaches the real file.
    EXPECT_EQ(row.caption, "caf\xEF\xBF\xBD \xEF\xBF\xBD.txt");
    tnavinfo info;
    ASSERT_TRUE(nav->iteminfo(at, true, info));
    EXPECT_TRUE(info.infiles);
    EXPECT_EQ(info.fullname, tree + "sub2/" + raw);
    std::string text;
    std::string message;
    ASSERT_TRUE(loadtext(info.fullname, text, message)) << message;
    EXPECT_EQ(text, "latin-1 bytes");

    struct tcase {
        const char* in;
        const char* out;
    };
    const tcase cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},        // valid two-byte letters stay
        {"\xE2\x82\xAC", "\xE2\x82\xAC"},                  // the euro sign
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},          // four bytes
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},          // overlong
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},   // surrogate
        {"a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},        // cut short
    };
    // Each case counts one replacement sequence per byte that cannot be used: two for the overlong
    // pair, three for the surrogate, and two for the cut-short tail after "a".
    for (const tcase& c : cases) EXPECT_EQ(shownname(c.in), c.out) << c.in;
}

TEST_F(navtest, LinkedFoldersAreFollowedAndALinkLoopDoesNotHang) {
    // back links to the tree itself, so a path can run through it any number of times. x and y
    // link only to each other.
    fs::create_directory_symlink(tree, tree + "sub2/back");         // a loop through the tree
    fs::create_symlink(tree + "sub2/x", tree + "sub2/y");           // y -> x -> y
    fs::create_symlink(tree + "sub2/y", tree + "sub2/x");
    open(tree + "sub2");
    ASSERT_GE(indexof("back"), 0);
    tnavinfo info;
    ASSERT_TRUE(nav->iteminfo(indexof("back"), true, info));
    EXPECT_TRUE(info.infolders);
    // Going round the loop a few times lists the tree each time.
    std::string at = tree + "sub2/";
    // The path gets longer every round, and each time through back the tree's two folders and
    // three files are listed again. sub2, which holds the x and y cycle, is expected to list with
    // no message.
    for (int32_t round = 0; round < 4; ++round) {
        at += "back/";
        open(at);
        EXPECT_EQ(nav->foldercount(), 2) << at;
        EXPECT_EQ(nav->filecount(), 3) << at;
        at += "sub2/";
        open(at);
        ASSERT_TRUE(nav->message().empty()) << at;
    }
}

TEST_F(navtest, ToolbarLinksFollowTheStyleAndTheirStatesFollowTheNavigator) {
    auto* bar = new tbasictoolbar(base);
    // The browser style fills the toolbar with five links, in the order checked next.
    ASSERT_TRUE(nav->filltoolbar(*bar));
    std::string commands;
    for (int32_t i = 0; i < bar->linkcount(); ++i) commands += bar->commandat(i) + " ";
    EXPECT_EQ(commands, "nav.prev nav.next nav.fav nav.showmenu nav.refresh ");

    // The history starts with the home list, where the navigator was named.
    settle();
    nav->synctoolbar(*bar);
    EXPECT_FALSE(bar->enabledat(bar->findcommand("nav.prev")));
    open(tree);
    open(tree + "sub1");
    nav->synctoolbar(*bar);
    EXPECT_TRUE(bar->enabledat(bar->findcommand("nav.prev")));
    EXPECT_FALSE(bar->enabledat(bar->findcommand("nav.next")));

    // runlink only records the link's command in resultcommand. Nothing navigates until
    // toolbarcommand passes it to the navigator.
    bar->runlink(bar->findcommand("nav.prev"));
    ASSERT_EQ(bar->resultcommand, "nav.prev");
    EXPECT_TRUE(nav->toolbarcommand(*bar));
    settle();
    EXPECT_EQ(nav->shownfolder(), tree);
    // A command outside the navigator's set is left to others: toolbarcommand returns false, and
    // so does command for an unknown name.
    bar->resultcommand = "sys:options";
    EXPECT_FALSE(nav->toolbarcommand(*bar));
    EXPECT_FALSE(nav->command("nav.nosuchthing"));

    // The open form has its own bars; its preview link shows only when the
    // owner offers a preview.
    auto* form = new tbasicnav(base);
    form->setbounds(trect{0, 0, 399, 299});
    form->setopenform();
    ASSERT_NE(form->toptoolbar(), nullptr);
    tbasictoolbar& top = *form->toptoolbar();
    EXPECT_EQ(top.linkcount(), 11);
    EXPECT_EQ(top.commandat(0), "nav.favadd");
    EXPECT_EQ(top.commandat(10), "nav.preview");
    form->gofolder(tree);
    settle();
    EXPECT_FALSE(top.shownat(10));
    form->setpreviewallowed(true);
    form->command("nav.preview");
    settle();
    EXPECT_TRUE(top.shownat(10));
    EXPECT_TRUE(top.downat(10));
    EXPECT_TRUE(form->previewshown());
    tbasictoolbar& bottom = *form->bottomtoolbar();
    EXPECT_EQ(bottom.commandat(0), "nav.openprompt");
    // The open prompt link stays disabled while the name box is empty and becomes enabled once a
    // name is set.
    EXPECT_FALSE(bottom.enabledat(0));
    form->setnametext("b.txt");
    settle();
    EXPECT_TRUE(bottom.enabledat(0));
    EXPECT_EQ(form->fullname(), tree + "b.txt");
}

TEST_F(navtest, TheOpenAndSaveFormsAddTheFormatsExtension) {
    nav->setopenform();
    // "nosuchkey" names no format and is dropped, leaving one format. The listing then holds only
    // .txt files.
    nav->setformats("txt;nosuchkey");
    ASSERT_EQ(nav->formatcount(), 1);
    open(tree);
    EXPECT_EQ(names(), "sub1 sub2 b.txt");
    nav->setnametext("/elsewhere/notes.txt");
    // setnametext drops the folder and the format's extension, and fullname adds the shown folder
    // and ".txt" back.
    EXPECT_EQ(nav->nametext(), "notes");
    EXPECT_EQ(nav->fullname(), tree + "notes.txt");
    // A click on a file puts its name into the box; typing replaces it.
    nav->filelist()->chosenindex = indexof("b.txt");
    nav->filelist()->onchoose(*nav->filelist());
    EXPECT_EQ(nav->namefield()->text(), "b");
    nav->namefield()->settext("draft");
    EXPECT_EQ(nav->fullname(), tree + "draft.txt");
    std::string error;
    // Collects only "error" dialogs and answers false to every kind.
    nav->ondialog = [&](tbasicnav&, const std::string& kind, const std::string&, const std::string&, std::string& text) {
        if (kind == "error") error = text;
        return false;
    };
    nav->command("nav.openprompt");
    EXPECT_EQ(error, "File not found \"draft.txt\"");
}

// The list's title steps aside while the list would show fewer than three
// rows below it: the summary row and two entries are worth more than the
// word "Navigation". A taller navigator shows the title again.
TEST_F(navtest, TheTitleGivesItsRoomToTheListWhileThreeRowsWouldNotFitBelowIt) {
    open(tree);
    tbasicmenu* list = nav->filelist();
    tbasiccontrol* title = nullptr;
    for (int32_t i = 0; i < nav->childcount(); ++i) {
        if (nav->child(i)->classname() == "tbasictitle" && nav->child(i)->caption() == "Navigation") title = nav->child(i);
    }
    ASSERT_NE(title, nullptr);
    const int32_t th = title->heightfor(400);
    // Three row heights plus the list's top and bottom borders: the least the list needs for the
    // summary row and two entries.
    const int32_t rows = 3 * list->rowheight() + 2 * list->borderwidth();
    const int32_t frame = 2 * nav->borderwidth();
    struct tcase {
        const char* name;
        int32_t height;
        bool shown;
    };
    const tcase cases[] = {
        {"three rows fit below the title", th + rows, true},
        {"one pixel short", th + rows - 1, false},
        {"taller again", th + rows + 100, true},
        {"lower than one row", th, false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // Bounds are inclusive, so a bottom of c.height + frame - 1 gives the navigator c.height
        // rows of pixels inside its border. At th + rows the title shows; at one pixel fewer it
        // collapses to 0 and the list takes the whole height.
        nav->setbounds(trect{0, 0, 399, c.height + frame - 1});
        nav->requestlayout();
        sys->paintcycle(false);
        EXPECT_EQ(title->height(), c.shown ? th : 0);
        EXPECT_EQ(list->height(), c.height - (c.shown ? th : 0));
        EXPECT_EQ(list->bounds().top, nav->bounds().top + nav->borderwidth() + (c.shown ? th : 0));
    }
}

TEST_F(navtest, FavouritesAreCleanedCutToFoldersAndOpenTheirFolder) {
    // The folderform style adds the favourites list that these checks need.
    nav->setstyle(tnavstyle::folderform);
    open(tree);
    ASSERT_NE(nav->favouriteslist(), nullptr);
    EXPECT_EQ(nav->favouritecount(), 0);   // no file yet
    // A file becomes its folder, sub1/. sub2 gets a trailing slash. A later "sub1/" repeats an
    // entry and is not added again, leaving two.
    EXPECT_TRUE(nav->addfavourite(tree + "sub1/f100.txt"));
    EXPECT_TRUE(nav->addfavourite(tree + "sub2"));
    EXPECT_TRUE(nav->addfavourite(tree + "sub1/"));
    ASSERT_EQ(nav->favouritecount(), 2);
    EXPECT_EQ(nav->favourite(0), tree + "sub1/");
    EXPECT_EQ(nav->favourite(1), tree + "sub2/");
    EXPECT_NE(nav->favouriteicon(0), 0);

    std::string text;
    // The file holds 120 lines of the form "/fN/", each followed by a blank line and "/F0/".
    for (int32_t i = 0; i < 120; ++i) text += "/f" + std::to_string(i) + "/\r\n\r\n/F0/\r\n";
    std::string message;
    ASSERT_TRUE(savetext(tbasicnav::favouritesfile(), text, message));
    nav->addfavourite(tree);
    EXPECT_EQ(nav->favouritecount(), tbasicnav::maxfavourites);
    // The new favourite comes first, followed by /f0/ to /f98/. The blank lines and each "/F0/", a
    // case-only repeat of /f0/, are dropped, and the list is cut at maxfavourites.
    EXPECT_EQ(nav->favourite(0), tree);
    EXPECT_EQ(nav->favourite(1), "/f0/");
    EXPECT_EQ(nav->favourite(99), "/f98/");

    // The file is read again on every listing; choosing a favourite opens it.
    ASSERT_TRUE(savetext(tbasicnav::favouritesfile(), tree + "sub2/\r\n", message));
    nav->refresh();
    settle();
    ASSERT_EQ(nav->favouritecount(), 1);
    open(tree + "sub1");
    // onchoose is called directly with chosenindex set, as a pick from the list would do, and it
    // opens the favourite's folder.
    nav->favouriteslist()->chosenindex = 0;
    nav->favouriteslist()->onchoose(*nav->favouriteslist());
    settle();
    EXPECT_EQ(nav->shownfolder(), tree + "sub2/");
}

TEST_F(navtest, ArrowKeysWalkTheFavouritesAndOnlyEnterOpensOne) {
    std::string message;
    ASSERT_TRUE(savetext(tbasicnav::favouritesfile(), tree + "sub1/\r\n" + tree + "sub2/\r\n", message));
    nav->setstyle(tnavstyle::folderform);
    open(tree);
    tbasicmenu* favs = nav->favouriteslist();
    ASSERT_EQ(nav->favouritecount(), 2);
    favs->takefocus();
    // Each arrow key only moves the favourites cursor; the shown folder stays the tree after every
    // step.
    for (tplatformkey k : {pkdown, pkdown, pkup}) {
        driver.key(k);
        pump();
        settle();
        EXPECT_EQ(nav->shownfolder(), tree) << "a cursor move opens nothing";
    }
    EXPECT_EQ(favs->cursor(), 1);
    driver.key(pkenter);
    pump();
    settle();
    EXPECT_EQ(nav->shownfolder(), tree + "sub2/");
}

TEST_F(navtest, CopiesAndExploreHandPathsOverWhole) {
    open(tree);
    nav->filelist()->select(indexof("b.txt"), 1);
    // nav.copy puts the cursor row's full path on the clipboard. nav.copyall lists every file, but
    // not the folders, each line ending in CRLF, the last included.
    nav->command("nav.copy");
    EXPECT_EQ(driver.clipboardtext(), tree + "b.txt");
    nav->command("nav.copyall");
    EXPECT_EQ(driver.clipboardtext(), tree + "a.vrex\r\n" + tree + "b.txt\r\n" + tree + "c.bin\r\n");

    // While the clipboard fails, the copy leaves the earlier text in place.
    driver.clipboardfails = true;
    nav->command("nav.copy");
    driver.clipboardfails = false;
    EXPECT_EQ(driver.clipboardtext(), tree + "a.vrex\r\n" + tree + "b.txt\r\n" + tree + "c.bin\r\n");

    // nav.explore asks to open the shown folder, and nav.showfolder asks to open the folder under
    // the cursor. Exactly these two spawns are recorded, each through xdg-open.
    nav->command("nav.explore");
    nav->filelist()->select(indexof("sub1"), 1);
    nav->command("nav.showfolder");
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", tree}));
    EXPECT_EQ(spawned[1], (std::vector<std::string>{"xdg-open", tree + "sub1/"}));
}

TEST_F(navtest, NewFolderMakesAFreeNameAndOpensIt) {
    open(tree);
    // "New Folder" already exists, so the next free name is "New Folder (2)". It is created and
    // then shown.
    fs::create_directories(tree + "New Folder");
    nav->command("nav.newfolder");
    settle();
    EXPECT_EQ(nav->shownfolder(), tree + "New Folder (2)/");
    EXPECT_TRUE(folderexists(tree + "New Folder (2)"));
}

TEST_F(navtest, TheListMenuOffersTheSortOrdersAndTheFolderOptions) {
    nav->filelist()->setrangelist();
    open(tree);
    tstr8 menu;
    std::string title;
    int32_t align = 1;
    beginmenu(menu);
    // The list calls the navigator's onmenuafter to fill its menu, and the test counts the entries
    // that result.
    nav->filelist()->onmenuafter(*nav->filelist(), "panel", title, align, menu);
    finishmenu(menu);
    ASSERT_EQ(menucount(menu), 1 + 10 + 1 + 5 + 1 + 4);
    tmenuitem it;
    menuitem(menu, 1, it);
    EXPECT_EQ(it.caption, "Name (A-Z)");
    EXPECT_EQ(it.icon, 61);
    EXPECT_EQ(it.command, "nav.sort.0");
    // Entry 2 holds sort 5, the reverse of the order at entry 1, and each has its own icon.
    menuitem(menu, 2, it);
    EXPECT_EQ(it.command, "nav.sort.5");
    EXPECT_EQ(it.icon, 62);
    menuitem(menu, 15, it);
    EXPECT_EQ(it.caption, "Copy Filename");
    EXPECT_FALSE(it.enabled);   // the cursor is on the summary row
}

TEST_F(navtest, SavingOverAFileAsksFirstAndEndsTheTopmostModalWindow) {
    nav->setsaveform();
    nav->setformats("txt");
    open(tree);
    // A visible probe window acting as the topmost modal dialog, whose result fields the save
    // prompt fills.
    probe* dialog = addwindow(4, trect{10, 10, 200, 200});
    dialog->setvisible(true);
    std::vector<std::string> asked;
    bool answer = false;
    nav->ondialog = [&](tbasicnav&, const std::string& kind, const std::string& title, const std::string&,
                        std::string& text) {
        asked.push_back(kind + ": " + text + " / " + title);
        return answer;
    };
    // "b" gets the format's extension, and b.txt exists, so a query asking about replacing it
    // comes first. Answering false leaves the dialog open.
    nav->setnametext("b");
    nav->command("nav.saveprompt");
    EXPECT_EQ(asked, (std::vector<std::string>{"query: Replace existing file \"b.txt\" ? / Replace"}));
    EXPECT_TRUE(dialog->visible());
    answer = true;
    // With a yes, the save ends the dialog with result code 1 and the command "save".
    nav->command("nav.saveprompt");
    EXPECT_FALSE(dialog->visible());
    EXPECT_EQ(dialog->resultcode, 1);
    EXPECT_EQ(dialog->resultcommand, "save");

    // A new name needs no question.
    dialog->setvisible(true);
    dialog->resultcode = 0;
    asked.clear();
    nav->setnametext("fresh");
    nav->command("nav.saveprompt");
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(dialog->visible());
    EXPECT_EQ(dialog->resultcode, 1);
}

// A folder of many pictured folders is listed without waiting for all of
// them; the rest fill in over the next steps, showing the folder icon until
// then.
TEST_F(navtest, FolderPicturesTheListingHadNoTimeForFillInOnLaterSteps) {
    // 24 folders each hold a valid .wz.tea picture of the side folderpictureside, more than the
    // first listing has time to load.
    tbasicimage picture(folderpictureside, folderpictureside, 24);
    tstr8 data;
    std::string message;
    ASSERT_TRUE(teawrite(picture, false, false, false, 0, 0, &data, message));
    constexpr int32_t count = 24;
    for (int32_t i = 0; i < count; ++i) {
        fs::create_directories(tmp.file("gallery/p" + std::to_string(10 + i)));
        ASSERT_TRUE(savefile(tmp.file("gallery/p" + std::to_string(10 + i) + "/.wz.tea"), &data, message)) << message;
    }
    nav->gofolder(tmp.file("gallery") + "/");
    // Every folder row must show either the folder icon or a cached picture. The lambda counts the
    // rows that show a picture.
    const auto pictured = [this] {
        int32_t n = 0;
        for (int32_t i = nav->placecount(); i < nav->total(); ++i) {
            tmenuitem row;
            nav->entryitem(i, row);
            EXPECT_TRUE(row.icon == iconfolder || row.icon >= firstcachedpicture) << row.caption << " " << row.icon;
            n += row.icon >= firstcachedpicture;
        }
        return n;
    };
    // A single timer pass after the delay lists all 24 folders, but some still lack their picture.
    advance(300);
    sys->timerpass();
    EXPECT_EQ(nav->foldercount(), count);
    EXPECT_LT(pictured(), count);
    // Settles up to 100 times, stopping early once every folder shows its picture.
    for (int32_t step = 0; step < 100 && pictured() < count; ++step) settle();
    EXPECT_EQ(pictured(), count);
}

TEST_F(navtest, AFolderPictureStandsForItsFolderUntilTheNavigatorListsAgainOrGoes) {
    // sub2 holds a TEA picture, red above and blue below; sub1 holds a file
    // of that name that is no picture and keeps the folder icon.
    tbasicimage picture(8, 6, 24);
    // The top three rows are red and the bottom three blue, so the painted row can be checked for
    // both colours.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x) picture.setpixel(x, y, y < 3 ? 0xFF0000 : 0x0000FF);
    tstr8 data;
    std::string message;
    ASSERT_TRUE(teawrite(picture, true, false, false, 0, 0, &data, message));
    ASSERT_TRUE(savefile(tree + "sub2/.wz.tea", &data, message)) << message;
    // A .wz.tea that holds no picture leaves sub1 with the plain folder icon.
    tmp.write("tree/sub1/.wz.tea", "not a picture");
    const int32_t before = tpicturecache::shared().count();
    open(tree);

    tnavinfo info;
    ASSERT_TRUE(nav->iteminfo(indexof("sub1"), false, info));
    EXPECT_EQ(info.entry.icon, 37);
    ASSERT_TRUE(nav->iteminfo(indexof("sub2"), false, info));
    ASSERT_GE(info.entry.icon, firstcachedpicture);
    // The icon number indexes the shared picture cache, which holds the 8 by 6 image as written.
    const tbasicimage* cached = tpicturecache::shared().find(info.entry.icon);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->width(), 8);
    EXPECT_EQ(cached->height(), 6);

    // The row shows the picture where the folder icon would be.
    sys->paintcycle(false);
    tbasicmenu* l = nav->filelist();
    const trect r = l->rowrect(indexof("sub2"));
    int32_t reds = 0;
    int32_t blues = 0;
    // Counts exact red and blue pixels within sub2's row, moving row coordinates to the screen by
    // the list's bounds.
    for (int32_t y = r.top; y <= r.bottom; ++y)
        for (int32_t x = r.left; x <= r.right; ++x) {
            const uint32_t p = driver.pixel(l->bounds().left + x, l->bounds().top + y);
            reds += p == 0xFF0000;
            blues += p == 0x0000FF;
        }
    EXPECT_GT(reds, 20);
    EXPECT_GT(blues, 20);
    // On failure the screen is saved as a PNG in the temporary folder for inspection.
    if (HasFailure()) driver.savepng(tmp.file("folderpicture.png"));

    // Listing again replaces the navigator's pictures instead of adding to
    // them; freeing it frees them.
    const int32_t held = tpicturecache::shared().count();
    EXPECT_GT(held, before);
    nav->command("nav.refresh");
    settle();
    open(tree + "sub1/");
    open(tree);
    EXPECT_EQ(tpicturecache::shared().count(), held);
    delete nav;
    nav = nullptr;
    EXPECT_EQ(tpicturecache::shared().count(), before);
}
