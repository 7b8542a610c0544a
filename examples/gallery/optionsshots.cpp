/*
 * Takes PNG pictures of the options window through the headless driver. shootoptions runs two
 * rounds of shootround. Each round registers a 50 ms timer and then opens the options window with
 * showoptions, which does not return until the window closes. Inside that loop, optionsshottimer
 * picks each page, waits, paints and saves it, then hides the window. Between the rounds, the
 * screen, the client size and the system settings are pushed to extremes, and afterwards they and
 * the remembered options page are put back.
 */
#include "optionsshots.h"

#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/ttimerregistry.h"
#include "fenncore/windows/toptionswindow.h"

#include <vector>

namespace {

// Takes the pictures from inside the options window's modal loop: each
// page is chosen, given a few timer turns, painted and saved; then the
// window is closed.
struct toptionsshot {
    tbasicsystem* sys = nullptr;
    tnulldriver* driver = nullptr;
    std::vector<std::pair<std::string, std::string>> pages;   // page name, file
    // Index of the page still to shoot; calls counts timer turns since the last picture and is
    // reset after each one.
    size_t next = 0;
    int32_t calls = 0;
    bool failed = false;
    std::string message;
};

// Turns that come before the window exists are not counted. For each page, turn 1 selects it,
// turns 2 to 5 let it settle, and turn 6 paints and saves, so one page takes six turns, about 300
// ms at 50 ms.
void optionsshottimer(void* data) {
    auto* shot = static_cast<toptionsshot*>(data);
    const toptionsparts& parts = optionsparts();
    if (parts.window == nullptr) return;
    ++shot->calls;
    if (shot->next >= shot->pages.size()) {
        // The counter keeps running after the last page, so the hide is repeated on turns 10, 20
        // and so on until the timer is removed.
        if (shot->calls % 10 == 0) parts.window->setvisible(false);
        return;
    }
    const auto& [page, file] = shot->pages[shot->next];
    if (shot->calls == 1) parts.window->setpage(page);
    if (shot->calls < 6) return;
    shot->sys->paintcycle(false);
    if (!shot->driver->savepng(file, shot->message)) shot->failed = true;
    ++shot->next;
    shot->calls = 0;
}

// "out/g.png" with "-color" gives "out/g-color.png"; "out/g" gives "out/g-color.png". The last
// ".png" is the one cut, so "a.png.bak" gives "a-color.png".
std::string named(const std::string& path, const std::string& suffix) {
    const size_t dot = path.rfind(".png");
    return dot == std::string::npos ? path + suffix + ".png" : path.substr(0, dot) + suffix + ".png";
}

bool shootround(tbasicsystem& sys, tnulldriver& driver, std::vector<std::pair<std::string, std::string>> pages,
                std::string& message) {
    toptionsshot shot;
    shot.sys = &sys;
    shot.driver = &driver;
    shot.pages = std::move(pages);
    const ttimercallback callback{optionsshottimer, &shot};
    // Registered before showoptions because that call blocks; the same owner and callback remove
    // it afterwards.
    timerregistry().add(&shot, 50, callback, msclock());
    showoptions(sys);
    timerregistry().remove(&shot, callback);
    // It also fails when the window closed before every page was shot.
    if (shot.failed || shot.next < shot.pages.size()) {
        message = shot.message.empty() ? std::string("The options window pictures were not taken") : shot.message;
        return false;
    }
    return true;
}

} // namespace

bool shootoptions(tbasicsystem& sys, const std::string& path, std::string& message) {
    auto* driver = dynamic_cast<tnulldriver*>(sys.host());
    if (driver == nullptr) {
        message = "The options window pictures need the headless driver";
        return false;
    }
    const std::string oldpage = optionspage();
    // A failure here returns before any setting or screen size has changed.
    if (!shootround(sys, *driver, {{"color", named(path, "-color")}, {"settings", named(path, "-settings")}},
                    message)) {
        return false;
    }

    const tplatformrect screen = driver->screenrect();
    const tplatformrect work = driver->workarea();
    const tplatformrect client = driver->clientsize();
    tvars8& store = *sysvars();
    // The whole settings store is kept as text so fromtext can restore it exactly.
    tstr8* saved = store.totext();
    const std::string keep = str8tostring(saved);
    driver->setscreen(tplatformrect{0, 0, 1920, 1200}, tplatformrect{0, 0, 1280, 800});
    driver->resize(1280, 800);
    store.seti("zoom", 4);
    store.seti("fontsize", 72);
    store.setb("touch", true);
    applysettings(driver);
    // The result is held rather than returned, so the restore below runs even when this round
    // failed.
    const bool extreme = shootround(
        sys, *driver, {{"color", named(path, "-extreme-color")}, {"font", named(path, "-extreme-font")}}, message);

    store.fromtext(str8temptext(keep));
    driver->setscreen(screen, work);
    driver->resize(client.width, client.height);
    applysettings(driver);
    rememberoptions(oldpage, 0);
    return extreme;
}
