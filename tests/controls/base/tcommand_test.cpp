#include "tests/system/guifixture.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/base/tcommand.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/tvars8.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

tcommand named(const std::string& name, std::vector<std::string> aliases = {}) {
    tcommand command;
    command.name = name;
    command.aliases = std::move(aliases);
    return command;
}

} // namespace

// One lookup runs a command by its name in any case, by an alias, or as a
// member of a family, whose argument is what follows the family's name; a
// command's own name wins over a family that would answer it too.
TEST(tcommandtable, RunsByNameAliasOrFamilyMember) {
    tcommandtable table;
    std::vector<std::string> ran;
    auto recorder = [&](const std::string& tag) {
        return [&ran, tag](const std::string& argument, std::string&) {
            ran.push_back(tag + "(" + argument + ")");
            return true;
        };
    };
    table.add(named("ontop", {"sys:ontop"})).action = recorder("ontop");
    table.add(named("power.")).action = recorder("level");
    table.add(named("power.menu")).action = recorder("menu");
    table.add(named("encrypt")).action = [](const std::string&, std::string& message) {
        message = "no files";
        return false;
    };

    struct tcase {
        const char* name;
        bool found;
        bool ok;
        const char* ran;
    };
    const tcase cases[] = {
        {"ontop", true, true, "ontop()"},       {"SYS:ONTOP", true, true, "ontop()"},
        {"power.2", true, true, "level(2)"},    {"POWER.-5", true, true, "level(-5)"},
        {"power.menu", true, true, "menu()"},   {"power", false, false, ""},
        {"toggle.ontop", false, false, ""},     {"", false, false, ""},
    };
    for (const tcase& c : cases) {
        ran.clear();
        std::string message = "unchanged";
        bool found = true;
        EXPECT_EQ(table.run(c.name, message, found), c.ok) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(ran.empty() ? std::string() : ran.front(), c.ran) << c.name;
        if (!c.found) {
            EXPECT_EQ(message, "") << c.name;
        }
    }
    std::string message;
    bool found = false;
    EXPECT_FALSE(table.run("Encrypt", message, found));
    EXPECT_TRUE(found);
    EXPECT_EQ(message, "no files");

    // A command of a name already there replaces it.
    table.add(named("ONTOP")).action = recorder("second");
    ran.clear();
    EXPECT_FALSE(table.run("sys:ontop", message, found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(table.run("ontop", message, found));
    EXPECT_EQ(ran, (std::vector<std::string>{"second()"}));
}

// A command run as the user's choice reports how it went to the table's
// one result hook: a failure with the action's message, or "Task failed"
// when the action gave none or threw; a name no command answers is no
// failure and is not reported.
TEST(tcommandtable, RunsReportedTellTheResultHookOfEveryCommandFound) {
    tcommandtable table;
    table.add(named("fine")).action = [](const std::string&, std::string&) { return true; };
    table.add(named("refused")).action = [](const std::string&, std::string& message) {
        message = "no files";
        return false;
    };
    table.add(named("silent")).action = [](const std::string&, std::string&) { return false; };
    table.add(named("throws")).action = [](const std::string&, std::string&) -> bool { throw std::runtime_error("x"); };
    std::vector<std::string> results;
    table.onresult = [&](bool ok, const std::string& message) { results.push_back(ok ? "ok" : "failed:" + message); };

    // Each name and what the hook was told of it; nothing for a name no
    // command answers. Only "ok" is a run that went well.
    const std::pair<const char*, const char*> cases[] = {
        {"FINE", "ok"},
        {"refused", "failed:no files"},
        {"silent", "failed:Task failed"},
        {"throws", "failed:Task failed"},
        {"nothing", ""},
    };
    for (const auto& [name, told] : cases) {
        results.clear();
        const bool known = *told != '\0';
        bool found = !known;
        EXPECT_EQ(table.runreported(name, found), !known || std::string(told) == "ok") << name;
        EXPECT_EQ(found, known) << name;
        EXPECT_EQ(results, known ? std::vector<std::string>{told} : std::vector<std::string>{}) << name;
    }
}

// A view hears every command when it starts watching and after that only the
// commands whose states changed, once per change; commands whose states cost
// to read are never evaluated by a refresh.
TEST(tcommandtable, RefreshTellsViewsOfChangedCommandsOnly) {
    tcommandtable table;
    bool ready = false;
    bool on = false;
    int32_t level = 1;
    int32_t costlyreads = 0;
    tcommand& run = table.add(named("run"));
    run.enabledwhen = [&] { return ready; };
    tcommand& toggle = table.add(named("toggle"));
    toggle.checkedwhen = [&] { return on; };
    table.add(named("level")).captionnow = [&] { return "Level " + std::to_string(level); };
    tcommand& paste = table.add(named("paste"));
    paste.costlystates = true;
    paste.enabledwhen = [&] {
        ++costlyreads;
        return true;
    };

    std::vector<std::string> told;
    const int32_t id = table.watch([&](const tcommand& c) { told.push_back(c.name); });
    EXPECT_EQ(told, (std::vector<std::string>{"run", "toggle", "level"}));

    told.clear();
    EXPECT_EQ(table.refresh(), 0);
    EXPECT_TRUE(told.empty());

    ready = true;
    level = 2;
    EXPECT_EQ(table.refresh(), 2);
    EXPECT_EQ(told, (std::vector<std::string>{"run", "level"}));
    told.clear();
    EXPECT_EQ(table.refresh(), 0);
    EXPECT_TRUE(told.empty());

    on = true;
    table.refresh();
    EXPECT_EQ(told, (std::vector<std::string>{"toggle"}));
    EXPECT_TRUE(table.find("toggle")->checked());
    EXPECT_EQ(table.changedrefreshes(), 2);

    // A view that refreshes while it is told does not start a second round.
    int32_t nested = 0;
    const int32_t again = table.watch([&](const tcommand&) { nested += table.refresh(); });
    on = false;
    table.refresh();
    EXPECT_EQ(nested, 0);
    table.unwatch(again);

    table.unwatch(id);
    told.clear();
    ready = false;
    table.refresh();
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(costlyreads, 0);
}

// Menu rows take the command's caption, icon, hint, key and state; a toggle
// shows its tick, a family adds the member it is given.
TEST(tcommand, MenuRowsShowTheCommand) {
    bool on = true;
    bool can = false;
    tcommand plain = named("pass.clear");
    plain.caption = "Clear Password";
    plain.icon = iconclose20;
    plain.hint = "Clear password";
    plain.enabledwhen = [&] { return can; };
    tcommand toggle = named("toggle.compress");
    toggle.caption = "Compress";
    toggle.icon = iconclose20;
    toggle.checkedwhen = [&] { return on; };
    tcommand family = named("setsize.");

    tstr8 menu;
    plain.addrow(menu, 100);
    toggle.addrow(menu, 100);
    on = false;
    toggle.addrow(menu, 100);
    family.addrow(menu, 7, "3", "40 Mb", "Set maximum file size to 40 Mb", icontick20);
    finishmenu(menu);
    ASSERT_EQ(menucount(menu), 4);

    struct trow {
        int32_t icon;
        const char* caption;
        const char* command;
        bool enabled;
        int32_t code;
    };
    const trow rows[] = {{iconclose20, "Clear Password", "pass.clear", false, 100},
                         {iconyes20, "Compress", "toggle.compress", true, 100},
                         {iconyesblank20, "Compress", "toggle.compress", true, 100},
                         {icontick20, "40 Mb", "setsize.3", true, 7}};
    for (int32_t i = 0; i < 4; ++i) {
        tmenuitem item;
        ASSERT_TRUE(menuitem(menu, i, item));
        EXPECT_EQ(item.icon, rows[i].icon) << i;
        EXPECT_EQ(item.caption, rows[i].caption) << i;
        EXPECT_EQ(item.command, rows[i].command) << i;
        EXPECT_EQ(item.enabled, rows[i].enabled) << i;
        EXPECT_EQ(item.code, rows[i].code) << i;
        EXPECT_EQ(item.shortcut, menunoshortcut) << i;
    }
    tmenuitem first;
    ASSERT_TRUE(menuitem(menu, 0, first));
    EXPECT_EQ(first.hint, "Clear password");
}

class commandbartest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        bar = new tbasictoolbar(base);
        bar->setbounds(trect{0, 0, 399, 29});
        pump();
    }
    void settle() {
        advance(300);
        pump();
    }
    tbasictoolbar* bar = nullptr;
};

// A link made from a command shows its states; a change the table reports
// reaches the link and asks for a paint at once, and the timer's later look
// at the links finds nothing more to lay out.
TEST_F(commandbartest, AChangeReachesTheLinkAtOnce) {
    tcommandtable table;
    bool ready = false;
    int32_t level = 1;
    tcommand& run = table.add(named("encrypt"));
    run.caption = "Encrypt";
    run.icon = iconencrypt20;
    run.enabledwhen = [&] { return ready; };
    tcommand& strength = table.add(named("power"));
    strength.icon = iconpower20;
    strength.captionnow = [&] { return "Level " + std::to_string(level); };
    for (const tcommand& c : table.commands()) bar->addcommand(c);
    table.watch([this](const tcommand& c) { bar->showcommand(c); });
    // The bar as high as its links, so a change repaints the bar alone.
    bar->setbounds(trect{0, 0, 399, bar->heightfor(400) - 1});
    settle();
    settle();
    const int32_t link = bar->findcommand("encrypt");
    ASSERT_GE(link, 0);
    EXPECT_FALSE(bar->enabledat(link));
    EXPECT_EQ(bar->captionat(bar->findcommand("power")), "Level 1");

    sys->paintcycle(false);
    const int64_t layouts = bar->timerlayouts;
    ready = true;
    level = 3;
    table.refresh();
    EXPECT_TRUE(bar->enabledat(link));
    EXPECT_EQ(bar->captionat(bar->findcommand("power")), "Level 3");
    EXPECT_TRUE(bar->repaintpending());
    settle();
    EXPECT_EQ(bar->timerlayouts, layouts);
}

// A bar that runs from a table runs a command link's command itself, busy
// as for a reported one, and only then tells its hooks, which can see that
// it ran; a link the table does not answer is only reported, a built-in one
// stays the bar's own, and a command that frees the bar ends the click.
TEST_F(commandbartest, TableLinksRunTheirCommandBeforeTheHooksHear) {
    tcommandtable table;
    std::vector<std::string> events;
    auto add = [&](const std::string& name, bool ok) -> tcommand& {
        tcommand& command = table.add(named(name));
        command.caption = name;
        command.action = [&events, name, ok, this](const std::string&, std::string& message) {
            events.push_back("run " + name + " busy " + std::to_string(sys->busycount()));
            message = "refused";
            return ok;
        };
        return command;
    };
    add("encrypt", true);
    add("decrypt", false);
    add("close", true).action = [this](const std::string&, std::string&) {
        delete bar;
        return true;
    };
    table.onresult = [&](bool ok, const std::string& message) { events.push_back(ok ? "ok" : "failed " + message); };
    for (const tcommand& c : table.commands()) bar->addcommand(c);
    const int32_t other = bar->addlink("Other", 0, "", "other", 0);
    const int32_t page = bar->addlink("Page", 0, "", "page:two", 0);
    bar->runsfrom(&table);
    bar->oncommand = [&](tbasictoolbar& t) {
        events.push_back("heard " + t.resultcommand + (t.ranfromtable() ? " after it ran" : ""));
    };
    bar->oncommandex = [&](tbasiccontrol&, const std::string&, int32_t, const std::string& command, int32_t) {
        events.push_back("heard too " + command);
        return true;
    };
    settle();

    struct tcase {
        int32_t link;
        std::vector<std::string> events;
    };
    const tcase cases[] = {
        {bar->findcommand("encrypt"),
         {"run encrypt busy 1", "ok", "heard encrypt after it ran", "heard too encrypt"}},
        {bar->findcommand("decrypt"),
         {"run decrypt busy 1", "failed refused", "heard decrypt after it ran", "heard too decrypt"}},
        {other, {"heard other", "heard too other"}},
        {page, {}},
    };
    for (const tcase& c : cases) {
        events.clear();
        bar->runlink(c.link);
        EXPECT_EQ(events, c.events) << c.link;
        EXPECT_EQ(sys->busycount(), 0);
    }

    events.clear();
    const tcontrolguard guard(*bar);
    bar->runlink(bar->findcommand("close"));
    EXPECT_FALSE(guard.alive());
    EXPECT_EQ(events, std::vector<std::string>{"ok"});
    EXPECT_EQ(sys->busycount(), 0);
}

// The stay-on-top toggle is one command under both names: run from the
// table or from a bar's "sys:ontop" link it flips the same setting, the
// host follows, and a link of it is marked and blinks while it is on.
TEST_F(commandbartest, OnTopIsOneCommandUnderBothNames) {
    tcommandtable table;
    table.add(ontopcommand(*sys));
    const int32_t mine = bar->addcommand(*table.find("ontop"));
    const int32_t builtin = bar->addlink("On top", iconontop20, "", "sys:ontop", 0);
    table.watch([this](const tcommand& c) { bar->showcommand(c); });
    settle();
    EXPECT_FALSE(bar->markedat(mine));

    std::string message;
    bool found = false;
    ASSERT_TRUE(table.run("ontop", message, found));
    EXPECT_TRUE(sysvars()->getbdef("ontop", false));
    EXPECT_TRUE(driver.stayontop());
    table.refresh();
    EXPECT_TRUE(bar->markedat(mine));
    EXPECT_TRUE(bar->flashingat(mine));
    // The built-in link shows the same command.
    EXPECT_TRUE(bar->markedat(builtin));

    bar->runlink(builtin);
    EXPECT_FALSE(sysvars()->getbdef("ontop", false));
    EXPECT_FALSE(driver.stayontop());
    table.refresh();
    EXPECT_FALSE(bar->markedat(mine));
    EXPECT_FALSE(bar->flashingat(mine));

    ASSERT_TRUE(table.run("SYS:ONTOP", message, found));
    EXPECT_TRUE(driver.stayontop());
}
