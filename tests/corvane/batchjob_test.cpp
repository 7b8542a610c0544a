#include "corvane/strengthlevels.h"
#include "corvane/tbatchjob.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/system/taskreport.h"
#include "tests/corvane/jobrunner.h"
#include "tests/support/childprocess.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string password = "correct horse";

std::string runjob(tbatchjob& job, const std::vector<tjobentry>& entries, bool encrypt) {
    return runjob(job, entries, encrypt, password);
}

// Seals `content` (the plain content with its trailer byte already on it)
// straight through the cipher and writes it as `name`.
void writesealedcontent(const testfolder& dir, const std::string& name, const std::string& content) {
    tstr8* b = str8newtext(content);
    std::string message;
    ASSERT_TRUE(cryptbuffer(b, password, 60, message, true)) << message;
    dir.write(name, b->astext());
    str8free(b);
}

// Writes a file of its own as soon as the job begins to save, as another
// program would between the job's look at the target's name and its save.
class placeat : public ttasksink {
public:
    explicit placeat(std::string path) : path(std::move(path)) {}
    void updatetask(const std::string&, double) override {}
    void setstatusline(int32_t, const std::string& text) override {
        if (path.empty() || text.rfind("Saving\t", 0) != 0) return;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("somebody else's", f);
        std::fclose(f);
        path.clear();
    }
    void refreshtask() override {}
    bool taskcancelled() override { return false; }
    double taskpercent() const override { return 0; }

private:
    std::string path;
};

TEST(batchjob, EncryptsSkipsAndDecryptsBack) {
    testfolder dir;
    dir.write("a.txt", "alpha alpha alpha");
    dir.write("b.txt.vrex", "not really sealed");
    dir.write(".wz.tea", "picture");
    dir.write("empty", "");
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    tjobentry folder;
    folder.path = dir.file("sub");
    folder.region = tjobregion::folder;
    tjobentry place;
    place.path = dir.path();
    place.region = tjobregion::place;

    tbatchjob job;
    EXPECT_EQ(runjob(job, {fileentry(dir, "a.txt"), fileentry(dir, "b.txt.vrex"), fileentry(dir, ".wz.tea"), folder, place,
                           fileentry(dir, "empty")},
                     true),
              "Encrypted: a.txt\nSkipped: b.txt.vrex (already encrypted)\nSkipped: .wz.tea (a folder picture)\n"
              "Skipped: sub (a folder)\nEncrypted: empty\n");
    EXPECT_EQ(dir.listing(), ".wz.tea a.txt.vrex b.txt.vrex empty.vrex sub");
    EXPECT_EQ(job.donecount, 2);
    EXPECT_EQ(job.skippedcount, 3);
    EXPECT_EQ(job.summary(true), "2 encrypted, 3 skipped, 0 failed");

    EXPECT_EQ(runjob(job, {fileentry(dir, "a.txt.vrex"), fileentry(dir, ".wz.tea"), fileentry(dir, "empty.vrex")}, false),
              "Decrypted: a.txt.vrex\nSkipped: .wz.tea (not encrypted)\nDecrypted: empty.vrex\n");
    EXPECT_EQ(job.summary(false), "2 decrypted, 1 skipped, 0 failed");
    EXPECT_EQ(dir.read("a.txt"), "alpha alpha alpha");
    EXPECT_EQ(dir.read("empty"), "");
    EXPECT_EQ(dir.listing(), ".wz.tea a.txt b.txt.vrex empty sub");
}

// Files of several megabytes take the paths small ones never reach: room
// left past a loaded file, sealing in place, stored compression of data that
// does not shrink, and one buffer's memory passed on to the next. Each file
// must come back byte for byte, in both modes, and the job must give the
// kept memory back when it ends.
TEST(batchjob, LargeFilesRoundTripInBothModesAndTheJobGivesItsMemoryBack) {
    testfolder dir;
    std::string noise(6 * 1024 * 1024 + 3, '\0');
    uint32_t x = 12345;
    for (char& c : noise) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    std::string words;
    while (words.size() < 5 * 1024 * 1024) words += "the cipher stirs a key once per block and ";
    for (const bool compress : {true, false}) {
        dir.write("noise.bin", noise);
        dir.write("words.txt", words);
        tbatchjob job;
        EXPECT_EQ(runjob(job, {fileentry(dir, "noise.bin"), fileentry(dir, "words.txt")}, true, password, compress),
                  "Encrypted: noise.bin\nEncrypted: words.txt\n");
        EXPECT_EQ(str8sparebytes(), 0);
        const int64_t sealedwords = static_cast<int64_t>(dir.read("words.txt.vrex").size());
        if (compress) {
            EXPECT_LT(sealedwords, static_cast<int64_t>(words.size()) / 4);
        }
        EXPECT_EQ(runjob(job, {fileentry(dir, "noise.bin.vrex"), fileentry(dir, "words.txt.vrex")}, false),
                  "Decrypted: noise.bin.vrex\nDecrypted: words.txt.vrex\n");
        EXPECT_EQ(dir.read("noise.bin"), noise);
        EXPECT_EQ(dir.read("words.txt"), words);
        EXPECT_EQ(dir.listing(), "noise.bin words.txt");
    }
}

// The target the job made is removed again, since it does not hold the
// source; the source stays as it was.
TEST(batchjob, DamagedTargetFailsTheCheckAndOnlyTheSourceStays) {
    testfolder dir;
    dir.write("a.txt", std::string(50000, 'a'));
    tbatchjob job;
    // One flipped byte in the saved target, in either direction.
    job.onsaved = [](const std::string& target) {
        std::FILE* f = std::fopen(target.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fseek(f, -1, SEEK_END);
        const int c = std::fgetc(f);
        std::fseek(f, -1, SEEK_END);
        std::fputc(c ^ 0x5A, f);
        std::fclose(f);
    };
    EXPECT_EQ(runjob(job, {fileentry(dir, "a.txt")}, true), "Verify failed: a.txt\n");
    EXPECT_EQ(dir.listing(), "a.txt");
    EXPECT_EQ(dir.read("a.txt"), std::string(50000, 'a'));

    tbatchjob clean;
    dir.write("b.txt", "bee");
    EXPECT_EQ(runjob(clean, {fileentry(dir, "b.txt")}, true), "Encrypted: b.txt\n");
    const std::string sealed = dir.read("b.txt.vrex");
    EXPECT_EQ(runjob(job, {fileentry(dir, "b.txt.vrex")}, false), "Verify failed: b.txt.vrex\n");
    EXPECT_EQ(dir.listing(), "a.txt b.txt.vrex");
    EXPECT_EQ(dir.read("b.txt.vrex"), sealed);
    EXPECT_EQ(job.failedcount, 1);
}

TEST(batchjob, SymbolicLinksAreNeitherEncryptedNorDecrypted) {
    testfolder dir;
    dir.write("real.txt", "plain");
    ASSERT_EQ(symlink(dir.file("real.txt").c_str(), dir.file("link.txt").c_str()), 0);
    tbatchjob job;
    EXPECT_EQ(runjob(job, {fileentry(dir, "link.txt")}, true), "Skipped: link.txt (a symbolic link)\n");
    EXPECT_EQ(runjob(job, {fileentry(dir, "real.txt")}, true), "Encrypted: real.txt\n");
    ASSERT_EQ(symlink(dir.file("real.txt.vrex").c_str(), dir.file("l.txt.vrex").c_str()), 0);
    EXPECT_EQ(runjob(job, {fileentry(dir, "l.txt.vrex")}, false), "Skipped: l.txt.vrex (a symbolic link)\n");
    EXPECT_EQ(dir.listing(), "l.txt.vrex link.txt real.txt.vrex");
}

TEST(batchjob, UpperCaseExtensionDecryptsAndStoredModeRoundTrips) {
    testfolder dir;
    dir.write("n.txt", std::string(5000, 'n'));
    tbatchjob job;
    EXPECT_EQ(runjob(job, {fileentry(dir, "n.txt")}, true, password, false), "Encrypted: n.txt\n");
    ASSERT_EQ(std::rename(dir.file("n.txt.vrex").c_str(), dir.file("n.txt.VREX").c_str()), 0);
    EXPECT_EQ(runjob(job, {fileentry(dir, "n.txt.VREX")}, false), "Decrypted: n.txt.VREX\n");
    EXPECT_EQ(dir.read("n.txt"), std::string(5000, 'n'));
}

TEST(batchjob, WrongPasswordLeavesTheFileAndWritesNothing) {
    testfolder dir;
    dir.write("a.txt", "secret");
    tbatchjob job;
    runjob(job, {fileentry(dir, "a.txt")}, true);
    const std::string sealed = dir.read("a.txt.vrex");
    EXPECT_EQ(runjob(job, {fileentry(dir, "a.txt.vrex")}, false, "wrong password"), "Access Denied: a.txt.vrex\n");
    EXPECT_EQ(dir.listing(), "a.txt.vrex");
    EXPECT_EQ(dir.read("a.txt.vrex"), sealed);
    EXPECT_EQ(job.failedcount, 1);
}

// A file of the target's name is not the job's: another secret under
// another password, or a newer plain file. Whether it was there before the
// run, or appeared while the target was being written, it stays, the entry
// is skipped and nothing of the job's is left behind.
TEST(batchjob, AnExistingTargetIsNeverReplaced) {
    struct {
        const char* name;
        bool encrypt;
        bool meanwhile;
        const char* line;
    } cases[] = {
        {"x.txt", true, false, "Skipped: x.txt (x.txt.vrex already exists)"},
        {"y.txt.vrex", false, false, "Skipped: y.txt.vrex (y.txt already exists)"},
        {"x.txt", true, true, "Skipped: x.txt (x.txt.vrex already exists)"},
        {"y.txt.vrex", false, true, "Skipped: y.txt.vrex (y.txt already exists)"},
    };
    for (const auto& c : cases) {
        testfolder dir;
        const std::string other = c.encrypt ? std::string(c.name) + ".vrex" : std::string("y.txt");
        if (c.encrypt) {
            dir.write(c.name, "plain x");
        } else {
            dir.write("y.txt", "to seal");
            tbatchjob sealer;
            ASSERT_EQ(runjob(sealer, {fileentry(dir, "y.txt")}, true), "Encrypted: y.txt\n");
        }
        const std::string source = dir.read(c.name);
        // Made before the run, or by another program once the job writes.
        placeat sink(c.meanwhile ? dir.file(other) : std::string());
        if (!c.meanwhile) dir.write(other, "somebody else's");
        settasksink(&sink);
        tbatchjob job;
        const std::string log = runjob(job, {fileentry(dir, c.name)}, c.encrypt);
        settasksink(nullptr);
        EXPECT_EQ(log, std::string(c.line) + "\n") << c.name << " " << c.meanwhile;
        EXPECT_EQ(job.skippedcount, 1);
        EXPECT_EQ(dir.read(other), "somebody else's");
        EXPECT_EQ(dir.read(c.name), source);
        EXPECT_EQ(dir.listing(), c.encrypt ? "x.txt x.txt.vrex" : "y.txt y.txt.vrex") << "a temporary was left";
    }
}

TEST(batchjob, DamagedContentsAreReportedAndWriteNothing) {
    struct {
        const char* name;
        std::string content;
        const char* line;
    } cases[] = {
        {"trailer.vrex", std::string("abc") + char(99), "Corrupted: trailer.vrex"},
        {"zlib.vrex", std::string("this is no zlib stream") + char(17), "Failed to decompress: zlib.vrex"},
        {"garbage.vrex", "", "Unknown format: garbage.vrex"},
    };
    for (const auto& c : cases) {
        testfolder dir;
        if (c.content.empty())
            dir.write(c.name, "TBT9 is not a layout");
        else
            writesealedcontent(dir, c.name, c.content);
        tbatchjob job;
        EXPECT_EQ(runjob(job, {fileentry(dir, c.name)}, false), std::string(c.line) + "\n");
        EXPECT_EQ(dir.listing(), c.name);
    }
}

// Cancels as soon as the job shows the named file.
class cancelat : public ttasksink {
public:
    explicit cancelat(std::string file) : file(std::move(file)) {}
    void updatetask(const std::string&, double p) override { percent = p; }
    void setstatusline(int32_t line, const std::string& text) override {
        if (line == 0 && text == "File\t" + file) cancel = true;
    }
    void refreshtask() override {}
    bool taskcancelled() override { return cancel; }
    double taskpercent() const override { return percent; }

private:
    std::string file;
    bool cancel = false;
    double percent = 0;
};

TEST(batchjob, CancelInTheMiddleStopsBeforeTheNextEntry) {
    testfolder dir;
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) dir.write(n, std::string(100000, n[0]));
    cancelat sink("b.txt");
    settasksink(&sink);
    tbatchjob job;
    const std::string log = runjob(job, {fileentry(dir, "a.txt"), fileentry(dir, "b.txt"), fileentry(dir, "c.txt")}, true);
    settasksink(nullptr);
    // The loader's first report only shows progress; the cipher's first
    // report is where the cancel is seen, and the cipher says it was a
    // cancel, not a failure of its own.
    EXPECT_EQ(log, "Encrypted: a.txt\nTask cancelled: b.txt\nCancelled\n");
    EXPECT_EQ(job.summary(true), "1 encrypted, 0 skipped, 0 failed");
    EXPECT_TRUE(job.cancelled);
    EXPECT_EQ(dir.listing(), "a.txt.vrex b.txt c.txt");
    EXPECT_EQ(dir.read("b.txt"), std::string(100000, 'b'));
    EXPECT_EQ(reportlines().cipher, -1);

    // Cancelled on the last entry while decrypting: its own line, then
    // "Cancelled", and nothing is written.
    cancelat last("a.txt.vrex");
    settasksink(&last);
    const std::string log2 = runjob(job, {fileentry(dir, "a.txt.vrex")}, false);
    settasksink(nullptr);
    EXPECT_EQ(log2, "Task cancelled: a.txt.vrex\nCancelled\n");
    EXPECT_EQ(dir.listing(), "a.txt.vrex b.txt c.txt");
}

TEST(batchjob, ReadOnlyFolderKeepsTheSource) {
    testfolder dir;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(mkdir(dir.file("locked").c_str(), 0777), 0);
    dir.write("locked/a.txt", "stay");
    ASSERT_EQ(chmod(dir.file("locked/a.txt").c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.file("locked").c_str(), 0555), 0);
    const tjobentry entry = fileentry(dir, "locked/a.txt");

    // Root ignores permissions, so the job runs as an ordinary user then.
    const int rc = runforked([&] {
        if (runningasroot() && !dropprivileges()) return 3;
        tbatchjob job;
        tjobsettings s;
        s.password = password;
        tstr8* log = str8new();
        std::string message;
        job.run({entry}, s, log, message);
        const bool ok = log->astext() == "---< Encryption Log >---\r\nFile in use / access denied: a.txt.vrex\r\n"
                                                "0 encrypted, 0 skipped, 1 failed\r\n";
        str8free(log);
        return ok ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(chmod(dir.file("locked").c_str(), 0755), 0);
    EXPECT_EQ(dir.read("locked/a.txt"), "stay");
    EXPECT_FALSE(dir.exists("locked/a.txt.vrex"));
}

// The reasons not covered above: the size limit as the size menu shows it,
// and a file that a job in another copy of the program holds.
TEST(batchjob, SkipsOverTheLimitOrInUseSayWhy) {
    testfolder dir;
    dir.write("big.bin", std::string(1024001, 'b'));
    dir.write("held.txt", "held");
    dir.write("fits.txt", "fits");
    // Another process's lock is another open file's lock: this one is
    // enough to make the job see a holder.
    const int holder = open(dir.file("held.txt").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    tbatchjob job;
    EXPECT_EQ(runjob(job, {fileentry(dir, "big.bin"), fileentry(dir, "held.txt"), fileentry(dir, "fits.txt")}, true,
                     password, true, megabyte),
              "Skipped: big.bin (larger than the size limit of 1 Mb)\nSkipped: held.txt (in use by another job)\n"
              "Encrypted: fits.txt\n");
    close(holder);
    EXPECT_EQ(runjob(job, {fileentry(dir, "held.txt")}, true), "Encrypted: held.txt\n");
    // Decrypting is never limited by size.
    EXPECT_EQ(runjob(job, {fileentry(dir, "fits.txt.vrex")}, false, password, true, 1), "Decrypted: fits.txt.vrex\n");
}

// Temporaries of saves that were killed are swept once at the start of a
// run, from every folder the run works in, and a live one is left alone.
TEST(batchjob, TheRunSweepsOrphanedTemporariesFromItsFolders) {
    testfolder dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    dir.write("a.txt", "a");
    dir.write("sub/b.txt", "b");
    dir.write(".photo.jpg.fenn-Orphan", "plain bytes of a killed decrypt");
    dir.write("sub/.c.txt.fenn-abc123", "another");
    std::string livename;
    tfilehandle live = platformcreatetemp(dir.file("d.txt"), livename);
    ASSERT_NE(live, nofile);
    tbatchjob job;
    EXPECT_EQ(runjob(job, {fileentry(dir, "a.txt"), fileentry(dir, "sub/b.txt")}, true),
              "Encrypted: a.txt\nEncrypted: b.txt\n");
    EXPECT_EQ(dir.listing(), livename.substr(livename.rfind('/') + 1) + " a.txt.vrex sub");
    EXPECT_FALSE(dir.exists("sub/.c.txt.fenn-abc123"));
    platformdiscardtemp(live, livename);
}

// Records what the job shows: the window's percent and the state line.
class progresssink : public ttasksink {
public:
    void updatetask(const std::string&, double p) override { percents.push_back(p); }
    void setstatusline(int32_t line, const std::string& text) override {
        if (line == 2) states.push_back(text);
    }
    void refreshtask() override {}
    bool taskcancelled() override { return false; }
    double taskpercent() const override { return percents.empty() ? 0 : percents.back(); }
    std::vector<double> percents;
    std::vector<std::string> states;
};

TEST(batchjob, AOneFileJobShowsItsProgressAndTheCheck) {
    testfolder dir;
    dir.write("a.txt", std::string(300000, 'a'));
    for (const bool encrypt : {true, false}) {
        progresssink sink;
        settasksink(&sink);
        tbatchjob job;
        runjob(job, {fileentry(dir, encrypt ? "a.txt" : "a.txt.vrex")}, encrypt);
        settasksink(nullptr);
        // The bar moves within the one file, never back, and stays below
        // the end while the file is still worked on.
        double most = 0;
        bool between = false;
        for (const double p : sink.percents) {
            EXPECT_GE(p, 0);
            EXPECT_LT(p, 100);
            between = between || p > 0;
            most = std::max(most, p);
        }
        EXPECT_TRUE(between) << "the bar read 0 % all through";
        // Reading the target back says so, and is the last step shown.
        ASSERT_FALSE(sink.states.empty());
        EXPECT_EQ(sink.states.back(), "Verifying\t-");
        EXPECT_GE(most, 75);
    }
}

TEST(batchjob, StrengthLevelsGiveTheKeySizes) {
    struct {
        int32_t level;
        const char* pass;
        int32_t bytes;
    } cases[] = {
        {-1, "abc", 8}, {-1, "twelve chars", 30}, {0, "abc", 60}, {1, "abc", 123},
        {2, "abc", 259}, {3, "abc", 507}, {4, "abc", 1000}, {5, "abc", 32}, {9, "abc", 32}, {-5, "abc", 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keybytes(keybits(c.level, passwordchars(c.pass))), c.bytes) << c.level << " " << c.pass;
    EXPECT_EQ(levelname(-1), "Variable");
    EXPECT_EQ(levelname(4), "Extreme");
    EXPECT_EQ(levelname(5), "Modern");
}

TEST(batchjob, ModernFilesDeriveOnceARunAndRefuseAnyChange) {
    testfolder dir;
    std::vector<tjobentry> entries;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        dir.write(name, std::string(70000 * i + 3, static_cast<char>('a' + i)));
        entries.push_back(fileentry(dir, name));
    }
    tjobsettings s;
    s.password = password;
    s.compress = false;
    s.modern = true;
    s.modernpasses = 1;           // the smallest costs: the layout, not Argon2id, is under test
    s.modernmemorykib = 8;
    tbatchjob job;
    tstr8* log = str8new();
    std::string message;
    ASSERT_TRUE(job.run(entries, s, log, message));
    EXPECT_EQ(4, job.donecount);
    // Sealing and reading every file back took one derivation.
    EXPECT_EQ(1, job.modernderivations);
    EXPECT_EQ("CVM1", dir.read("f2.txt.vrex").substr(0, 4));

    // A flipped bit in a piece is found; both files stay as they were.
    std::string damaged = dir.read("f2.txt.vrex");
    damaged[125 + 70000] = static_cast<char>(damaged[125 + 70000] ^ 4);
    dir.write("f2.txt.vrex", damaged);
    std::vector<tjobentry> sealed;
    for (int i = 0; i < 4; ++i) sealed.push_back(fileentry(dir, "f" + std::to_string(i) + ".txt.vrex"));
    EXPECT_EQ("Access Denied: f0.txt.vrex\nAccess Denied: f1.txt.vrex\nAccess Denied: f2.txt.vrex\nAccess Denied: f3.txt.vrex\n",
              runjob(job, sealed, false, "wrong password"));
    EXPECT_EQ("Decrypted: f0.txt.vrex\nDecrypted: f1.txt.vrex\nData corrupt: f2.txt.vrex\nDecrypted: f3.txt.vrex\n",
              runjob(job, sealed, false));
    EXPECT_EQ(1, job.modernderivations);
    EXPECT_EQ(std::string(70000 * 3 + 3, 'd'), dir.read("f3.txt"));
    EXPECT_EQ(damaged, dir.read("f2.txt.vrex"));
    EXPECT_FALSE(dir.exists("f2.txt"));
    str8free(log);
}

} // namespace
