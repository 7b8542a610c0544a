// Section index (trepeater, continued):
//   the command table
//   the dispatcher
//   the "settings" and "power" menus, the Test item
//   queries behind the links and the status line
//   selection size
//   the status refresh and the window title
#include "corvane/strengthlevels.h"
#include "corvane/trepeater.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/bars/tbasicstatus.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/data/textformat.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/filelist.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/strint.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>

namespace {

// Every item of the program's menus: no shortcut, code 100.
constexpr int32_t itemcode = 100;

ticon tickicon(bool on) { return on ? iconyes20 : iconyesblank20; }

} // namespace

// ---- the command table ---------------------------------------------------------------

void trepeater::addcommands() {
    // Every command run as the user's choice, by a link, a menu row or
    // the dispatcher, ends here: the status follows what it changed, and
    // a failure is told.
    commands.onresult = [this](bool ok, const std::string& message) { finishcommand(ok, message); };
    auto add = [this](const char* name, const char* caption, ticon icon, const char* hint) -> tcommand& {
        tcommand command;
        command.name = name;
        command.caption = caption;
        command.icon = icon;
        command.hint = hint;
        return commands.add(std::move(command));
    };
    // A toggle of one of the program's own settings, shown ticked in the
    // settings menu.
    auto toggle = [&](const char* name, const char* caption, const char* hint, bool trepeater::*setting) {
        tcommand& command = add(name, caption, iconnone, hint);
        command.checkedwhen = [this, setting] { return this->*setting; };
        command.action = [this, setting](const std::string&, std::string&) {
            this->*setting = !(this->*setting);
            return true;
        };
    };

    // The job.
    tcommand& encrypt = add("encrypt", "Encrypt", iconencrypt20, "Encrypt File(s)");
    encrypt.enabledwhen = [this] { return canrun(); };
    encrypt.action = [this](const std::string&, std::string& message) {
        const int32_t panel = currentpanel();
        // A cancelled question encrypts nothing and is no failure; a second
        // entry that differs is one, and the user is told.
        if (!passwordconfirmed(message)) return message.empty();
        return runjob(true, compress[panel], message);
    };
    tcommand& decrypt = add("decrypt", "Decrypt", icondecrypt20, "Decrypt File(s)");
    decrypt.enabledwhen = [this] { return canrun(); };
    decrypt.action = [this](const std::string&, std::string& message) { return runjob(false, false, message); };
    tcommand& test = add("test", "Test", icondecrypt20,
                         "Open the selected encrypted files in memory and check them, changing nothing");
    test.enabledwhen = [this] { return canrun(); };
    test.action = [this](const std::string&, std::string& message) { return runtest(message); };

    // The menus the links open.
    auto showsmenu = [this](const std::string& name) {
        return [this, name](const std::string&, std::string&) {
            if (root != nullptr) root->showmenunamed(name);
            return true;
        };
    };
    tcommand& strength = add("power", "", iconpower20, "Show Encryption Strength menu");
    strength.captionnow = [this] { return levelname(power[currentpanel()]); };
    strength.action = showsmenu("power");
    add("settings", "Settings", iconsettings20, "Show settings").action = showsmenu("settings");
    add("menu", "", iconnone, "").action = showsmenu("menu");
    add("edit", "Menu", iconmenu20, "Show Edit menu").action = [this](const std::string&, std::string&) {
        if (tbasicnav* n = currentnav()) n->showmenu();
        return true;
    };

    // The navigator's links: the current navigator runs them.
    auto navlink = [&](const char* name, const char* caption, ticon icon, const char* hint) -> tcommand& {
        tcommand& command = add(name, caption, icon, hint);
        command.action = [this, name = std::string(name)](const std::string&, std::string&) {
            if (tbasicnav* n = currentnav()) n->command(name);
            return true;
        };
        return command;
    };
    navlink("nav.fav", "Fav", iconfav20, "Show favourites list");
    navlink("nav.prev", "Back", iconprev20, "Previous folder").enabledwhen = [this] {
        const tbasicnav* n = currentnav();
        return n != nullptr && n->hasprev();
    };
    navlink("nav.next", "Forward", iconnext20, "Next folder").enabledwhen = [this] {
        const tbasicnav* n = currentnav();
        return n != nullptr && n->hasnext();
    };
    navlink("nav.refresh", "Refresh", iconrefresh20, "Refresh list");
    navlink("nav.selectall", "Select All", iconselectall20, "Select All").shownwhen = [this] { return showselectall; };

    // The current panel's choices: families whose argument is the level or
    // the size step.
    add("power.", "", iconnone, "Set encryption strength").action = [this](const std::string& level, std::string&) {
        power[currentpanel()] = clamplevel(strint(level));
        return true;
    };
    add("setsize.", "", iconnone, "Set maximum file size").action = [this](const std::string& step, std::string&) {
        sizelimit[currentpanel()] = std::clamp(strint(step), 0, 7);
        return true;
    };
    tcommand& compressing = add("toggle.compress", "Compress", iconnone, "Ticked: Compress encrypted message");
    compressing.checkedwhen = [this] { return compress[currentpanel()]; };
    compressing.action = [this](const std::string&, std::string&) {
        compress[currentpanel()] = !compress[currentpanel()];
        return true;
    };

    // The password boxes.
    tcommand& paste = add("pass.paste", "Replace Password", iconpaste20, "Replace password with text from Clipboard");
    // Asking whether the clipboard holds text costs a round trip to the
    // desktop, so only the menu row asks, when it is built.
    paste.costlystates = true;
    paste.enabledwhen = [this] {
        const tbasicedit* box = currentpassbox();
        return box != nullptr && box->canpaste();
    };
    paste.action = [this](const std::string&, std::string&) {
        // Nothing to paste, or no box to take it, is a failure the user is
        // told of; a clipboard that refuses its text is reported by the box.
        tbasicedit* box = currentpassbox();
        if (box == nullptr || !box->canpaste()) return false;
        box->pastepassword();
        return true;
    };
    tcommand& clear = add("pass.clear", "Clear Password", iconclose20, "Clear password and clear undo");
    clear.enabledwhen = [this] {
        const tbasicedit* box = currentpassbox();
        return box != nullptr && box->canclearpassword();
    };
    clear.action = [this](const std::string&, std::string&) {
        if (tbasicedit* box = currentpassbox()) box->clearpassword();
        return true;
    };
    tcommand& showpass = add("toggle.showpass", "Show Password", iconnone, "Ticked: Show password characters");
    showpass.checkedwhen = [this] {
        const tbasicedit* box = currentpassbox();
        return box != nullptr && box->shown();
    };
    showpass.action = [this](const std::string&, std::string&) {
        if (tbasicedit* box = currentpassbox()) box->setshown(!box->shown());
        return true;
    };
    // What one box's eye shows, every panel's box shows.
    add("password.changed", "", iconnone, "").action = [this](const std::string&, std::string&) {
        if (const tbasicedit* box = currentpassbox()) {
            for (int32_t i = 0; i < panelcount; ++i)
                if (tbasicedit* other = passbox(i)) other->setshown(box->shown());
        }
        return true;
    };

    // The program's settings.
    toggle("toggle.promptclose", "Close Prompt", "Ticked: Prompt before closing", &trepeater::promptclose);
    toggle("toggle.confirmpass", "Confirm new passwords",
           "Ticked: Type a password not used before a second time before encrypting", &trepeater::confirmnew);
    toggle("toggle.subfolders", "Include subfolders", "Ticked: A selected folder stands for every file below it",
           &trepeater::subfolders);
    toggle("toggle.selectall", "Show \"Select All\" link", "Ticked: Show \"Select All\" link on toolbar",
           &trepeater::showselectall);
    toggle("toggle.ontop", "Show \"On Top\" link", "Ticked: Show \"On Top\" link on toolbar", &trepeater::showontop);
    // The framework's one stay-on-top toggle; its link shows while the
    // setting above asks for it.
    if (windowsystem) commands.add(ontopcommand(*windowsystem)).shownwhen = [this] { return showontop; };

    // A path handed over by the command line or a drop.
    add("lowopen", "", iconnone, "").action = [this](const std::string&, std::string&) {
        tbasicnav* n = currentnav();
        if (n != nullptr && !openpath.empty()) {
            // A folder opens as itself; a file opens its folder with the
            // file selected.
            if (folderexists(openpath)) {
                n->gofolder(asfolder(openpath));
            } else {
                n->gopath(openpath);
            }
        }
        return true;
    };
}

void trepeater::addrow(tstr8& menu, const std::string& name) const {
    if (const tcommand* command = commands.find(name)) command->addrow(menu, itemcode);
}

void trepeater::watchselection() {
    const tbasicnav* n = currentnav();
    const tbasicmenu* list = n != nullptr ? n->filelist() : nullptr;
    // Counters and the folder only: this runs on every tick.
    std::string sig = std::to_string(currentpanel());
    if (n != nullptr) sig += "|" + std::to_string(n->changes()) + "|" + std::to_string(n->total()) + "|" + n->currentfolder();
    if (list != nullptr) sig += "|" + std::to_string(list->selectionchanges());
    if (sig == selectionsig) return;
    selectionsig = std::move(sig);
    refreshcommands();
}

// ---- the dispatcher -----------------------------------------------------------------------

bool trepeater::dispatch(tbasiccontrol* sender, const std::string& given) {
    std::string command = given;
    bool own = false;
    if (auto* bar = dynamic_cast<tbasictoolbar*>(sender)) {
        // A command of the table the bar ran itself was reported by the
        // table's result hook already.
        if (bar->ranfromtable()) return true;
        command = lowercase(bar->resultcommand);
        // Page, dialog and system links are the bar's own; they are
        // reported too only so the program sees every click.
        own = command.starts_with("page:") || command.starts_with("dlg:") || command.starts_with("sys:");
    } else if (auto* box = dynamic_cast<tbasicedit*>(sender); box != nullptr && box->mode() == teditmode::password) {
        command = "password.changed";
    }
    bool found = false;
    const bool ok = own || commands.runreported(command, found);
    // A command run refreshed the status through the result hook; any
    // other click still changes what the status shows (a page link, a
    // panel).
    if (!found) finishcommand(true, "");
    return ok;
}

void trepeater::finishcommand(bool ok, const std::string& message) {
    try {
        refreshstatusfull();
    } catch (...) {
    }
    if (!ok) tell(message);
}

void trepeater::tell(const std::string& message) {
    if (!windowsystem) return;
    if (windowsystem->messagehook) {
        if (root != nullptr) callhook(*root, windowsystem->messagehook, message);
        return;
    }
    // The platform's own box: a desktop that cannot show it leaves the
    // message unshown rather than the program stopped.
    try {
        showerrorbox(message);
    } catch (...) {
    }
}

// ---- the "settings" and "power" menus, the Test item ------------------------------------------------

std::string trepeater::buildmenu(const std::string& name, tstr8& menu) {
    if (name == "power") powermenu(menu);
    if (name == "settings") settingsmenu(menu);
    return "program." + name;
}

void trepeater::powermenu(tstr8& menu) {
    const int32_t current = clamplevel(power[currentpanel()]);
    const tbasicedit* box = currentpassbox();
    const int32_t chars = box != nullptr ? passwordchars(box->text()) : 0;
    const tcommand* levels = commands.find("power.");
    addheading(menu, iconnone, "Encryption Strength",
               "Set encryption strength | Larger keys from Nominal through Low, Medium and High to Extreme; Modern "
               "authenticates the file");
    for (int32_t level = levelvariable; level <= levelmodern; ++level) {
        const std::string name = levelname(level);
        const std::string caption = level == levelmodern ? name + " - Argon2id, authenticated"
                                                         : name + " - " + thousands(::keybits(level, chars)) + " bit key";
        if (levels != nullptr)
            levels->addrow(menu, itemcode, std::to_string(level), caption,
                           "Set encryption strength to " + name + " | " + levelmeaning(level),
                           level == current ? icontick20 : iconuntick20);
    }
}

void trepeater::settingsmenu(tstr8& menu) {
    const int32_t panel = currentpanel();
    addheading(menu, iconnone, "Password", "Password options");
    addrow(menu, "pass.paste");
    addrow(menu, "pass.clear");
    addrow(menu, "toggle.showpass");
    addheading(menu, iconnone, "Options", "Options");
    addrow(menu, "toggle.compress");
    addrow(menu, "toggle.promptclose");
    addrow(menu, "toggle.confirmpass");
    addrow(menu, "toggle.subfolders");
    addheading(menu, iconnone, "Maximum File Size", "Set maximum file size");
    if (const tcommand* sizes = commands.find("setsize.")) {
        for (int32_t choice = 0; choice <= 7; ++choice) {
            const std::string mb = thousands(sizelimitmb(choice));
            sizes->addrow(menu, itemcode, std::to_string(choice), mb + " Mb", "Set maximum file size to " + mb + " Mb",
                          tickicon(choice == sizelimit[panel]));
        }
    }
    addheading(menu, iconnone, "Toolbar Links - Show / Hide", "Toolbar links");
    addrow(menu, "toggle.selectall");
    addrow(menu, "toggle.ontop");
}

// The job's own item below the navigator's list menu (the toolbar's "Menu"
// and the list's context menu).
void trepeater::addtestitem(tstr8& menu) {
    addheading(menu, iconnone, "Encrypted Files", "Encrypted files");
    addrow(menu, "test");
}

// ---- queries behind the links and the status line --------------------------------------

bool trepeater::passwordtooshort() const {
    const tbasicedit* box = currentpassbox();
    return box == nullptr || passwordchars(box->text()) < 3;
}

int32_t trepeater::selectedcount() const {
    const tbasicnav* n = currentnav();
    const tbasicmenu* list = n != nullptr ? n->filelist() : nullptr;
    if (list == nullptr || n->total() <= 0 || list->selectionlength() <= 0) return 0;
    // The rows above the entries (the folder's summary heading, the path
    // steps) can carry the selection, as on entering a folder, where it
    // rests on the heading; they are not files or folders to work on, and
    // nothing shows them selected. Only the entries count.
    int32_t count = 0;
    for (const int32_t i : list->selection())
        if (i >= n->placecount() && i < n->total()) ++count;
    return count;
}

void trepeater::refreshcommands() {
    passwordwasshort = passwordtooshort();
    commands.refresh();
}

bool trepeater::canrun() const { return !passwordtooshort() && selectedcount() > 0; }

bool trepeater::currentisfile() const {
    const tbasicnav* n = currentnav();
    return n != nullptr && n->itemtype() == listkindfile;
}

bool trepeater::currentisencrypted() const {
    const tbasicnav* n = currentnav();
    return currentisfile() && extlower(n->fullname()) == "vrex";
}

int32_t trepeater::keybits() const {
    const tbasicedit* box = currentpassbox();
    return ::keybits(power[currentpanel()], box != nullptr ? passwordchars(box->text()) : 0);
}

// ---- selection size --------------------------------------------------------------------

int64_t trepeater::selectionsize() {
    const tbasicnav* n = currentnav();
    if (n == nullptr) return -1;
    const int32_t count = selectedcount();
    // The listing's size and the current item's name are part of the
    // signature too: a job replaces files without moving to another folder,
    // and the selection must not keep the size of files that are gone.
    std::string sig = std::to_string(currentpanel()) + "|" + std::to_string(n->itemtype()) + "|" +
                      std::to_string(n->changes()) + "|" + std::to_string(n->total()) + "|" + n->fullname() + "|";
    if (count >= 2) {
        // A count of two or more means the list is there.
        const tbasicmenu* list = n->filelist();
        sig += "*size:" + std::to_string(count) + "|" + std::to_string(list->selectionchanges());
        if (sig != sizesig) {
            sizesig = sig;
            int64_t sum = -1;
            tnavinfo info;
            for (const int32_t i : list->selection()) {
                if (!n->iteminfo(i, false, info) || !info.infiles || info.size < 0) continue;
                sum = std::max<int64_t>(sum, 0) + info.size;
            }
            sizecache = sum;
        }
    } else {
        if (sig != sizesig) {
            sizesig = sig;
            tnavinfo info;
            sizecache = n->iteminfo(tbasicnav::currentitem, false, info) && info.infiles ? info.size : -1;
        }
    }
    return sizecache;
}

// ---- the status refresh and the window title --------------------------------------------

void trepeater::setwindowtitle() {
    tbasichead* head = titlebar();
    const tbasicnav* n = currentnav();
    if (n == nullptr) return;
    const std::string folder = n->currentfolder();
    // A folder name may hold controls that would turn the title round or
    // bytes that are not text; it is shown escaped, as the log shows names.
    const std::string extra = " - " + (folder.empty() ? std::string("Home") : escapedname(lastpart(folder)));
    if (head != nullptr) head->setextratitle(extra);
    // Task switchers and window lists show the host caption, so it carries
    // the folder too.
    if (extra != shownextra && windowsystem && windowsystem->host() != nullptr) {
        shownextra = extra;
        windowsystem->host()->setcaption(tbasicsystem::productname + extra);
    }
}

void trepeater::refreshstatus(bool quick) {
    if (!windowsystem) return;
    const int32_t panel = currentpanel();
    windowsystem->confirmclose = promptclose;
    if (!quick) setwindowtitle();

    // The navigator compares the size window itself and lists its folder
    // again on its next step when the limit changed.
    tbasicnav* n = currentnav();
    if (n != nullptr) n->setsizewindow(-tbasicnav::nolimit, sizelimitmb(sizelimit[panel]) * megabyte);

    tbasicedit* box = currentpassbox();
    const int32_t chars = box != nullptr ? passwordchars(box->text()) : 0;
    if (passtitle != nullptr) {
        const std::string caption = "Password " + thousands(chars) + "c";
        if (passtitle->caption() != caption) passtitle->settitletext(caption);
    }

    const int32_t bits = keybits();
    if (box != nullptr) {
        const std::string hint = passwordhint(box->text().size(), power[panel], bits);
        if (box->help != hint) box->help = hint;
    }
    if (tbasicstatus* status = statusbar()) {
        // A file without the encrypted extension was not necessarily ever
        // encrypted, so it is not called "Decrypted".
        status->setcelltext(0, std::string("State: ") +
                                   (currentisencrypted() ? "Encrypted" : currentisfile() ? "Not encrypted" : "N/A"));
        const int64_t size = selectionsize();
        status->setcelltext(1, "Size: " + (size >= 0 ? sizetext(size) : std::string("N/A")));
        status->setcelltext(2, "Selected: " + thousands(selectedcount()));
        status->setcelltext(3, compress[panel] ? "Compress" : "Do Not Compress");
        // "Modern" is told by its key derivation: its 256-bit key is not
        // comparable with the classic layouts' key sizes.
        const bool modern = clamplevel(power[panel]) == levelmodern;
        status->setcelltext(4, modern ? std::string("Argon2id") : thousands(bits) + " bit");
        status->setcellpercent(4, modern ? 100.0 : bits * 0.0125);
        status->setcelltext(5, std::to_string(sizelimitmb(sizelimit[panel])) + " Mb");
        status->setcellpercent(5, sizelimitmb(sizelimit[panel]));
        status->setcelltext(6, activitytext());
    }

    // The links show the commands' states; the panel link marks the panel.
    commands.refresh();
    if (tbasictoolbar* bar = toolbar(); bar != nullptr && !quick) bar->markpanel();
}
