#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tpress.h"

#include <cstdint>
#include <string>

struct tinput;

// A tick box: the "on" or "off" icon and the caption beside it, flipped
// together by a click, by Enter or by Space. A flip the user makes, and any
// `settick` that changes the state, calls `changed` (and so `onchange`).
class tbasictick : public tbasiccontrol {
public:
    tbasictick(tbasiccontrol* owner, const std::string& caption, bool ready = true);

    std::string classname() const override { return "tbasictick"; }
    int32_t heightfor(int32_t width) const override;
    int32_t preferredwidth(int32_t available) const override;
    void paint() override;
    bool input(const tinput& event) override;
    void focuschanged() override { requestpaint(); }

    void settick(bool value);
    bool istick() const { return ticked; }
    bool hovered() const { return press.hovered; }

private:
    // The x where the caption starts, and the icon's square size.
    int32_t captionx() const;
    int32_t iconpixels() const;

    bool ticked = false;
    tpress press;   // the whole box is one clickable part
};
