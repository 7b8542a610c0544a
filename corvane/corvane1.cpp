#include "corvane/corvane1.h"

#include "corvane/tbatchcli.h"
#include "fenncore/controls/tbasicscroll.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/platformsecrecy.h"
#include "fenncore/platform/platformterminal.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/platform/tsdldriver.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int32_t minimumframework = 10020420;
int64_t starttime = 0;

// CORVANE_STARTUP_TRACE prints each start-up step with the milliseconds since
// main, so a slow start can be pinned on a step without a profiler.
bool tracing = false;

void startupmark(const char* step) {
    if (tracing) std::fprintf(stderr, "corvane: %lld ms %s\n", static_cast<long long>(msclock() - starttime), step);
}

// The base window is the program's scroll container. It closes the program
// on Alt+F4, as the window manager's own close does; everything else is the
// container's.
class tbasewindow : public tbasicscroll {
public:
    using tbasicscroll::tbasicscroll;
    std::string classname() const override { return "tbasewindow"; }
    bool shortcut(int32_t code) override {
        if (keyof(code) == keycode::f1 + 3 && (code & keycode::altbit) != 0) {
            system()->closeprompt();
            return true;
        }
        return false;
    }
};

} // namespace

TForm1::TForm1() = default;

TForm1::~TForm1() { FormDestroy(); }

void TForm1::windowsize(int32_t workwidth, int32_t workheight, int32_t& width, int32_t& height) {
    width = std::min(1100, std::max(static_cast<int32_t>(0.95 * workwidth), 1));
    height = std::min(750, std::max(static_cast<int32_t>(0.95 * workheight), 1));
}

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
    const tplatformrect work = driver->workarea();
    int32_t width = 0;
    int32_t height = 0;
    windowsize(work.width, work.height, width, height);
    windowsystem = std::make_unique<tbasicsystem>(minimumframework, height, width, driver.get());
    if (!windowsystem->created()) return false;
    startupmark("window system created");
    auto* base = new tbasewindow(windowsystem.get());
    base->framestyle = 1;
    base->resizable = true;
    base->help = "Corvane by tarnwell.works";
    base->setlayer(1);
    base->takefocus();
    basewindow = base;
    windowsystem->tickhook = [this](tbasicsystem&) { tick(); };
    if (const char* path = std::getenv("CORVANE_SNAPSHOT")) snapshotpath = path;
    const char* firstonly = std::getenv("CORVANE_FIRSTFRAME");
    firstframeonly = firstonly != nullptr && *firstonly != '\0' && *firstonly != '0';
    return true;
}

void TForm1::FormShow() {
    if (!windowsystem) return;
    driver->setvisible(true);
    startupmark("window shown");
    // The first frame is painted and flushed here rather than on the first
    // timer pass, so the window never sits empty for an idle slice.
    windowsystem->paintcycle(false);
    noticefirstframe();
}

void TForm1::FormDestroy() {
    windowsystem.reset();
    basewindow = nullptr;
    if (driver) {
        driver->destroywindow();
        setplatformdriver(nullptr);
        driver.reset();
    }
}

void TForm1::tick() {
    // SIGTERM and Ctrl+C in the starting terminal close the program the way
    // its close button does.
    if (platforminterrupted()) {
        platformclearinterrupt();
        windowsystem->closeprompt();
    }
    noticefirstframe();
    if (!snapshotpath.empty() && !snapshotdone && windowsystem->fullpaints > 0) writesnapshot();
}

void TForm1::noticefirstframe() {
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
    platformcatchinterrupt();
    loadsettings();
    startupmark("settings loaded");
    TForm1 form;
    tmainloophost host;
    host.data = &form;
    host.create = [](void* data) { return static_cast<TForm1*>(data)->FormCreate(); };
    host.show = [](void* data) { static_cast<TForm1*>(data)->FormShow(); };
    host.destroy = [](void* data) { static_cast<TForm1*>(data)->FormDestroy(); };
    const bool ran = mainloop(host);
    finishsettings();
    return ran ? 0 : 1;
}
