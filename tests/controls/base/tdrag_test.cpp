/*
 * Tests tdrag, which turns pointer events into drag steps: track takes each event with the
 * grabbable rectangle, returns started, moved, ended or none, and sets active, while offset
 * measures the pointer against the grab point. The table tests feed a bare tdrag hand-built
 * events, one fresh tracker per case. The fixture tests send real pointer input through the
 * guifixture driver into a knob control, so they also cover how the window system delivers a held
 * drag that leaves the control.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/base/tdrag.h"
#include "fenncore/system/tinput.h"

#include <vector>

namespace {

using tstep = tdrag::tstep;

// Builds a pointer event with the left button (1) and over set by default; the cases pass over as
// false for points outside the control or under another window, and button 0 for events that carry
// no button.
tinput pointer(tinputkind kind, int32_t x, int32_t y, int32_t button = 1, bool over = true) {
    tinput event;
    event.kind = kind;
    event.at = tpoint{x, y};
    event.button = button;
    event.over = over;
    return event;
}

// A control with one grabbable part at 10..19 x 10..19 that logs what its
// drag reports and where the pointer is against the grab.
class knob : public tbasiccontrol {
public:
    using tbasiccontrol::tbasiccontrol;
    tdrag drag;
    std::vector<tstep> steps;
    tpoint offset;

    // Consumes every event and hands each to the tracker with the part rectangle, logging only
    // real steps, so steps holds exactly what the drag reported in order.
    bool input(const tinput& event) override {
        const tstep step = drag.track(event, trect{10, 10, 19, 19});
        if (step != tstep::none) steps.push_back(step);
        // The offset is refreshed only while the drag is active, so after the release it keeps the
        // value from the last move.
        if (drag.active) offset = drag.offset(event);
        return true;
    }
};

} // namespace

TEST(tdragtable, EachEventMovesTheStateAsTheTableSays) {
    struct tevent {
        tinput event;
        tstep step;
        bool active;
    };
    struct tcase {
        const char* name;
        std::vector<tevent> events;
    };
    const trect part{10, 10, 19, 19};
    const tcase cases[] = {
        {"left press on the part starts, drags move, the release ends",
         {{pointer(tinputkind::press, 12, 12), tstep::started, true},
          {pointer(tinputkind::drag, 14, 12), tstep::moved, true},
          {pointer(tinputkind::release, 14, 12), tstep::ended, false}}},
        {"a drag to the same point is no move",
         {{pointer(tinputkind::press, 12, 12), tstep::started, true},
          {pointer(tinputkind::drag, 12, 12), tstep::none, true}}},
        {"the drag goes on beyond the part and the control",
         {{pointer(tinputkind::press, 12, 12), tstep::started, true},
          {pointer(tinputkind::drag, 300, -40, 1, false), tstep::moved, true},
          {pointer(tinputkind::release, 300, -40, 1, false), tstep::ended, false}}},
        {"a press beside the part grabs nothing",
         {{pointer(tinputkind::press, 25, 12), tstep::none, false},
          {pointer(tinputkind::drag, 12, 12), tstep::none, false},
          {pointer(tinputkind::release, 12, 12), tstep::none, false}}},
        {"a press on the part where another window covers it grabs nothing",
         {{pointer(tinputkind::press, 12, 12, 1, false), tstep::none, false}}},
        {"the right button grabs nothing",
         {{pointer(tinputkind::press, 12, 12, 3), tstep::none, false},
          {pointer(tinputkind::drag, 14, 12, 3), tstep::none, false}}},
        {"a press elsewhere drops a drag that missed its release",
         {{pointer(tinputkind::press, 12, 12), tstep::started, true},
          {pointer(tinputkind::press, 40, 40), tstep::none, false}}},
        {"hover, leave and keys leave an active drag alone",
         {{pointer(tinputkind::press, 12, 12), tstep::started, true},
          {pointer(tinputkind::hover, 15, 15, 0), tstep::none, true},
          {pointer(tinputkind::leave, 50, 50, 0, false), tstep::none, true},
          {pointer(tinputkind::key, 0, 0, 0), tstep::none, true}}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tracker per case, so no case inherits a grab from the one before.
        tdrag drag;
        for (size_t i = 0; i < c.events.size(); ++i) {
            SCOPED_TRACE(i);
            const tevent& e = c.events[i];
            EXPECT_EQ(drag.track(e.event, part), e.step);
            EXPECT_EQ(drag.active, e.active);
        }
    }
}

TEST(tdragtable, OffsetCountsFromTheGrabAndCancelDrops) {
    tdrag drag;
    // Grabs at 12,15; the move to 30,5 then gives 30 - 12 = 18 and 5 - 15 = -10.
    drag.track(pointer(tinputkind::press, 12, 15), trect{10, 10, 19, 19});
    const tinput moved = pointer(tinputkind::drag, 30, 5);
    drag.track(moved, trect{10, 10, 19, 19});
    EXPECT_EQ(drag.offset(moved), (tpoint{18, -10}));
    EXPECT_EQ(drag.grab, (tpoint{12, 15}));
    EXPECT_EQ(drag.last, (tpoint{30, 5}));
    // After cancel the drag is inactive, so the later release has nothing to end and reports none.
    drag.cancel();
    EXPECT_FALSE(drag.active);
    EXPECT_EQ(drag.track(pointer(tinputkind::release, 30, 5), trect{10, 10, 19, 19}), tstep::none);
}

class tdragtest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        // The knob sits at window 100..139, so a window press at 112,113 is local 12,13, inside
        // the part at 10..19.
        part = new knob(base);
        part->setbounds(trect{100, 100, 139, 139});
        pump();
        // Hit tests find only what has been painted.
        sys->paintcycle(false);
    }
    knob* part = nullptr;
};

TEST_F(tdragtest, TheWindowSystemKeepsADragGoingOutsideTheControl) {
    driver.press(112, 113, 1);
    pump();
    driver.move(200, 250);   // far outside the control
    pump();
    EXPECT_TRUE(part->drag.active);
    // Counted in window points from the grab: 200 - 112 = 88 and 250 - 113 = 137.
    EXPECT_EQ(part->offset, (tpoint{88, 137}));
    driver.release(200, 250, 1);
    pump();
    EXPECT_FALSE(part->drag.active);
    EXPECT_EQ(part->steps, (std::vector<tstep>{tstep::started, tstep::moved, tstep::ended}));
}

TEST_F(tdragtest, APressOnTheControlBesideThePartStartsNothing) {
    // Local 30,30 is on the control but outside the part, so the press grabs nothing and the later
    // move and release report nothing.
    driver.press(130, 130, 1);
    pump();
    driver.move(112, 112);
    pump();
    driver.release(112, 112, 1);
    pump();
    EXPECT_TRUE(part->steps.empty());
}
