#include "fenncore/platform/platformmemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Blocks on both sides of the huge-page threshold: each must be usable over
// its whole size and go back through the matching release (the sanitizer
// builds catch a mismatched or short release); large ones start on a 2 MB
// boundary so the whole block can be backed by huge pages.
TEST(platformmemory, BulkBlocksAreUsableAndLargeOnesAligned) {
    for (const size_t size : {size_t{64}, platformhugesize - 1, platformhugesize, platformhugesize + 12345,
                              size_t{4080000}}) {
        void* block = platformallocbulk(size);
        ASSERT_NE(block, nullptr) << size;
        std::memset(block, 0xA5, size);
        EXPECT_EQ(static_cast<unsigned char*>(block)[size - 1], 0xA5) << size;
        if (size >= platformhugesize) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % platformhugesize, 0u) << size;
        }
        platformfreebulk(block, size);
    }
}
