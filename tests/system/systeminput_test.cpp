/*
 * Tests how the window system turns driver input into codes and routes it. The first test covers
 * the key translator's table of named keys, modifiers and characters. The rest use the guifixture
 * base window to check pointer routing, clicks, drags, shortcuts, Enter and Escape on modal
 * windows, hit testing, drops, the wheel, Tab order, the action queue and pointer speed. Each
 * routing test queues events on the null driver and calls pump before it checks the system's state
 * or the probes' logs.
 */
#include "guifixture.h"

#include "fenncore/system/keycodes.h"

TEST(keytranslator, TableOfNamedKeysAndModifiers) {
    struct tcase {
        int32_t key;
        bool down;
        uint32_t modifiers;
        int32_t expected;   // -1: no code
    };
    const int32_t shift = keycode::shiftbit, ctrl = keycode::ctrlbit, alt = keycode::altbit;
    // Ctrl adds 10000 and its bit, Alt adds 20000 and its bit, and both together add only the
    // 20000 with both bits. The arrows, Delete, Backspace and Page Down report on the press, while
    // Enter gives a code only on release.
    const tcase cases[] = {
        {pkleft, true, 0, 100020},
        {pkleft, false, 0, -1},
        {pkleft, true, pmctrl, 100020 + 10000 + ctrl},
        {pkleft, true, pmalt, 100020 + 20000 + alt},
        {pkleft, true, pmctrl | pmalt, 100020 + 20000 + ctrl + alt},
        {'A', true, pmctrl, 100565 + ctrl},
        {'A', false, pmctrl, -1},
        {'A', true, pmalt, 100000 + alt},   // the press only reports the changed modifier
        {'A', false, pmalt, 100865 + alt},
        {pkf1 + 4, true, 0, 100000},        // alt went up
        {pkf1 + 4, false, 0, 100105},
        {pkenter, true, 0, -1},
        {pkenter, false, 0, 100001},
        {pkescape, false, 0, 100005},
        {pktab, false, pmshift, 100002 + shift},
        {pkdelete, true, pmshift, 100003 + shift},
        {pkbackspace, true, pmshift, 100004 + shift},
        {pkpagedown, true, 0, 100033},
        {'Q', true, 0, -1},
    };
    // All rows share this one translator and run in order, so the modifier state a row leaves
    // behind shapes the next one: the pkf1 + 4 press reports a change only because the row before
    // it held Alt.
    tkeytranslator t;
    for (const tcase& c : cases) {
        int32_t code = 0;
        const bool produced = t.key(c.key, c.down, c.modifiers, code);
        EXPECT_EQ(produced ? code : -1, c.expected) << "key " << c.key << (c.down ? " down" : " up");
    }
    int32_t code = 0;
    // A carriage return becomes a named code rather than itself, a plain letter stays its own
    // character, and the third code point given is refused.
    EXPECT_TRUE(t.character(13, code));
    EXPECT_EQ(code, 100008);
    EXPECT_TRUE(t.character('e', code));
    EXPECT_EQ(code, 'e');
    EXPECT_FALSE(t.character(0x263A, code));
    // Once Ctrl is down the translator gives no characters, so letters typed with Ctrl reach
    // controls only as key codes.
    EXPECT_TRUE(t.key(pkctrl, true, pmctrl, code));
    EXPECT_FALSE(t.character('e', code));   // ctrl held: no character
}

using inputrouting = guifixture;

TEST_F(inputrouting, ShiftAloneIsRoutedAsShiftDownThenNone) {
    base->takefocus();
    driver.keydown(pkshift, pmshift);
    pump();
    EXPECT_EQ(base->keys, (std::vector<int32_t>{keycode::shiftdown | keycode::shiftbit, keycode::none | keycode::shiftbit}));
    EXPECT_TRUE(sys->shiftheld());
    EXPECT_EQ(sys->keycodenow(), keycode::none);
}

TEST_F(inputrouting, PointerRoutingBubblesFocusesAndTracksHover) {
    std::vector<std::string> log;
    auto* panel = addprobe(base, "panel", {10, 10, 199, 199});
    auto* button = addprobe(panel, "button", {20, 20, 59, 39});
    auto* other = addprobe(panel, "other", {100, 20, 139, 39});
    for (probe* p : {base, panel, button, other}) p->log = &log;
    // The panel accepts every input, so events that bubble up from its children stop there.
    panel->accepts = true;
    pump();
    driver.press(30, 30, 1);
    pump();
    EXPECT_EQ(sys->focus(), button->slot);
    EXPECT_EQ(button->focuschanges, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"button.input", "panel.input"}));   // base never hears it
    log.clear();
    driver.release(30, 30, 1);
    driver.move(110, 30);
    pump();
    EXPECT_EQ(sys->hover(), other->slot);
    // The release, the leave notice to the button, and the move to the new hover.
    EXPECT_EQ(log, (std::vector<std::string>{"button.input", "panel.input", "button.input", "other.input", "panel.input"}));
    // A disabled control passes the focus to its enabled ancestor.
    other->setenabled(false);
    // The press lands on the disabled control: hover still moves to it, but the focus goes to the
    // panel, and the button's second focus change is its loss of focus.
    driver.press(110, 30, 1);
    pump();
    EXPECT_EQ(sys->focus(), panel->slot);
    EXPECT_EQ(sys->hover(), other->slot);
    EXPECT_EQ(button->focuschanges, 2);
}

TEST_F(inputrouting, SecondButtonWhileOneIsPendingIsIgnored) {
    driver.press(50, 50, 1);
    driver.press(50, 50, 3);
    driver.release(50, 50, 3);   // not the pending button: ignored, pending cleared
    driver.release(50, 50, 1);   // nothing pending any more
    pump();
    // Because the left release is dropped, the left button still counts as held and no click has
    // completed.
    EXPECT_EQ(sys->lastclickbutton(), 0);
    EXPECT_TRUE(sys->leftheld());
}

TEST_F(inputrouting, DoubleClickWindowIs350Milliseconds) {
    for (const uint32_t gap : {350u, 351u}) {
        driver.press(50, 50, 1);
        driver.release(50, 50, 1);
        pump();
        // A gap of 350 ms still pairs the presses and 351 does not. The 1000 ms wait after each
        // round keeps the next round's first press from pairing with this one.
        advance(gap);
        driver.press(50, 50, 1);
        pump();
        EXPECT_EQ(sys->doubleclick(), gap == 350) << gap;
        driver.release(50, 50, 1);
        pump();
        advance(1000);
    }
}

TEST_F(inputrouting, DragStartsOnlyBeyondTwentyPixelsAndMoveBeyondOne) {
    driver.press(100, 100, 1);
    // One pixel of movement is not enough, and 20 pixels sets moved without starting a drag. The
    // drag starts once the vertical distance reaches 21, so it is vertical only.
    driver.move(101, 100);
    pump();
    EXPECT_FALSE(sys->moved());
    driver.move(120, 100);
    pump();
    EXPECT_TRUE(sys->moved());
    EXPECT_FALSE(sys->dragstarted());
    driver.move(120, 121);
    pump();
    EXPECT_TRUE(sys->dragstarted());
    EXPECT_TRUE(sys->dragvertical());
    EXPECT_FALSE(sys->draghorizontal());
    driver.release(120, 121, 1);
    pump();
    EXPECT_FALSE(sys->dragstarted());
    EXPECT_TRUE(sys->lastclickdragged());
}

TEST_F(inputrouting, ShortcutsGoToTheFocusFirstThenEveryControlInSlotOrder) {
    std::vector<std::string> log;
    auto* a = addprobe(base, "a", {0, 0, 9, 9});
    auto* b = addprobe(base, "b", {20, 0, 29, 9});
    auto* c = addprobe(base, "c", {40, 0, 49, 9});
    for (probe* p : {base, a, b, c}) p->log = &log;
    // Both take the same base code the translator table gives for a Ctrl+A press, so the order of
    // asking decides which of them answers.
    b->acceptsshortcut = 100565;
    c->acceptsshortcut = 100565;
    c->takefocus();
    driver.key(pkctrl, pmctrl);
    driver.keydown(static_cast<tplatformkey>('A'), pmctrl);
    log.clear();
    pump();
    // c has the focus and takes it itself; the modifier-only codes went
    // through the event chain.
    EXPECT_EQ(std::count(log.begin(), log.end(), "c.shortcut"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "b.shortcut"), 0);
    c->acceptsshortcut = 0;
    log.clear();
    driver.keydown(static_cast<tplatformkey>('A'), pmctrl);
    pump();
    // The focus is asked first, then the others in slot order, which here follows creation order
    // with the base first. The walk stops at b, the first to accept, and the focus is not asked a
    // second time.
    EXPECT_EQ(log, (std::vector<std::string>{"c.shortcut", "base.shortcut", "a.shortcut", "b.shortcut"}));
}

TEST_F(inputrouting, EnterAndEscapeCloseTheTopmostModalWindow) {
    auto* dialog = addwindow(4, {50, 50, 200, 200});
    dialog->closeonenter = true;
    dialog->closeonescape = true;
    pump();
    dialog->takefocus();
    // A result code set beforehand shows that Escape overwrites it with 0, and Enter with 1.
    dialog->resultcode = 5;
    driver.key(pkescape);
    pump();
    EXPECT_FALSE(dialog->visible());
    EXPECT_EQ(dialog->resultcode, 0);
    dialog->setvisible(true);
    driver.key(pkenter);
    pump();
    EXPECT_FALSE(dialog->visible());
    EXPECT_EQ(dialog->resultcode, 1);
}

TEST_F(inputrouting, AKeyThatAlreadyEndedTheTopWindowLeavesTheWindowBelowOpen) {
    auto* below = addwindow(4, {20, 20, 300, 250});
    below->closeonenter = true;
    below->closeonescape = true;
    auto* top = addwindow(4, {50, 50, 200, 200});
    top->closeonenter = true;
    top->closeonescape = true;
    pump();
    // A focused control that ends its own window on the key, as a "dlg:"
    // link does.
    auto* link = addprobe(top, "link", {10, 10, 60, 30});
    // The handler sets a result of 7 itself, so the checks can tell its close apart from one done
    // by the window system, which would give 0 or 1.
    link->oninput = [top](tbasicsystem& s, const tinput&) {
        const int32_t key = keyof(s.keycodenow());
        if (key != keycode::enter && key != keycode::escape) return false;
        top->resultcode = 7;
        top->setvisible(false);
        return true;
    };
    for (const tplatformkey key : {pkenter, pkescape}) {
        top->setvisible(true);
        below->setvisible(true);
        pump();
        link->takefocus();
        driver.key(key);
        pump();
        EXPECT_FALSE(top->visible());
        EXPECT_EQ(top->resultcode, 7);
        EXPECT_TRUE(below->visible()) << "key " << key;
    }
}

TEST_F(inputrouting, ModalLoopEndsOnEnterOnAClickOutsideAndAtItsDeadline) {
    auto* dialog = addwindow(4, {50, 50, 200, 200});
    dialog->closeonenter = true;
    dialog->setvisible(false);
    // Enter is queued before showmodal, so it is already waiting to end the modal run as soon as
    // the loop reads events.
    driver.key(pkenter);
    EXPECT_TRUE(sys->showmodal(dialog));
    EXPECT_EQ(sys->busycount(), 0);

    // softclose is on by default: a press outside deactivates and ends it.
    driver.press(300, 280, 1);
    driver.release(300, 280, 1);
    dialog->resultcode = 1;
    EXPECT_FALSE(sys->runmodal(dialog, base, true, 0) && dialog->visible());
    EXPECT_EQ(sys->activewindow(), base->slot);

    const uint32_t start = fakeloop::tick;
    EXPECT_TRUE(sys->runmodal(dialog, nullptr, true, 500));   // resultcode still 1
    EXPECT_GE(fakeloop::tick - start, 500u);
    EXPECT_EQ(sys->modaldepth(), 0);
}

TEST_F(inputrouting, HitTestStopsAtAVisibleModalWindow) {
    auto* floating = addwindow(2, {0, 0, 99, 99});
    auto* dialog = addwindow(4, {200, 200, 299, 280});
    pump();
    // While the layer 4 dialog is visible, a point over the layer 2 window gives -1 rather than
    // that window's slot, so nothing behind the modal window can be hit.
    EXPECT_EQ(sys->hittest(10, 10), -1);
    EXPECT_EQ(sys->hittest(210, 210), dialog->slot);
    dialog->setvisible(false);
    EXPECT_EQ(sys->hittest(10, 10), floating->slot);
    EXPECT_EQ(sys->hittest(350, 10), base->slot);
}

TEST_F(inputrouting, DropsStopWhenTheHookDeclines) {
    auto* target = addprobe(base, "target", {10, 10, 99, 99});
    std::vector<std::string> names;
    target->ondropfile = [&](tbasicsystem&, tbasiccontrol&, const std::string&, int32_t count, int32_t index,
                             const std::string& name) {
        EXPECT_EQ(count, 3);
        // The index counts up from 0 across the dropped files, and the count is the whole list of
        // 3 even though the hook stops after the first.
        EXPECT_EQ(index, static_cast<int32_t>(names.size()));
        names.push_back(name);
        return false;
    };
    pump();
    driver.drop({"/tmp/a.txt", "/tmp/b.txt", "/tmp/c.txt"}, 20, 20);
    pump();
    EXPECT_EQ(names, (std::vector<std::string>{"/tmp/a.txt"}));
    EXPECT_EQ(sys->droptarget(200, 200), nullptr);   // the base takes no files
}

TEST_F(inputrouting, ADropFromADeepFolderKeepsItsWholePath) {
    auto* target = addprobe(base, "target", {10, 10, 99, 99});
    std::string folder;
    std::string name;
    target->ondropfile = [&](tbasicsystem&, tbasiccontrol&, const std::string& f, int32_t, int32_t,
                             const std::string& n) {
        folder = f;
        name = n;
        return true;
    };
    pump();
    std::string deep = "/tmp";
    while (deep.size() < 400) deep += "/a-rather-long-folder-name";
    const std::string file = deep + "/secret.txt";
    driver.drop({file}, 20, 20);
    pump();
    EXPECT_EQ(name, file);
    EXPECT_EQ(folder, deep + "/");
}

TEST_F(inputrouting, WheelRoundsHalvesToEvenAndGoesToTheControlUnderThePointer) {
    auto* focused = addprobe(base, "focused", {10, 10, 99, 99});
    auto* under = addprobe(base, "under", {200, 10, 299, 99});
    std::vector<std::string> seen;
    for (probe* p : {focused, under}) {
        p->oninput = [&seen, p](tbasicsystem& s, const tinput&) {
            if (s.wheelnow() != 0) seen.push_back(p->name + " " + std::to_string(s.wheelnow()));
            return true;
        };
    }
    pump();
    focused->takefocus();
    // At 120 units a notch, 1.5 and -0.5 are both halves, and they round to the even values 2 and
    // 0.
    driver.move(250, 50);
    driver.wheel(180);   // 1.5 notches -> 2
    pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"under 2"}));
    EXPECT_EQ(sys->focus(), focused->slot);
    driver.wheel(-60);   // -0.5 -> 0: nothing queued
    pump();
    EXPECT_EQ(seen.size(), 1u);
}

// Tab and Shift+Tab walk the tab stops of the focus's window in tree order,
// skipping hidden and disabled ones and wrapping; a modal window keeps the
// focus inside; a control that types Tab keeps a plain Tab but not Ctrl+Tab.
TEST_F(inputrouting, TabWalksTheTabStopsOfTheWindowAndWraps) {
    auto* first = addprobe(base, "first", {10, 10, 49, 29});
    auto* hidden = addprobe(base, "hidden", {10, 40, 49, 59});
    auto* panel = addprobe(base, "panel", {60, 10, 199, 199});
    auto* nested = addprobe(panel, "nested", {70, 20, 109, 39});
    auto* disabled = addprobe(panel, "disabled", {70, 50, 109, 69});
    auto* last = addprobe(base, "last", {10, 210, 49, 229});
    for (probe* p : {first, hidden, nested, disabled, last}) p->stop = true;
    hidden->setvisible(false);
    disabled->setenabled(false);
    pump();
    // A Shift keyup follows each Shift+Tab, so the shift state does not carry into the next Tab.
    // The lambda returns the focused probe's name, or none.
    auto tab = [&](bool back = false) {
        driver.key(pktab, back ? uint32_t{pmshift} : 0u);
        if (back) driver.keyup(pkshift, 0);
        pump();
        const tbasiccontrol* f = sys->focuscontrol();
        return f != nullptr ? static_cast<const probe*>(f)->name : std::string("none");
    };
    // From no focus, and from a control that is no stop, Tab goes on in order.
    EXPECT_EQ(tab(), "first");
    // Tree order here is first, hidden, the panel's nested and disabled, then last. Hidden and
    // disabled are stops but are skipped, and last wraps round to first.
    EXPECT_EQ(tab(), "nested");
    EXPECT_EQ(tab(), "last");
    EXPECT_EQ(tab(), "first");
    EXPECT_EQ(tab(true), "last");
    EXPECT_EQ(tab(true), "nested");
    panel->takefocus();
    // The panel is no stop, so Tab from it moves on to the next stop after it in tree order.
    EXPECT_EQ(tab(), "nested");
    for (const probe* p : {first, nested, last}) {
        for (const int32_t k : p->keys) EXPECT_NE(keyof(k), keycode::tab) << p->name;
    }

    nested->typestabs = true;
    EXPECT_EQ(tab(), "nested");
    EXPECT_EQ(nested->keys.back(), keycode::tab);
    // Ctrl+Tab still moves on from a control that types Tab, and the Ctrl keyup clears the
    // modifier for later presses.
    driver.key(pktab, pmctrl);
    driver.keyup(pkctrl, 0);
    pump();
    EXPECT_EQ(sys->focuscontrol(), last);

    auto* dialog = addwindow(4, {250, 50, 390, 200});
    auto* ok = addprobe(dialog, "ok", {260, 60, 299, 79});
    auto* cancel = addprobe(dialog, "cancel", {310, 60, 349, 79});
    ok->stop = cancel->stop = true;
    pump();
    // The dialog's stops take over from last, and Tab then cycles between ok and cancel without
    // going back to the base window.
    EXPECT_EQ(tab(), "ok");
    EXPECT_EQ(tab(), "cancel");
    EXPECT_EQ(tab(), "ok");
}

TEST_F(inputrouting, QueueHoldsAThousandActionsAndUnknownStylesAreReported) {
    for (int i = 0; i < tbasicsystem::maxactions; ++i) ASSERT_TRUE(sys->queueaction('w', 0, 0, 1));
    EXPECT_FALSE(sys->queueaction('w', 0, 0, 1));
    sys->runactions();
    EXPECT_EQ(sys->queuedactions(), 0);
    sys->queueaction('z', 0, 0, 0);
    sys->runactions();
    EXPECT_EQ(driver.lasterrortext(), "Unknown action style \"z\"");
}

TEST_F(inputrouting, PointerSpeedRisesWithMovementAndDecaysAtRest) {
    for (int i = 1; i <= 10; ++i) {
        advance(10);
        // The ten feeds come 10 ms apart and move 100 pixels each, all to the right and none
        // vertically.
        sys->feedspeed(i * 100, 0);
    }
    EXPECT_GT(sys->speedpercent(false), 12);
    EXPECT_EQ(sys->speeddirection(false), 1);
    EXPECT_EQ(sys->speedpercent(true), 0);
    const int32_t fast = sys->speedraw(false);
    // After 250 ms of rest, a feed at the same position shows no new movement, so the raw speed
    // decays.
    advance(250);
    sys->feedspeed(1000, 0);
    EXPECT_LT(sys->speedraw(false), fast);
}
