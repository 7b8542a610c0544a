#include "fenncore/data/tstr8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

// Buffers carry plain text; a block that one buffer lets go of must not show
// its bytes to the next buffer that is handed the same block.
TEST(tstr8wipe, AKeptBlockReachesTheNextBufferWiped) {
    constexpr int32_t mb = 1 << 20;
    tstr8* plain = str8new();
    ASSERT_TRUE(plain->setlen(9 * mb));
    std::memset(plain->memory, 'p', static_cast<size_t>(plain->len));
    const uint8_t* block = plain->memory;
    str8free(plain);
    ASSERT_GE(str8sparebytes(), 9 * mb);

    tstr8* next = str8new();
    ASSERT_TRUE(next->setcapacity(9 * mb, false));
    ASSERT_EQ(next->memory, block);
    EXPECT_EQ(std::count(next->memory, next->memory + next->capacity, 'p'), 0);
    str8free(next);
    str8releasespare();
}
