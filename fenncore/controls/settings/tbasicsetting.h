#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"

#include <cstdint>
#include <string>

struct tfont;
struct tinput;

// The common ground of the setting controls (number, option set, choice):
// the bar look with its button-like parts, a value that may follow the
// system settings, and the counters that turn any number of changes into
// one repaint and one `changed` call on the next timer step.
class tbasicsetting : public tbasiccontrol {
public:
    // Re-read the value from the system settings whenever the settings
    // generation changes.
    void setfollowsettings(bool value) { follow = value; }
    bool followsettings() const { return follow; }

protected:
    // The derived constructor ends with finishcreation, when its own part
    // exists and heightfor answers for it.
    explicit tbasicsetting(tbasiccontrol* owner);
    void finishcreation(bool ready);

    // The font of the caption and the parts.
    const tfont& settingfont() const;
    // Border (at least one pixel) plus `rows` setting rows.
    int32_t heightforrows(int32_t rows) const;

    // Count a change of the value (reported through `changed`) or of what
    // the control shows (repainted).
    void notechange() { ++changecount; }
    void notelook() { ++lookcount; }
    // The pending value change was reported already (at once, not on the
    // timer step).
    void changereported() { seenchanges = changecount; }
    // The pending look change is covered by a full update.
    void lookhandled() { seenlook = lookcount; }
    // True once per settings generation while the control follows the
    // settings, no apply is running and `idle` (no press is held).
    bool settingsdue(bool idle);
    // The timer step's reports: a repaint for look changes, then `changed`
    // for value changes (which may free the control).
    void reportchanges();

    // Where the wheel and the navigation keys move the value from
    // `current`: the arrow keys by `back`/`forth` (left and up go back), the
    // page keys by `pageback`/`pageforth`, Home and End to `first` and
    // `last`, a wheel notch by one.
    struct tkeysteps {
        int32_t current = 0;
        int32_t back = -1;
        int32_t forth = 1;
        int32_t pageback = -1;
        int32_t pageforth = 1;
        int32_t first = 0;
        int32_t last = 0;
    };
    // For a wheel or key event: true when the control claims it (a wheel
    // only while enabled), with the new value in `to`. A disabled control
    // claims its keys but must not move.
    bool keymove(const tinput& event, const tkeysteps& steps, int32_t& to) const;

    // What a paint of the bar look uses; startpaint fills the background.
    struct tsettingpaint {
        tpaintinfo pi;
        std::string effect;
        const tfont* font = nullptr;
    };
    tsettingpaint startpaint();
    // A button-like part in its plain or its inverted (chosen, pressed)
    // look, `marked` with an accent outline; the label is centred.
    void paintpart(const tsettingpaint& look, const trect& rect, bool inverted, const std::string& label,
                   bool marked = false);
    void paintframe(const tsettingpaint& look);

private:
    bool follow = false;
    int32_t changecount = 0;   // raised by value changes
    int32_t seenchanges = 0;
    int32_t lookcount = 0;     // raised by range, item and look changes
    int32_t seenlook = 0;
    int64_t seengeneration = -1;
};
