#include "fenncore/data/thashtable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(thashtable, StoresAndFindsPairs) {
    auto h = std::make_unique<thashtable>();
    for (int32_t key : {0, 1, 4096, 0xFFFFE, 123456}) EXPECT_EQ(h->find(key), -1) << key;

    EXPECT_TRUE(h->add(0x12345, 0xABC));
    EXPECT_EQ(h->slots[thashtable::homeslot(0x12345)], 0x12345u * 4096 + 0xABC);
    EXPECT_EQ(h->find(0x12345), 0xABC);
    EXPECT_TRUE(h->add(0, 0));
    EXPECT_EQ(h->find(0), 0);
    EXPECT_EQ(h->find(0x12346), -1);

    // A second pair with the same key lands further along; find answers the
    // first.
    EXPECT_TRUE(h->add(0x12345, 7));
    EXPECT_EQ(h->find(0x12345), 0xABC);

    // Keys must fit in 20 bits, and all-ones marks an empty slot.
    EXPECT_FALSE(h->add(0xFFFFF, 1));
    EXPECT_FALSE(h->add(0x100000, 1));
    EXPECT_FALSE(h->add(-1, 1));
    EXPECT_EQ(h->find(0xFFFFF), -1);

    h->reset();
    EXPECT_EQ(h->find(0x12345), -1);
    EXPECT_EQ(h->find(0), -1);
}

TEST(thashtable, ProbeSequenceWraps) {
    struct {
        int32_t from, to;
    } steps[] = {
        {1, 2}, {4004, 8008}, {4005, 1}, {8008, 8007}, {0, 8008}, {6000, 3991},
    };
    for (const auto& s : steps) EXPECT_EQ(thashtable::nextslot(s.from), s.to) << s.from;
    EXPECT_EQ(thashtable::homeslot(0x12345), (0x12345 ^ (0x12345 / 16)) % 8009);

    // Fill the whole probe cycle through one home slot with keys whose home
    // slots lie on that cycle, so they all collide along it. Every one must
    // be found again, and once the cycle is full add must give up rather
    // than spin.
    const int32_t home = thashtable::homeslot(1000);
    ASSERT_NE(home, 0);
    std::vector<bool> oncycle(thashtable::slotcount, false);
    for (int32_t i = home; !oncycle[i]; i = thashtable::nextslot(i)) oncycle[i] = true;
    std::vector<int32_t> keys;
    for (int32_t k = 0; k < 0xFFFFF && keys.size() < 4100; ++k) {
        if (oncycle[thashtable::homeslot(k)]) keys.push_back(k);
    }
    auto h = std::make_unique<thashtable>();
    int32_t stored = 0;
    for (size_t n = 0; n < keys.size(); ++n) {
        if (!h->add(keys[n], static_cast<int32_t>(n % 4096))) break;
        ++stored;
    }
    EXPECT_EQ(stored, 4004) << "doubling modulo 8009 visits 4004 slots";
    for (int32_t n = 0; n < stored; ++n) ASSERT_EQ(h->find(keys[n]), n % 4096) << n;
    EXPECT_EQ(h->find(keys[stored]), -1);
    EXPECT_FALSE(h->add(keys[stored + 1], 1));

    // A key from another cycle still finds room.
    int32_t other = 0;
    while (oncycle[thashtable::homeslot(other)] || thashtable::homeslot(other) == 0) ++other;
    EXPECT_TRUE(h->add(other, 5));
    EXPECT_EQ(h->find(other), 5);
}

} // namespace
