#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tdrag.h"

#include <cstdint>
#include <functional>
#include <string>

// A field of colours to pick from: the hues from left to right, each running
// from white at the top through the pure hue to black at the bottom, and a
// band of greys at the right end. Pressing and dragging takes the colour on
// the screen under the pointer, inside the field and, once the drag leaves
// it, anywhere in the window.
class tbasiccolormatrix : public tbasiccontrol {
public:
    static const char* const matrixhelp;

    explicit tbasiccolormatrix(tbasiccontrol* owner, bool ready = true);

    std::string classname() const override { return "tbasiccolormatrix"; }
    int32_t heightfor(int32_t width) const override;
    void paint() override;
    bool input(const tinput& event) override;

    // The colour last taken or given. Setting it calls no hook.
    uint32_t colour() const { return current; }
    void setcolour(uint32_t value);
    // Called with the new colour when the user took a different one.
    std::function<void(tbasiccolormatrix&, uint32_t)> oncolourchange;

private:
    // Columns of the field given to the greys.
    static int32_t greywidth(int32_t w);
    static uint32_t huecolour(int32_t x, int32_t huewidth);

    uint32_t current = 0x7F7F7Fu;
    tdrag cross;   // the pick: from a left press on the field to its release
};
