#pragma once

// Section index:
//   tcommand        one program command: what it shows, when it is on, what it runs
//   tcommandtable   the program's commands by name, their refresh and the views told of it
//   ontopcommand    the framework's one "stay on top" toggle

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/imaging/ticon.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class tbasicsystem;
class tstr8;

// One command of a program, shared by every place that offers it: a toolbar
// link, a menu row, a direct call. Its name is the key the links, the menu
// rows, the settings and the tests use. A name that ends in "." names a
// family ("power."): it answers every name that starts with it, and what
// follows reaches the action as its argument ("power.2" runs with "2").
class tcommand {
public:
    // What the command is called and how it looks wherever it is shown.
    std::string name;
    std::string caption;
    ticon icon = iconnone;
    std::string hint;
    // The menu shortcut code of its rows.
    int32_t key = menunoshortcut;
    // Further names that run the same command, for keys that older settings,
    // menus or links still use.
    std::vector<std::string> aliases;

    // When the command may run (unset: always), whether its link is shown
    // (unset: always), whether it is on (set only for toggles), and the
    // caption its link shows now (unset: the fixed caption).
    std::function<bool()> enabledwhen;
    std::function<bool()> shownwhen;
    std::function<bool()> checkedwhen;
    std::function<std::string()> captionnow;
    // A link of a toggle that is on blinks as well as being marked: for
    // states the user must not forget, such as staying on top.
    bool blinkswhenon = false;
    // Reading the states costs (they ask the desktop's clipboard): a refresh
    // leaves the command out, and only a menu row, built when the menu
    // opens, reads them.
    bool costlystates = false;

    // Runs the command with the argument of a family name ("" otherwise).
    // False when it failed; `message` then says why, or is empty when the
    // user was already told (or cancelled).
    std::function<bool(const std::string& argument, std::string& message)> action;

    bool enabled() const { return !enabledwhen || enabledwhen(); }
    bool shown() const { return !shownwhen || shownwhen(); }
    bool istoggle() const { return static_cast<bool>(checkedwhen); }
    bool checked() const { return checkedwhen && checkedwhen(); }
    std::string currentcaption() const { return captionnow ? captionnow() : caption; }
    // Whether `text` (any case) names this command or one of its aliases;
    // for a family, `argument` gets what follows the family's name.
    bool answers(const std::string& text, std::string& argument) const;
    // Runs the action, whether or not the command is enabled: a direct call
    // (a test, the command line, a drop) decides for itself. Without an
    // action it does nothing and succeeds.
    bool run(const std::string& argument, std::string& message) const;

    // Adds the command's menu row with `code`: its icon (a toggle's tick),
    // caption, enabled state, key, name and hint. A family adds one member:
    // `argument` joins the name and the row takes the caption, hint and icon
    // given. False when the menu is full.
    bool addrow(tstr8& menu, int32_t code) const;
    bool addrow(tstr8& menu, int32_t code, const std::string& argument, const std::string& rowcaption,
                const std::string& rowhint, int32_t rowicon) const;
};

// A program's commands by name. Running a name is one lookup; `refresh`
// evaluates every command's states again and tells the views (a toolbar, a
// status window) of the commands that changed, so a view repaints when the
// program's state changes rather than on its next poll.
class tcommandtable {
public:
    using tview = std::function<void(const tcommand&)>;

    // Adds a command and answers it for the caller to finish; a command of
    // a name already in the table replaces that one.
    tcommand& add(tcommand command);
    // The command that answers `name` (any case, aliases, families), or
    // nullptr; `argument` gets a family member's argument.
    const tcommand* find(const std::string& name, std::string& argument) const;
    const tcommand* find(const std::string& name) const;
    // Runs the command named; false with an empty message for a name no
    // command answers.
    bool run(const std::string& name, std::string& message, bool& found) const;
    // Runs the command named as the user's choice, from a link, a menu row,
    // the command line or a drop: a failure (an exception out of the action
    // included) is the user's "Task failed", or what the action said, and
    // not the end of the event loop that ran it. `onresult` hears of every
    // command run this way. False only when a command failed.
    bool runreported(const std::string& name, bool& found) const;
    // Told after each command that `runreported` ran: whether it went well
    // and, when not, the message for the user. The program refreshes what
    // commands change and shows the failure here, so every place that runs
    // a command reports it the same way.
    std::function<void(bool ok, const std::string& message)> onresult;
    const std::vector<tcommand>& commands() const { return entries; }

    // Views see every command once when they are added and then each
    // command whose states changed at a refresh. The id unwatches. A view
    // is handed a command of the table, so it adds no commands itself.
    int32_t watch(tview view);
    void unwatch(int32_t id);
    // Evaluates every command's states and tells the views of the changed
    // ones; answers how many commands changed.
    int32_t refresh();
    // How many refreshes told views of a change (tests and benchmarks).
    int64_t changedrefreshes() const { return told; }

private:
    // The states of a command that its views show.
    struct tstate {
        bool enabled = true;
        bool shown = true;
        bool checked = false;
        std::string caption;
        bool operator==(const tstate&) const = default;
    };
    struct twatch {
        int32_t id = 0;
        tview view;
    };
    static tstate stateof(const tcommand& command);
    void tell(const tcommand& command);

    std::vector<tcommand> entries;
    // What the views were last told, beside `entries`.
    std::vector<tstate> states;
    std::vector<twatch> views;
    int32_t nextid = 1;
    int64_t told = 0;
    // A view that refreshes from inside its own call is not told twice.
    bool refreshing = false;
};

// The framework's one "stay on top" toggle, named "ontop" and answering the
// toolbar's "sys:ontop" too: it flips the setting, applies it to the
// system's host (which stays on top or not), lays out the windows again and
// saves the system settings once the program runs, as every applied setting
// is saved; its link is marked and blinks while it is on.
tcommand ontopcommand(tbasicsystem& system);
