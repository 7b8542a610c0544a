#include "corvane/strengthlevels.h"
#include "corvane/tbatchjob.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/system/taskreport.h"
#include "tests/corvane/jobrunner.h"
#include "tests/support/childprocess.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string password = "correct horse";

tjobentry fileentry(const testfolder& dir, const std::string& name) {
    tjobentry e;
    e.path = dir.file(name);
    e.size = static_cast<int64_t>(dir.read(name).size());
    return e;
}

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
              "Encrypted: a.txt\nSkipped: b.txt.vrex\nSkipped: .wz.tea\nSkipped: sub\nEncrypted: empty\n");
    EXPECT_EQ(dir.listing(), ".wz.tea a.txt.vrex b.txt.vrex empty.vrex sub");
    EXPECT_EQ(job.donecount, 2);
    EXPECT_EQ(job.skippedcount, 3);

    EXPECT_EQ(runjob(job, {fileentry(dir, "a.txt.vrex"), fileentry(dir, ".wz.tea"), fileentry(dir, "empty.vrex")}, false),
              "Decrypted: a.txt.vrex\nSkipped: .wz.tea\nDecrypted: empty.vrex\n");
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

TEST(batchjob, DamagedTargetFailsTheCheckAndKeepsBothFiles) {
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
    EXPECT_EQ(dir.listing(), "a.txt a.txt.vrex");
    EXPECT_EQ(dir.read("a.txt"), std::string(50000, 'a'));

    tbatchjob clean;
    dir.write("b.txt", "bee");
    EXPECT_EQ(runjob(clean, {fileentry(dir, "b.txt")}, true), "Encrypted: b.txt\n");
    EXPECT_EQ(runjob(job, {fileentry(dir, "b.txt.vrex")}, false), "Verify failed: b.txt.vrex\n");
    EXPECT_TRUE(dir.exists("b.txt.vrex"));
    EXPECT_TRUE(dir.exists("b.txt"));
    EXPECT_EQ(job.failedcount, 1);
}

TEST(batchjob, SymbolicLinksAreNotEncrypted) {
    testfolder dir;
    dir.write("real.txt", "plain");
    ASSERT_EQ(symlink(dir.file("real.txt").c_str(), dir.file("link.txt").c_str()), 0);
    tbatchjob job;
    tjobentry link = fileentry(dir, "link.txt");
    EXPECT_EQ(runjob(job, {link}, true), "Skipped: link.txt\n");
    EXPECT_EQ(dir.listing(), "link.txt real.txt");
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

TEST(batchjob, ExistingTargetIsReplaced) {
    testfolder dir;
    dir.write("a.txt", "new content");
    dir.write("a.txt.vrex", "an old sealed file");
    tbatchjob job;
    EXPECT_EQ(runjob(job, {fileentry(dir, "a.txt")}, true), "Encrypted: a.txt\n");
    EXPECT_EQ(runjob(job, {fileentry(dir, "a.txt.vrex")}, false), "Decrypted: a.txt.vrex\n");
    EXPECT_EQ(dir.read("a.txt"), "new content");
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
    // report is where the cancel is seen, so the entry ends as the cipher's
    // failure.
    EXPECT_EQ(log, "Encrypted: a.txt\nEncrypt failed: b.txt\nCancelled\n");
    EXPECT_TRUE(job.cancelled);
    EXPECT_EQ(dir.listing(), "a.txt.vrex b.txt c.txt");
    EXPECT_EQ(dir.read("b.txt"), std::string(100000, 'b'));
    EXPECT_EQ(reportlines().cipher, -1);

    // Cancelled on the last entry while decrypting: its own failure line
    // ends the log, no "Cancelled" follows, and nothing is written.
    cancelat last("a.txt.vrex");
    settasksink(&last);
    const std::string log2 = runjob(job, {fileentry(dir, "a.txt.vrex")}, false);
    settasksink(nullptr);
    EXPECT_EQ(log2, "Task cancelled: a.txt.vrex\n");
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
        const bool ok = log->astext() == "---< Encryption Log >---\r\nFile in use / access denied: a.txt.vrex\r\n";
        str8free(log);
        return ok ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(chmod(dir.file("locked").c_str(), 0755), 0);
    EXPECT_EQ(dir.read("locked/a.txt"), "stay");
    EXPECT_FALSE(dir.exists("locked/a.txt.vrex"));
}

TEST(batchjob, StrengthLevelsGiveTheKeySizes) {
    struct {
        int32_t level;
        const char* pass;
        int32_t bytes;
    } cases[] = {
        {-1, "abc", 8}, {-1, "twelve chars", 30}, {0, "abc", 60}, {1, "abc", 123},
        {2, "abc", 259}, {3, "abc", 507}, {4, "abc", 1000}, {9, "abc", 1000}, {-5, "abc", 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keybytes(keybits(c.level, passwordchars(c.pass))), c.bytes) << c.level << " " << c.pass;
    EXPECT_EQ(levelname(-1), "Variable");
    EXPECT_EQ(levelname(4), "Extreme");
}

} // namespace
