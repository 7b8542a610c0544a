#include "fenncore/system/tguisettings.h"

#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/tplatformdriver.h"

#include <algorithm>

namespace {

tguisettings current;
int64_t generation = 0;

int32_t readint(const tvars8& store, const char* key, int32_t def, int32_t low, int32_t high) {
    return std::clamp(store.getidef(key, def), low, high);
}

} // namespace

tguisettings& guisettings() { return current; }

int64_t settingsgeneration() { return generation; }

void readguisettings(const tplatformdriver* driver) {
    const tvars8& store = *sysvars();
    tguisettings s;
    int32_t zoom = readint(store, "zoom", 0, 0, 4);
    if (zoom == 0) {
        zoom = 1;
        if (driver != nullptr) {
            const tplatformrect screen = driver->screenrect();
            if (screen.width >= 7680 && screen.height >= 4320) {
                zoom = 4;
            } else if (screen.width >= 3840 && screen.height >= 2160) {
                zoom = 2;
            }
        }
    }
    s.zoom = zoom;
    s.touch = store.getbdef("touch", false);
    s.round = store.getbdef("round", true);
    s.softclose = store.getbdef("softclose", true);
    s.framemax = store.getbdef("framemax", true);
    s.ecomode = store.getbdef("ecomode", false);
    s.bits32 = store.getbdef("32bit", true);
    s.safearea = store.getbdef("safearea", true);
    s.autoscroll = store.getbdef("autoscroll", true);
    s.doubleclicks = store.getbdef("doubleclicks", true);
    s.enhanced = store.getbdef("enhanced", true);
    s.specialcolors = store.getbdef("specialcolors", true);
    s.lockposition = store.getbdef("lockposition", false);
    s.winemode = readint(store, "winemode", 0, 0, 2);
    s.bordersize = readint(store, "bordersize", 32, 0, 72);
    s.fontfeather = readint(store, "fontfeather", 1, 0, 4);
    s.sparkle = readint(store, "sparkle", 10, 0, 20);
    s.fontsize = readint(store, "fontsize", 10, 6, 72);
    s.headlarge = store.getbdef("headlarge", true);
    s.headcenter = store.getbdef("headcenter", false);
    s.realtimehelp = store.getbdef("realtimehelp", true);
    s.shaderound = store.getbdef("shaderound", true);
    // Pixel sizes as the window system makes its fonts: points at 96 dots
    // per inch, times the zoom.
    const int32_t fontpixels = (s.fontsize * zoom * 4 + 1) / 3;
    const int32_t eightpoint = (8 * zoom * 4 + 1) / 3;
    s.fontscale = fontpixels > 0 ? static_cast<double>(fontpixels) / eightpoint : 1.0;
    current = s;
    ++generation;
}
