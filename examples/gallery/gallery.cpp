// The control gallery. "gallery" opens a real window with every control of
// the framework; "gallery --shot FILE.png" renders the same window through
// the headless driver, writes it (and the menu and status-window pictures
// beside it) and exits.
#include "tgallery.h"

#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/platform/tsdldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/installwindows.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int32_t minimumframework = 10020420;
constexpr int32_t gallerywidth = 1100;
constexpr int32_t galleryheight = 820;

// Renders the gallery once on the headless driver, with a 1,280 x 1,024 screen and a work area
// 1,000 high, and answers the exit code: 0 when the picture was written, 1 after printing why not.
int shot(const std::string& path) {
    tnulldriver driver;
    driver.setscreen(tplatformrect{0, 0, 1280, 1024}, tplatformrect{0, 0, 1280, 1000});
    setplatformdriver(&driver);
    beginloop();
    int status = 0;
    {
        // The gallery and the system live in this inner block so both are destroyed before the
        // driver they were built on is unset below.
        installwindows();
        tbasicsystem sys(minimumframework, galleryheight, gallerywidth, &driver);
        driver.setvisible(true);
        tgallery gallery(sys);
        std::string message;
        if (!gallery.shoot(path, message)) {
            std::fprintf(stderr, "gallery: %s\n", message.c_str());
            status = 1;
        }
    }
    setplatformdriver(nullptr);
    return status;
}

// Owns what the main loop's callbacks share through its data pointer; create fills it and destroy
// empties it in reverse order.
struct tgalleryhost {
    std::unique_ptr<tsdldriver> driver;
    std::unique_ptr<tbasicsystem> sys;
    std::unique_ptr<tgallery> gallery;
};

// Registers the driver before installing the windows and building the system on it. False when SDL
// is not ready, the window cannot be opened, or the system reports it was not created.
bool create(void* data) {
    auto* host = static_cast<tgalleryhost*>(data);
    host->driver = std::make_unique<tsdldriver>();
    // The window is only asked for when the driver is ready, because of the short-circuit.
    if (!host->driver->ready() || !host->driver->createwindow("Control gallery", tplatformrect{60, 60, 400, 300})) {
        std::fprintf(stderr, "gallery: no window could be opened: %s\n", host->driver->lasterror().c_str());
        return false;
    }
    setplatformdriver(host->driver.get());
    installwindows();
    host->sys = std::make_unique<tbasicsystem>(minimumframework, galleryheight, gallerywidth, host->driver.get());
    if (!host->sys->created()) return false;
    host->gallery = std::make_unique<tgallery>(*host->sys);
    return true;
}

void show(void* data) {
    auto* host = static_cast<tgalleryhost*>(data);
    host->driver->setvisible(true);
    host->sys->paintcycle(false);
}

// The gallery goes before the system and both before the window. The driver check lets this run
// when create never made one.
void destroy(void* data) {
    auto* host = static_cast<tgalleryhost*>(data);
    host->gallery.reset();
    host->sys.reset();
    if (host->driver) {
        host->driver->destroywindow();
        setplatformdriver(nullptr);
        host->driver.reset();
    }
}

} // namespace

// Exactly "--shot FILE" takes the headless path, which loads no settings. Any other argument count
// prints the usage and exits with 2; no arguments run the window until the loop ends.
int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--shot") == 0) return shot(argv[2]);
    if (argc != 1) {
        std::fprintf(stderr, "usage: gallery [--shot FILE.png]\n");
        return 2;
    }
    loadsettings();
    tgalleryhost state;
    tmainloophost host;
    host.data = &state;
    host.create = create;
    host.show = show;
    host.destroy = destroy;
    const bool ran = mainloop(host);
    finishsettings();
    return ran ? 0 : 1;
}
