// Section index (trepeater, continued):
//   the dispatcher and its command table
//   the "settings" and "power" menus, the Test item
//   queries behind the links and the status line
//   selection size
//   the status refresh and the window title
#include "corvane/strengthlevels.h"
#include "corvane/trepeater.h"

#include "fenncore/controls/menubuffer.h"
#include "fenncore/controls/tbasicedit.h"
#include "fenncore/controls/tbasichead.h"
#include "fenncore/controls/tbasicmenu.h"
#include "fenncore/controls/tbasicnav.h"
#include "fenncore/controls/tbasicscroll.h"
#include "fenncore/controls/tbasicstatus.h"
#include "fenncore/controls/tbasictitle.h"
#include "fenncore/controls/tbasictoolbar.h"
#include "fenncore/controls/tlinetext.h"
#include "fenncore/data/textformat.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/filelist.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/files/strint.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"

#include <algorithm>

namespace {

// Every item of the program's menus: no shortcut, code 100.
constexpr int32_t itemcode = 100;

int32_t tickicon(bool on) { return on ? 5 : 4; }

bool startsnocase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && sametext(text.substr(0, prefix.size()), prefix);
}

} // namespace

// ---- the dispatcher and its command table ----------------------------------------

bool trepeater::dispatch(tbasiccontrol* sender, const std::string& given) {
    std::string message = "Task failed";
    bool ok = true;
    try {
        std::string command = given;
        bool done = false;
        if (auto* bar = dynamic_cast<tbasictoolbar*>(sender)) {
            command = lowercase(bar->resultcommand);
            // The navigator runs the links it knows ("Back", "Refresh", ...).
            if (tbasicnav* n = currentnav()) done = n->toolbarcommand(*bar);
        } else if (auto* box = dynamic_cast<tbasicedit*>(sender); box != nullptr && box->mode() == teditmode::password) {
            command = "password.changed";
        }
        if (!done) ok = runcommand(command, message);
    } catch (...) {
        ok = false;
        message = "Task failed";
    }
    try {
        refreshstatusfull();
    } catch (...) {
    }
    if (!ok) tell(message);
    return ok;
}

void trepeater::tell(const std::string& message) {
    if (!windowsystem) return;
    try {
        if (windowsystem->messagehook) {
            windowsystem->messagehook(message);
        } else {
            showerrorbox(message);
        }
    } catch (...) {
    }
}

bool trepeater::runcommand(const std::string& command, std::string& message) {
    const int32_t panel = currentpanel();
    tbasicedit* box = currentpassbox();
    tbasicnav* n = currentnav();
    if (startsnocase(command, "power.")) {
        power[panel] = clamplevel(strint(command.substr(6)));
    } else if (startsnocase(command, "setsize.")) {
        sizelimit[panel] = std::clamp(strint(command.substr(8)), 0, 7);
    } else if (command == "menu" || command == "settings" || command == "power") {
        if (root != nullptr) root->showmenunamed(command);
    } else if (command == "lowopen") {
        if (n != nullptr && !openpath.empty()) {
            // A folder opens as itself; a file opens its folder with the
            // file selected.
            if (folderexists(openpath)) {
                n->gofolder(asfolder(openpath));
            } else {
                n->gopath(openpath);
            }
        }
    } else if (command == "edit") {
        if (n != nullptr) n->showmenu();
    } else if (command == "password.changed") {
        if (box != nullptr) {
            for (int32_t i = 0; i < panelcount; ++i)
                if (tbasicedit* other = passbox(i)) other->setshown(box->shown());
        }
    } else if (command == "toggle.showpass") {
        if (box != nullptr) box->setshown(!box->shown());
    } else if (command == "toggle.selectall") {
        showselectall = !showselectall;
    } else if (command == "toggle.ontop") {
        showontop = !showontop;
    } else if (command == "toggle.promptclose") {
        promptclose = !promptclose;
    } else if (command == "toggle.compress") {
        compress[panel] = !compress[panel];
    } else if (command == "ontop") {
        tvars8* store = sysvars();
        const bool ontop = !store->getbdef("ontop", false);
        store->setb("ontop", ontop);
        if (windowsystem && windowsystem->host() != nullptr) {
            applysettings(windowsystem->host());
            windowsystem->host()->setstayontop(ontop);
            windowsystem->refreshall();
        }
        savesystem();
    } else if (command == "toggle.confirmpass") {
        confirmnew = !confirmnew;
    } else if (command == "toggle.subfolders") {
        subfolders = !subfolders;
    } else if (command == "encrypt") {
        // A cancelled question encrypts nothing and is no failure; a second
        // entry that differs is one, and the user is told.
        if (!passwordconfirmed(message)) return message.empty();
        return runjob(true, compress[panel], message);
    } else if (command == "test") {
        return runtest(message);
    } else if (command == "decrypt") {
        return runjob(false, false, message);
    } else if (command == "pass.clear") {
        if (box != nullptr) box->clearpassword();
    } else if (command == "pass.paste") {
        // Nothing to paste, or no box to take it, is a failure the user is
        // told of; a clipboard that refuses its text is reported by the box.
        if (box == nullptr || !box->canpaste()) return false;
        box->pastepassword();
    }
    return true;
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
    addheading(menu, 0, "Encryption Strength",
               "Set encryption strength | Larger keys from Nominal through Low, Medium and High to Extreme; Modern "
               "authenticates the file");
    for (int32_t level = levelvariable; level <= levelmodern; ++level) {
        const std::string name = levelname(level);
        const std::string caption = level == levelmodern ? name + " - Argon2id, authenticated"
                                                         : name + " - " + thousands(::keybits(level, chars)) + " bit key";
        additem(menu, level == current ? 61 : 62, caption, true,
                menunoshortcut, itemcode, "power." + std::to_string(level),
                "Set encryption strength to " + name + " | " + levelmeaning(level));
    }
}

void trepeater::settingsmenu(tstr8& menu) {
    const int32_t panel = currentpanel();
    const tbasicedit* box = currentpassbox();
    addheading(menu, 0, "Password", "Password options");
    additem(menu, 12, "Replace Password", box != nullptr && box->canpaste(), menunoshortcut, itemcode, "pass.paste",
            "Replace password with text from Clipboard");
    additem(menu, 14, "Clear Password", box != nullptr && box->canclearpassword(), menunoshortcut, itemcode,
            "pass.clear", "Clear password and clear undo");
    additem(menu, tickicon(box != nullptr && box->shown()), "Show Password", true, menunoshortcut, itemcode,
            "toggle.showpass", "Ticked: Show password characters");
    addheading(menu, 0, "Options", "Options");
    additem(menu, tickicon(compress[panel]), "Compress", true, menunoshortcut, itemcode, "toggle.compress",
            "Ticked: Compress encrypted message");
    additem(menu, tickicon(promptclose), "Close Prompt", true, menunoshortcut, itemcode, "toggle.promptclose",
            "Ticked: Prompt before closing");
    additem(menu, tickicon(confirmnew), "Confirm new passwords", true, menunoshortcut, itemcode, "toggle.confirmpass",
            "Ticked: Type a password not used before a second time before encrypting");
    additem(menu, tickicon(subfolders), "Include subfolders", true, menunoshortcut, itemcode, "toggle.subfolders",
            "Ticked: A selected folder stands for every file below it");
    addheading(menu, 0, "Maximum File Size", "Set maximum file size");
    for (int32_t choice = 0; choice <= 7; ++choice) {
        const std::string mb = thousands(sizelimitmb(choice));
        additem(menu, tickicon(choice == sizelimit[panel]), mb + " Mb", true, menunoshortcut, itemcode,
                "setsize." + std::to_string(choice), "Set maximum file size to " + mb + " Mb");
    }
    addheading(menu, 0, "Toolbar Links - Show / Hide", "Toolbar links");
    additem(menu, tickicon(showselectall), "Show \"Select All\" link", true, menunoshortcut, itemcode,
            "toggle.selectall", "Ticked: Show \"Select All\" link on toolbar");
    additem(menu, tickicon(showontop), "Show \"On Top\" link", true, menunoshortcut, itemcode, "toggle.ontop",
            "Ticked: Show \"On Top\" link on toolbar");
}

// The job's own item below the navigator's list menu (the toolbar's "Menu"
// and the list's context menu).
void trepeater::addtestitem(tstr8& menu) {
    addheading(menu, 0, "Encrypted Files", "Encrypted files");
    additem(menu, 101, "Test", canrun(), menunoshortcut, itemcode, "test",
            "Open the selected encrypted files in memory and check them, changing nothing");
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

    if (tbasictoolbar* bar = toolbar()) {
        const bool ontop = sysvars()->getbdef("ontop", false);
        bar->setshown("nav.selectall", showselectall);
        bar->setshown("ontop", showontop);
        bar->setenabled("encrypt", canrun());
        bar->setenabled("decrypt", canrun());
        bar->setenabled("nav.prev", n != nullptr && n->hasprev());
        bar->setenabled("nav.next", n != nullptr && n->hasnext());
        bar->setcaption("power", levelname(power[panel]));
        bar->setmarked("ontop", ontop);
        bar->setflashing("ontop", ontop);
        if (!quick) bar->markpanel();
    }
}
