// Saves under hostile conditions: a process killed in the middle of a save
// and a disk that fills up. Both need processes and resource limits, so this
// file talks to POSIX directly.

#include "fenncore/files/fileaccess.h"

#include "fenncore/platform/platformclock.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/platform/platformrandom.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The names in the folder other than `keep`.
std::vector<std::string> othernames(const testfolder& dir, const std::string& keep) {
    std::vector<std::string> out;
    std::istringstream names(dir.listing());
    for (std::string n; names >> n;)
        if (n != keep) out.push_back(n);
    return out;
}

// The whole file; a plain read keeps the hundred rounds fast.
std::string wholefile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::string out(static_cast<size_t>(std::filesystem::file_size(name)), '\0');
    in.read(out.data(), static_cast<std::streamsize>(out.size()));
    return out;
}

} // namespace

TEST(savecrash, KilledSaveLeavesOldOrNewContentWhole) {
    testfolder dir;
    const std::string target = dir.file("data.bin");
    const std::string oldcontent(3 * 1024 * 1024, 'o');
    const std::string newcontent(2 * 1024 * 1024 + 7, 'n');
    dir.write("data.bin", oldcontent);
    tstr8* oldbuf = str8newtext(oldcontent);
    tstr8* newbuf = str8newtext(newcontent);

    int sawold = 0;
    int sawnew = 0;
    for (int round = 0; round < 100; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two contents in turn until it is killed.
            std::string message;
            for (int i = 0;; ++i) savefile(target, (i % 2 == 0) ? newbuf : oldbuf, message);
        }
        platformsleep(static_cast<int32_t>(platformrandom(31)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the saving child died by itself";

        const std::string now = wholefile(target);
        ASSERT_TRUE(now == oldcontent || now == newcontent)
            << "round " << round << ": " << now.size() << " bytes of neither content";
        (now == oldcontent ? sawold : sawnew)++;
        // The save that was killed may leave its own temporary behind; the
        // ones before it were removed by the saves that followed.
        const std::vector<std::string> others = othernames(dir, "data.bin");
        ASSERT_LE(others.size(), 1u) << "round " << round << ": " << dir.listing();
        for (const auto& n : others) EXPECT_TRUE(platformistempname(n)) << n;
    }
    RecordProperty("old", sawold);
    RecordProperty("new", sawnew);

    // The next save clears the orphan away.
    std::string message;
    EXPECT_TRUE(savefile(target, newbuf, message)) << message;
    EXPECT_EQ(dir.listing(), "data.bin");
    str8free(oldbuf);
    str8free(newbuf);
}

TEST(savecrash, FullDiskLeavesTheOldFile) {
    testfolder dir;
    dir.write("target", "old");
    // A file size limit makes the system refuse bytes the way a full disk
    // does; the signal it would raise is ignored so that the call fails.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100000;
    auto* const oldhandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    std::string message;
    const bool saved_ok = savetext(dir.file("target"), std::string(1000000, 'x'), message);

    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldhandler);
    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(message, "Out of disk space");
    EXPECT_EQ(dir.read("target"), "old");
    EXPECT_EQ(dir.listing(), "target");
}
