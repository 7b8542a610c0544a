/*
 * Tests the menu buffer reader and writer. A menu is built record by record into a tstr8 and then
 * finished into a form that starts with the "men" marker, a count and a table of record positions.
 * The tests then read each field back through menuitem, corrupt a finished buffer at known
 * offsets, and check how many items the reader reports and how many of them read whole. A last
 * test maps shortcut codes to their display names.
 */
#include "fenncore/controls/menus/menubuffer.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/system/keycodes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Four items of every kind, the second with a separator under it.
void sample(tstr8& menu) {
    // Built in the building form: menucount reads 0 until finishmenu runs, as the test below
    // checks first.
    beginmenu(menu);
    addheading(menu, 12, "Settings", "Program settings");
    additem(menu, 5, "Copy", true, keycode::ctrlletter + 'C', 100, "edit.copy", "Copy | Copies the text");
    addseparator(menu);
    additemvalue(menu, 46, 0x0000FF, false, menunoshortcut, 7, "Red", "Use red", "color");
    addtextitem(menu, 0, "Plain", true, 0, "plain", "");
}

} // namespace

TEST(menubuffer, BuildsFinishesAndReadsEveryField) {
    tstr8 menu;
    sample(menu);
    EXPECT_EQ(menucount(menu), 0);   // still being built
    ASSERT_TRUE(finishmenu(menu));
    ASSERT_EQ(menucount(menu), 4);
    // After finishing, a 4-byte count sits at offset 3 and a table of 4-byte record positions
    // starts at 7. The damage cases below write to exactly these offsets.
    EXPECT_EQ(menu.text(0, 3), "men");

    tmenuitem it;
    ASSERT_TRUE(menuitem(menu, 0, it));
    EXPECT_TRUE(it.heading);
    EXPECT_TRUE(it.enabled);
    EXPECT_EQ(it.code, 0);
    EXPECT_EQ(it.command, "");
    EXPECT_EQ(it.caption, "Settings");
    EXPECT_EQ(it.hint, "Program settings");
    EXPECT_EQ(it.icon, 12);

    ASSERT_TRUE(menuitem(menu, 1, it));
    EXPECT_EQ(it.caption, "Copy");
    EXPECT_EQ(it.command, "edit.copy");
    EXPECT_EQ(it.hint, "Copy | Copies the text");
    EXPECT_EQ(it.code, 100);
    EXPECT_EQ(it.shortcut, keycode::ctrlletter + 'C');
    // additem takes no value argument, so a plain item reads back as menunovalue.
    EXPECT_EQ(it.value, menunovalue);
    // The separator added after "Copy" is stored as a flag on "Copy" itself, not as an item of its
    // own.
    EXPECT_TRUE(it.separator);
    EXPECT_FALSE(it.heading);

    ASSERT_TRUE(menuitem(menu, 2, it));
    EXPECT_EQ(it.value, 0x0000FF);
    EXPECT_FALSE(it.enabled);
    EXPECT_EQ(it.caption, "Red");
    EXPECT_EQ(it.command, "color");
    EXPECT_FALSE(it.separator);

    ASSERT_TRUE(menuitem(menu, 3, it));
    EXPECT_EQ(it.shortcut, menunoshortcut);
    // Indexes outside 0..count-1 fail on both sides.
    EXPECT_FALSE(menuitem(menu, 4, it));
    EXPECT_FALSE(menuitem(menu, -1, it));

    // Finishing again changes nothing.
    const std::string before = menu.text(0, menu.len);
    EXPECT_TRUE(finishmenu(menu));
    EXPECT_EQ(menu.text(0, menu.len), before);
    // Adding to a finished buffer is refused.
    EXPECT_FALSE(additem(menu, 0, "late", true, menunoshortcut, 1, "late", ""));
}

TEST(menubuffer, SeparatorBeforeAnyItemChangesNothingAndAfterTheLastMarksIt) {
    tstr8 menu;
    beginmenu(menu);
    EXPECT_FALSE(addseparator(menu));
    // A refused separator leaves only the 3-byte marker written by beginmenu.
    EXPECT_EQ(menu.len, 3);
    addtextitem(menu, 0, "Only", true, 1, "only", "");
    EXPECT_TRUE(addseparator(menu));
    finishmenu(menu);
    tmenuitem it;
    ASSERT_TRUE(menuitem(menu, 0, it));
    EXPECT_TRUE(it.separator);
    // A buffer in neither form holds no items, and adding to one fails.
    tstr8 other;
    other.addtext("garbage");
    // Without the marker the reader sees no menu at all, neither built nor finished.
    EXPECT_EQ(menucount(other), 0);
    EXPECT_FALSE(finishmenu(other));
    EXPECT_FALSE(addheading(other, 0, "x", ""));
}

TEST(menubuffer, DamagedBuffersShowWhatCanBeRead) {
    tstr8 good;
    sample(good);
    finishmenu(good);
    // 23 = 3 marker bytes + 4 count bytes + four 4-byte positions.
    const int32_t records = 7 + 4 * 4;            // where the first record starts
    // Each position is an absolute offset into the buffer, so the damage cases can add field
    // offsets to it directly.
    const int32_t second = good.int4at(7 + 4);     // start of the "Copy" record

    struct tcase {
        const char* name;
        std::function<void(tstr8&)> damage;
        int32_t count;      // items the reader reports
        int32_t readable;   // of them, how many read whole
    };
    // For "block length short", the sum after second+12 steps over the caption length and "Copy"
    // (4+4), a hint length and the 22-byte hint, then a command length and the 9-byte "edit.copy".
    // That lands on the 4-byte length that follows them.
    const tcase cases[] = {
        {"count past the buffer", [](tstr8& m) { m.putint4(3, 1000000); }, 4, 4},
        {"negative count", [](tstr8& m) { m.putint4(3, -5); }, 0, 0},
        {"cut inside the last record", [](tstr8& m) { m.setlen(m.len - 10); }, 4, 3},
        {"cut inside the positions", [](tstr8& m) { m.setlen(7 + 4 * 2 + 1); }, 2, 0},
        {"position outside the buffer", [](tstr8& m) { m.putint4(7, 1 << 30); }, 4, 3},
        {"negative position", [](tstr8& m) { m.putint4(7, -4); }, 4, 3},
        {"record length below 4", [=](tstr8& m) { m.putint4(records, 2); }, 4, 3},
        {"caption longer than the record", [second](tstr8& m) { m.putint4(second + 12, 0x7FFFFFF0); }, 4, 3},
        {"block length short", [second](tstr8& m) { m.putint4(second + 12 + 4 + 4 + 4 + 22 + 4 + 9, 4); }, 4, 3},
        {"only the marker", [](tstr8& m) { m.setlen(3); }, 0, 0},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        tstr8 menu;
        menu.addmem(good.memory, good.len);
        c.damage(menu);
        EXPECT_EQ(menucount(menu), c.count);
        int32_t whole = 0;
        // Items past the first unreadable one are still counted and tried, so one bad record does
        // not hide the rest.
        for (int32_t i = 0; i < menucount(menu); ++i) {
            tmenuitem it;
            if (menuitem(menu, i, it)) {
                ++whole;
            } else {
                // A damaged item can never be chosen.
                EXPECT_FALSE(it.enabled);
            }
        }
        EXPECT_EQ(whole, c.readable);
    }

    // A record cut inside its caption still shows its icon and value.
    tstr8 cut;
    cut.addmem(good.memory, good.len);
    const int32_t third = cut.int4at(7 + 2 * 4);
    // The cut keeps the record length, two 4-byte fields and the caption length at +12, then 2
    // bytes of "Red". The fields before the caption still read; the caption does not.
    cut.setlen(third + 4 + 4 + 4 + 4 + 2);
    tmenuitem it;
    EXPECT_FALSE(menuitem(cut, 2, it));
    EXPECT_EQ(it.icon, 46);
    EXPECT_EQ(it.value, 0x0000FF);
    EXPECT_EQ(it.caption, "");
    EXPECT_FALSE(it.enabled);
}

TEST(menubuffer, FinishingADamagedBuildKeepsTheGoodRecords) {
    tstr8 menu;
    addtextitem(menu, 0, "One", true, 1, "one", "");   // an empty buffer begins itself
    addtextitem(menu, 0, "Two", true, 2, "two", "");
    // This tail is too short to be a whole record, so finishing reports failure but keeps the two
    // records before it.
    menu.addtext("\x40\x00\x00\x00torn");
    EXPECT_FALSE(finishmenu(menu));
    ASSERT_EQ(menucount(menu), 2);
    tmenuitem it;
    ASSERT_TRUE(menuitem(menu, 1, it));
    EXPECT_EQ(it.command, "two");

    // A last record that claims more bytes than the buffer holds keeps its
    // whole fields and ends with the buffer.
    tstr8 longer;
    addtextitem(longer, 0, "One", true, 1, "one", "");
    addtextitem(longer, 0, "Two", true, 2, "two", "");
    // Before finishing, records follow the 3-byte marker directly, each led by its 4-byte length.
    // So 3 plus the first record's length is where the second one begins.
    const int32_t second = 3 + longer.int4at(3);
    // The second record now claims 1000 bytes past the end of the buffer.
    longer.putint4(second, longer.int4at(second) + 1000);
    finishmenu(longer);
    ASSERT_EQ(menucount(longer), 2);
    EXPECT_TRUE(menuitem(longer, 1, it));
    EXPECT_EQ(it.caption, "Two");
}

TEST(menubuffer, ShortcutNames) {
    const std::pair<int32_t, const char*> cases[] = {
        {menunoshortcut, ""},
        {keycode::ctrlletter + 'C', "Ctrl+C"},
        {keycode::altletter + 'X', "Alt+X"},
        {keycode::f1 + 3, "F4"},
        {keycode::del, "Del"},
        {keycode::pagedown, "PgDn"},
        {keycode::up + keycode::ctrlarrow, "Ctrl+Up"},
        {'a' | keycode::shiftbit, "Shift+a"},
        {' ', "Space"},
        {123456, ""},
    };
    // The code is streamed into the failure message, so a failing case names its code.
    for (const auto& [code, name] : cases) EXPECT_EQ(shortcutname(code), name) << code;
}
