#include "fenncore/files/strint.h"

#include <gtest/gtest.h>

TEST(strint, readstheframeworkintegerform) {
    struct tcase {
        const char* text;
        int32_t want;
    };
    const tcase cases[] = {
        {"", 0},
        {"abc", 0},
        {"1,000", 1000},
        {"1,024", 1024},
        {"+42", 42},
        {"12ab", 12},
        {"1 2", 1},            // a blank ends the scan
        {"-3", -3},
        {"5-", -5},            // "-" anywhere makes it negative
        {"1-2", -12},
        {"--7", -7},           // more minus signs do not cancel out
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999999", 2147483647},
        {"-99999999999999999999999", -2147483647},
    };
    for (const tcase& c : cases) EXPECT_EQ(strint(c.text), c.want) << '"' << c.text << '"';
}
