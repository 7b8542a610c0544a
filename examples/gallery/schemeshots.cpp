/*
 * Builds one sample window and photographs it on the headless driver under six colour schemes,
 * each with a different frame style. The pictures are laid out as a two-by-three sheet and encoded
 * as a PNG. buildwindow creates the window once, at a fixed screen position. shootschemes then
 * runs one pass per look: it applies the scheme and frame style, reloads the scheme editor, lets
 * timers and painting run, and copies that screen rectangle into the look's cell of the sheet. The
 * scheme and frame style are global state, so they are set to "?Default" and "Flat" once all six
 * are taken.
 */
#include "schemeshots.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/settings/tbasiccolors.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/settings/tbasictick.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/icons.h"
#include "fenncore/platform/platformpictures.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/colourschemes.h"
#include "fenncore/system/framestyles.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tvirtualinfo.h"

#include <fstream>
#include <memory>
#include <vector>

namespace {

// The size of one shot: the window gets exactly these bounds, and exactly this rectangle is copied
// into each sheet cell.
constexpr int32_t shotwidth = 560;
constexpr int32_t shotheight = 400;

// A floating window with a bar, a heading, a list, tick boxes, an edit box
// and the scheme editor: enough to see a scheme's both colour sets and the
// frame style around it.
tbasiccontrol* buildwindow(tbasicsystem& sys, int32_t left, int32_t top) {
    auto* window = new tbasiccontrol(&sys);
    window->setlayer(layerwindow);
    window->framestyle = 1;
    // Bounds are inclusive, so the right edge is left + 559.
    window->setbounds(trect{left, top, left + shotwidth - 1, top + shotheight - 1});
    const int32_t bw = window->borderwidth();
    const int32_t inner = shotwidth - 2 * bw;
    // With a border of 2, inner is 556 and half is 272: the width of the left column, leaving room
    // for the 6-pixel margins.
    const int32_t half = inner / 2 - 6;
    // Children are placed in window coordinates; `y` runs in the window's own.
    const auto place = [left, top](tbasiccontrol* c, int32_t x, int32_t y, int32_t w, int32_t h) {
        // Returns the control's bottom edge in window coordinates, so each call hands the next
        // control its starting y.
        c->setbounds(trect{left + x, top + y, left + x + w - 1, top + y + h - 1});
        return y + h;
    };

    auto* bar = new tbasictoolbar(window);
    bar->standardcolours = false;
    bar->addlink("Encrypt", iconindex("encrypt20"), "Encrypt | The selected files", "schemes.encrypt");
    bar->addlink("Decrypt", iconindex("decrypt20"), "Decrypt | The selected files", "schemes.decrypt");
    bar->addlink("Options", iconindex("options20"), "Options | Look and feel", "schemes.options");
    bar->setmarked("schemes.options", true);
    int32_t y = place(bar, bw, bw, inner, bar->heightfor(inner));
    // The right column starts here, level with the heading in the left one.
    const int32_t below = y;

    auto* heading = new tbasictitle(window, "Panel 1");
    y = place(heading, bw + 6, y + 6, half, heading->heightfor(half));

    tstr8 items;
    const char* const names[] = {"Variable", "Nominal", "High", "Extreme"};
    // The fourth item ("Extreme") is added disabled through i != 3.
    for (int32_t i = 0; i < 4; ++i)
        additem(items, iconindex("ok20"), names[i], i != 3, menunoshortcut, 1, "power." + std::to_string(i), "");
    finishmenu(items);
    auto* list = new tbasicmenu(window);
    list->closeonchoose = false;
    list->setcursorlist();
    list->setitems(items);
    list->select(1, 1);
    // Exactly four rows plus the list's own border at top and bottom.
    y = place(list, bw + 6, y + 6, half, 4 * list->rowheight() + 2 * list->borderwidth());

    auto* on = new tbasictick(window, "Compress");
    on->settick(true);
    y = place(on, bw + 6, y + 6, half, on->heightfor(half));
    auto* off = new tbasictick(window, "Disabled");
    off->setenabled(false);
    y = place(off, bw + 6, y + 2, half, off->heightfor(half));
    auto* edit = new tbasicedit(window, "Password");
    edit->settext("Correct horse");
    place(edit, bw + 6, y + 6, half, edit->heightfor(half));

    // addschemeeditor may return null; then the right column stays empty and shootschemes finds no
    // editor to load.
    if (tbasiccolors* editor = window->addschemeeditor("Colour scheme")) {
        editor->applyonstore = false;
        // With inner 556 and half 272, the editor starts 286 pixels in and is 266 wide, leaving 6
        // pixels before the border; its height runs down to 6 above the bottom border.
        place(editor, bw + half + 12, below + 6, inner - half - 18, shotheight - bw - 6 - (below + 6));
    }
    return window;
}

} // namespace

bool shootschemes(tbasicsystem& sys, const std::string& path, std::string& message) {
    // Only the null driver offers pixel(), which the copy loop reads.
    auto* driver = dynamic_cast<tnulldriver*>(sys.host());
    if (driver == nullptr) {
        message = "Pictures are taken on the headless driver only";
        return false;
    }
    struct tlook {
        const char* scheme;
        const char* style;
    };
    // Each scheme name starts with '?', which the caption drops by skipping the first character.
    const tlook looks[] = {
        {"?Soft Green 3", "Flat"},        {"?Dark Blue Tint", "Modern"},   {"?Wild White", "Classic"},
        {"?Really Red", "Double 2"},      {"?Burnt Orange 2", "Antique"}, {"?Chirpy Charcoal", "Stacked 3"},
    };
    const int32_t columns = 2;
    const int32_t rows = 3;
    const int32_t gap = 8;
    tplatformpicture grid;
    // Gaps go around and between the cells: 2*560 + 3*8 = 1144 wide and 3*400 + 4*8 = 1232 high.
    grid.width = columns * shotwidth + (columns + 1) * gap;
    grid.height = rows * shotheight + (rows + 1) * gap;
    grid.frames = 1;
    grid.bits = 24;
    // Filling with 255 makes the gaps white, and the alpha bytes, which the copy never writes,
    // stay opaque.
    grid.bgra.assign(static_cast<size_t>(grid.width) * static_cast<size_t>(grid.height) * 4, 255);

    const int32_t left = 40;
    const int32_t top = 40;
    tbasiccontrol* window = buildwindow(sys, left, top);
    // The editor is found again among the window's children by its type; it is null when none was
    // made.
    const auto editor = [window]() -> tbasiccolors* {
        for (int32_t i = 0; i < window->childcount(); ++i)
            if (auto* e = dynamic_cast<tbasiccolors*>(window->child(i))) return e;
        return nullptr;
    }();
    // looks has exactly columns*rows entries and is indexed by n, so the two must stay in step.
    for (int32_t n = 0; n < columns * rows; ++n) {
        applyscheme(looks[n].scheme);
        // The frame style takes the standard set's frame colours, so it is applied after the
        // scheme has set them.
        applyframestyle(looks[n].style, standardset().frame, standardset().frame2);
        window->setcaption(std::string(looks[n].scheme + 1) + " / " + looks[n].style);
        if (editor != nullptr) editor->load(looks[n].scheme);
        sys.refreshall();
        // The timer passes run layout and the controls' timer steps before the paint, so the shot
        // shows the new look.
        for (int32_t i = 0; i < 4; ++i) sys.timerpass();
        sys.paintcycle(false);
        // Example: n = 3 lands in column 1, row 1, so gx = 8 + 568 = 576 and gy = 8 + 408 = 416.
        const int32_t gx = gap + (n % columns) * (shotwidth + gap);
        const int32_t gy = gap + (n / columns) * (shotheight + gap);
        for (int32_t y = 0; y < shotheight; ++y) {
            for (int32_t x = 0; x < shotwidth; ++x) {
                const uint32_t p = driver->pixel(left + x, top + y);
                uint8_t* out = &grid.bgra[(static_cast<size_t>(gy + y) * static_cast<size_t>(grid.width) +
                                           static_cast<size_t>(gx + x)) * 4];
                // The low byte goes to the first (blue) slot, bits 8 to 15 to green and bits 16 to
                // 23 to red.
                out[0] = static_cast<uint8_t>(p & 0xFFu);
                out[1] = static_cast<uint8_t>((p >> 8) & 0xFFu);
                out[2] = static_cast<uint8_t>((p >> 16) & 0xFFu);
            }
        }
    }
    delete window;
    // The global scheme and frame style would otherwise stay at the last look for the rest of the
    // program.
    applyscheme("?Default");
    applyframestyle("Flat", standardset().frame, standardset().frame2);
    sys.refreshall();

    return writesheet(grid, path, message);
}

bool writesheet(const tplatformpicture& sheet, const std::string& path, std::string& message) {
    std::vector<uint8_t> png;
    // On failure the encoder fills message through the pointer.
    if (!platformencodepng(sheet, png, &message)) return false;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // One check covers both a failed open and a failed write, since writing to a stream that
    // failed to open sets its failbit and writes nothing.
    if (!out) {
        message = "The picture " + path + " could not be written";
        return false;
    }
    return true;
}
