// Section index:
//   tcommand: names, running, menu rows
//   tcommandtable: adding and finding, running, views and the refresh
//   the "stay on top" toggle
#include "fenncore/controls/base/tcommand.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>
#include <utility>

namespace {

// Whether `text` is `name` (any case) or, when `name` names a family (it
// ends in "."), one of its members; `argument` gets the member's part.
bool matches(const std::string& name, const std::string& text, std::string& argument) {
    if (name.empty()) return false;
    if (name.back() != '.') {
        if (!sametext(name, text)) return false;
        argument.clear();
        return true;
    }
    if (text.size() < name.size() || !sametext(text.substr(0, name.size()), name)) return false;
    argument = text.substr(name.size());
    return true;
}

} // namespace

// ---- tcommand: names, running, menu rows --------------------------------------------

bool tcommand::answers(const std::string& text, std::string& argument) const {
    if (matches(name, text, argument)) return true;
    return std::any_of(aliases.begin(), aliases.end(),
                       [&](const std::string& alias) { return matches(alias, text, argument); });
}

bool tcommand::run(const std::string& argument, std::string& message) const {
    if (!action) return true;
    // The action may replace this command in its table (a program that
    // rebuilds its commands), so it runs from a copy.
    const auto local = action;
    return local(argument, message);
}

bool tcommand::addrow(tstr8& menu, int32_t code) const {
    // A toggle shows its state with the tick the menus use for settings.
    const int32_t rowicon = istoggle() ? (checked() ? iconyes20 : iconyesblank20) : icon;
    return additem(menu, rowicon, currentcaption(), enabled(), key, code, name, hint);
}

bool tcommand::addrow(tstr8& menu, int32_t code, const std::string& argument, const std::string& rowcaption,
                      const std::string& rowhint, int32_t rowicon) const {
    return additem(menu, rowicon, rowcaption, enabled(), key, code, name + argument, rowhint);
}

// ---- tcommandtable: adding and finding, running, views and the refresh -------------------

tcommand& tcommandtable::add(tcommand command) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!sametext(entries[i].name, command.name)) continue;
        entries[i] = std::move(command);
        states[i] = {};
        return entries[i];
    }
    entries.push_back(std::move(command));
    states.emplace_back();
    return entries.back();
}

const tcommand* tcommandtable::find(const std::string& name, std::string& argument) const {
    // A command's own name wins over a family that would also answer it
    // ("power.menu" before "power.").
    for (const tcommand& command : entries)
        if (sametext(command.name, name)) {
            argument.clear();
            return &command;
        }
    for (const tcommand& command : entries)
        if (command.answers(name, argument)) return &command;
    return nullptr;
}

const tcommand* tcommandtable::find(const std::string& name) const {
    std::string argument;
    return find(name, argument);
}

bool tcommandtable::run(const std::string& name, std::string& message, bool& found) const {
    std::string argument;
    const tcommand* command = find(name, argument);
    found = command != nullptr;
    if (command == nullptr) {
        message.clear();
        return false;
    }
    return command->run(argument, message);
}

bool tcommandtable::runreported(const std::string& name, bool& found) const {
    std::string message = "Task failed";
    bool ok = false;
    found = false;
    try {
        // The lookup and the run of `run`, without its frame: a click's
        // way to its command is as short as it can be.
        std::string argument;
        const tcommand* command = find(name, argument);
        found = command != nullptr;
        if (!found) return true;
        ok = command->run(argument, message);
    } catch (...) {
        // Whatever threw, the user's choice failed and is told as such.
        found = true;
        ok = false;
        message = "Task failed";
    }
    // A name no command answers is no failure and nothing to report.
    if (!found) return true;
    // The hook may replace itself (a program that rebuilds its commands),
    // so it runs from a copy.
    if (const auto told = onresult) told(ok, message);
    return ok;
}

int32_t tcommandtable::watch(tview view) {
    const int32_t id = nextid++;
    views.push_back({id, view});
    // A new view starts from the states of every command.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].costlystates) continue;
        states[i] = stateof(entries[i]);
        if (view) view(entries[i]);
    }
    return id;
}

void tcommandtable::unwatch(int32_t id) {
    views.erase(std::remove_if(views.begin(), views.end(), [id](const twatch& w) { return w.id == id; }), views.end());
}

tcommandtable::tstate tcommandtable::stateof(const tcommand& command) {
    return tstate{command.enabled(), command.shown(), command.checked(), command.currentcaption()};
}

void tcommandtable::tell(const tcommand& command) {
    // A view may unwatch (or watch) while it is told, so the list is copied.
    const std::vector<twatch> now = views;
    for (const twatch& w : now)
        if (w.view) w.view(command);
}

int32_t tcommandtable::refresh() {
    if (refreshing) return 0;
    // Cleared however the refresh ends, also by a view's exception.
    struct tmark {
        bool& flag;
        explicit tmark(bool& f) : flag(f) { flag = true; }
        ~tmark() { flag = false; }
    } mark(refreshing);
    int32_t changed = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].costlystates) continue;
        tstate now = stateof(entries[i]);
        if (now == states[i]) continue;
        states[i] = std::move(now);
        ++changed;
        tell(entries[i]);
    }
    if (changed > 0) ++told;
    return changed;
}

// ---- the "stay on top" toggle ----------------------------------------------------------------

tcommand ontopcommand(tbasicsystem& system) {
    tcommand command;
    command.name = "ontop";
    command.aliases = {"sys:ontop"};
    command.caption = "On Top";
    command.icon = iconontop20;
    command.hint = "Toggle On Top";
    command.blinkswhenon = true;
    command.checkedwhen = [] { return sysvars()->getbdef("ontop", false); };
    command.action = [&system](const std::string&, std::string&) {
        tvars8* store = sysvars();
        const bool ontop = !store->getbdef("ontop", false);
        store->setb("ontop", ontop);
        if (tplatformdriver* host = system.host()) {
            applysettings(host);
            // Applying does nothing while settings are already being
            // applied, so the host is told directly as well.
            host->setstayontop(ontop);
            system.refreshall();
        }
        if (isrunning()) savesystem();
        return true;
    };
    return command;
}
