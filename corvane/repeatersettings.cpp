// Section index (trepeater, continued):
//   keys and store helpers
//   reading the settings
//   writing the settings
//   the periodic check
#include "corvane/strengthlevels.h"
#include "corvane/trepeater.h"

#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/files/drives.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/files/tvars8.h"

#include <algorithm>

// ---- keys and store helpers --------------------------------------------------------

namespace {

// Panel 0's keys carry no number ("power"), the others theirs ("power3").
std::string suffix(int32_t panel) { return panel == 0 ? std::string() : std::to_string(panel); }

std::string navprefix(int32_t panel) { return "nav" + std::to_string(panel); }

// Puts exactly the records of `source` into `target`: keys the program does
// not know are dropped.
void replacestore(tvars8& target, const tvars8& source) {
    target.clear();
    int32_t pos = 0, offset = 0, namelen = 0, valuelen = 0;
    while (source.nextrecord(pos, offset, namelen, valuelen))
        target.sets(source.recordname(offset, namelen), source.recordvalue(offset, namelen, valuelen));
}

// A value read from the program store with its default, kept in the fresh
// store and read back from there clamped to its range.
bool keepbool(const tvars8& from, tvars8& fresh, const std::string& key, bool def) {
    fresh.setb(key, from.getbdef(key, def));
    return fresh.getbdef(key, def);
}

int32_t keepint(const tvars8& from, tvars8& fresh, const std::string& key, int32_t def, int32_t low, int32_t high) {
    fresh.seti(key, std::clamp(from.getidef(key, def), low, high));
    return std::clamp(fresh.getidef(key, def), low, high);
}

// A strength level as stored. A value this version does not know (a level
// added later, or junk) means the default level rather than its nearest
// neighbour, which could be a level the user never chose.
int32_t keeplevel(const tvars8& from, tvars8& fresh, const std::string& key) {
    int32_t level = from.getidef(key, levelnominal);
    if (level < levelvariable || level > levelmodern) level = levelnominal;
    fresh.seti(key, level);
    return level;
}

} // namespace

// ---- reading the settings -------------------------------------------------------------

void trepeater::readsettings() {
    tvars8* store = prgvars();
    if (store == nullptr) {
        loaded = true;
        return;
    }
    try {
        tvars8 fresh;
        promptclose = keepbool(*store, fresh, "promptclose", true);
        const bool showpass = keepbool(*store, fresh, "showpass", false);
        showselectall = keepbool(*store, fresh, "showselectall", false);
        showontop = keepbool(*store, fresh, "showontop", false);
        confirmnew = keepbool(*store, fresh, "confirmpass", true);
        subfolders = keepbool(*store, fresh, "subfolders", false);
        for (int32_t panel = 0; panel < panelcount; ++panel) {
            tbasicnav* n = nav(panel);
            if (n == nullptr) break;
            const std::string s = suffix(panel);
            power[panel] = keeplevel(*store, fresh, "power" + s);
            compress[panel] = keepbool(*store, fresh, "compress" + s, true);
            sizelimit[panel] = keepint(*store, fresh, "showsize" + s, 5, 0, 7);
            const std::string key = "folder" + std::to_string(panel);
            // The first panel starts where the program's files are (its own
            // folder for a portable copy, home for an installed one); the
            // others at home, never beside the program where it is itself
            // one click from being encrypted.
            fresh.sets(key, store->getsdef(key, panel == 0 ? startfolder() : homefolder()));
            const std::string folder = fresh.gets(key);
            // An empty folder is the home list.
            n->gofolder(folder.empty() ? std::string() : withslash(localpath(folder)));
            // Saves killed in an earlier run may have left temporaries here,
            // a decrypt's holding plain bytes; they go before anyone sees them.
            if (!folder.empty()) sweeptemporaries(localpath(folder));
            if (n->loadsettings(*store, navprefix(panel))) n->savesettings(fresh, navprefix(panel));
        }
        for (int32_t panel = 0; panel < panelcount; ++panel)
            if (tbasicedit* box = passbox(panel)) box->setshown(showpass);
        replacestore(*store, fresh);
    } catch (...) {
        // Whatever was read stays; the rest keeps its defaults.
    }
    loaded = true;
}

// ---- writing the settings ---------------------------------------------------------------

void trepeater::writesettings() {
    if (!loaded) return;
    try {
        tvars8 fresh;
        const tbasicedit* first = passbox(0);
        fresh.setb("promptclose", promptclose);
        fresh.setb("showpass", first != nullptr && first->shown());
        fresh.setb("showselectall", showselectall);
        fresh.setb("showontop", showontop);
        fresh.setb("confirmpass", confirmnew);
        fresh.setb("subfolders", subfolders);
        for (int32_t panel = 0; panel < panelcount; ++panel) {
            tbasicnav* n = nav(panel);
            if (n == nullptr) break;
            const std::string s = suffix(panel);
            fresh.seti("power" + s, clamplevel(power[panel]));
            fresh.setb("compress" + s, compress[panel]);
            fresh.seti("showsize" + s, std::clamp(sizelimit[panel], 0, 7));
            n->savesettings(fresh, navprefix(panel));
            fresh.sets("folder" + std::to_string(panel), portablepath(n->currentfolder()));
        }
        tvars8* store = prgvars();
        if (store == nullptr) return;
        replacestore(*store, fresh);
        saveprogram();
    } catch (...) {
        // The file stays as it was.
    }
}

// ---- the periodic check ------------------------------------------------------------------

void trepeater::checksettings() {
    if (!loaded) return;
    std::string panels;
    for (int32_t panel = 0; panel < panelcount; ++panel) {
        const tbasicnav* n = nav(panel);
        if (n == nullptr) continue;
        for (const int32_t v : {power[panel], int32_t{compress[panel]}, n->sort(), n->changes(), sizelimit[panel]})
            panels += std::to_string(v) + "_";
    }
    const tbasictoolbar* bar = toolbar();
    const tbasicedit* first = passbox(0);
    std::string sig = (bar != nullptr ? bar->shownstring() : std::string()) + "_" + panels + "_";
    for (const bool flag :
         {first != nullptr && first->shown(), showselectall, showontop, promptclose, confirmnew, subfolders})
        sig += flag ? "1" : "0";
    if (sig == settingssig) return;
    settingssig = std::move(sig);
    writesettings();
}
