// Hooks that free their own control or fail: the guard tells a freed control
// from a newcomer in its slot, callhook reports a failing hook and says
// whether its owner lives, and a menu whose hook closes the window that owns
// it ends without touching the freed control.
#include "fenncore/controls/base/tcontrolguard.h"

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/data/tstr8.h"
#include "tests/system/guifixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using controlguard = guifixture;

TEST_F(controlguard, TellsAFreedControlFromANewcomerInItsSlot) {
    auto* first = new tbasiccontrol(base);
    const tcontrolguard guard(*first);
    EXPECT_TRUE(guard.alive());
    const int32_t slot = first->slot;
    delete first;
    EXPECT_FALSE(guard.alive());
    // The next control may take the same slot (and even the same address):
    // it is not the one the guard watched.
    auto* second = new tbasiccontrol(base);
    if (second->slot == slot) {
        EXPECT_FALSE(guard.alive());
    }
    delete second;
}

TEST_F(controlguard, CallhookSaysWhetherTheOwnerLivesAndReportsFailures) {
    auto* box = new tbasiccontrol(base);
    int32_t calls = 0;
    box->onchange = [&](tbasiccontrol&) { ++calls; };
    EXPECT_TRUE(callhook(*box, box->onchange, *box));

    // A hook that frees its own owner (and so itself) runs to its end.
    box->onchange = [&](tbasiccontrol& self) {
        delete &self;
        ++calls;
    };
    EXPECT_FALSE(callhook(*box, box->onchange, *box));
    EXPECT_EQ(calls, 2);

    auto* other = new tbasiccontrol(base);
    other->onchange = [](tbasiccontrol&) { throw std::runtime_error("broken hook"); };
    const int64_t before = hookfailures();
    EXPECT_TRUE(callhook(*other, other->onchange, *other));
    EXPECT_EQ(hookfailures(), before + 1);
    bool alive = false;
    const std::function<int32_t()> answer = [] { return 7; };
    EXPECT_EQ(callhookfor(*other, alive, -1, answer), 7);
    EXPECT_TRUE(alive);
    const std::function<int32_t()> unset;
    EXPECT_EQ(callhookfor(*other, alive, -1, unset), -1);
}

TEST_F(controlguard, AMenuWhoseChoiceFreesItsControlEndsCleanly) {
    auto* owner = new tbasiccontrol(base);
    owner->menuenabled = true;
    owner->onmenubuild = [](tbasiccontrol&, const std::string&, std::string& title, int32_t&, tstr8& menu) {
        title = "Menu";
        additem(menu, 0, "Close", true, menunoshortcut, 1, "close", "");
    };
    bool closed = false;
    owner->onmenuchosen = [](tbasiccontrol& self, const std::string&, int32_t, const std::string& command, int32_t) {
        if (command == "close") delete &self;
        return true;
    };
    owner->onmenuclosed = [&](tbasiccontrol&) { closed = true; };
    sys->menushower = [](tbasiccontrol&, const std::string&, int32_t& value, std::string& command, int32_t&) {
        value = 1;
        command = "close";
        return true;
    };
    owner->showmenu();
    // The control went in its own hook: its closing hook went with it, and
    // the system is usable afterwards.
    EXPECT_FALSE(closed);
    auto* next = new tbasiccontrol(base);
    next->menuenabled = true;
    EXPECT_TRUE(next->canmenu());
}
