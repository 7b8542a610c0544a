#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"

#include <cstdint>
#include <string>

// The status line at the foot of a window: up to ten cells side by side,
// each with a text, a width in font units and an optional progress bar.
// Texts and widths are only stored; the timer step notices a change within
// 250 ms and repaints, so a program may set them as often as it likes.
class tbasicstatus : public tbasiccontrol {
public:
    static constexpr int32_t maxcells = 10;

    explicit tbasicstatus(tbasiccontrol* owner);
    std::string classname() const override { return "tbasicstatus"; }

    // Cell numbers outside 0..9 are ignored.
    void setcelltext(int32_t cell, const std::string& text);
    // Units of the font scale; clamped to 0..999999, 0 = no fixed width.
    void setcellwidth(int32_t cell, int32_t units);
    // Clamped to 0..100 (0 = no bar); repaints at once when it changed.
    void setcellpercent(int32_t cell, double percent);
    void setcellflash(int32_t cell, bool flash);
    // Above 0 the flashing cells blink with the caret.
    void setflashcount(int32_t count);
    // While frozen, text and width changes are not watched.
    bool freeze = false;

    const std::string& celltext(int32_t cell) const;
    int32_t cellwidth(int32_t cell) const;
    double cellpercent(int32_t cell) const;
    // Where a cell lies (control coordinates), empty when it takes no room.
    trect cellrect(int32_t cell) const;
    // How far a cell's bar is filled, in pixels from the cell's left.
    int32_t cellfill(int32_t cell) const;

    int32_t heightfor(int32_t width) const override;
    void timerwork() override;
    void paint() override;

private:
    struct tcell {
        std::string text;
        int32_t width = 0;
        double percent = 0;
        bool flash = false;
        std::string seen;
    };
    int32_t lastcell() const;

    tcell cells[maxcells];
    int32_t flashes = 0;
    bool flashphase = false;
    std::string seen;
    int64_t nextsignature = 0;
};
