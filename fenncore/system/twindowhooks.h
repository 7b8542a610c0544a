#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class tbasicsystem;
class tsplashview;
class ttaskview;

// The windows the window system opens for itself (the status window of a
// task, the splash and About panel, the options window, a question to the
// user, the built-in help) are built of controls and live in the windows
// layer above it. The system reaches them through these process-wide
// hooks, which that layer sets once at start-up (installwindows). While a
// hook is empty the system goes without the window: a task runs unseen, no
// splash shows, "sys:options" is not run, and a question is not asked
// (answered no).
struct twindowhooks {
    // Builds the status window of a task with `lines` rows and shows it;
    // none when it could not be made.
    std::function<std::unique_ptr<ttaskview>(tbasicsystem& system, int32_t lines)> statuswindow;
    // Makes a splash panel in the system, not shown yet; none when it could
    // not be made. The system's registry owns it.
    std::function<tsplashview*(tbasicsystem& system)> splashpanel;
    // Shows the options window.
    std::function<void(tbasicsystem& system)> options;
    // Asks a yes/no question whose OK link carries `okcaption`; true for OK.
    std::function<bool(tbasicsystem& system, const std::string& question, const std::string& okcaption)> ask;
    // Shows or hides the built-in help of the program's main window.
    std::function<void(bool show)> builtinhelp;
};

// The hooks of this process.
twindowhooks& windowhooks();
