#pragma once

#include "fenncore/platform/platformclock.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/ttimerregistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// The loop tests run on a fake clock: the tick source reads `fakeloop::tick`
// and the loop's sleeper advances it instead of sleeping, recording each
// sleep. Every test starts from a fresh loop with an empty timer registry.
namespace fakeloop {

inline uint32_t tick = 0;
inline std::vector<int32_t> sleeps;

inline uint32_t readtick() { return tick; }
inline void fakesleep(int32_t ms) {
    sleeps.push_back(ms);
    tick += static_cast<uint32_t>(ms);
}

} // namespace fakeloop

class loopfixture : public ::testing::Test {
protected:
    void SetUp() override {
        platformsettickcounter(fakeloop::readtick);
        msclockreset();
        fakeloop::tick = 1000;
        fakeloop::sleeps.clear();
        setloopsleeper(fakeloop::fakesleep);
        setplatformdriver(nullptr);
        seteventdispatcher(nullptr, nullptr);
        setschedulerhooks({});
        timerregistry().clear();
        beginloop();
    }
    void TearDown() override {
        timerregistry().clear();
        setschedulerhooks({});
        seteventdispatcher(nullptr, nullptr);
        setplatformdriver(nullptr);
        setloopsleeper(nullptr);
        platformsettickcounter(nullptr);
        msclockreset();
    }

    // One scheduler pass at each millisecond from now up to `until`.
    static void passuntil(uint32_t until) {
        for (; fakeloop::tick <= until; ++fakeloop::tick) schedulerpass();
    }
};
