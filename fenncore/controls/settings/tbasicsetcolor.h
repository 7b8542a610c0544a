#pragma once

#include "fenncore/controls/bars/tbasicscroll.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class tbasiccolor;
class tbasiccolormatrix;
class tbasicint;
class tbasictoolbar;
class tcontrolguard;

// The colour picker panel: a toolbar (Revert, Menu, Static, History,
// Invert, Undo), a colour matrix, and below it the red, green and blue
// level sliders beside a swatch, all kept showing the panel's colour.
//
// Undo goes back one step. A step is a whole gesture (a press on a slider,
// the matrix or the swatch up to its release, however far it dragged) or
// one toolbar command; Undo itself is a step, so Undo twice returns to
// where it started. Revert goes back to the colour the panel was loaded
// with.
class tbasicsetcolor : public tbasicscroll {
public:
    explicit tbasicsetcolor(tbasiccontrol* owner, bool ready = true);
    explicit tbasicsetcolor(tbasicsystem* owner, bool ready = true);

    std::string classname() const override { return "tbasicsetcolor"; }
    void arrange() override;

    // Starts over at this colour: it is also the colour Undo and Revert go
    // back to.
    void load(uint32_t colour);
    // Shows the colour in every part and calls `oncolourchange` when it
    // differs from the current one.
    void setcolour(uint32_t colour);
    uint32_t result() const { return current; }
    uint32_t previouscolour() const { return previous; }
    uint32_t loadedcolour() const { return loaded; }
    // The next change starts a new Undo step.
    bool newstep() const { return marked; }

    // "revert", "menu", "static", "history", "invert" and "undo", as the
    // toolbar runs them; false for other commands.
    bool command(const std::string& name);

    std::function<void(tbasicsetcolor&, uint32_t)> oncolourchange;

    tbasictoolbar* toolbar() const { return links; }
    tbasiccolormatrix* matrix() const { return field; }
    // 0 red, 1 green, 2 blue.
    tbasicint* slider(int32_t channel) const;
    tbasiccolor* swatch() const { return sample; }

private:
    void build();
    // Gives every part the current colour without hearing their echoes.
    void push();
    void childcolour(uint32_t colour);
    // Marks a new step when a press on the child ends.
    void watchgestures(tbasiccontrol& child);
    // The panel lives and is not being torn down with the whole system.
    static bool alive(const tcontrolguard& guard);

    uint32_t current = 0x7F7F7Fu;
    uint32_t previous = 0;
    uint32_t loaded = 0;
    bool marked = false;
    bool updating = false;
    tbasictoolbar* links = nullptr;
    tbasiccolormatrix* field = nullptr;
    std::array<tbasicint*, 3> levels{};
    tbasiccolor* sample = nullptr;
    tbasiccontrol* columns = nullptr;
};
