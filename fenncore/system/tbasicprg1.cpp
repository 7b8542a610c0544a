#include "fenncore/system/tbasicprg1.h"

#include "fenncore/files/settingsstores.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"

namespace {
tbasicprg1* registered = nullptr;
}

tbasicprg1* currentprogram() { return registered; }

tbasicprg1::tbasicprg1() {
    // A program object made before the loop runs has no platform
    // application behind it; it still comes into being, but the user is told.
    if (!isrunning()) showerrorbox("[000] Init failed");
    tbasicsystem::productname = "Corvane";
    if (registered == nullptr) {
        registered = this;
        setprogramsavehook([this]() { programsave(); });
    }
}

tbasicprg1::~tbasicprg1() {
    if (registered == this) {
        registered = nullptr;
        setprogramsavehook(nullptr);
    }
}

tbasicsystem* tbasicprg1::system() const {
    showerrorbox("No system");
    return nullptr;
}
