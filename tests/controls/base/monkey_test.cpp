#include "tests/system/guifixture.h"

#include <random>

// Ten thousand random pointer, key, wheel, resize and drop inputs against a
// window system holding nested controls, floating and modal windows, some of
// which are freed and made again along the way. Nothing may crash, the
// registry must stay consistent and every control must be freed at the end.
using tmonkey = guifixture;

TEST_F(tmonkey, TenThousandRandomInputsLeaveAConsistentSystem) {
    const int64_t livebefore = tbasiccontrol::livecount() - 1;   // the base window
    std::mt19937 random(20240607);
    auto pick = [&](int32_t n) { return static_cast<int32_t>(random() % static_cast<uint32_t>(n)); };
    auto build = [&]() {
        auto* w = addwindow(2 + pick(3), {pick(300), pick(200), pick(300) + 60, pick(200) + 60});
        w->resizable = pick(2) == 0;
        w->closeonescape = true;
        w->closeonenter = pick(2) == 0;
        for (int i = 0; i < 3; ++i) {
            auto* c = addprobe(w, "c", {w->bounds().left + pick(40), w->bounds().top + pick(40), 0, 0});
            c->setrect(pick(40), pick(40), 10 + pick(40), 10 + pick(30));
            c->menuenabled = pick(2) == 0;
            c->accepts = pick(2) == 0;
        }
        return w;
    };
    for (int i = 0; i < 20; ++i) addprobe(base, "b", {pick(380), pick(280), 0, 0})->setrect(pick(380), pick(280), 20, 20);
    std::vector<tbasiccontrol*> windows{build(), build()};
    const tplatformkey keys[] = {pkenter, pkescape, pktab, pkleft, pkdown, pkdelete, pkf1, static_cast<tplatformkey>('A'), pkshift};
    for (int step = 0; step < 10000; ++step) {
        const int32_t x = pick(440) - 20;
        const int32_t y = pick(340) - 20;
        switch (pick(12)) {
        case 0: driver.press(x, y, 1 + pick(3)); break;
        case 1: driver.release(x, y, 1 + pick(3)); break;
        case 2:
        case 3:
        case 4: driver.move(x, y); break;
        case 5: driver.key(keys[pick(9)], static_cast<uint32_t>(pick(8))); break;
        case 6: driver.character(static_cast<uint32_t>(pick(300))); break;
        case 7: driver.wheel(pick(721) - 360); break;
        case 8:
            if (pick(20) == 0) driver.resize(200 + pick(300), 150 + pick(250));
            break;
        case 9:
            if (pick(10) == 0 && !windows.empty()) {
                const int32_t i = pick(static_cast<int32_t>(windows.size()));
                delete windows[i];
                windows.erase(windows.begin() + i);
            } else if (windows.size() < 8) {
                windows.push_back(build());
            }
            break;
        case 10: driver.drop({"/tmp/x"}, x, y); break;
        default: advance(static_cast<uint32_t>(pick(400))); break;
        }
        pump();
    }
    // Every registered control is reachable from an owner list.
    int32_t owned = 0;
    for (int32_t i = 0; i < sys->controlcount(); ++i) {
        tbasiccontrol* c = sys->controlat(i);
        if (c == nullptr) continue;
        ++owned;
        EXPECT_EQ(c->slot, i);
        if (c->parent() != nullptr) {
            EXPECT_EQ(c->parent()->slot, c->parentslot);
        } else {
            EXPECT_TRUE(sys->owned().contains(i));
        }
    }
    EXPECT_EQ(owned, tbasiccontrol::livecount() - livebefore);
    sys.reset();
    EXPECT_EQ(tbasiccontrol::livecount(), livebefore);
}
