#include "fenncore/data/textformat.h"

#include <gtest/gtest.h>

namespace {

TEST(textformat, PercentAndSizeTexts) {
    struct {
        double done, total;
        const char* want;
    } percents[] = {
        {1, 1, "100.00%"}, {0, 5, "0.00%"}, {4567, 10000, "45.67%"}, {2, 3, "66.66%"},
        {29, 100, "29.00%"}, {-3, 10, "0.00%"}, {30, 10, "100.00%"}, {1, 0, "0.00%"},
    };
    for (const auto& c : percents) EXPECT_EQ(percenttext(c.done, c.total), c.want) << c.done << "/" << c.total;

    struct {
        int64_t bytes;
        const char* want;
    } sizes[] = {
        {0, "0 B"}, {999, "999 B"}, {1000, "1.00 KB"}, {1100, "1.10 KB"}, {999999, "999.99 KB"},
        {1000000, "1.00 MB"}, {45678901, "45.67 MB"}, {1234567890123, "1,234.56 GB"},
    };
    for (const auto& c : sizes) EXPECT_EQ(sizetext(c.bytes), c.want) << c.bytes;
}

} // namespace
