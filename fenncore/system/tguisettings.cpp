#include "fenncore/system/tguisettings.h"

#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/platformfonts.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

namespace {

tguisettings current;
int64_t generation = 0;

int32_t readint(const tvars8& store, const char* key, int32_t def, int32_t low, int32_t high) {
    return std::clamp(store.getidef(key, def), low, high);
}

// A font name setting: "*" (or anything starting with it) picks the custom
// name kept under the key + ".c"; an empty name takes the default.
std::string fontnamefrom(const tvars8& store, const char* key, const char* def) {
    std::string name = store.getsdef(key, def);
    if (!name.empty() && name[0] == '*') name = store.getsdef(std::string(key) + ".c", def);
    return name.empty() ? std::string(def) : name;
}

// Pixels of an em at 96 dots per inch.
int32_t pointpixels(int32_t points) { return (points * 4 + 1) / 3; }

// The line height of a face; the em size itself when the font service has
// no face at all (it then draws nothing either).
int32_t lineheight(const std::string& name, int32_t pixels, uint32_t style) {
    const int32_t handle = platformfont(name, pixels, style);
    const int32_t height = handle != 0 ? platformfontmetrics(handle).height : 0;
    return height > 0 ? height : pixels;
}

} // namespace

tguisettings& guisettings() { return current; }

int64_t settingsgeneration() { return generation; }

void raisesettingsgeneration() { ++generation; }

int32_t maximumzoom(int32_t screenwidth, int32_t screenheight, int32_t bordersize) {
    if (screenwidth <= 0 || screenheight <= 0) return 4;
    const int32_t b = std::clamp(bordersize - 32, 0, 72);
    const int32_t m = std::min(screenwidth - b, screenheight - b);
    if (m <= 480) return 2;
    if (m <= 800) return 3;
    return 4;
}

int32_t automaticzoom(int32_t screenwidth, int32_t screenheight, double dpi) {
    int32_t bysize = 1;
    if (screenwidth >= 7680 && screenheight >= 4320) {
        bysize = 4;
    } else if (screenwidth >= 3840 && screenheight >= 2160) {
        bysize = 2;
    }
    const int32_t bydensity = dpi >= 320 ? 4 : dpi >= 240 ? 3 : dpi >= 160 ? 2 : 1;
    return std::max(bysize, bydensity);
}

tguisettings computeguisettings(const tvars8& store, const tplatformdriver* driver) {
    tguisettings s;
    tplatformrect screen;
    double dpi = 0;
    if (driver != nullptr) {
        screen = driver->screenrect();
        dpi = driver->displaydpi();
    }
    s.bordersize = readint(store, "bordersize", 32, 0, 72);
    s.maxzoom = maximumzoom(screen.width, screen.height, s.bordersize);
    int32_t zoom = readint(store, "zoom", 0, 0, 4);
    if (zoom == 0) zoom = driver != nullptr ? automaticzoom(screen.width, screen.height, dpi) : 1;
    s.zoom = std::clamp(zoom, 1, s.maxzoom);
    const int32_t z = s.zoom;

    s.touch = store.getbdef("touch", false);
    s.round = store.getbdef("round", true);
    s.softclose = store.getbdef("softclose", true);
    s.framemax = store.getbdef("framemax", true);
    s.ecomode = store.getbdef("ecomode", false);
    s.bits32 = store.getbdef("32bit", true);
    s.safearea = store.getbdef("safearea", true);
    s.splash = store.getbdef("splash", true);
    s.autoscroll = store.getbdef("autoscroll", true);
    s.doubleclicks = store.getbdef("doubleclicks", true);
    s.minimalscroll = store.getbdef("minimalscroll", false);
    s.enhanced = store.getbdef("enhanced", true);
    s.specialcolors = store.getbdef("specialcolors", true);
    s.coloriseimages = store.getbdef("coloriseimages", false);
    s.lockposition = store.getbdef("lockposition", false);
    s.ontop = store.getbdef("ontop", false);
    s.startlink = store.getbdef("startlink", false);
    s.desktoplink = store.getbdef("desktoplink", false);
    s.helpbw = store.getbdef("help.bw", false);
    s.helpshow = store.getbdef("help.show", false);
    s.helpmax = store.getbdef("help.max", false);
    s.winemode = readint(store, "winemode", 0, 0, 2);
    // Running under Wine is a Windows program's concern; a native build
    // never maximises by itself, whatever "winemode" holds.
    s.ownmaximise = false;
    s.mididevice = readint(store, "mididevice", 0, 0, 99);
    s.wavedevice = readint(store, "wavedevice", 0, 0, 99);
    // The options offer up to 72; a hand-edited file may ask for up to 100.
    s.scrollsize = readint(store, "scrollsize", 20, 5, 100);
    s.scrollpixels = s.scrollsize * z;
    s.dragthreshold = 20 * z;
    s.movethreshold = z;
    s.fontfeather = readint(store, "fontfeather", 1, 0, 4);
    s.fontfeatherf = readint(store, "fontfeatherf", 0, 0, 3);
    if (s.ownmaximise) s.fontfeatherf = std::max(s.fontfeatherf, 1);
    s.sparkle = readint(store, "sparkle", 10, 0, 20);
    s.headlarge = store.getbdef("headlarge", true);
    s.headcenter = store.getbdef("headcenter", false);
    s.realtimehelp = store.getbdef("realtimehelp", true);
    s.shaderound = store.getbdef("shaderound", true);
    s.shadeglow = store.getbdef("shadeglow", true);
    s.shading = s.shaderound ? "g50" : "g-50";

    // A line of text never takes more than a twentieth of the work area:
    // 72 points at 400 % would be a line of 400 pixels, and a window whose
    // title bar, toolbars and links each need more room than the screen has
    // could not even be used to choose a smaller size again.
    const tplatformrect work = driver != nullptr ? driver->workarea() : tplatformrect{};
    const int32_t toppoints = work.height > 0 ? std::max(work.height / 20 * 3 / 4, 6) : 72 * 4;
    s.fontsize = readint(store, "fontsize", 10, 6, 72);
    s.fontname = fontnamefrom(store, "fontname", "Arial");
    s.fontpoints = std::clamp(s.fontsize * z, 6, std::max(toppoints, 6));
    s.fontpixels = pointpixels(s.fontpoints);
    s.fontsize2 = readint(store, "fontsize2", 12, 6, 72);
    s.fontname2 = fontnamefrom(store, "fontname2", "Courier New");
    s.fontpoints2 = std::clamp(s.fontsize2 * z, 6, std::max(toppoints, 6));
    s.fontpixels2 = pointpixels(s.fontpoints2);

    const int32_t height = std::max(lineheight(s.fontname, s.fontpixels, 0), lineheight(s.fontname, s.fontpixels, fsbold));
    const int32_t reference = lineheight("Arial", pointpixels(8 * z), 0);
    s.fontscale = reference > 0 && height > 0 ? static_cast<double>(height) / reference : 1.0;
    s.textscale = std::clamp(s.fontscale, 0.5, 2.3);
    s.rowheight = std::max(lineheight(s.fontname, s.fontpixels, 0) + 1, s.touch ? 26 * z : 0) + 2 * z;

    // The window frame takes at most a sixteenth of the work area's smaller
    // side. Where fewer than eight rows of text fit in the work area's
    // height, every row counts more than a wide frame: a twenty-fourth.
    if (work.width > 0 && work.height > 0) {
        const int32_t share = 8 * s.rowheight > work.height ? 24 : 16;
        s.maxframe = std::max(std::min(work.width, work.height) / share, 1);
    }
    s.framesize = std::min(s.bordersize * z, s.maxframe);
    return s;
}

void readguisettings(const tplatformdriver* driver) {
    tguisettings s = computeguisettings(*sysvars(), driver);
    // The frame style belongs to the colour application; re-reading the
    // keys keeps what was applied last.
    s.framename = current.framename;
    s.framestyle = current.framestyle;
    s.framerecommended = current.framerecommended;
    current = s;
    ++generation;
}

int32_t settingsrowheight() {
    const int32_t z = current.zoom;
    return std::max(standardset().fontheight + 1, current.touch ? 26 * z : 0) + 2 * z;
}
