/*
 * Fills the process-wide window hooks so the window system can open the windows layer's own
 * windows, and on the first call only wraps the scroll container's part maker so it can also build
 * the built-in help panel. Each hook only forwards to the matching builder in the windows layer. A
 * later call assigns the same lambdas again, so it leaves the hooks as they were.
 */
#include "fenncore/windows/installwindows.h"

#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/system/twindowhooks.h"
#include "fenncore/windows/tbasicsplash.h"
#include "fenncore/windows/tmainhelp.h"
#include "fenncore/windows/toptionswindow.h"
#include "fenncore/windows/tstatuswindow.h"

void installwindows() {
    twindowhooks& hooks = windowhooks();
    hooks.statuswindow = [](tbasicsystem& system, int32_t lines) -> std::unique_ptr<ttaskview> {
        return tstatuswindow::build(system, lines);
    };
    hooks.splashpanel = [](tbasicsystem& system) -> tsplashview* {
        // A splash that failed to build is deleted here, so the system gets null and goes without
        // a splash instead of holding a broken panel.
        auto* made = new tbasicsplash(&system);
        if (made->failed()) {
            delete made;
            return nullptr;
        }
        return made;
    };
    hooks.options = [](tbasicsystem& system) { showoptions(system); };
    hooks.ask = [](tbasicsystem& system, const std::string& question, const std::string& okcaption) {
        return askquery(system, question, "", false, okcaption);
    };
    hooks.builtinhelp = [](bool show) { showbuiltinhelp(show); };

    // The base window's side panel makes the built-in help through the
    // scroll container's part makers, which know only the controls; the
    // help panel is added to them here, once.
    static bool helpadded = false;
    // The wrap below must run once only, because each extra pass would capture the already wrapped
    // maker and add one more layer around it.
    if (helpadded) return;
    helpadded = true;
    tbasicscroll::tpartmakers& makers = tbasicscroll::partmakers();
    // The previous maker is captured by value, so every part kind other than builtinhelp still
    // goes to it; when there was none, those kinds get null.
    makers.create = [standard = makers.create](tbasicscroll& owner, tscrollpart kind) -> tbasiccontrol* {
        if (kind == tscrollpart::builtinhelp) return new tmainhelp(&owner);
        return standard ? standard(owner, kind) : nullptr;
    };
}
