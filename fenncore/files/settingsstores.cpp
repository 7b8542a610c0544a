#include "settingsstores.h"

#include "fenncore/files/fileaccess.h"
#include "fenncore/files/progfolders.h"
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

void loadstore(tvars8* store, const std::string& file) {
    try {
        std::string text, message;
        if (fileexists(file) && loadtext(file, text, message)) {
            store->fromtext(str8temptext(text));
            return;
        }
    } catch (...) {
    }
    store->clear();
}

bool savestore(tvars8* store, const std::string& file) {
    if (!store || state().readonly) return false;
    try {
        std::string message;
        return savetext(file, str8tostring(store->totext()), message);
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
    loadstore(sysvars(), sysfile("ini"));
    // Every system key holds a value in its range from here on, whatever
    // the file said or left out.
    normalisesettings(*sysvars());
    loadstore(prgvars(), prgfile("ini"));
    s.loaded = true;
    s.finished = false;
}

bool storemode() { return state().store; }

void setsettingsreadonly(bool readonly) { state().readonly = readonly; }

bool settingsreadonly() { return state().readonly; }

bool savesystem() {
    tsettingsstate& s = state();
    if (s.finished) return false;
    return savestore(s.sys, sysfile("ini"));
}

bool saveprogram() {
    tsettingsstate& s = state();
    if (s.finished) return false;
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
        savestore(prg, prgfile("ini"));
        savestore(sys, sysfile("ini"));
    }
    finished = true;
    programsave = nullptr;
    delete sys;
    sys = nullptr;
    delete prg;
    prg = nullptr;
}

void finishsettings() { state().finish(); }
