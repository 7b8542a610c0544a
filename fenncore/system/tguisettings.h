#pragma once

#include <cstdint>
#include <string>

class tplatformdriver;
class tvars8;

// The window-system settings as the window system and the controls read
// them, taken from the system settings store and kept in one record so that
// painting does not look keys up for every control. Keys that are missing
// take their defaults; every value is clamped to its range. applysettings
// (systemsettings.h) fills it together with the colour sets and fonts.
struct tguisettings {
    int32_t zoom = 1;            // applied zoom factor 1..4
    int32_t maxzoom = 4;         // the largest zoom the screen leaves room for, 2..4
    bool ownmaximise = false;    // the framework maximises the window itself
    bool touch = false;
    bool round = true;
    bool softclose = true;
    bool framemax = true;
    bool ecomode = false;
    bool bits32 = true;
    bool safearea = true;
    bool splash = true;
    bool autoscroll = true;
    bool doubleclicks = true;
    bool minimalscroll = false;
    bool enhanced = true;
    bool specialcolors = true;
    bool coloriseimages = false;
    bool lockposition = false;
    bool ontop = false;
    bool startlink = false;
    bool desktoplink = false;
    bool helpbw = false;         // built-in help in high contrast
    bool helpshow = false;       // built-in help shown
    bool helpmax = false;        // built-in help at full height
    int32_t winemode = 0;        // 0 automatic, 1 on, 2 off (stored only on this platform)
    int32_t mididevice = 0;      // sound output devices 0..99, kept for the settings file
    int32_t wavedevice = 0;
    int32_t bordersize = 32;     // frame size in units 0..72
    int32_t framesize = 32;      // bordersize x zoom, in pixels, at most maxframe
    // The widest frame the work area leaves room for: a sixteenth of its
    // smaller side (a twenty-fourth where fewer than eight rows of text fit
    // in its height), so that a large frame at a large zoom still leaves a
    // window its content.
    int32_t maxframe = 1 << 20;
    int32_t scrollsize = 20;     // scroll bar size in units 5..100
    int32_t scrollpixels = 20;   // scrollsize x zoom
    int32_t dragthreshold = 20;  // pixels a press must travel to start a drag
    int32_t movethreshold = 1;   // pixels that count as a pointer move
    int32_t fontfeather = 1;     // 0..4
    int32_t fontfeatherf = 0;    // font specific antialiasing 0..3
    int32_t sparkle = 10;        // 0..20
    bool headlarge = true;       // title bars 34 units high instead of 26
    bool headcenter = false;     // window titles centred
    bool realtimehelp = true;    // help bars follow the pointer
    bool shaderound = true;      // curved shading ("g50"), else flattened ("g-50")
    bool shadeglow = true;
    std::string shading = "g50";

    // The interface font and the text entry font: the family asked for
    // ("fontname", or "fontname.c" when that starts with "*"), the size
    // setting in points, the applied size (points x zoom, at least 6) and
    // its pixel height at 96 dots per inch.
    int32_t fontsize = 10;       // points 6..72
    std::string fontname = "Arial";
    int32_t fontpoints = 10;
    int32_t fontpixels = 13;
    int32_t fontsize2 = 12;
    std::string fontname2 = "Courier New";
    int32_t fontpoints2 = 12;
    int32_t fontpixels2 = 16;
    // The interface font's line height over that of Arial at 8 points and
    // the same zoom; sizes given in font units (status cells, toolbar
    // widths) and scalesize multiply by it.
    double fontscale = 1.0;
    // The same ratio kept within 0.5..2.3, for laying out text.
    double textscale = 1.0;
    // One row of a setting control: the interface font's line height + 1,
    // at least 26 units with touch on, plus 2 units.
    int32_t rowheight = 18;

    // The frame style last applied ("framename") and what it asks for: its
    // style text and the frame size it looks best at (0: any).
    std::string framename;
    std::string framestyle;
    int32_t framerecommended = 0;
};

// The process-wide record.
tguisettings& guisettings();

// The zoom the screen leaves room for: with b = clamp(bordersize - 32, 0,
// 72) and m the smaller of its width and height less b, 2 up to m = 480, 3
// up to 800, else 4. A screen of unknown size allows 4.
int32_t maximumzoom(int32_t screenwidth, int32_t screenheight, int32_t bordersize);

// The zoom "zoom" = 0 stands for: by screen size 4 on an 8K screen (7680 x
// 4320 or more), 2 on a 4K one (3840 x 2160), else 1; by density (`dpi`, 0
// when the display does not say) 2 from 160 dots per inch, 3 from 240 and
// 4 from 320. The larger of the two wins, so a dense laptop panel is
// enlarged as well as a large 4K monitor whose desktop reports 96.
int32_t automaticzoom(int32_t screenwidth, int32_t screenheight, double dpi);

// Computes the record from the store and the screen of `driver` (none: a
// screen of unknown size, zoom 1 when automatic) without touching the
// current one; the fonts are measured through the font service.
tguisettings computeguisettings(const tvars8& store, const tplatformdriver* driver);

// Re-reads the record from the system store and raises the settings
// generation. The colour sets keep their fonts; applysettings is the full
// application.
void readguisettings(const tplatformdriver* driver);

// Raised every time the settings are re-read; a window system that sees it
// change lays out and repaints everything.
int64_t settingsgeneration();
void raisesettingsgeneration();

// The height of one row of a setting control (number, option and choice
// controls): the interface font's height plus one, at least 26 units with
// "touch" on, plus 2 units of air.
int32_t settingsrowheight();
