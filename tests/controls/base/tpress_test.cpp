/*
 * Tests tpress, the per-part press state that reports a click, tracks held and hovered, and turns
 * Enter or Space into a key click. The twoparts control passes every event to two tpress values
 * with their own rectangles and to keyclick, counting what each reports. Real pointer and key
 * input comes from the guifixture driver and is pumped through the window system, so the tests
 * check the click rules as a user would trigger them: press and release on the same part, the left
 * button, an enabled owner and, for keys, focus.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/base/tpress.h"
#include "fenncore/system/tinput.h"

namespace {

// A control of two clickable parts side by side, A at 0..19 and B at
// 20..39, each with its own press state, that counts what each part saw.
class twoparts : public tbasiccontrol {
public:
    using tbasiccontrol::tbasiccontrol;
    tpress a, b;
    int32_t clicksa = 0, clicksb = 0, keyclicks = 0;

    // Both parts see every event, so the counts show whether a press on one part could ever click
    // the other.
    bool input(const tinput& event) override {
        if (a.update(*this, event, trect{0, 0, 19, 19})) ++clicksa;
        if (b.update(*this, event, trect{20, 0, 39, 19})) ++clicksb;
        // Only a key click is reported as handled; pointer events fall through with false.
        if (tpress::keyclick(*this, event)) {
            ++keyclicks;
            return true;
        }
        return false;
    }
};

} // namespace

class tpresstest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        parts = new twoparts(base);
        // In window points part A covers x 100..119 and B covers 120..139, both at y 100..119.
        parts->setbounds(trect{100, 100, 139, 119});
        pump();
    }
    twoparts* parts = nullptr;
};

// Each case presses, moves with the button held, then releases; a click counts only when press and
// release fall on the same part with the left button and an enabled owner.
TEST_F(tpresstest, ClicksFollowThePressStateTable) {
    struct tcase {
        const char* name;
        int32_t pressx, pressy;
        std::vector<std::pair<int32_t, int32_t>> moves;   // with the button held
        int32_t releasex, releasey;
        int32_t button;
        bool enabled;
        int32_t clicksa, clicksb;
    };
    const tcase cases[] = {
        {"press and release inside A", 105, 105, {}, 106, 106, 1, true, 1, 0},
        {"press in A, release on B", 105, 105, {{125, 105}}, 125, 105, 1, true, 0, 0},
        {"press in A, release outside the control", 105, 105, {{300, 250}}, 300, 250, 1, true, 0, 0},
        {"press on B, release in A", 125, 105, {{105, 105}}, 105, 105, 1, true, 0, 0},
        {"press outside the control, release in A", 50, 50, {{105, 105}}, 105, 105, 1, true, 0, 0},
        {"out and back in while held", 105, 105, {{300, 250}, {108, 108}}, 108, 108, 1, true, 1, 0},
        {"right button", 105, 105, {}, 105, 105, 3, true, 0, 0},
        {"disabled owner", 105, 105, {}, 105, 105, 1, false, 0, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // Enabled state and counters are reset per case so a disabled case cannot leak into the
        // next.
        parts->setenabled(c.enabled);
        parts->clicksa = parts->clicksb = 0;
        driver.press(c.pressx, c.pressy, c.button);
        pump();
        for (const auto& [x, y] : c.moves) {
            driver.move(x, y);
            pump();
        }
        driver.release(c.releasex, c.releasey, c.button);
        pump();
        EXPECT_EQ(parts->clicksa, c.clicksa);
        EXPECT_EQ(parts->clicksb, c.clicksb);
        // Whatever the case, the release leaves neither part held.
        EXPECT_FALSE(parts->a.held);
        EXPECT_FALSE(parts->b.held);
        driver.move(350, 280);
        pump();
        advance(400);   // no double clicks between cases
    }
}

TEST_F(tpresstest, HeldOnlyWhileThePressedPartIsUnderThePointer) {
    driver.press(105, 105, 1);
    pump();
    EXPECT_TRUE(parts->a.held);
    EXPECT_TRUE(parts->a.hovered);
    EXPECT_FALSE(parts->b.hovered);
    driver.move(125, 105);   // over B with A held: B does not light up
    pump();
    EXPECT_TRUE(parts->a.held);
    EXPECT_FALSE(parts->a.hovered);
    EXPECT_FALSE(parts->b.hovered);
    // Releasing over B ends A's hold without a click, and only then does B take the hover.
    driver.release(125, 105, 1);
    pump();
    EXPECT_FALSE(parts->a.held);
    EXPECT_TRUE(parts->b.hovered);
}

TEST_F(tpresstest, HoverFollowsThePointerAndClearsWhenItLeavesTheControl) {
    // Paints first, since the hit tests that route the moves only find what has been painted.
    sys->paintcycle(false);
    driver.move(105, 105);
    pump();
    EXPECT_TRUE(parts->a.hovered);
    EXPECT_FALSE(parts->b.hovered);
    driver.move(125, 105);
    pump();
    EXPECT_FALSE(parts->a.hovered);
    EXPECT_TRUE(parts->b.hovered);
    // After this paint nothing is pending, so the move onto the base window shows that the control
    // still hears of the pointer leaving.
    sys->paintcycle(false);
    EXPECT_FALSE(parts->repaintpending());
    driver.move(200, 200);   // onto the base window: the control hears of it once more
    pump();
    EXPECT_FALSE(parts->b.hovered);
    // reset is called after the hover has already cleared, and leaves it cleared.
    parts->b.reset(*parts);
    EXPECT_FALSE(parts->b.hovered);
}

TEST_F(tpresstest, EnterAndSpaceClickOnlyTheFocusedEnabledOwner) {
    struct tcase {
        const char* name;
        bool focused;
        bool enabled;
        bool space;
        int32_t clicks;
    };
    const tcase cases[] = {
        {"Enter with focus", true, true, false, 1},
        {"Space with focus", true, true, true, 1},
        {"Enter without focus", false, true, false, 0},
        {"Enter on a disabled owner", true, false, false, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        // The owner is enabled before focus is moved and only disabled afterwards, so the disabled
        // case differs from Enter with focus only in being disabled.
        parts->setenabled(true);
        if (c.focused) {
            parts->takefocus();
        } else {
            base->takefocus();
        }
        parts->setenabled(c.enabled);
        parts->keyclicks = 0;
        if (c.space) {
            driver.character(' ');
        } else {
            driver.key(pkenter);
        }
        pump();
        EXPECT_EQ(parts->keyclicks, c.clicks);
        // Keys never count as clicks on either part.
        EXPECT_EQ(parts->clicksa + parts->clicksb, 0);
    }
}
