#include "corvane/corvane1.h"

#include "corvane/appicon.h"
#include "corvane/tbatchcli.h"
#include "corvane/tlayoutdump.h"
#include "fenncore/controls/dialogs/dialogs.h"
#include "corvane/trepeater.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/platformsignals.h"
#include "fenncore/platform/platformsecrecy.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/platform/tplatforminstance.h"
#include "fenncore/platform/tsdldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

int64_t starttime = 0;

// CORVANE_STARTUP_TRACE prints each start-up step with the milliseconds since
// main, so a slow start can be pinned on a step without a profiler.
bool tracing = false;

void startupmark(const char* step) {
    if (tracing) std::fprintf(stderr, "corvane: %lld ms %s\n", static_cast<long long>(msclock() - starttime), step);
}

} // namespace

// What a later copy sends the running one: "raise", a tab and the path of
// its command line (empty for none).
const char* const raiserequest = "raise\t";

TForm1::TForm1(std::string argument, tplatforminstance* claim, bool readonly)
    : openargument(std::move(argument)), instance(claim), readonlysettings(readonly) {}

TForm1::~TForm1() { FormDestroy(); }

tbasicsystem* TForm1::system() const { return repeater ? repeater->system() : nullptr; }

bool TForm1::FormCreate() {
    auto sdl = std::make_unique<tsdldriver>();
    startupmark("video driver ready");
    if (!sdl->ready()) {
        std::fprintf(stderr, "corvane: no window could be opened: %s\n", sdl->lasterror().c_str());
        return false;
    }
    if (!sdl->createwindow("Form1", tplatformrect{58, 91, 265, 230})) {
        std::fprintf(stderr, "corvane: no window could be opened: %s\n", sdl->lasterror().c_str());
        return false;
    }
    startupmark("window created");
    driver = std::move(sdl);
    setplatformdriver(driver.get());
    setappicon(*driver);
    // The program object sizes the window (capped to the work area),
    // creates the window system and builds everything in it.
    repeater = std::make_unique<trepeater>(750, 1100, driver.get(), openargument);
    tbasicsystem* windowsystem = repeater->system();
    if (windowsystem == nullptr || !windowsystem->created() || repeater->rootcontainer() == nullptr) {
        repeater.reset();
        return false;
    }
    startupmark("program window built");
    // Questions ("Close program?", "Clear password?") and error messages go
    // through the window system's own dialogs from here on.
    installdialogs(*windowsystem);
    try {
        repeater->start();
    } catch (...) {
    }
    // The form's own checks run after the program's tick.
    std::function<void(tbasicsystem&)> programtick = windowsystem->tickhook;
    windowsystem->tickhook = [this, programtick](tbasicsystem& s) {
        if (programtick) programtick(s);
        tick();
    };
    if (const char* path = std::getenv("CORVANE_SNAPSHOT")) snapshotpath = path;
    const char* firstonly = std::getenv("CORVANE_FIRSTFRAME");
    firstframeonly = firstonly != nullptr && *firstonly != '\0' && *firstonly != '0';
    if (const char* file = std::getenv("CORVANE_LAYOUT")) layout = std::make_unique<tlayoutdump>(file);
    return true;
}

void TForm1::FormShow() {
    tbasicsystem* windowsystem = system();
    if (windowsystem == nullptr) return;
    driver->setvisible(true);
    startupmark("window shown");
    // The first frame is painted and flushed here rather than on the first
    // timer pass, so the window never sits empty for an idle slice.
    windowsystem->paintcycle(false);
    noticefirstframe();
    if (readonlysettings) {
        showinformation(*windowsystem, "Another Copy Is Running",
                        "Another copy of " + tbasicsystem::productname +
                            " is running with the same settings and did not answer. This copy works as usual, "
                            "but it does not save its settings.",
                        420, 220);
    }
}

void TForm1::FormDestroy() {
    // The program object saves its changed settings and frees the window
    // system with every control.
    repeater.reset();
    if (driver) {
        driver->destroywindow();
        setplatformdriver(nullptr);
        driver.reset();
    }
}

void TForm1::tick() {
    tbasicsystem* windowsystem = system();
    if (windowsystem == nullptr) return;
    takerequests();
    noticefirstframe();
    if (!snapshotpath.empty() && !snapshotdone && windowsystem->fullpaints > 0) writesnapshot();
    if (layout) layout->update(*windowsystem);
}

void TForm1::takerequests() {
    if (instance != nullptr) {
        for (const std::string& message : instance->receive()) {
            if (message.rfind(raiserequest, 0) != 0) continue;
            if (driver) driver->raise();
            const std::string path = message.substr(std::string(raiserequest).size());
            if (!path.empty()) pendingopen = path;
        }
    }
    // A path is opened as the command line's would be, once no job works
    // on the current listing.
    if (!pendingopen.empty() && repeater && !repeater->isbusy()) {
        repeater->openfile(pendingopen);
        pendingopen.clear();
    }
}

void TForm1::noticefirstframe() {
    const tbasicsystem* windowsystem = system();
    if (windowsystem == nullptr) return;
    // paintcycle presents and flushes before it returns, so the first full
    // paint counted is the first frame on the screen. When the window was not
    // visible yet, it comes from a later timer pass instead.
    if (firstframeat >= 0 || windowsystem->fullpaints == 0) return;
    firstframeat = msclock() - starttime;
    startupmark("first frame flushed");
    if (firstframeonly || !snapshotpath.empty())
        std::fprintf(stderr, "corvane: first frame %dx%d after %lld ms\n", windowsystem->clientwidth(),
                     windowsystem->clientheight(), static_cast<long long>(firstframeat));
    if (firstframeonly) requestclose();
}

void TForm1::writesnapshot() {
    snapshotdone = true;
    tbasicsystem* windowsystem = system();
    // The null driver keeps what is presented to it and writes it as a PNG;
    // the frame handed to it is the one the window shows.
    tbmp& frame = windowsystem->buffer();
    const int32_t w = std::min(windowsystem->clientwidth(), frame.width());
    const int32_t h = std::min(windowsystem->clientheight(), frame.height());
    tnulldriver copy;
    copy.createwindow("", tplatformrect{0, 0, w, h});
    copy.present(frame.pixels(), frame.width(), frame.height(), frame.stride(), tplatformrect{0, 0, w, h});
    std::string message;
    if (!copy.savepng(snapshotpath, message)) std::fprintf(stderr, "corvane: %s\n", message.c_str());
}

int corvanemain(int argc, char** argv) {
    starttime = msclock();
    // Before any password is read: a crash must not write the process's
    // memory, passwords and plain text among it, to a core file.
    platformnocoredumps();
    if (tbatchcli::wants(argc, argv)) {
        tbatchcli cli;
        return cli.run(argc, argv);
    }
    tracing = std::getenv("CORVANE_STARTUP_TRACE") != nullptr;
    startupmark("main");
    // Logout, shutdown and Ctrl+C end the program cleanly: a job stops as
    // Cancel stops it, the settings are saved, and the exit status is 0.
    // The handlers go in before SDL starts: SDL is told to install none of
    // its own and leaves one already there alone, so a signal never turns
    // into its quit event, which the window would take for the close button.
    platformcatchendsignals();
    // The desktop program opens a file or folder named first on the command
    // line; a relative one is taken from the starting folder.
    std::string argument;
    if (argc > 1 && argv[1][0] != '\0') {
        std::filesystem::path p(argv[1]);
        std::error_code error;
        if (p.is_relative()) p = std::filesystem::current_path(error) / p;
        argument = p.lexically_normal().string();
    }
    // One window per settings folder: two would save over each other's
    // settings and could work on the same file at once. A later start hands
    // its path to the running copy, which comes to the front.
    tplatforminstance instance;
    bool readonly = false;
    if (instance.claim(settingsfolder(), programname()) == tplatforminstance::tclaim::second) {
        if (instance.tellfirst(raiserequest + argument, 1000)) return 0;
        readonly = true;
    }
    setsettingsreadonly(readonly);
    startupmark("instance checked");
    loadsettings();
    startupmark("settings loaded");
    TForm1 form(argument, &instance, readonly);
    tmainloophost host;
    host.data = &form;
    host.create = [](void* data) { return static_cast<TForm1*>(data)->FormCreate(); };
    host.show = [](void* data) { static_cast<TForm1*>(data)->FormShow(); };
    host.destroy = [](void* data) { static_cast<TForm1*>(data)->FormDestroy(); };
    const bool ran = mainloop(host);
    finishsettings();
    return ran ? 0 : 1;
}
