/*
 * Checks the POSIX helpers for saving through a temporary file. A save creates a temporary beside
 * its target, writes and flushes it, then renames it over the target or discards it. The tests
 * cover the name pattern of temporaries and the removal of orphaned ones. They also cover long
 * target names, permission bits before and after flushing, and the file-name length limit. Results
 * are checked through stat, the handle values and the folder's listing.
 */
#include "fenncore/platform/platformfiles.h"

#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace {

// rfind gives npos without a slash, and npos + 1 is 0, so the whole path comes back.
std::string lastname(const std::string& path) { return path.substr(path.rfind('/') + 1); }

int modeof(const std::string& path) {
    struct stat st {};
    // Keeps the permission bits with setuid, setgid and sticky; -1 when stat fails.
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

} // namespace

TEST(platformfiles, TemporaryNamesFollowTheirPattern) {
    const struct {
        const char* name;
        bool temp;
    } cases[] = {
        {".a.fenn-ABC123", true},      {".data.bin.fenn-z9Z9z9", true}, {"a.fenn-ABC123", false},
        {"..fenn-ABC123", false},      {".a.fenn-ABC12", false},        {".a.fenn-ABC12!", false},
        {".a.fenn_ABC123", false},     {"", false},
    };
    // The accepted names are a dot, a non-empty target name, ".fenn-" and exactly six letters or
    // digits; an empty name, five characters, a '!', '_' for '-' or no leading dot are refused.
    for (const auto& c : cases) EXPECT_EQ(platformistempname(c.name), c.temp) << c.name;
}

TEST(platformfiles, NewTemporarySweepsOnlyOrphansOfItsOwnTarget) {
    testfolder dir;
    const std::string target = dir.file("data.bin");
    std::string livename;
    tfilehandle live = platformcreatetemp(target, livename);
    ASSERT_NE(live, nofile);
    // The temporary is made in the target's own folder.
    EXPECT_EQ(livename.substr(0, livename.rfind('/') + 1), dir.path() + "/");
    EXPECT_EQ(lastname(livename).rfind(".data.bin.fenn-", 0), 0u) << livename;
    EXPECT_TRUE(platformistempname(lastname(livename)));

    // Orphans are files of the pattern that no save holds locked.
    dir.write(".data.bin.fenn-Orphan", "left by a killed save");
    dir.write(".other.bin.fenn-Orphan", "another target's");
    dir.write(".data.bin.fenn-Orph", "not the pattern");

    // The second create removes only the locked-free match of its own target; the live temporary,
    // still open, survives.
    std::string secondname;
    tfilehandle second = platformcreatetemp(target, secondname);
    ASSERT_NE(second, nofile);
    EXPECT_FALSE(dir.exists(".data.bin.fenn-Orphan"));
    EXPECT_TRUE(dir.exists(lastname(livename)));
    EXPECT_TRUE(dir.exists(".other.bin.fenn-Orphan"));
    EXPECT_TRUE(dir.exists(".data.bin.fenn-Orph"));

    platformdiscardtemp(live, livename);
    platformdiscardtemp(second, secondname);
    // Discarding closes the file, sets the handle to nofile and removes the temporary.
    EXPECT_EQ(live, nofile);
    EXPECT_EQ(dir.listing(), ".data.bin.fenn-Orph .other.bin.fenn-Orphan");
}

TEST(platformfiles, LongTargetNamesStillGetATemporary) {
    testfolder dir;
    // By the pattern the temporary name would be 1 + 250 + 6 + 6 = 263 characters, past a 255
    // limit, yet a matching temporary is still made.
    const std::string target = dir.file(std::string(250, 'n'));
    std::string tempname;
    tfilehandle file = platformcreatetemp(target, tempname);
    ASSERT_NE(file, nofile);
    EXPECT_TRUE(platformistempname(lastname(tempname)));
    const char text[] = "content";
    EXPECT_TRUE(platformwriteall(file, text, 7));
    EXPECT_TRUE(platformflushtemp(file));
    // Renaming consumes the handle, setting it to nofile.
    EXPECT_TRUE(platformrenametemp(file, tempname, target));
    EXPECT_EQ(file, nofile);
    EXPECT_EQ(dir.read(std::string(250, 'n')), "content");
    EXPECT_EQ(dir.listing(), std::string(250, 'n'));
}

// A temporary is readable by its owner alone until its content is complete,
// whatever bits the finished file is to have and whatever the umask lets
// through: a save killed half-way (a decrypt's plain bytes) never leaves a
// file that others can read. Flushing gives it its final bits.
TEST(platformfiles, TemporariesStayPrivateUntilTheyAreFlushed) {
    testfolder dir;
    // A umask of 0 lets any bits through, so only the helpers keep the temporary at 0600; it is
    // restored at the end.
    const mode_t oldmask = umask(0);
    for (const int mode : {0600, 0640, 0755, 0444}) {
        const std::string target = dir.file("t" + std::to_string(mode));
        std::string tempname;
        tfilehandle file = platformcreatetemp(target, tempname);
        ASSERT_NE(file, nofile);
        EXPECT_EQ(modeof(tempname), 0600);
        tfilestamp stamp;
        ASSERT_TRUE(platformstampfile(file, stamp));
        EXPECT_EQ(stamp.mode, 0600);
        EXPECT_EQ(stamp.links, 1);
        // The flush sets the final bits and the modification time, given in nanoseconds.
        EXPECT_TRUE(platformflushtemp(file, mode, 1234567890123456789));
        EXPECT_EQ(modeof(tempname), mode);
        EXPECT_TRUE(platformrenametemp(file, tempname, target));
        tfilestamp done;
        ASSERT_TRUE(platformstampname(target, done));
        EXPECT_EQ(done.mode, mode);
        EXPECT_EQ(done.mtimens, 1234567890123456789);
        // The inode is the same, so the rename moved the temporary itself into place.
        EXPECT_EQ(done.inode, stamp.inode);
        EXPECT_TRUE(done.unchanged(done));
    }
    // Without a mode a file gets 0644 less the umask, and a file it replaces
    // lends it nothing.
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        umask(mask);
        const std::string target = dir.file("open");
        std::FILE* f = std::fopen(target.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        // The replaced file's 0777 is not taken over: 0644 less 022 is 0644, less 077 is 0600.
        ASSERT_EQ(chmod(target.c_str(), 0777), 0);
        std::string tempname;
        tfilehandle file = platformcreatetemp(target, tempname);
        ASSERT_NE(file, nofile);
        EXPECT_EQ(modeof(tempname), 0600);
        EXPECT_TRUE(platformflushtemp(file));
        EXPECT_TRUE(platformrenametemp(file, tempname, target));
        EXPECT_EQ(modeof(target), static_cast<int>(0644 & ~mask));
    }
    umask(oldmask);
}

TEST(platformfiles, NameLimitComesFromTheFileSystem) {
    testfolder dir;
    // 14 is the smallest name limit POSIX allows.
    EXPECT_GE(platformnamemax(dir.path()), 14);
    // A folder that does not exist falls back to 255.
    EXPECT_EQ(platformnamemax(dir.file("no such folder")), 255);
}
