/*
 * Tests the guard that lets only one copy of a program run per folder and name. The first copy to
 * claim becomes the first and listens on a socket file that only its owner may use, in a folder
 * closed to everyone else. Each later claim becomes a second copy, and its text reaches the first
 * only while the first calls receive. A later copy gives up when the first does not answer, and a
 * first copy that has ended leaves the name free again.
 */
#include "fenncore/platform/tplatforminstance.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

TEST(tplatforminstance, ALaterCopyHandsItsRequestToTheFirst) {
    testfolder folder;
    const std::string where = folder.path() + "/";
    tplatforminstance first;
    ASSERT_EQ(first.claim(where, "prog"), tplatforminstance::tclaim::first);
    ASSERT_TRUE(first.listening());
    struct stat st{};
    ASSERT_EQ(stat((where + "prog.sock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(where.c_str(), &st), 0);
    // Only the group and other bits of the folder are checked, so the owner's own rights may be
    // anything.
    EXPECT_EQ(st.st_mode & 077, 0u);

    // The first copy answers from its own loop while the later one waits.
    std::vector<std::string> received;
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        // The thread stops after two messages or once stop is set; received is read by the test
        // only after join.
        while (!stop && received.size() < 2)
            for (std::string& m : first.receive()) received.push_back(std::move(m));
    });
    tplatforminstance second;
    EXPECT_EQ(second.claim(where, "prog"), tplatforminstance::tclaim::second);
    // The text holds a tab, a space and a newline, so it must arrive whole, with its separators
    // kept.
    const std::string oddpath = "raise\t/tmp/a b\nc";
    EXPECT_TRUE(second.tellfirst(oddpath, 2000));
    tplatforminstance third;
    EXPECT_EQ(third.claim(where, "prog"), tplatforminstance::tclaim::second);
    EXPECT_TRUE(third.tellfirst("raise\t", 2000));
    stop = true;
    loop.join();
    // The messages arrive in the order the later copies sent them.
    EXPECT_EQ(received, (std::vector<std::string>{oddpath, "raise\t"}));
}

TEST(tplatforminstance, AFirstCopyThatDoesNotAnswerIsGivenUpOnAndAnEndedOneFreesTheFolder) {
    testfolder folder;
    const std::string where = folder.path() + "/";
    {
        tplatforminstance first;
        ASSERT_EQ(first.claim(where, "prog"), tplatforminstance::tclaim::first);
        tplatforminstance second;
        ASSERT_EQ(second.claim(where, "prog"), tplatforminstance::tclaim::second);
        // Nobody calls receive: the later copy stops waiting after its time.
        EXPECT_FALSE(second.tellfirst("raise\t", 300));
    }
    tplatforminstance next;
    EXPECT_EQ(next.claim(where, "prog"), tplatforminstance::tclaim::first);
    // A folder where the lock file cannot be made runs the copy alone.
    tplatforminstance nowhere;
    // The missing subfolder is never created, so no lock file can be made in it.
    EXPECT_EQ(nowhere.claim(where + "missing/", "prog"), tplatforminstance::tclaim::unguarded);
}
