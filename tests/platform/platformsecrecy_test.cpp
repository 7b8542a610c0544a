#include "fenncore/platform/platformsecrecy.h"

#include "tests/support/childprocess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/prctl.h>

namespace {

// The soft and hard limits of one line of /proc/self/limits, as "soft hard".
std::string limitof(const std::string& name) {
    std::ifstream in("/proc/self/limits");
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size(), name) != 0) continue;
        std::istringstream fields(line.substr(name.size()));
        std::string soft, hard;
        fields >> soft >> hard;
        return soft + " " + hard;
    }
    return "";
}

} // namespace

TEST(platformsecrecy, CoreDumpsAreSwitchedOff) {
    // In a copy of the test process, so the test program itself keeps its
    // cores for debugging.
    const int rc = runforked([] {
        if (!platformnocoredumps()) return 1;
        if (prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) != 0) return 2;
        return limitof("Max core file size") == "0 0" ? 0 : 3;
    });
    EXPECT_EQ(rc, 0) << "1: the call failed, 2: still dumpable, 3: core limit not 0";
}

TEST(platformsecrecy, WipedBlocksHoldZerosAndLockingIsHarmless) {
    std::string secret = "a secret that must go";
    const size_t n = secret.size();
    platformlockmemory(secret.data(), n);
    platformwipebytes(secret.data(), n);
    EXPECT_EQ(secret, std::string(n, '\0'));
    platformunlockmemory(secret.data(), n);
    platformwipebytes(nullptr, 10);
    EXPECT_FALSE(platformlockmemory(nullptr, 10));
}
