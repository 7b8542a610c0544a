#include "fenncore/files/fileaccess.h"

#include "fenncore/data/textformat.h"
#include "fenncore/platform/platformclock.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"
#include "tests/support/childprocess.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Records what reaches the status window and says "cancelled" once it has
// been asked more than `cancelafter` times.
class trecordingsink : public ttasksink {
public:
    std::vector<std::pair<int32_t, std::string>> lines;
    int64_t asked = 0;
    int64_t cancelafter = INT64_MAX;

    void updatetask(const std::string&, double) override {}
    void setstatusline(int32_t line, const std::string& text) override {
        lines.emplace_back(line, text);
        if (onsaving && text.rfind("Saving\t", 0) == 0) onsaving();
    }
    // Called at each report of a save.
    std::function<void()> onsaving;
    void refreshtask() override {}
    bool taskcancelled() override { return ++asked > cancelafter; }
    double taskpercent() const override { return 0.0; }
    // A cancel that arrives between two reports.
    bool pollcancel() override { return ++polls > pollsbeforecancel; }
    int64_t polls = 0;
    int64_t pollsbeforecancel = INT64_MAX;
};

// A tick source that moves 400 ms on every reading, so every report that is
// offered goes through the 350 ms throttle.
uint32_t fastticks = 0;
uint32_t fastclock() { return fastticks += 400; }

class fileaccesstest : public testing::Test {
protected:
    testfolder dir;
    trecordingsink sink;
    std::string message;

    void TearDown() override {
        settasksink(nullptr);
        resetreportlines();
        platformsettickcounter(nullptr);
        msclockreset();
    }

    void useclockthatalwaysreports() {
        fastticks = 1000;
        msclockreset();
        platformsettickcounter(fastclock);
    }

    // Keeps a buffer for one test and frees it at the end.
    struct tbuffer {
        tstr8* b = str8new();
        ~tbuffer() { str8free(b); }
    };
};

std::string bytes(int64_t n, char c) { return std::string(static_cast<size_t>(n), c); }

// Whether the permission rules can bite at all: a privileged user writes into
// a read-only folder regardless.
bool permissionsapply(const testfolder& dir) {
    const fs::path probe = dir.file("probe");
    fs::create_directory(probe);
    fs::permissions(probe, fs::perms::owner_read | fs::perms::owner_exec);
    const bool wrote = static_cast<bool>(std::ofstream(probe / "x"));
    fs::permissions(probe, fs::perms::owner_all);
    fs::remove_all(probe);
    return !wrote;
}

fs::perms permsof(const std::string& name) { return fs::status(name).permissions() & fs::perms::mask; }

} // namespace

TEST_F(fileaccesstest, RefusedNamesNeverReachTheDisk) {
    dir.write("f", "keep");
    const struct {
        std::string name;
        const char* text;
    } cases[] = {
        {"", "Bad file name"},
        {"@" + dir.file("f"), "Bad file name"},
        {dir.file("sub/../f"), "Task failed"},
        {dir.file("sub/..%2ff"), "Task failed"},
        {dir.file("f<1"), "Task failed"},
        {dir.file("f|1"), "Task failed"},
        {dir.file("f*"), "Task failed"},
    };
    const int64_t livebefore = str8livecount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tbuffer buf;
        buf.b->settext("stale");
        EXPECT_FALSE(loadfile(c.name, buf.b, message));
        EXPECT_EQ(message, c.text);
        EXPECT_TRUE(buf.b->isempty());
        // A refused temporary is still released by the routine it was lent to.
        EXPECT_FALSE(savefile(c.name, str8temptext("new"), message));
        EXPECT_EQ(message, c.text);
    }
    EXPECT_EQ(str8livecount(), livebefore);
    EXPECT_FALSE(filedelete(dir.file("sub/../f")));
    EXPECT_FALSE(fileexists("@" + dir.file("f")));
    EXPECT_EQ(dir.listing(), "f");
    EXPECT_EQ(dir.read("f"), "keep");
}

TEST_F(fileaccesstest, AbsentBufferIsOutOfMemory) {
    dir.write("f", "x");
    EXPECT_FALSE(loadfile(dir.file("f"), nullptr, message));
    EXPECT_EQ(message, "Out of memory");
    EXPECT_FALSE(savefile(dir.file("g"), nullptr, message));
    EXPECT_EQ(message, "Out of memory");
    EXPECT_EQ(dir.listing(), "f");
}

TEST_F(fileaccesstest, EmptyFilesLoadAndSave) {
    dir.write("empty", "");
    tbuffer buf;
    buf.b->settext("stale");
    EXPECT_TRUE(loadfile(dir.file("empty"), buf.b, message)) << message;
    EXPECT_TRUE(buf.b->isempty());

    dir.write("full", "abc");
    EXPECT_TRUE(savefile(dir.file("full"), buf.b, message)) << message;
    EXPECT_TRUE(dir.exists("full"));
    EXPECT_EQ(dir.read("full"), "");
    EXPECT_EQ(dir.listing(), "empty full");
}

TEST_F(fileaccesstest, LoadRangeClampsAndAdvances) {
    dir.write("digits", "0123456789");
    const struct {
        int64_t count, from;
        const char* want;
        int64_t fromafter;
    } cases[] = {
        {3, 2, "234", 5},   {-1, 7, "789", 10},  {100, 8, "89", 10}, {0, 4, "", 4},
        {5, 10, "", 10},    {5, 99, "", 99},     {2, -3, "01", 2},   {-1, 0, "0123456789", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count << " from " << c.from);
        tbuffer buf;
        buf.b->settext("stale");
        int64_t from = c.from;
        int64_t size = -1;
        EXPECT_TRUE(loadrange(dir.file("digits"), buf.b, message, c.count, from, size)) << message;
        EXPECT_EQ(buf.b->astext(), c.want);
        EXPECT_EQ(from, c.fromafter);
        EXPECT_EQ(size, 10);
    }
    tbuffer buf;
    int64_t from = 0;
    int64_t size = -1;
    EXPECT_FALSE(loadrange(dir.file("missing"), buf.b, message, -1, from, size));
    EXPECT_EQ(message, "File not found");
    EXPECT_EQ(size, 0);
}

TEST_F(fileaccesstest, FileLargerThanABufferFailsWithoutWrapping) {
    // A sparse file costs no disk space; its size no longer fits an int32.
    const int64_t huge = 3'000'000'000;
    dir.write("huge", "");
    std::error_code ec;
    fs::resize_file(dir.file("huge"), static_cast<uintmax_t>(huge - 4), ec);
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    std::ofstream(dir.file("huge"), std::ios::binary | std::ios::app) << "tail";

    tbuffer buf;
    buf.b->settext("stale");
    EXPECT_FALSE(loadfile(dir.file("huge"), buf.b, message));
    EXPECT_EQ(message, "Out of memory");
    EXPECT_TRUE(buf.b->isempty());

    // Ranges address the whole 64-bit file.
    int64_t from = huge - 4;
    int64_t size = 0;
    EXPECT_TRUE(loadrange(dir.file("huge"), buf.b, message, -1, from, size)) << message;
    EXPECT_EQ(buf.b->astext(), "tail");
    EXPECT_EQ(from, huge);
    EXPECT_EQ(size, huge);
}

// A replaced file lends the new one neither its owner nor its bits: it may
// have been planted by somebody else. Without a mode the new file gets 0644
// less the umask; with one, exactly that mode and the time asked for.
TEST_F(fileaccesstest, SaveReplacesReadOnlyFilesAndSetsItsOwnPermissions) {
    dir.write("readonly", "old");
    fs::permissions(dir.file("readonly"), fs::perms::owner_read | fs::perms::group_read);
    dir.write("open", "old");
    fs::permissions(dir.file("open"), fs::perms::all);

    EXPECT_TRUE(savetext(dir.file("readonly"), "new", message)) << message;
    EXPECT_TRUE(savetext(dir.file("open"), "newer", message)) << message;
    EXPECT_TRUE(savetext(dir.file("fresh"), "newest", message)) << message;
    tfileoptions exact;
    exact.mode = 0640;
    exact.mtimens = 1000000000000000007;
    EXPECT_TRUE(savefile(dir.file("exact"), str8temptext("bits"), message, exact)) << message;

    EXPECT_EQ(dir.read("readonly"), "new");
    EXPECT_EQ(dir.read("open"), "newer");
    EXPECT_EQ(dir.read("fresh"), "newest");
    // 0644 less the umask: readable and writable by its owner, never
    // writable by anybody else.
    const fs::perms usual = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    for (const char* name : {"readonly", "open", "fresh"}) {
        const fs::perms p = permsof(dir.file(name));
        EXPECT_EQ(p & (fs::perms::owner_read | fs::perms::owner_write), fs::perms::owner_read | fs::perms::owner_write) << name;
        EXPECT_EQ(p & ~usual, fs::perms::none) << name;
    }
    EXPECT_EQ(permsof(dir.file("exact")), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    tfilestamp stamp;
    ASSERT_TRUE(platformstampname(dir.file("exact"), stamp));
    EXPECT_EQ(stamp.mtimens, 1000000000000000007);
    EXPECT_EQ(dir.listing(), "exact fresh open readonly");
}

// Names that came from the disk pass whatever characters the file system
// allows; only steps that climb are refused. Typed names keep their rules.
TEST_F(fileaccesstest, FoundNamesPassTheRulesOfTypedNames) {
    tfileoptions found;
    found.existingname = true;
    for (const std::string name : {"a:b", "why?", "<x>", "p|q", "star*", "x..\\y", "..%2f"}) {
        SCOPED_TRACE(name);
        tbuffer buf;
        EXPECT_TRUE(savefile(dir.file(name), str8temptext("found " + name), message, found)) << message;
        tfilestamp stamp;
        EXPECT_TRUE(loadfile(dir.file(name), buf.b, message, found, stamp)) << message;
        EXPECT_EQ(buf.b->astext(), "found " + name);
        EXPECT_EQ(stamp.size, static_cast<int64_t>(name.size() + 6));
        EXPECT_FALSE(loadfile(dir.file(name), buf.b, message));
        EXPECT_EQ(message, "Task failed");
        EXPECT_TRUE(filedelete(dir.file(name), found));
        EXPECT_FALSE(dir.exists(name));
    }
    tbuffer buf;
    tfilestamp stamp;
    dir.write("f", "keep");
    for (const std::string& name : {dir.file("sub/../f"), dir.file("./f"), dir.file("..")}) {
        EXPECT_FALSE(loadfile(name, buf.b, message, found, stamp)) << name;
        EXPECT_EQ(message, "Task failed");
        EXPECT_FALSE(filedelete(name, found));
    }
    EXPECT_EQ(dir.read("f"), "keep");
}

TEST_F(fileaccesstest, NamesPastTheFileSystemsLimitAreTooLong) {
    EXPECT_FALSE(savetext(dir.file(std::string(256, 'n')), "long", message));
    EXPECT_EQ(message, "Name too long");
    EXPECT_TRUE(savetext(dir.file(std::string(255, 'n')), "longest", message)) << message;
    EXPECT_EQ(dir.listing(), std::string(255, 'n'));
}

// A path longer than the system takes is "Name too long" both ways, and a
// name that is there but is not a regular file says so rather than that it
// is missing.
TEST_F(fileaccesstest, LoadsSayWhyANameIsNoFile) {
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0755), 0);
    std::string deep = dir.path();
    while (deep.size() < 4200) deep += "/" + std::string(200, 'd');
    const struct {
        std::string name;
        const char* message;
    } cases[] = {
        {dir.file("pipe"), "Not a regular file"},
        {"/dev/null", "Not a regular file"},
        {dir.file(std::string(300, 'n')), "Name too long"},
        {deep, "Name too long"},
        {dir.file("missing"), "File not found"},
        {dir.file("folder"), "File not found"},
    };
    tfileoptions found;
    found.existingname = true;
    for (const auto& c : cases) {
        tbuffer buf;
        tfilestamp stamp;
        EXPECT_FALSE(loadfile(c.name, buf.b, message, found, stamp));
        EXPECT_EQ(message, c.message) << c.name.substr(0, 80);
    }
    EXPECT_FALSE(savetext(deep + "/f", "deep", message));
    EXPECT_EQ(message, "Name too long");
}

// Without replacing, a save keeps whatever has the name: a file there before
// or one made while the new content is written. Each of the three ways the
// platform has is tried, from the atomic rename down to a look and a rename.
TEST_F(fileaccesstest, ASaveThatMustNotReplaceKeepsTheOtherFile) {
    tfileoptions keep;
    keep.replace = false;
    for (const tnoreplace way : {tnoreplace::best, tnoreplace::link, tnoreplace::lookthenrename}) {
        platformsetnoreplace(way);
        SCOPED_TRACE(static_cast<int>(way));
        testfolder here;
        EXPECT_TRUE(savefile(here.file("new"), str8temptext("mine"), message, keep)) << message;
        EXPECT_EQ(here.read("new"), "mine");

        here.write("taken", "theirs");
        EXPECT_FALSE(savefile(here.file("taken"), str8temptext("mine"), message, keep));
        EXPECT_EQ(message, fileexiststext);
        ASSERT_EQ(mkdir(here.file("folder").c_str(), 0755), 0);
        EXPECT_FALSE(savefile(here.file("folder"), str8temptext("mine"), message, keep));
        EXPECT_EQ(message, fileexiststext);
        ASSERT_EQ(symlink(here.file("nowhere").c_str(), here.file("dangling").c_str()), 0);
        EXPECT_FALSE(savefile(here.file("dangling"), str8temptext("mine"), message, keep));
        EXPECT_EQ(message, fileexiststext);

        // Made by another program once the save is under way.
        settasksink(&sink);
        reportlines().saver = 1;
        sink.onsaving = [&] { here.write("late", "theirs"); };
        EXPECT_FALSE(savefile(here.file("late"), str8temptext("mine"), message, keep));
        EXPECT_EQ(message, fileexiststext);
        sink.onsaving = nullptr;
        settasksink(nullptr);
        resetreportlines();

        EXPECT_EQ(here.read("taken"), "theirs");
        EXPECT_EQ(here.read("late"), "theirs");
        EXPECT_FALSE(here.exists("nowhere"));
        EXPECT_EQ(here.listing(), "dangling folder late new taken") << "a temporary was left";
    }
    platformsetnoreplace(tnoreplace::best);
    // Replacing stays the default.
    dir.write("settings", "old");
    EXPECT_TRUE(savetext(dir.file("settings"), "new", message)) << message;
    EXPECT_EQ(dir.read("settings"), "new");
}

// A save sweeps the orphans of its own target unless its caller sweeps
// whole folders; a folder sweep takes every orphan and leaves live ones.
TEST_F(fileaccesstest, OrphanedTemporariesGoWithTheSweepThatIsAsked) {
    dir.write(".a.fenn-Orphan", "left by a killed save");
    dir.write(".b.fenn-Orphan", "another");
    tfileoptions nosweep;
    nosweep.sweep = false;
    EXPECT_TRUE(savefile(dir.file("a"), str8temptext("a"), message, nosweep)) << message;
    EXPECT_EQ(dir.listing(), ".a.fenn-Orphan .b.fenn-Orphan a");
    EXPECT_TRUE(savetext(dir.file("a"), "a", message)) << message;
    EXPECT_EQ(dir.listing(), ".b.fenn-Orphan a");

    dir.write(".a.fenn-Orphan", "again");
    std::string livename;
    tfilehandle live = platformcreatetemp(dir.file("c"), livename);
    ASSERT_NE(live, nofile);
    sweeptemporaries(dir.path() + "/");
    EXPECT_EQ(dir.listing(), livename.substr(livename.rfind('/') + 1) + " a");
    platformdiscardtemp(live, livename);
}

TEST_F(fileaccesstest, FoldersAreMadeAsNeeded) {
    EXPECT_TRUE(savetext(dir.file("a/b/c/f.txt"), "deep", message)) << message;
    EXPECT_EQ(dir.read("a/b/c/f.txt"), "deep");

    EXPECT_TRUE(makefolder(dir.file("x/y/z")));
    EXPECT_TRUE(folderexists(dir.file("x/y/z")));
    EXPECT_TRUE(makefolder(dir.file("x/y/z/")));
    EXPECT_FALSE(makefolder("@" + dir.file("q")));
    EXPECT_FALSE(makefolder(""));
    EXPECT_FALSE(makefolder(dir.file("q/../r")));
    EXPECT_FALSE(dir.exists("r"));

    // Files and folders are told apart.
    EXPECT_TRUE(fileexists(dir.file("a/b/c/f.txt")));
    EXPECT_FALSE(folderexists(dir.file("a/b/c/f.txt")));
    EXPECT_FALSE(fileexists(dir.file("x/y")));
    EXPECT_FALSE(makefolder(dir.file("a/b/c/f.txt/sub")));
}

TEST_F(fileaccesstest, DeleteRemovesReadOnlyFilesAndAcceptsMissingOnes) {
    EXPECT_TRUE(filedelete(dir.file("missing")));
    dir.write("readonly", "x");
    fs::permissions(dir.file("readonly"), fs::perms::owner_read);
    EXPECT_TRUE(filedelete(dir.file("readonly")));
    EXPECT_FALSE(dir.exists("readonly"));
}

TEST_F(fileaccesstest, Copying) {
    dir.write("a", "alpha");
    EXPECT_TRUE(filecopy(dir.file("a"), dir.file("sub/b"), message)) << message;
    EXPECT_EQ(dir.read("sub/b"), "alpha");

    EXPECT_FALSE(filecopy(dir.file("missing"), dir.file("c"), message));
    EXPECT_EQ(message, "File not found");
    EXPECT_FALSE(dir.exists("c"));

    // Onto itself, by the same name or by another way to the same file: a
    // rewrite would have replaced the file and broken the hard link.
    fs::create_hard_link(dir.file("a"), dir.file("alias"));
    EXPECT_TRUE(filecopy(dir.file("a"), dir.file("a"), message));
    EXPECT_TRUE(filecopy(dir.file("a"), dir.file("./a"), message));
    EXPECT_TRUE(filecopy(dir.file("a"), dir.file("alias"), message));
    EXPECT_EQ(fs::hard_link_count(dir.file("a")), 2u);

    // Names that differ in letter case are two files on this file system.
    dir.write("Case", "upper");
    EXPECT_TRUE(filecopy(dir.file("Case"), dir.file("case"), message)) << message;
    EXPECT_EQ(dir.read("case"), "upper");
    EXPECT_EQ(dir.read("Case"), "upper");
}

TEST_F(fileaccesstest, AccessDenied) {
    EXPECT_TRUE(makefolder(dir.file("folder")));
    EXPECT_FALSE(savetext(dir.file("folder"), "x", message));
    EXPECT_EQ(message, "File in use / access denied");
    EXPECT_FALSE(savetext(dir.file("notyet/"), "x", message));
    EXPECT_EQ(message, "File in use / access denied");
    EXPECT_EQ(dir.listing(), "folder");
    std::string text;
    EXPECT_FALSE(loadtext(dir.file("folder"), text, message));
    EXPECT_EQ(message, "File not found");

    // Root writes into read-only folders regardless, so the permission part
    // runs as an ordinary user in a forked copy of the test.
    fs::permissions(dir.path(), fs::perms::all);
    const std::string base = dir.path();
    const int failures = runforked([&] {
        if (runningasroot() && !dropprivileges()) return 100;
        if (!permissionsapply(dir)) return 101;
        std::string msg, out;
        int bad = 0;
        const std::string locked = base + "/locked";
        if (!makefolder(locked)) return 102;
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        bad += savetext(locked + "/f", "x", msg) || msg != "File in use / access denied";
        bad += savetext(locked + "/sub/f", "x", msg) || msg != "File in use / access denied";
        if (!savetext(base + "/secret", "x", msg)) return 103;
        fs::permissions(base + "/secret", fs::perms::none);
        bad += loadtext(base + "/secret", out, msg) || msg != "File in use / access denied";
        fs::permissions(locked, fs::perms::owner_all);
        return bad;
    });
    EXPECT_EQ(failures, 0);
}

TEST_F(fileaccesstest, ProgressShowsOnlyOnTheLinesAJobSet) {
    const std::string content = bytes(3 * 1024 * 1024, 'p');
    dir.write("big", content);
    settasksink(&sink);
    tbuffer buf;
    useclockthatalwaysreports();
    EXPECT_TRUE(loadfile(dir.file("big"), buf.b, message)) << message;
    EXPECT_TRUE(savefile(dir.file("copy"), buf.b, message)) << message;
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_EQ(sink.asked, 0);

    reportlines().loader = 1;
    reportlines().saver = 2;
    EXPECT_TRUE(loadfile(dir.file("big"), buf.b, message)) << message;
    // One report at the start, then one after 50 pieces of 32,768 bytes.
    const std::vector<std::pair<int32_t, std::string>> loading = {
        {1, "Loading\t100.00%"},
        {1, "Loading\t" + percenttext(50 * 32768, 3 * 1024 * 1024)},
    };
    EXPECT_EQ(sink.lines, loading);
    EXPECT_EQ(loading[1].second, "Loading\t52.08%");

    sink.lines.clear();
    buf.b->settext(bytes(1000, 's'));
    EXPECT_TRUE(savefile(dir.file("copy"), buf.b, message)) << message;
    // One at the start, then one for every 50 bytes.
    ASSERT_EQ(sink.lines.size(), 21u);
    EXPECT_EQ(sink.lines[0], std::make_pair(2, std::string("Saving\t100.00%")));
    EXPECT_EQ(sink.lines[1], std::make_pair(2, std::string("Saving\t5.00%")));
    EXPECT_EQ(sink.lines[20], std::make_pair(2, std::string("Saving\t100.00%")));
}

TEST_F(fileaccesstest, CancelledSaveLeavesTheOldFileAndNoTemporary) {
    dir.write("target", "old");
    settasksink(&sink);
    reportlines().saver = 2;
    useclockthatalwaysreports();
    // Every 50 bytes is offered and goes through, so this cancels about
    // 1 MB into the 4 MB.
    sink.cancelafter = 20000;
    tbuffer buf;
    buf.b->settext(bytes(4 * 1024 * 1024, 'n'));
    EXPECT_FALSE(savefile(dir.file("target"), buf.b, message));
    EXPECT_EQ(message, "Task cancelled");
    EXPECT_EQ(sink.asked, 20001);
    EXPECT_EQ(dir.read("target"), "old");
    EXPECT_EQ(dir.listing(), "target");
}

TEST_F(fileaccesstest, CancelledLoadLeavesTheBufferEmpty) {
    dir.write("big", bytes(4 * 1024 * 1024, 'b'));
    settasksink(&sink);
    reportlines().loader = 0;
    useclockthatalwaysreports();
    // The report at the start only shows progress; the one after 50 pieces
    // hears the cancel.
    sink.cancelafter = 0;
    tbuffer buf;
    buf.b->settext("stale");
    int64_t from = 0;
    int64_t size = 0;
    EXPECT_FALSE(loadrange(dir.file("big"), buf.b, message, -1, from, size));
    EXPECT_EQ(message, "Task cancelled");
    EXPECT_EQ(sink.asked, 2);
    EXPECT_TRUE(buf.b->isempty());
    EXPECT_EQ(from, 0);
}

TEST_F(fileaccesstest, ACancelBetweenReportsStopsLoadingAndSaving) {
    dir.write("target", "old");
    dir.write("big", bytes(4 * 1024 * 1024, 'b'));
    settasksink(&sink);
    reportlines().loader = 2;
    reportlines().saver = 2;
    useclockthatalwaysreports();
    sink.pollsbeforecancel = 3;
    tbuffer buf;
    EXPECT_FALSE(loadfile(dir.file("big"), buf.b, message));
    EXPECT_EQ(message, "Task cancelled");
    EXPECT_TRUE(buf.b->isempty());
    EXPECT_EQ(sink.polls, 4);   // four pieces in, long before a report would tell

    sink.polls = 0;
    buf.b->settext(bytes(4 * 1024 * 1024, 'n'));
    EXPECT_FALSE(savefile(dir.file("target"), buf.b, message));
    EXPECT_EQ(message, "Task cancelled");
    EXPECT_EQ(sink.polls, 4);
    EXPECT_EQ(dir.read("target"), "old");
    EXPECT_EQ(dir.listing(), "big target");
}
