#include "settingsstores.h"

#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/system/systemsettings.h"

#include <string>
#include <utility>

namespace {

// Everything lives in one object so that the exit-time write happens before
// the stores themselves are freed, whatever order the other statics of the
// program go in.
struct tsettingsstate {
    tvars8* sys = nullptr;
    tvars8* prg = nullptr;
    bool loaded = false;    // loadsettings ran: the files may be written
    bool finished = false;  // finishsettings ran: nothing more is written
    bool store = false;
    // A file too large to read that could not be put aside stays as it is:
    // its store is not written for the rest of the run.
    bool keepsys = false;
    bool keepprg = false;
    std::string problem;  // what loading found wrong, until it is taken
    bool readonly = false;  // another copy owns the files: never written
    std::function<void()> programsave;

    ~tsettingsstate() { finish(); }

    void finish();
};

tsettingsstate& state() {
    static tsettingsstate s;
    return s;
}

tvars8* ensure(tvars8*& store) {
    if (!store) store = new tvars8();
    return store;
}

// A file too large to read is put aside under this suffix, so the defaults
// that are used instead can be saved without losing it.
constexpr const char* asidesuffix = ".toolarge";

// Reads a settings file into its store; a missing or unreadable file leaves
// the store empty. A file over settingsfilelimit is not read: it is put
// aside (or, when that fails, `keep` is set so it is never written over),
// and `problem` says so.
void loadstore(tvars8* store, const std::string& file, bool& keep, std::string& problem) {
    keep = false;
    try {
        std::string text, message;
        bool toolarge = false;
        if (fileexists(file) && loadtext(file, text, message, settingsfilelimit, toolarge)) {
            store->fromtext(str8temptext(text));
            return;
        }
        if (toolarge) {
            const std::string aside = file + asidesuffix;
            keep = !platformrenamefresh(file, aside);
            if (!problem.empty()) problem += "\n";
            problem += "Settings file too large: " + nameof(file) +
                       (keep ? " is left as it is and not saved" : " was kept as " + nameof(aside)) +
                       "; the defaults are used";
        }
    } catch (...) {
    }
    store->clear();
}

bool savestore(tvars8* store, const std::string& file) {
    if (!store || state().readonly) return false;
    try {
        std::string message;
        return savesettingstext(file, str8tostring(store->totext()), message);
    } catch (...) {
        return false;
    }
}

}  // namespace

tvars8* sysvars() { return ensure(state().sys); }

tvars8* prgvars() { return ensure(state().prg); }

void loadsettings() {
    tsettingsstate& s = state();
    // Store mode is decided before the stores are read and holds for the
    // rest of the run.
    s.store = fileexists(sysfile("app"));
    s.problem.clear();
    loadstore(sysvars(), sysfile("ini"), s.keepsys, s.problem);
    // Every system key holds a value in its range from here on, whatever
    // the file said or left out, and keys the system does not know (left
    // by older versions, or junk) go, so they are not saved again.
    normalisesettings(*sysvars());
    sysvars()->keeponly(systemkeyknown);
    loadstore(prgvars(), prgfile("ini"), s.keepprg, s.problem);
    s.loaded = true;
    s.finished = false;
}

bool storemode() { return state().store; }

std::string takesettingsproblem() {
    std::string problem;
    problem.swap(state().problem);
    return problem;
}

void setsettingsreadonly(bool readonly) { state().readonly = readonly; }

bool settingsreadonly() { return state().readonly; }

bool savesystem() {
    tsettingsstate& s = state();
    if (s.finished || s.keepsys) return false;
    return savestore(s.sys, sysfile("ini"));
}

bool saveprogram() {
    tsettingsstate& s = state();
    if (s.finished || s.keepprg) return false;
    return savestore(s.prg, prgfile("ini"));
}

void saveeverything() {
    tsettingsstate& s = state();
    if (s.programsave) {
        try {
            s.programsave();
        } catch (...) {
        }
    } else {
        saveprogram();
    }
    savesystem();
}

void setprogramsavehook(std::function<void()> hook) { state().programsave = std::move(hook); }

void tsettingsstate::finish() {
    if (finished) return;
    if (loaded) {
        if (!keepprg) savestore(prg, prgfile("ini"));
        if (!keepsys) savestore(sys, sysfile("ini"));
    }
    finished = true;
    programsave = nullptr;
    delete sys;
    sys = nullptr;
    delete prg;
    prg = nullptr;
}

void finishsettings() { state().finish(); }
