#include "tgallery.h"

#include "optionsshots.h"
#include "pointershots.h"
#include "schemeshots.h"

#include "fenncore/controls/dialogs/colourdialogs.h"
#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/dialogs/filedialogs.h"
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/menus/menupopup.h"
#include "fenncore/controls/bars/tbasiccols.h"
#include "fenncore/controls/settings/tbasiccolor.h"
#include "fenncore/controls/settings/tbasiccolormatrix.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/text/tbasichelp.h"
#include "fenncore/controls/settings/tbasicint.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/settings/tbasicsel.h"
#include "fenncore/controls/settings/tbasicset.h"
#include "fenncore/controls/settings/tbasicsetcolor.h"
#include "fenncore/controls/bars/tbasicstatus.h"
#include "fenncore/controls/settings/tbasictick.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/icons.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/ttimerregistry.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

namespace {

// The gallery pictures are written by the null driver, which keeps every
// frame presented to it; the path of an extra picture is the main one with
// a suffix before its extension.
std::string besides(const std::string& path, const std::string& suffix) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

tbasictitle* heading(tbasiccontrol* owner, const std::string& text) {
    auto* t = new tbasictitle(owner, text, ttitlestyle::heading);
    t->fullwidth = true;
    return t;
}

tbasictitle* label(tbasiccontrol* owner, const std::string& text) {
    auto* t = new tbasictitle(owner, text, ttitlestyle::label);
    t->fullwidth = true;
    return t;
}

// A toolbar in a column: links in every state a link can show.
void linkstates(tbasiccontrol* owner) {
    auto* bar = new tbasictoolbar(owner);
    bar->fullwidth = true;
    bar->addlink("Enabled", iconindex("encrypt20"), "Enabled | A link that can be clicked", "gallery.enabled");
    bar->addlink("Disabled", iconindex("decrypt20"), "Disabled | A link that cannot be clicked now", "gallery.disabled");
    bar->addlink("Marked", iconindex("ok20"), "Marked | The current choice", "gallery.marked");
    bar->addlink("Down", iconindex("ok20"), "Down | A link held down", "gallery.down");
    bar->addseparator();
    bar->addlink("Progress", iconindex("cancel20"), "Progress | A link that fills with progress", "gallery.progress");
    bar->setenabled("gallery.disabled", false);
    bar->setmarked("gallery.marked", true);
    bar->setdown("gallery.down", true);
    bar->setprogress("gallery.progress", 40.0);
}

void ticks(tbasiccontrol* owner) {
    auto* on = new tbasictick(owner, "Ticked");
    on->settick(true);
    new tbasictick(owner, "Not ticked");
    auto* off = new tbasictick(owner, "Disabled");
    off->settick(true);
    off->setenabled(false);
    auto* focused = new tbasictick(owner, "Focused");
    focused->takefocus();
}

// The setting controls as the options window uses them: a number with a
// unit hint, a disabled one, an option set in three columns and a choice
// with an icon.
void settingcontrols(tbasiccontrol* owner) {
    if (tbasicint* size = owner->addnumber("Frame Size", "Number | Step buttons, bar and keys", "yellow", 0, 72, 32, 32)) {
        size->setsuffix("  (Best viewed at 40+)");
    }
    if (tbasicint* off = owner->addnumber("Sparkle", "Number | Disabled", "", 0, 20, 10, 10)) off->setenabled(false);
    if (tbasicset* options = owner->addoptions("Options", "Option set | Each button turns one option on or off")) {
        const char* const names[] = {"Curved Corners", "Soft Close", "Safe Area", "Show Splash", "Touch", "On Top"};
        for (int32_t i = 0; i < 6; ++i) options->setitem(i, names[i], "", i % 3 != 2, "", "");
        options->setcolumns(3);
    }
    if (tbasicsel* zoom = owner->addchoice("Zoom", "Choice | One of the items", "")) {
        for (const char* item : {"Automatic", "100%", "200%", "300%", "400%"}) zoom->addchoiceitem(item, "", "");
        zoom->seticon(iconindex("ok20"));
        zoom->setchoice(1);
    }
}

void list(tbasiccontrol* owner) {
    tstr8* items = str8new();
    addheading(*items, 0, "Strength", "The key size of the next encryption");
    const char* const names[] = {"Variable", "Nominal", "Low", "Medium", "High", "Extreme"};
    for (int32_t i = 0; i < 6; ++i)
        additem(*items, iconindex("ok20"), names[i], i != 5, menunoshortcut, 0, "power." + std::to_string(i - 1),
                std::string(names[i]) + " | Strength level");
    addseparator(*items);
    additem(*items, iconindex("encrypt20"), "Encrypt", true, 0, 0, "encrypt", "Encrypt | The selected files");
    finishmenu(*items);
    auto* menu = new tbasicmenu(owner);
    menu->closeonchoose = false;
    menu->setcursorlist();
    menu->setitems(*items);
    menu->select(3, 1);
    menu->visiblerows = 6;
    menu->fullwidth = true;
    str8free(items);
}

// Takes the picture of an open popup menu from inside its modal loop, once
// the menu has had a few passes to lay out and paint, then closes it.
struct tmenushot {
    tnulldriver* driver;
    std::string path;
    int32_t calls;
    bool saved;
    std::string message;
};

void menushottimer(void* data) {
    auto* shot = static_cast<tmenushot*>(data);
    if (++shot->calls == 4) {
        shot->saved = shot->driver->savepng(shot->path, shot->message);
        shot->driver->key(pkescape);
    } else if (shot->calls > 40) {
        // The menu did not close on Escape; a click far outside ends it.
        shot->driver->press(2, 2, 1);
        shot->driver->release(2, 2, 1);
    }
}

// Takes the picture of an open dialog from inside its modal loop, once the
// dialog has had `wait` passes to lay out, list and paint, then closes it.
struct tdialogshot {
    tnulldriver* driver;
    std::string path;
    int32_t wait;
    int32_t calls;
    bool saved;
    std::string message;
};

void dialogshottimer(void* data) {
    auto* shot = static_cast<tdialogshot*>(data);
    if (++shot->calls == shot->wait) {
        shot->saved = shot->driver->savepng(shot->path, shot->message);
        shot->driver->key(pkescape);
    } else if (shot->calls == shot->wait + 40) {
        shot->driver->key(pkescape);
    }
}

void editboxes(tbasiccontrol* owner) {
    if (tbasicedit* plain = owner->addedit("Type a name", "Edit box | A one-line text", true)) plain->settext("report-2026.txt");
    if (tbasicedit* hidden = owner->addpassword("Password", "Password box | Shown as asterisks")) hidden->settext("correct horse");
    if (tbasicedit* shown = owner->addpassword("Password", "Password box | Shown in the clear")) {
        // U+1F92F, an emoji that the usual faces lack: it shows as a box.
        shown->settext("battery staple \xF0\x9F\xA4\xAF");
        shown->setshown(true);
    }
    if (tbasicedit* off = owner->addedit("Disabled", "Edit box | Disabled", true)) {
        off->settext("cannot change");
        off->setenabled(false);
    }
}

void viewer(tbasiccontrol* owner) {
    tstr8* log = str8newtext("---< Encryption Log >---\r\nEncrypted: report-2026.txt\r\nSkipped: notes.txt.vrex\r\n"
                             "Access Denied: budget.xlsx.vrex\r\nEncrypted: a file whose name is long enough to "
                             "wrap onto a second row of the viewer.txt\r\nCancelled\r\n");
    if (tbasickel* kel = owner->addviewer("Log viewer | The job's log", log, false, true, twrapstyle::words)) {
        kel->fullwidth = true;
        kel->minheight = 120;
    }
    str8free(log);
}

// A small folder for the navigator to show, made fresh for each picture so
// that every run shows the same entries.
std::string fixturefolder() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error) / "corvane-gallery";
    fs::remove_all(folder, error);
    fs::create_directories(folder / "Letters", error);
    fs::create_directories(folder / "Photos", error);
    // The emoji (U+1F92F) and the private-use character (U+10FFFD) are in
    // no usual face and show as boxes.
    const char* const files[] = {"budget.xlsx.vrex", "notes.txt", "party-\xF0\x9F\xA4\xAF.jpg", "report-2026.txt",
                                 "tax-return.pdf.vrex", "memo-\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD.txt"};
    int32_t size = 600;
    for (const char* name : files) {
        std::ofstream out(folder / name, std::ios::binary);
        out << std::string(static_cast<size_t>(size), 'x');
        size += 1500;
    }
    return folder.string();
}

void navigator(tbasiccontrol* owner, const std::string& folder) {
    auto* nav = new tbasicnav(owner);
    if (nav->failed()) return;
    nav->setbrowser();
    nav->fullwidth = true;
    nav->minheight = 250;
    nav->gofolder(folder);
}

// A floating window with the colour controls: the picker panel, swatches
// in their modes and states, and a colour matrix on its own. The caller
// frees it.
tbasicscroll* pickerwindow(tbasicsystem& sys, tbasicsetcolor*& panel) {
    auto* window = new tbasicscroll(&sys);
    window->setlayer(layerwindow);
    window->framestyle = 1;
    window->help = "Colour controls";
    static_cast<tbasichead*>(window->titlebar())->setcaption("Colour controls");
    window->setbounds(trect{40, 20, 40 + 1019, 20 + 779});
    tbasiccols* cols = window->fillcolumns();
    tbasicscroll* left = cols->column(0, 55);
    tbasicscroll* right = cols->column(1, 45);

    heading(left, "Colour picker panel");
    panel = new tbasicsetcolor(left);
    panel->fullwidth = true;
    // Sized to its content, without a scroll bar of its own.
    panel->fill = true;
    panel->setscrollbar(false);
    panel->load(0x3080E0u);

    heading(right, "Swatches");
    label(right, "Shade mode, plain, and disabled:");
    if (tbasiccolor* shaded = right->addcolour("Color", "Swatch | Drag on the shade strip to pick", 0x0080FFu, true))
        shaded->minheight = 60;
    if (tbasiccolor* plain = right->addcolour("Plain", "Swatch | Without the shade strip", 0x996633u, true))
        plain->setshademode(false);
    if (tbasiccolor* off = right->addcolour("Disabled", "Swatch | Disabled", 0x2020C0u, true)) {
        off->minheight = 60;
        off->setenabled(false);
    }
    heading(right, "Colour matrix");
    if (tbasiccolormatrix* matrix = right->addcolourmatrix("", tbasiccolormatrix::matrixhelp)) {
        matrix->fullwidth = true;
        matrix->minheight = 160;
    }
    return window;
}

} // namespace

tgallery::tgallery(tbasicsystem& system) : sys(system) { build(); }

void tgallery::build() {
    base = new tbasicscroll(&sys);
    base->setmargin(0);
    base->framestyle = 1;
    base->resizable = true;
    base->help = "The control gallery";
    base->setlayer(layerbase);

    // The fixed parts come from the container, made by the standard part
    // makers, as every window gets them.
    auto* head = static_cast<tbasichead*>(base->titlebar());
    head->setcaption("Control gallery");

    auto* top = static_cast<tbasictoolbar*>(base->toptoolbar());
    top->addlink("Encrypt", iconindex("encrypt20"), "Encrypt | The top toolbar's first link", "gallery.encrypt");
    top->addlink("Decrypt", iconindex("decrypt20"), "Decrypt | The top toolbar's second link", "gallery.decrypt");
    top->addseparator();
    top->addlink("Flashing", iconindex("ok20"), "Flashing | A link that asks to be looked at", "gallery.flash");
    top->setflashing("gallery.flash", true);

    auto* help = static_cast<tbasichelp*>(base->helpbar());
    help->sethelptext("Hints of the control under the pointer show here.");

    auto* status = static_cast<tbasicstatus*>(base->statusline());
    status->setcelltext(0, "Ready");
    status->setcellwidth(0, 120);
    status->setcelltext(1, "Progress 65%");
    status->setcellwidth(1, 200);
    status->setcellpercent(1, 65.0);
    status->setcelltext(2, "3 files, 1.10 KB");
    status->setcellwidth(2, 200);

    tbasiccols* cols = base->fillcolumns();
    tbasicscroll* left = cols->column(0, 55);
    tbasicscroll* right = cols->column(1, 45);

    heading(left, "Toolbar links");
    label(left, "Enabled, disabled, marked, held down and filling with progress:");
    linkstates(left);
    heading(left, "Tick boxes");
    ticks(left);
    heading(left, "Captions");
    new tbasictitle(left, "A large heading", ttitlestyle::heading, true);
    label(left, "A label, as above a password box");

    heading(left, "Edit and password boxes");
    editboxes(left);
    heading(left, "Settings");
    settingcontrols(left);

    navigator(right, fixturefolder());
    heading(right, "Log viewer");
    viewer(right);
    heading(right, "Selection list");
    label(right, "A cursor list: the cursor on \"Low\", \"Extreme\" disabled:");
    list(right);
}

void tgallery::settle() {
    // A few system timer passes lay out, let the controls' timer steps see
    // their state, and paint.
    for (int32_t i = 0; i < 4; ++i) sys.timerpass();
    sys.paintcycle(false);
}

bool tgallery::shoot(const std::string& path, std::string& message) {
    auto* driver = dynamic_cast<tnulldriver*>(sys.host());
    if (driver == nullptr) {
        message = "Pictures are taken on the headless driver only";
        return false;
    }
    settle();
    if (!driver->savepng(path, message)) return false;

    // A popup menu, opened as a click on the top toolbar opens one. The menu
    // runs in the system's modal loop, so a timer inside that loop takes the
    // picture and closes the menu with Escape, as a person would.
    tstr8* items = str8new();
    additem(*items, iconindex("encrypt20"), "Encrypt", true, 0, 1, "encrypt", "Encrypt | The selected files");
    additem(*items, iconindex("decrypt20"), "Decrypt", true, 0, 2, "decrypt", "Decrypt | The selected files");
    addseparator(*items);
    additem(*items, iconindex("ok20"), "Disabled item", false, 0, 3, "none", "");
    additem(*items, iconindex("cancel20"), "Close", true, 0, 4, "close", "Close | The menu");
    finishmenu(*items);
    tmenushot snap{driver, besides(path, "-menu"), 0, false, {}};
    const ttimercallback callback{menushottimer, &snap};
    timerregistry().add(&snap, 50, callback, msclock());
    driver->move(130, 100);
    pumpmessages();
    sys.timerpass();
    tmenuchoice choice;
    showpopupmenu(sys, *items, "Gallery", tbasicmenu::tstyle::plain, 1, nullptr, "decrypt", choice);
    timerregistry().remove(&snap, callback);
    str8free(items);
    if (!snap.saved) {
        message = snap.message.empty() ? "The menu picture was not taken" : snap.message;
        return false;
    }

    // A task's status window, as the batch job shows it mid-file.
    sys.begintask(3);
    sys.setlinestyle(1);
    sys.setstatusline(0, "File\treport-2026.txt");
    sys.setstatusline(1, "Size\t1.20 MB");
    sys.setstatusline(2, "Encrypting\t42.50%");
    sys.updatetask("Encrypting", 42.5);
    settle();
    const bool statusshot = driver->savepng(besides(path, "-status"), message);
    sys.endtask();
    if (!statusshot) return false;

    // The built-in dialogs over the gallery: a query, an input, a file
    // dialog, the folder image dialog and a titled popup list, each pictured
    // while it waits for an answer.
    const std::string folder = fixturefolder();
    struct tdialogcase {
        const char* suffix;
        int32_t wait;
        std::function<void()> open;
    };
    const tdialogcase dialogs[] = {
        {"-query", 4, [this] { askquery(sys, "Clear the password of this panel?", "", false, "Clear Password"); }},
        {"-input", 4,
         [this] {
             std::string name = "Reports 2026";
             askinput(sys, name, 510, 70, "Create Folder", "", "Type a name for the folder", "Folder Name",
                      "New Folder");
         }},
        {"-file", 12,
         [this, folder] {
             std::string chosen = folder + "/notes.txt";
             int32_t index = 0;
             browse(sys, chosen, index, false, "", "", "open", folder, "txt;vrex;*;");
         }},
        {"-folderimage", 4, [this, folder] { changefolderimage(sys, folder + "/Photos"); }},
        {"-colours", 4,
         [this] {
             int32_t colour = 0x3080E0;
             choosecolour(sys, colour);
         }},
    };
    // The colour controls in a window of their own over the gallery.
    tbasicsetcolor* panel = nullptr;
    tbasicscroll* picker = pickerwindow(sys, panel);
    settle();
    settle();
    bool pickershot = driver->savepng(besides(path, "-picker"), message);
    if (pickershot) {
        // The swatch menu, as the panel's "Menu" link opens it.
        tdialogshot snapshot{driver, besides(path, "-colourmenu"), 4, 0, false, {}};
        const ttimercallback shotcallback{dialogshottimer, &snapshot};
        timerregistry().add(&snapshot, 50, shotcallback, msclock());
        panel->command("menu");
        timerregistry().remove(&snapshot, shotcallback);
        pickershot = snapshot.saved;
        if (!pickershot && message.empty()) message = "The colour menu picture was not taken";
    }
    delete picker;
    settle();
    if (!pickershot) return false;

    for (const tdialogcase& d : dialogs) {
        tdialogshot snapshot{driver, besides(path, d.suffix), d.wait, 0, false, {}};
        const ttimercallback shotcallback{dialogshottimer, &snapshot};
        timerregistry().add(&snapshot, 50, shotcallback, msclock());
        d.open();
        timerregistry().remove(&snapshot, shotcallback);
        if (!snapshot.saved) {
            message = snapshot.message.empty() ? std::string("The picture ") + d.suffix + " was not taken" : snapshot.message;
            return false;
        }
    }
    // One window in several colour schemes and frame styles.
    if (!shootschemes(sys, besides(path, "-schemes"), message)) return false;
    // Every coloured pointer scheme over light and dark.
    if (!shootpointers(besides(path, "-pointers"), message)) return false;
    // The options window, as it opens and at the extremes.
    return shootoptions(sys, besides(path, "-options"), message);
}
