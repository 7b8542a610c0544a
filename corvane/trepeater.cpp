// Section index:
//   creation and destruction
//   building the window: links, password area, columns
//   the tick
//   accessors
//   opening a path
#include "corvane/trepeater.h"

#include "corvane/programhelp.h"
#include "corvane/strengthlevels.h"

#include "fenncore/controls/bars/tbasiccols.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/bars/tbasicstatus.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>

namespace {

// The largest file a navigator lists before the settings choose a limit:
// 50 "Mb" of 1,024,000 bytes.
constexpr int64_t startlimit = 51200000;

// The least width of each of the two columns (file list and log), in
// design pixels.
constexpr int32_t columnminimum = 170;

// Status cell widths, in the status line's font units. The first holds
// "State: Not encrypted"; the last takes the rest of the line.
constexpr int32_t cellwidths[] = {125, 110, 110, 110, 100, 80, 100};

} // namespace

// ---- creation and destruction ------------------------------------------------

trepeater::trepeater(int32_t height, int32_t width, tplatformdriver* host, const std::string& firstargument)
    : tbasicprg2(minimumframework, height, width, host) {
    building = true;
    busy = false;
    const int64_t now = msclock();
    nextstatus = nextsave = now;
    sizecache = -1;
    power.fill(0);
    compress.fill(false);
    sizelimit.fill(5);
    promptclose = showselectall = showontop = false;
    installprogramhelp();
    if (root == nullptr) {
        building = false;
        return;
    }
    addcommands();
    try {
        buildwindow();
    } catch (...) {
        // What was built stays; the window shows what it has.
    }
    building = false;
    readsettings();
    // Typed keys go to the current panel's password from the start.
    if (tbasicedit* box = currentpassbox()) box->takefocus();
    refreshstatusfull();
    linktick();
    root->ondropfile = [this](tbasicsystem&, tbasiccontrol&, const std::string&, int32_t, int32_t,
                              const std::string& name) { return openfile(name); };
    if (!firstargument.empty()) openfile(firstargument);
}

trepeater::~trepeater() {
    // The last changes of the run are saved before the controls go.
    try {
        checksettings();
    } catch (...) {
    }
    if (windowsystem) windowsystem->tickhook = nullptr;
    // The table goes before the window system's controls.
    if (tbasictoolbar* bar = toolbar()) bar->runsfrom(nullptr);
}

// ---- building the window: links, password area, columns ---------------------------

void trepeater::buildwindow() {
    root->menuenabled = true;
    root->setscrollbar(false);
    root->titlebar();
    addlinks();

    if (auto* status = statusbar()) {
        status->standardcolours = true;
        for (int32_t i = 0; i < 7; ++i) status->setcellwidth(i, cellwidths[i]);
    }

    addpasswordarea();
    addcolumns();

    tbasictoolbar* bar = toolbar();
    if (bar != nullptr) {
        bar->addoptionslink();
        bar->addhelplink();
        bar->alwaysnotify = true;
        // The links of commands run straight from the table; the bar
        // reports every click after that, its own links' included.
        bar->runsfrom(&commands);
        bar->oncommand = [this](tbasictoolbar& sender) { dispatch(&sender, ""); };
    }
    root->onmenubuild = [this](tbasiccontrol&, const std::string& name, std::string& title, int32_t&, tstr8& menu) {
        title = buildmenu(name, menu);
    };
    root->onmenuchosen = [this](tbasiccontrol& sender, const std::string&, int32_t, const std::string& command, int32_t) {
        dispatch(&sender, command);
        return true;
    };
    for (const tkept<tbasicedit>& kept : passboxes) {
        tbasicedit* box = kept.get();
        if (box == nullptr) continue;
        box->onshowchange = [this](tbasicedit& sender) { dispatch(&sender, ""); };
        // A password that becomes long enough, or too short, turns the job
        // links on or off as it is typed; nothing else about the commands
        // follows the typing, so other keystrokes cost no refresh.
        box->ontextchange = [this](tbasicedit&) {
            if (passwordtooshort() != passwordwasshort) refreshcommands();
        };
    }
    // The toolbar shows every change of a command's states as it happens.
    commands.watch([this](const tcommand& command) {
        if (tbasictoolbar* shown = toolbar()) shown->showcommand(command);
    });
    // Every holder of panel controls and the root itself show panel 0.
    if (bar != nullptr) bar->switchpage(panelpage(0));
    root->setpage(panelpage(0));
}

void trepeater::addlinks() {
    tbasictoolbar* bar = root->toptoolbar();
    if (bar == nullptr) return;
    bar->addpanellinks(iconicon20, "", true, true, "");
    auto link = [&](const char* name) {
        if (const tcommand* command = commands.find(name)) bar->addcommand(*command);
    };
    link("encrypt");
    link("decrypt");
    link("power");
    bar->addseparator();
    for (const char* name : {"nav.fav", "nav.prev", "nav.next", "nav.refresh", "nav.selectall", "edit", "settings"})
        link(name);
    bar->addseparator();
    // On Top is a boxed link of its own width, as the toggles of a page are.
    if (const tcommand* ontop = commands.find("ontop")) {
        bar->addpagelink(ontop->caption, ontop->icon, 0, ontop->hint, ontop->name);
        bar->showcommand(*ontop);
    }
}

void trepeater::addpasswordarea() {
    tbasicscroll* area = root->topbar();
    if (area == nullptr) return;
    passtitle = area->addlabel("Password", "Type password");
    for (int32_t n = 0; n < panelcount; ++n) {
        tbasicedit* box = area->addpassword("Password", passwordhint(0, levelnominal, 0));
        if (box == nullptr) continue;
        box->setmaxlength(1000);
        box->settexttools(false);
        tagpanel(box, n);
        passboxes[n].keep(box);
    }
}

void trepeater::addcolumns() {
    tbasiccols* cols = root->columns();
    if (cols == nullptr) return;
    tbasicscroll* left = cols->column(0, 60, false);
    tbasicscroll* right = cols->column(1, 40, false);
    if (left != nullptr) {
        for (int32_t n = 0; n < panelcount; ++n) {
            auto* nav = new tbasicnav(left);
            if (nav->failed()) {
                delete nav;
                continue;
            }
            nav->setname("vre" + std::to_string(n));
            nav->setmasks("*", "");
            nav->setsort(0);
            nav->setbrowser();
            nav->selectnamed = true;
            nav->fill = true;
            if (tbasicmenu* list = nav->filelist()) {
                list->setrangelist();
                // The list menu ends with the job's Test item.
                list->onmenulast = [this](tbasiccontrol&, const std::string&, std::string&, int32_t&, tstr8& menu) {
                    addtestitem(menu);
                };
                list->onmenuchosen2 = [this](tbasiccontrol&, const std::string&, int32_t, const std::string& command,
                                             int32_t) {
                    if (command != "test") return false;
                    dispatch(nullptr, command);
                    return true;
                };
            }
            nav->setsizewindow(-tbasicnav::nolimit, startlimit);
            nav->setalwaysmask("*.vrex");
            tagpanel(nav, n);
            navs[n].keep(nav);
        }
    }
    if (right != nullptr) {
        if (tbasictitle* title = right->addtitle(ttitlestyle::heading, "Log", "Log")) title->fullwidth = true;
        for (int32_t n = 0; n < panelcount; ++n) {
            tbasickel* viewer = right->addviewer("Log", nullptr, true, false, twrapstyle::none);
            if (viewer == nullptr) continue;
            // The job log: plain text in the colour set's second font,
            // read-only, without undo or the richer copies, on a shaded page.
            viewer->setfontmode(2, 2);
            viewer->setundo(false);
            viewer->enhancedcopyitems = false;
            viewer->pixelscrolling = true;
            viewer->setshadedpage(true);
            viewer->setwrapstyle(twrapstyle::words);
            viewer->seteditlevel(1);
            tagpanel(viewer, n);
            logs[n].keep(viewer);
        }
    }
}

// ---- the tick ------------------------------------------------------------------

void trepeater::tick() {
    if (!loaded) return;
    try {
        // A settings file that could not be used is reported once the
        // window is up.
        const std::string problem = takesettingsproblem();
        if (!problem.empty()) tell(problem);
        watchselection();
        const int64_t now = msclock();
        if (now >= nextstatus) {
            refreshstatus(quickstatus);
            quickstatus = !quickstatus;
            nextstatus = now + 250;
        }
        if (now >= nextsave) {
            checksettings();
            if (tbasicnav* nav = currentnav()) {
                std::string sig = std::to_string(selectedcount()) + "|" + std::to_string(currentpanel()) + "|" +
                                  (currentisfile() ? "1" : "0") + "|" + std::to_string(nav->changes()) + "|" +
                                  std::to_string(sizelimit[currentpanel()]) + "|" + nav->fullname();
                if (sig != navsig) {
                    navsig = std::move(sig);
                    refreshstatusfull();
                }
            }
            keepminimumsize();
            nextsave = now + 500;
        }
    } catch (...) {
    }
}

// The smallest window that can still be used: the title bar, one row of
// the toolbar (the rest folds into "More"), the password box, the file list
// with its summary and at least three entries (six rows are set aside: the
// column headings and frames take some), and the status line, over two columns
// wide enough for a file name and a log line. It follows the zoom and the
// font, and the desktop is told whenever it changes.
void trepeater::keepminimumsize() {
    if (!windowsystem || root == nullptr) return;
    const int32_t z = root->zoom();
    const int32_t frame = 2 * root->borderwidth();
    const int32_t width = frame + 2 * columnminimum * z;
    int32_t height = frame + root->titlebarheight();
    if (tbasictoolbar* bar = toolbar()) height += bar->linkheight();
    if (tbasiccontrol* area = root->haspart(tscrollpart::topbar) ? root->topbar() : nullptr)
        height += area->heightfor(std::max(width - frame, 1));
    if (tbasicnav* n = currentnav()) {
        if (const tbasicmenu* list = n->filelist()) height += 6 * list->rowheight() + 2 * list->borderwidth();
    }
    if (tbasicstatus* status = statusbar()) height += status->heightfor(width - frame);
    std::string sig = std::to_string(width) + "x" + std::to_string(height);
    if (sig == minimumsig) return;
    minimumsig = std::move(sig);
    windowsystem->setminimumsize(width, height);
}

void trepeater::paintstatusnow() {
    tbasicstatus* status = statusbar();
    if (status == nullptr || !windowsystem) return;
    status->requestpaint();
    windowsystem->paintcycle(true);
}

// ---- accessors -----------------------------------------------------------------

tbasicedit* trepeater::passbox(int32_t panel) const {
    return panel >= 0 && panel < panelcount ? passboxes[panel].get() : nullptr;
}

tbasicnav* trepeater::nav(int32_t panel) const {
    return panel >= 0 && panel < panelcount ? navs[panel].get() : nullptr;
}

tbasickel* trepeater::log(int32_t panel) const {
    return panel >= 0 && panel < panelcount ? logs[panel].get() : nullptr;
}

tbasicedit* trepeater::currentpassbox() const { return passbox(currentpanel()); }
tbasicnav* trepeater::currentnav() const { return nav(currentpanel()); }
tbasickel* trepeater::currentlog() const { return log(currentpanel()); }

tbasictoolbar* trepeater::toolbar() const {
    return root != nullptr && root->haspart(tscrollpart::toptoolbar) ? root->toptoolbar() : nullptr;
}

tbasicstatus* trepeater::statusbar() const {
    return root != nullptr ? root->statusline() : nullptr;
}

tbasichead* trepeater::titlebar() const {
    return root != nullptr && root->haspart(tscrollpart::titlebar) ? root->titlebar() : nullptr;
}

int32_t trepeater::powerof(int32_t panel) const { return power[std::clamp(panel, 0, panelcount - 1)]; }
bool trepeater::compressof(int32_t panel) const { return compress[std::clamp(panel, 0, panelcount - 1)]; }
int32_t trepeater::sizelimitof(int32_t panel) const { return sizelimit[std::clamp(panel, 0, panelcount - 1)]; }

// ---- opening a path ---------------------------------------------------------------

bool trepeater::openfile(const std::string& path) {
    openpath = path;
    dispatch(nullptr, "lowopen");
    return false;
}
