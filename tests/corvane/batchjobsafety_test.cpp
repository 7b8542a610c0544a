#include "corvane/tbatchjob.h"
#include "tests/corvane/jobrunner.h"
#include "tests/support/childprocess.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// How the job treats what surrounds a file's bytes: its permission bits and
// time, other names of it, writes made to it while it is worked on, names
// that only a file system allows, and files that only claim to be sealed.

namespace {

const std::string password = "correct horse";

tjobentry entryfor(const testfolder& dir, const std::string& name) {
    tjobentry e;
    e.path = dir.file(name);
    struct stat st {};
    e.size = stat(e.path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    return e;
}

// Runs the job over the named files; the log comes without its header.
std::string run(tbatchjob& job, const testfolder& dir, const std::vector<std::string>& names, bool encrypt) {
    std::vector<tjobentry> entries;
    for (const auto& n : names) entries.push_back(entryfor(dir, n));
    return runjob(job, entries, encrypt, password);
}

struct stat statof(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

int modeof(const std::string& path) { return static_cast<int>(statof(path).st_mode & 07777); }

// The largest resident size this process has had, in bytes.
int64_t peakmemory() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<int64_t>(u.ru_maxrss) * 1024;
}

TEST(batchjobsafety, TargetsTakeTheSourcesModeAndTimeFromTheStart) {
    testfolder dir;
    // Under a permissive umask a file created with the usual bits would be
    // world-writable; the target must still have exactly its source's.
    const mode_t oldmask = umask(0);
    const timespec when[2] = {{1500000000, 123456789}, {1500000000, 123456789}};
    for (const int mode : {0600, 0640, 0755, 0400}) {
        const std::string name = "m" + std::to_string(mode) + ".txt";
        dir.write(name, "private " + name);
        ASSERT_EQ(chmod(dir.file(name).c_str(), static_cast<mode_t>(mode)), 0);
        ASSERT_EQ(utimensat(AT_FDCWD, dir.file(name).c_str(), when, 0), 0);

        tbatchjob job;
        int seenmode = -1;
        job.onsaved = [&](const std::string& target) { seenmode = modeof(target); };
        EXPECT_EQ(run(job, dir, {name}, true), "Encrypted: " + name + "\n");
        EXPECT_EQ(seenmode, mode) << name;
        EXPECT_EQ(modeof(dir.file(name + ".vrex")), mode) << name;
        EXPECT_EQ(statof(dir.file(name + ".vrex")).st_mtim.tv_sec, 1500000000);
        EXPECT_EQ(statof(dir.file(name + ".vrex")).st_mtim.tv_nsec, 123456789);

        EXPECT_EQ(run(job, dir, {name + ".vrex"}, false), "Decrypted: " + name + ".vrex\n");
        EXPECT_EQ(seenmode, mode) << name;
        EXPECT_EQ(modeof(dir.file(name)), mode) << name;
        EXPECT_EQ(statof(dir.file(name)).st_mtim.tv_nsec, 123456789);
        EXPECT_EQ(dir.read(name), "private " + name);
    }
    umask(oldmask);
}

// A file of the target's name that somebody else planted is left exactly as
// it is, its owner and bits included, in both directions.
TEST(batchjobsafety, APlantedTargetIsLeftAsItIs) {
    testfolder dir;
    dir.write("a.txt", "secret");
    ASSERT_EQ(chmod(dir.file("a.txt").c_str(), 0600), 0);
    dir.write("b.txt", "to seal");
    tbatchjob job;
    ASSERT_EQ(run(job, dir, {"b.txt"}, true), "Encrypted: b.txt\n");
    // Planted by somebody else, readable by everybody.
    dir.write("a.txt.vrex", "planted");
    dir.write("b.txt", "planted plain");
    const bool asroot = runningasroot();
    for (const char* planted : {"a.txt.vrex", "b.txt"}) {
        ASSERT_EQ(chmod(dir.file(planted).c_str(), 0666), 0);
        if (asroot) {
            ASSERT_EQ(chown(dir.file(planted).c_str(), 65534, 65534), 0);
        }
    }
    EXPECT_EQ(run(job, dir, {"a.txt"}, true), "Skipped: a.txt (a.txt.vrex already exists)\n");
    EXPECT_EQ(run(job, dir, {"b.txt.vrex"}, false), "Skipped: b.txt.vrex (b.txt already exists)\n");
    for (const char* planted : {"a.txt.vrex", "b.txt"}) {
        EXPECT_EQ(modeof(dir.file(planted)), 0666);
        EXPECT_EQ(statof(dir.file(planted)).st_uid, asroot ? 65534u : geteuid());
    }
    EXPECT_EQ(dir.read("a.txt.vrex"), "planted");
    EXPECT_EQ(dir.read("b.txt"), "planted plain");
    EXPECT_EQ(dir.read("a.txt"), "secret");
}

// The source stays and the target the job made goes: a stale .vrex left
// beside a newer plain file could later be opened over it.
TEST(batchjobsafety, ASourceWrittenDuringTheRunIsKeptAndTheTargetGoes) {
    testfolder dir;
    dir.write("log.txt", "first line\n");
    tbatchjob job;
    job.onsaved = [&](const std::string&) {
        std::FILE* f = std::fopen(dir.file("log.txt").c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::fputs("appended meanwhile\n", f);
        std::fclose(f);
    };
    EXPECT_EQ(run(job, dir, {"log.txt"}, true), "File changed: log.txt\n");
    EXPECT_EQ(job.failedcount, 1);
    EXPECT_EQ(dir.listing(), "log.txt");
    EXPECT_EQ(dir.read("log.txt"), "first line\nappended meanwhile\n");

    // The same when the sealed file is rewritten while it is opened; a
    // rewrite of the same size is told apart by its time.
    job.onsaved = nullptr;
    ASSERT_EQ(run(job, dir, {"log.txt"}, true), "Encrypted: log.txt\n");
    const std::string sealed = dir.read("log.txt.vrex");
    job.onsaved = [&](const std::string&) {
        const timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 1}};
        ASSERT_EQ(utimensat(AT_FDCWD, dir.file("log.txt.vrex").c_str(), later, 0), 0);
    };
    EXPECT_EQ(run(job, dir, {"log.txt.vrex"}, false), "File changed: log.txt.vrex\n");
    EXPECT_EQ(dir.listing(), "log.txt.vrex");
    EXPECT_EQ(dir.read("log.txt.vrex"), sealed);
}

TEST(batchjobsafety, AnotherHardLinkIsWarnedAbout) {
    testfolder dir;
    dir.write("a.txt", "shared");
    ASSERT_EQ(link(dir.file("a.txt").c_str(), dir.file("b.txt").c_str()), 0);
    ASSERT_EQ(link(dir.file("a.txt").c_str(), dir.file("c.txt").c_str()), 0);
    dir.write("d.txt", "alone");
    tbatchjob job;
    EXPECT_EQ(run(job, dir, {"a.txt", "d.txt"}, true),
              "Encrypted: a.txt\nWarning: a.txt has 3 hard links; the plain content stays under the other 2 names\n"
              "Encrypted: d.txt\n");
    ASSERT_EQ(job.warnings.size(), 1u);
    EXPECT_EQ(job.donecount, 2);

    // Shown apart, the warning stays out of the log.
    job.warningsapart = true;
    EXPECT_EQ(run(job, dir, {"b.txt"}, true), "Encrypted: b.txt\n");
    ASSERT_EQ(job.warnings.size(), 1u);
    EXPECT_EQ(job.warnings[0], "Warning: b.txt has 2 hard links; the plain content stays under the other name");
}

TEST(batchjobsafety, AnyNameTheFileSystemTakesRoundTrips) {
    testfolder dir;
    const std::vector<std::string> names = {"a:b.txt",  "why?.txt", "<tag>.txt", "pipe|d.txt", "back\\slash.txt",
                                            "star*.txt", "x..\\y",   "c:\\dos",   "tab\tand\nline.txt", "tab\\tand\\nline.txt",
                                            "rlo\xE2\x80\xAEtxt.exe", "bad\xFF.txt"};
    for (const auto& n : names) dir.write(n, "content of " + n);
    tbatchjob job;
    const std::string log = run(job, dir, names, true);
    EXPECT_EQ(job.donecount, static_cast<int32_t>(names.size())) << log;
    // Control characters are escaped, so every entry stays one line, and a
    // backslash is escaped too, so a real newline and "\n" typed as two
    // characters read differently. A right-to-left override cannot turn the
    // name round and a byte that is not UTF-8 shows as its value.
    EXPECT_NE(log.find("Encrypted: tab\\tand\\nline.txt\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Encrypted: tab\\\\tand\\\\nline.txt\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Encrypted: back\\\\slash.txt\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Encrypted: rlo\\u202etxt.exe\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Encrypted: bad\\xff.txt\n"), std::string::npos) << log;

    std::vector<std::string> sealed;
    for (const auto& n : names) sealed.push_back(n + ".vrex");
    run(job, dir, sealed, false);
    EXPECT_EQ(job.donecount, static_cast<int32_t>(names.size()));
    for (const auto& n : names) EXPECT_EQ(dir.read(n), "content of " + n);
}

TEST(batchjobsafety, ATargetNameTooLongForTheFileSystemSaysSo) {
    testfolder dir;
    for (const size_t length : {size_t{251}, size_t{255}}) {
        const std::string name(length, 'n');
        dir.write(name, "long");
        tbatchjob job;
        EXPECT_EQ(run(job, dir, {name}, true), "Name too long: " + name + ".vrex\n");
        EXPECT_TRUE(dir.exists(name));
        std::remove(dir.file(name).c_str());
    }
    // 250 bytes leave room for the extension.
    const std::string fits(250, 'f');
    dir.write(fits, "fits");
    tbatchjob job;
    EXPECT_EQ(run(job, dir, {fits}, true), "Encrypted: " + fits + "\n");
    EXPECT_EQ(dir.listing(), fits + ".vrex");
}

// A large file that only claims to be sealed is refused from its first bytes:
// the job must neither read it whole nor take memory for it.
TEST(batchjobsafety, LargeJunkIsRefusedFromItsHeader) {
    testfolder dir;
    constexpr off_t gigabyte = off_t{1} << 30;
    struct {
        const char* name;
        std::string head;
        const char* line;
    } cases[] = {
        {"junk.vrex", "no layout here", "Unknown format: junk.vrex"},
        // A real layout whose length field says 100 bytes.
        {"long.vrex", std::string("TBT4\x05\x00\x10\x00\x00\x64\x00\x00\x00\x3c\x00", 15), "Data corrupt: long.vrex"},
        {"short.vrex", std::string("TBT4\x05\x00\x10\x00\x00\x00\x00\x00\x7f\x3c\x00", 15), "Data corrupt: short.vrex"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file(c.name);
        dir.write(c.name, c.head);
        // The last case stays small: its length field asks for far more.
        if (std::string(c.name) != "short.vrex") {
            ASSERT_EQ(truncate(path.c_str(), gigabyte), 0);
        }
        const int rc = runforked([&] {
            const int64_t before = peakmemory();
            tbatchjob job;
            const bool ok = run(job, dir, {c.name}, false) == std::string(c.line) + "\n";
            return !ok ? 1 : (peakmemory() - before > (int64_t{64} << 20) ? 2 : 0);
        });
        EXPECT_EQ(rc, 0) << c.name << " (1: wrong line, 2: memory grew)";
        EXPECT_EQ(static_cast<off_t>(statof(path).st_size), std::string(c.name) == "short.vrex" ? 15 : gigabyte);
        std::remove(path.c_str());
    }
}

} // namespace
