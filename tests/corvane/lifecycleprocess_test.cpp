// The desktop program as a process, as the session sees it: a second start
// on the same settings, the signals of logout and shutdown, and a first copy
// that does not answer. Needs a display (the test command provides one).
#include "tests/support/childprocess.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string readall(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int64_t nowms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A copy of the program in its own folder, so that its settings (kept
// beside it) and its claim on them belong to this test alone.
class lifecycletest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
        namespace fs = std::filesystem;
        fs::create_directories(folder.file("prog"));
        fs::copy_file(CORVANE_BINARY, program());
        for (const char* name : {"one", "two", "three"}) fs::create_directories(folder.file(name));
    }
    std::string program() const { return folder.file("prog/corvane"); }
    std::string settings() const { return folder.file("prog/Tarnwell Works/settings/prg-corvane.ini"); }

    // Starts a copy on `path`; true once it showed its first frame.
    bool startwindow(childprocess& child, const std::string& path, const std::string& frame) {
        setenv("CORVANE_SNAPSHOT", frame.c_str(), 1);
        const bool started = child.start({program(), path}, "");
        unsetenv("CORVANE_SNAPSHOT");
        for (int i = 0; started && i < 200; ++i) {
            if (std::filesystem::exists(frame)) return true;
            sleepmicroseconds(50000);
        }
        return false;
    }
    // Sends the signal and answers the exit status; `ms` how long the end took.
    static int endwith(childprocess& child, int number, int64_t& ms) {
        const int64_t start = nowms();
        child.signal(number);
        const int status = child.wait(5000);
        ms = nowms() - start;
        return status;
    }

    testfolder folder;
};

} // namespace

TEST_F(lifecycletest, ASecondStartHandsItsPathToTheFirstAndSignalsEndCleanly) {
    struct tcase {
        int signal;
        const char* asked;
    };
    for (const tcase& c : {tcase{SIGTERM, "two"}, tcase{SIGHUP, "three"}}) {
        childprocess first;
        ASSERT_TRUE(startwindow(first, folder.file("one"), folder.file(std::string("first-") + c.asked + ".png")));
        // The later start comes and goes at once; the first copy opens its
        // path in the current panel.
        childprocess second;
        const int64_t start = nowms();
        ASSERT_TRUE(second.start({program(), folder.file(c.asked)}, ""));
        EXPECT_EQ(second.wait(5000), 0) << c.signal;
        EXPECT_LT(nowms() - start, 3000);
        sleepmicroseconds(800000);
        // Logout: no question, the settings saved (with the folder the
        // second start asked for), exit status 0 within a second.
        int64_t ms = 0;
        EXPECT_EQ(endwith(first, c.signal, ms), 0) << c.signal;
        EXPECT_LT(ms, 1000) << c.signal;
        const std::string saved = readall(settings());
        EXPECT_NE(saved.find("folder0: " + folder.file(c.asked) + "/\r\n"), std::string::npos) << saved;
    }
}

TEST_F(lifecycletest, AFirstCopyThatDoesNotAnswerLeavesTheSecondReadOnly) {
    childprocess first;
    ASSERT_TRUE(startwindow(first, folder.file("one"), folder.file("first.png")));
    first.signal(SIGSTOP);
    const std::string before = readall(settings());
    childprocess second;
    const bool shown = startwindow(second, folder.file("two"), folder.file("second.png"));
    first.signal(SIGCONT);
    ASSERT_TRUE(shown);
    int64_t ms = 0;
    EXPECT_EQ(endwith(second, SIGTERM, ms), 0);
    EXPECT_EQ(readall(settings()), before);
    EXPECT_EQ(endwith(first, SIGTERM, ms), 0);
}
