/*
 * Tests title controls: how each style and the large flag set colours, margin and height under
 * zoom and touch, and that a title repaints only on real changes. The timer also catches fields
 * changed directly and repaints for them.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

using titletest = guifixture;

TEST_F(titletest, StylesPickColoursFramesAndHeights) {
    auto* heading = base->addtitle(ttitlestyle::heading, "Effects", "Effects help");
    auto* label = base->addlabel("Type password", "");
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(heading->help, "Effects help");
    EXPECT_EQ(label->style(), ttitlestyle::label);
    auto* large = new tbasictitle(base, "Options", ttitlestyle::heading, true);
    EXPECT_FALSE(heading->standardcolours);
    EXPECT_EQ(heading->margin(), 1);
    EXPECT_TRUE(label->standardcolours);
    EXPECT_EQ(label->margin(), 0);
    const int32_t text = standardset().fontheight;
    EXPECT_EQ(label->heightfor(100), text);
    // A heading is 2 pixels of frame plus the title font height, but at least 20; a large one uses
    // 3/2 of the font height, at least 32. For example, a 16 pixel title font gives 22 and 2 + 32
    // = 34.
    EXPECT_EQ(heading->heightfor(100), 2 + std::max(titleset().fontheight, 20));
    EXPECT_EQ(large->heightfor(100), 2 + std::max(titleset().fontheight * 3 / 2, 32));
    guisettings().touch = true;
    guisettings().zoom = 2;
    // Zoom 2 doubles the frame of 1 unit as well.
    EXPECT_GE(large->heightfor(100), 64 + 2 * large->borderwidth());
    EXPECT_EQ(label->heightfor(100), text);
    guisettings().touch = false;
    guisettings().zoom = 1;
}

TEST_F(titletest, NewTextRepaintsOnlyWhenItDiffers) {
    auto* label = new tbasictitle(base, "Type password", ttitlestyle::label);
    label->setbounds(trect{10, 10, 209, 29});
    sys->paintcycle(false);
    label->settitletext("Type password");
    EXPECT_FALSE(label->repaintpending());
    label->settitletext("Type password again");
    EXPECT_TRUE(label->repaintpending());
    EXPECT_EQ(label->titletext(), "Type password again");
    sys->paintcycle(false);
    advance(300);
    sys->timerpass();
    // Paint counts are taken after the timer has had a pass, so later passes with no change add
    // none.
    const int64_t paints = sys->partialpaints + sys->fullpaints;
    advance(300);
    sys->timerpass();
    EXPECT_EQ(sys->partialpaints + sys->fullpaints, paints);
    label->standardcolours = false;   // a field changed behind its back: the timer notices
    advance(300);
    sys->timerpass();
    EXPECT_GT(sys->partialpaints + sys->fullpaints, paints);
}
