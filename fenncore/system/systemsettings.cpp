// Section index:
//   the keys and their ranges
//   colour scheme texts
//   normalising
//   applying: colour sets, fonts, frame style, window, launchers
//   re-applying, the apply mark and restoring the defaults
#include "fenncore/system/systemsettings.h"

#include "fenncore/files/directive.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/platformfonts.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/callhook.h"
#include "fenncore/system/colourschemes.h"
#include "fenncore/system/framestyles.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/pointerscheme.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"
#include "fenncore/system/twindowhooks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

// ---- the keys and their ranges -------------------------------------------------

namespace {

struct tnumberkey {
    const char* key;
    int32_t low;
    int32_t high;
    int32_t def;
};

// Flags, stored as 0 or 1, with their defaults.
struct tflagkey {
    const char* key;
    bool def;
};

// "zoom" is not here: its top depends on the screen.
constexpr tnumberkey numberkeys[] = {
    {"fontsize", 6, 72, 10},   {"fontsize2", 6, 72, 12},   {"bordersize", 0, 72, 32},
    {"winemode", 0, 2, 0},     {"mididevice", 0, 99, 0},   {"wavedevice", 0, 99, 0},
    {"opensave.sort", 0, 9, 0}, {"nav.sort", 0, 9, 0},     {"sparkle", 0, 20, 10},
    {"scrollsize", 5, 72, 20}, {"fontfeather", 0, 4, 1},   {"fontfeatherf", 0, 3, 0},
};

constexpr tflagkey flagkeys[] = {
    {"startlink", false},      {"desktoplink", false},   {"touch", false},         {"headlarge", true},
    {"headcenter", false},     {"autoscroll", true},     {"doubleclicks", true},   {"round", true},
    {"minimalscroll", false},  {"dragfast", false},      {"softclose", true},      {"framemax", true},
    {"ecomode", false},        {"32bit", true},          {"realtimehelp", true},   {"ontop", false},
    {"help.bw", false},        {"help.show", false},     {"help.max", false},      {"opensave.preview", true},
    {"coloriseimages", false}, {"enhanced", true},       {"specialcolors", true},  {"shaderound", true},
    {"shadeglow", true},       {"safearea", true},       {"splash", true},         {"lockposition", false},
};

struct tfontkey {
    const char* key;
    const char* def;
};

constexpr tfontkey fontkeys[] = {
    {"fontname", "Arial"},
    {"fontname.c", "Arial"},
    {"fontname2", "Courier New"},
    {"fontname2.c", "Courier New"},
};

// Keys kept in the store besides the tables above; "cursorname.c" names the
// custom pointer file (pointerscheme.cpp).
constexpr const char* otherkeys[] = {"colorname", "framename", "zoom", "cursorname", "cursorname.c", "?paste_and_use"};

constexpr const char* pointerschemes[] = {"default", "orange", "pink",  "yellow", "purple", "navy",
                                          "green",   "grey",   "black", "white",  "custom"};

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// ---- colour scheme texts -------------------------------------------------------

namespace {

// A stored scheme text in its full decimal form; one that does not read as
// a scheme gives every entry its missing value.
std::string normalisedscheme(const std::string& text) {
    tscheme scheme;
    if (!readscheme(text, 0, scheme)) scheme = tscheme();
    return decimalform(scheme);
}

} // namespace

// ---- normalising ---------------------------------------------------------------

namespace {

// Stores `value` under `key` unless it is there already; true when it was
// created or changed.
bool putvalue(tvars8& store, const std::string& key, const std::string& value) {
    if (store.has(key) && store.gets(key) == value) return false;
    store.sets(key, value);
    return true;
}

} // namespace

bool normalisesettings(tvars8& store) {
    // The working copy: every key's normalised text, written back only
    // where the store differs, so untouched records keep their order.
    std::vector<std::pair<std::string, std::string>> copy;
    copy.reserve(80);

    const std::string colour = store.gets("colorname");
    copy.emplace_back("colorname", loadscheme(colour) ? colour : std::string(defaultschemename));
    for (const tfontkey& f : fontkeys) {
        const std::string name = store.gets(f.key);
        copy.emplace_back(f.key, name.empty() ? std::string(f.def) : name);
    }
    const std::string frame = store.gets("framename");
    copy.emplace_back("framename", frame.empty() ? std::string("default") : frame);

    for (const tnumberkey& n : numberkeys) {
        const int32_t v = store.has(n.key) ? std::clamp(store.geti(n.key), n.low, n.high) : n.def;
        copy.emplace_back(n.key, std::to_string(v));
    }
    // The frame size decides how far the screen lets the zoom go.
    const int32_t border = std::clamp(store.getidef("bordersize", 32), 0, 72);
    guisettings().bordersize = border;
    int32_t topzoom = 4;
    if (const tplatformdriver* driver = platformdriver()) {
        const tplatformrect screen = driver->screenrect();
        topzoom = maximumzoom(screen.width, screen.height, border);
    }
    copy.emplace_back("zoom", std::to_string(store.has("zoom") ? std::clamp(store.geti("zoom"), 0, topzoom) : 0));

    for (const tflagkey& f : flagkeys) {
        const bool on = store.has(f.key) ? store.geti(f.key) != 0 : f.def;
        copy.emplace_back(f.key, on ? "1" : "0");
    }

    const std::string pointer = lowered(store.gets("cursorname"));
    const bool knownpointer = std::find_if(std::begin(pointerschemes), std::end(pointerschemes),
                                           [&](const char* p) { return pointer == p; }) != std::end(pointerschemes);
    copy.emplace_back("cursorname", knownpointer ? pointer : std::string("default"));

    for (int32_t slot = 0; slot <= 9; ++slot) {
        const std::string key = "?custom" + std::to_string(slot);
        copy.emplace_back(key, normalisedscheme(store.gets(key)));
    }
    copy.emplace_back("?paste_and_use", normalisedscheme(store.gets("?paste_and_use")));

    bool changed = false;
    for (const auto& [key, value] : copy) changed = putvalue(store, key, value) || changed;
    return changed;
}

bool systemkeyknown(std::string_view name) {
    const auto same = [name](std::string_view key) {
        if (key.size() != name.size()) return false;
        for (size_t i = 0; i < key.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(key[i])) != std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    };
    for (const tnumberkey& n : numberkeys)
        if (same(n.key)) return true;
    for (const tflagkey& f : flagkeys)
        if (same(f.key)) return true;
    for (const tfontkey& f : fontkeys)
        if (same(f.key)) return true;
    for (const char* k : otherkeys)
        if (same(k)) return true;
    // "?custom0" .. "?custom9".
    return name.size() == 8 && name[7] >= '0' && name[7] <= '9' && same(std::string("?custom") + name[7]);
}

// ---- applying: colour sets, fonts, frame style, window, launchers -------------

namespace {

std::function<void()> changedhook;
bool applymark = false;
// The launcher flags as last applied: -1 before the first application.
int32_t appliedstartlink = -1;
int32_t applieddesktoplink = -1;

// The window of the program, whose host the stay-on-top style belongs to;
// the installed driver when no program runs.
tplatformdriver* mainhost() {
    if (const tbasicsystem* program = mainwindowsystem(); program != nullptr && program->host() != nullptr)
        return program->host();
    return platformdriver();
}

void setfonts(tvirtualinfo& set, const tguisettings& s) {
    set.fontname = s.fontname;
    set.font = tfont{s.fontname, s.fontpixels, 0, set.text};
    set.boldfont = tfont{s.fontname, s.fontpixels, fsbold, set.text};
    const int32_t normal = set.font.handle();
    const int32_t bold = set.boldfont.handle();
    set.fontheight = normal != 0 ? platformfontmetrics(normal).height : s.fontpixels;
    set.boldheight = bold != 0 ? platformfontmetrics(bold).height : s.fontpixels;
    set.entryfont = tfont{s.fontname2, s.fontpixels2, 0, set.text};
    const int32_t entry = set.entryfont.handle();
    set.entryheight = entry != 0 ? platformfontmetrics(entry).height : s.fontpixels2;
}

// Keeps a launcher in step with its flag. One that is on is made again
// when it went missing; one that is off is deleted only when the flag was
// on before in this run, so a copy of the program whose flag is off leaves
// a launcher that another copy made alone.
void synclauncher(const char* which, bool on, int32_t& applied) {
    const std::string name = std::string(which) + (on ? ".create" : ".del");
    if (on || applied == 1) directive(name, tbasicsystem::productname, true);
    applied = on ? 1 : 0;
}

void applynow(tplatformdriver* host) {
    if (host == nullptr) host = mainhost();
    tguisettings s = computeguisettings(*sysvars(), host);

    // The colour sets are filled on copies, so a failure leaves the sets in
    // use as they were.
    tvirtualinfo standard = standardset();
    tvirtualinfo title = titleset();
    std::array<uint32_t, generatorcount> generators = schemegenerators();
    if (!loadscheme(sysvars()->getsdef("colorname", defaultschemename), &standard, &title, generators.data())) {
        loadscheme(defaultschemename, &standard, &title, generators.data());
    }
    checklegibility(standard);
    checklegibility(title);
    setfonts(standard, s);
    setfonts(title, s);

    standardset() = std::move(standard);
    titleset() = std::move(title);
    schemegenerators() = generators;
    // The style's derived colours come from the scheme's frame colours, so
    // they are worked out again whenever either changes.
    s.framename = sysvars()->getsdef("framename", "default");
    applyframestyle(s.framename, standardset().frame, standardset().frame2);
    s.framestyle = framestyletext(currentframestylename());
    s.framerecommended = recommendedframesize();
    guisettings() = std::move(s);
    const tguisettings& applied = guisettings();

    if (host != nullptr) host->setstayontop(applied.ontop);
    if (!storemode()) {
        synclauncher("startmenu", applied.startlink, appliedstartlink);
        synclauncher("desktop", applied.desktoplink, applieddesktoplink);
    }
    // The hooks belong to the layers above; one that fails is reported and
    // the settings still take effect in full.
    callhook("the built-in help hook", windowhooks().builtinhelp, applied.helpshow);
    reloadpointers(host);
    tbasicsystem::pointersreloaded();
    raisesettingsgeneration();
    callhook("the settings-changed hook", changedhook);
}

} // namespace

void applysettings() { applysettings(nullptr); }

void applysettings(tplatformdriver* host) {
    if (applyingsettings()) return;
    setapplyingsettings(true);
    // The settings are read from files and handed to the platform (fonts,
    // pointer themes); a failure there keeps the settings in use, and the
    // applying mark must come off either way or nothing would paint again.
    try {
        applynow(host);
    } catch (...) {
    }
    setapplyingsettings(false);
}

void setsettingschangedhook(std::function<void()> hook) { changedhook = std::move(hook); }

// ---- re-applying, the apply mark and restoring the defaults --------------------

void reapply() {
    applysettings();
    if (isrunning()) savesystem();
}

void markforapply() { applymark = true; }

bool applymarked() { return applymark; }

bool takeapplymark() {
    const bool was = applymark;
    applymark = false;
    return was;
}

void resetsettings() {
    tvars8& store = *sysvars();
    store.clear();
    normalisesettings(store);
    markforapply();
}

void restoredefaults() {
    tbasicsystem* sys = currentinputsystem();
    if (sys == nullptr) sys = mainwindowsystem();
    const auto ask = windowhooks().ask;
    if (sys == nullptr || !ask) return;
    if (ask(*sys, "Restore default settings?", "Restore Defaults")) resetsettings();
}
