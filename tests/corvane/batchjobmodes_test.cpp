#include "corvane/tbatchjob.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/system/taskreport.h"
#include "tests/corvane/jobrunner.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The job's test mode, its walk through selected folders and its work on
// many small files in groups.

namespace {

const std::string password = "correct horse";

tjobentry folderentry(const testfolder& dir, const std::string& name) {
    tjobentry e;
    e.path = dir.file(name);
    e.region = tjobregion::folder;
    return e;
}

// What the system says about a file that a test of it must leave as it
// was: the inode behind the name, the size and the times. Looked at without
// reading the file, which would touch its read time.
std::string fingerprint(const testfolder& dir, const std::string& name) {
    struct stat st {};
    if (stat(dir.file(name).c_str(), &st) != 0) return "missing";
    auto ns = [](const timespec& t) { return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec); };
    return std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " + ns(st.st_atim) + " " +
           ns(st.st_mtim) + " " + ns(st.st_ctim);
}

// Records the percent the job shows for each entry it starts.
class percentsink : public ttasksink {
public:
    void updatetask(const std::string& title, double p) override {
        if (title != "*" && (seen.empty() || seen.back() != p)) seen.push_back(p);
    }
    void setstatusline(int32_t, const std::string&) override {}
    void refreshtask() override {}
    bool taskcancelled() override { return false; }
    double taskpercent() const override { return 0; }
    std::vector<double> seen;
};

} // namespace

TEST(batchjobmodes, ATestOpensEachFileInMemoryAndChangesNothing) {
    testfolder dir;
    dir.write("a.txt", "alpha alpha alpha");
    dir.write("b.txt", std::string(200000, 'b'));
    tbatchjob job;
    runjob(job, {fileentry(dir, "a.txt"), fileentry(dir, "b.txt")}, true, password);
    runjob(job, {fileentry(dir, "a.txt.vrex")}, true, password);  // skipped: already encrypted
    dir.write("c.txt", "other");
    runjob(job, {fileentry(dir, "c.txt")}, true, "another password");
    // A content whose last byte is neither trailer: it opens, but is damaged.
    tstr8* b = str8newtext("no trailer");
    std::string message;
    ASSERT_TRUE(cryptbuffer(b, password, 60, message, true)) << message;
    dir.write("d.txt.vrex", b->astext());
    str8free(b);
    dir.write("e.txt", "plain");
    const std::vector<std::string> names = {"a.txt.vrex", "b.txt.vrex", "c.txt.vrex", "d.txt.vrex", "e.txt"};
    std::vector<std::string> bytes;
    std::vector<tjobentry> entries;
    for (const std::string& n : names) {
        bytes.push_back(dir.read(n));
        entries.push_back(fileentry(dir, n));
        // A read time older than the last change, so that a read that
        // touches it shows, as the system's "relatime" would touch it.
        const timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.file(n).c_str(), times, 0), 0);
    }
    std::vector<std::string> before;
    for (const std::string& n : names) before.push_back(fingerprint(dir, n));
    const std::string listing = dir.listing();

    tjobsettings s = jobsettings(false, password);
    s.test = true;
    entries.push_back(folderentry(dir, "."));
    entries.back().path = dir.path();
    EXPECT_EQ(runjobwith(job, entries, s),
              "OK: a.txt.vrex\nOK: b.txt.vrex\nAccess Denied: c.txt.vrex\nCorrupted: d.txt.vrex\n"
              "Skipped: e.txt (not encrypted)\nSkipped: " + dir.path().substr(dir.path().rfind('/') + 1) +
                  " (a folder)\n");
    EXPECT_EQ(job.summary(false), "2 OK, 2 skipped, 2 failed");
    EXPECT_EQ(job.savedcount, 0);
    EXPECT_EQ(dir.listing(), listing);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(fingerprint(dir, names[i]), before[i]) << names[i];
        EXPECT_EQ(dir.read(names[i]), bytes[i]) << names[i];
    }
}

TEST(batchjobmodes, SubfoldersAreWalkedDepthFirstAndLinksAreNotEntered) {
    testfolder dir;
    ASSERT_EQ(mkdir(dir.file("outside").c_str(), 0755), 0);
    dir.write("outside/secret.txt", "outside the selection");
    for (const char* sub : {"top", "top/sub", "top/sub/deeper", "top/empty"})
        ASSERT_EQ(mkdir(dir.file(sub).c_str(), 0755), 0);
    dir.write("top/a.txt", "a");
    dir.write("top/sub/b.txt", "b");
    dir.write("top/sub/deeper/c.txt", "c");
    dir.write("top/x.vrex", "already");
    dir.write("top/.x.vrex.fenn-Orphan", "a killed save's temporary");
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("top/link").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("outside/secret.txt").c_str(), dir.file("top/filelink").c_str()), 0);

    tbatchjob job;
    // Without the walk a folder is passed over as before.
    EXPECT_EQ(runjob(job, {folderentry(dir, "top")}, true, password), "Skipped: top (a folder)\n");

    percentsink sink;
    settasksink(&sink);
    tjobsettings s = jobsettings(true, password);
    s.recursive = true;
    const std::string log = runjobwith(job, {folderentry(dir, "top")}, s);
    settasksink(nullptr);
    EXPECT_EQ(log, "Encrypted: a.txt\nSkipped: filelink (a symbolic link)\nSkipped: link (a symbolic link)\n"
                   "Encrypted: sub/b.txt\nEncrypted: sub/deeper/c.txt\nSkipped: x.vrex (already encrypted)\n");
    EXPECT_EQ(dir.read("outside/secret.txt"), "outside the selection");
    EXPECT_FALSE(dir.exists("outside/secret.txt.vrex"));
    EXPECT_FALSE(dir.exists("top/.x.vrex.fenn-Orphan"));
    EXPECT_TRUE(dir.exists("top/sub/deeper/c.txt.vrex"));
    // Six entries were found before the work began: the bar moves by sixths.
    ASSERT_GE(sink.seen.size(), 6u);
    EXPECT_NEAR(sink.seen[1], 100.0 / 6, 0.01);
    EXPECT_NEAR(sink.seen[5], 500.0 / 6, 0.01);

    // Decrypting, the plain files the walk meets are passed over.
    ASSERT_EQ(std::remove(dir.file("top/x.vrex").c_str()), 0);
    dir.write("top/sub/plain.txt", "p");
    s.encrypt = false;
    EXPECT_EQ(runjobwith(job, {folderentry(dir, "top")}, s),
              "Decrypted: a.txt.vrex\nSkipped: filelink (a symbolic link)\nSkipped: link (a symbolic link)\n"
              "Decrypted: sub/b.txt.vrex\nDecrypted: sub/deeper/c.txt.vrex\nSkipped: sub/plain.txt (not encrypted)\n");
    EXPECT_EQ(dir.read("top/sub/deeper/c.txt"), "c");
}

// More files than one group holds, with a file in the middle whose target
// name is taken and one that fails: every other file goes through, each
// line stands where its file stands in the selection, and the way back
// restores every byte.
TEST(batchjobmodes, ManySmallFilesGoThroughInGroupsInTheirOrder) {
    testfolder dir;
    std::vector<tjobentry> plain;
    std::string expected;
    for (int i = 0; i < 150; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        dir.write(name, std::string(static_cast<size_t>(100 + i), static_cast<char>('a' + i % 26)));
        plain.push_back(fileentry(dir, name));
        if (i == 70) {
            dir.write(std::string(name) + ".vrex", "somebody else's");
            expected += "Skipped: f070 (f070.vrex already exists)\n";
        } else if (i == 71) {
            plain.back().path += "-gone";
            expected += "File not found: f071-gone\n";
        } else {
            expected += "Encrypted: " + std::string(name) + "\n";
        }
    }
    tbatchjob job;
    EXPECT_EQ(runjob(job, plain, true, password), expected);
    EXPECT_EQ(job.donecount, 148);
    EXPECT_EQ(dir.read("f070.vrex"), "somebody else's");
    EXPECT_TRUE(dir.exists("f071"));

    std::vector<tjobentry> sealed;
    for (int i = 0; i < 150; ++i) {
        if (i == 70 || i == 71) continue;
        char name[16];
        std::snprintf(name, sizeof name, "f%03d.vrex", i);
        sealed.push_back(fileentry(dir, name));
    }
    runjob(job, sealed, false, password);
    EXPECT_EQ(job.donecount, 148);
    for (int i = 0; i < 150; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", i);
        EXPECT_EQ(dir.read(name), std::string(static_cast<size_t>(100 + i), static_cast<char>('a' + i % 26))) << name;
    }
    EXPECT_EQ(dir.listing().find(".fenn-"), std::string::npos);
}
