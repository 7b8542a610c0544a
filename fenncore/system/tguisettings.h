#pragma once

#include <cstdint>

class tplatformdriver;

// The window-system settings as the window system and the controls read
// them, taken from the system settings store and kept in one record so that
// painting does not look keys up for every control. Keys that are missing
// take their defaults; every value is clamped to its range.
struct tguisettings {
    int32_t zoom = 1;            // applied zoom factor 1..4
    bool touch = false;
    bool round = true;
    bool softclose = true;
    bool framemax = true;
    bool ecomode = false;
    bool bits32 = true;
    bool safearea = true;
    bool autoscroll = true;
    bool doubleclicks = true;
    bool enhanced = true;
    bool specialcolors = true;
    bool lockposition = false;
    int32_t winemode = 0;        // 0 automatic, 1 on, 2 off
    int32_t bordersize = 32;     // frame size in units 0..72
    int32_t fontfeather = 1;     // 0..4
    int32_t sparkle = 10;        // 0..20
    int32_t fontsize = 10;       // points 6..72
    bool headlarge = true;       // title bars 34 units high instead of 26
    bool headcenter = false;     // window titles centred
    bool realtimehelp = true;    // help bars follow the pointer
    bool shaderound = true;      // curved shading ("g50"), else flattened ("g-50")
    // The interface font's height over that of an 8 point font at the same
    // zoom; sizes given in font units (status cells, toolbar widths) and
    // scalesize multiply by it.
    double fontscale = 1.0;
};

// The process-wide record.
tguisettings& guisettings();

// Re-reads the record from the system store; the screen size decides the
// automatic zoom (none: zoom 1). Raises the settings generation.
void readguisettings(const tplatformdriver* driver);

// Raised every time the settings are re-read; a window system that sees it
// change lays out and repaints everything.
int64_t settingsgeneration();
