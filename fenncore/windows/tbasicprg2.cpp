// Section index:
//   the root container
//   creation and destruction
//   panels
#include "fenncore/windows/tbasicprg2.h"

#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/files/directive.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/installwindows.h"
#include "fenncore/windows/tmainhelp.h"

#include <algorithm>
#include <cctype>

// ---- the root container --------------------------------------------------------

namespace {

tbasicprg2* windowprogram = nullptr;

// The base window of a program. It works in pages even while none of its
// own children carries one, so that page links find it, set its page and
// read the current panel back from it. Alt+F4 closes the program as the
// window manager's own close does.
class tbasicroot : public tbasicscroll {
public:
    explicit tbasicroot(tbasicsystem* owner) : tbasicscroll(owner) {}
    std::string classname() const override { return "tbasicroot"; }
    bool haspages() const override { return true; }
    bool shortcut(int32_t code) override {
        if (keyof(code) == keycode::f1 + 3 && (code & keycode::altbit) != 0) {
            if (system() != nullptr) system()->closeprompt();
            return true;
        }
        return tbasicscroll::shortcut(code);
    }
};

} // namespace

tbasicprg2* currentwindowprogram() { return windowprogram; }

// ---- creation and destruction --------------------------------------------------

void tbasicprg2::cappedsize(int32_t workwidth, int32_t workheight, int32_t& width, int32_t& height) {
    width = std::min(width, std::max(static_cast<int32_t>(0.95 * workwidth), 1));
    height = std::min(height, std::max(static_cast<int32_t>(0.95 * workheight), 1));
}

tbasicprg2::tbasicprg2(int32_t minimumversion, int32_t height, int32_t width, tplatformdriver* host) {
    if (host != nullptr) {
        const tplatformrect work = host->workarea();
        cappedsize(work.width, work.height, width, height);
    }
    // The system opens its status window, splash and options from the
    // windows layer; they are there before it first applies the settings.
    installwindows();
    windowsystem = std::make_unique<tbasicsystem>(minimumversion, height, width, host);
    if (!windowsystem->created()) return;
    auto* base = new tbasicroot(windowsystem.get());
    if (base->failed()) {
        delete base;
        return;
    }
    base->framestyle = 1;
    base->resizable = true;
    base->help = tbasicsystem::productname + " by tarnwell.works";
    base->setlayer(layerbase);
    root = base;
    if (tbasichead* head = root->titlebar()) {
        head->setbuttonstyle(tbasichead::allbuttonswork);
        head->takefocus();
    } else {
        root->takefocus();
    }
    if (windowprogram == nullptr) {
        windowprogram = this;
        setmainwindowsystem(windowsystem.get());
        // "showhelp" (the help link, the program menu) turns the help over.
        setshowhelphook([] { showbuiltinhelp(!sysvars()->getbdef("help.show", false)); });
    }
}

tbasicprg2::~tbasicprg2() {
    if (windowprogram == this) {
        windowprogram = nullptr;
        setmainwindowsystem(nullptr);
        setshowhelphook(nullptr);
    }
    if (windowsystem) windowsystem->tickhook = nullptr;
    root = nullptr;
    windowsystem.reset();
}

void tbasicprg2::start() {
    if (root == nullptr) return;
    // The built-in help lives in the side panel; it is only made when the
    // saved setting asks for it, and hidden otherwise.
    showbuiltinhelp(sysvars()->getbdef("help.show", false));
    // From here on the splash may greet the user and help changes are kept.
    if (windowsystem) windowsystem->markstarted();
}

void tbasicprg2::linktick() {
    if (windowsystem) windowsystem->tickhook = [this](tbasicsystem&) { tick(); };
}

// ---- panels --------------------------------------------------------------------

std::string panelpage(int32_t number) { return "plus~" + std::to_string(std::clamp(number, 0, panelcount - 1)); }

void tagpanel(tbasiccontrol* control, int32_t number) {
    if (control != nullptr) control->pagename = panelpage(number);
}

int32_t currentpanel() {
    const tbasicprg2* program = currentwindowprogram();
    const tbasicscroll* root = program != nullptr ? program->rootcontainer() : nullptr;
    if (root == nullptr) return 0;
    const std::string page = lowercase(root->currentpage());
    if (page.compare(0, 5, "plus~") != 0) return 0;
    const std::string digits = page.substr(5);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return 0;
    // Any run of more than two digits is past the last panel.
    return digits.size() > 2 ? panelcount - 1 : std::clamp(std::stoi(digits), 0, panelcount - 1);
}
