// Section index:
//   creation and factory
//   items and choice
//   timer work (follow settings)
//   paint
//   input

#include "fenncore/controls/settings/tbasicsel.h"

#include "fenncore/controls/settings/settingparts.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"

#include <algorithm>

namespace {

// Only the ASCII letters A to Z are folded to lower case; every other byte must match exactly, and
// strings of different length never match.
bool sameignoringcase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

} // namespace

// ---- creation and factory -------------------------------------------------------------

tbasicsel::tbasicsel(tbasiccontrol* owner) : tbasicsel(owner, true) {}

tbasicsel::tbasicsel(tbasiccontrol* owner, bool ready) : tbasicgrid(owner) { finishcreation(ready); }

// The new control starts with no items, so no setting text can match yet and the choice clamps to
// 0; the stored key lets reloadchoice match the setting once items exist.
tbasicsel* tbasiccontrol::addchoice(const std::string& caption, const std::string& helptext, const std::string& key) {
    auto* made = makesettingcontrol<tbasicsel>(this, caption, helptext);
    if (made != nullptr) made->setchoicefromkey(key, 0);
    return made;
}

// ---- items and choice -----------------------------------------------------------------

bool tbasicsel::addchoiceitem(const std::string& caption, const std::string& value, const std::string& helptext) {
    const int32_t index = freeslot();
    // A negative slot means every slot already has a caption; nothing is stored then.
    if (index < 0) return false;
    values[static_cast<size_t>(index)] = value;
    setcell(index, caption, helptext);
    notelook();
    return true;
}

// Scanning down from the top finds the highest captioned item even past gaps: with captions at 0,
// 1 and 4 the result is 4.
int32_t tbasicsel::lastindex() const {
    for (int32_t i = maxitems - 1; i >= 0; --i) {
        if (!captionof(i).empty()) return i;
    }
    return -1;
}

void tbasicsel::choose(int32_t index) {
    // The upper bound is kept at least 0 so an empty control (last index -1) still gives
    // std::clamp a valid range. With three items, index 7 becomes 2. An unchanged index returns
    // early, so no change is noted and no paint is asked for.
    index = std::clamp(index, 0, std::max(lastindex(), 0));
    if (index == chosen) return;
    chosen = index;
    notechange();
    requestpaint();
}

void tbasicsel::setchoice(int32_t index) { choose(index); }

void tbasicsel::setchoicefromkey(const std::string& key, int32_t columns) {
    keyname = key;
    setcolumns(columns);
    // Starting from the current choice means a missing setting or a text with no match leaves it,
    // though choose still clamps it into the items now present.
    int32_t index = chosen;
    if (!key.empty() && sysvars()->has(key)) {
        const std::string text = sysvars()->gets(key);
        // This scan stops at the first empty caption, so items above a gap are never matched here.
        for (int32_t i = 0; i < maxitems && !captionof(i).empty(); ++i) {
            if (sameignoringcase(values[static_cast<size_t>(i)], text)) {
                index = i;
                break;
            }
        }
    }
    choose(index);
}

// The current column count is passed back so only the choice is refreshed.
void tbasicsel::reloadchoice() { setchoicefromkey(keyname, columns()); }

void tbasicsel::seticon(int32_t index) {
    if (index == iconindex) return;
    iconindex = index;
    requestpaint();
}

bool tbasicsel::choiceitem(int32_t index, std::string& caption, std::string& value) const {
    // Both outputs are cleared first, so a false result always leaves them empty.
    caption.clear();
    value.clear();
    if (captionof(index).empty()) return false;
    caption = captionof(index);
    value = values[static_cast<size_t>(index)];
    return true;
}

// ---- timer work -----------------------------------------------------------------------

void tbasicsel::timerwork() {
    if (system() == nullptr) return;
    // The setting is re-read only while no item is held down.
    if (settingsdue(presseditem() < 0)) reloadchoice();
    gridreports();
}

// ---- paint ----------------------------------------------------------------------------

void tbasicsel::paint() {
    const tsettingpaint look = startpaint();
    const tpaintinfo& pi = look.pi;
    const int32_t z = zoom();
    const int32_t r = settingsrowheight();
    int32_t textx = pi.inner.left + 5;
    // The icon is a square r - 2z tall, centred in the caption row, and pushes the caption right
    // by its size plus 4z. With r = 24 and z = 1: size 22, top at row top + 1, caption 31 pixels
    // in.
    if (iconindex != iconnone) {
        const int32_t size = std::max(r - 2 * z, 1);
        const int32_t iy = pi.inner.top + (r - size) / 2;
        drawicon(trect{textx, iy, textx + size - 1, iy + size - 1}, iconindex, pi.text, !pi.enabled);
        textx += size + 4 * z;
    }
    drawtext(pi.inner, textx, pi.inner.top + (r - pi.lineheight) / 2, *look.font, pi.feather, caption(), pi.text);
    paintgrid(look);
    paintframe(look);
}

// ---- input ----------------------------------------------------------------------------

bool tbasicsel::input(const tinput& event) {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    // changed() and the hooks may remove this control; the guard is checked before any member is
    // touched again.
    const tcontrolguard guard(*this);
    bool claimed = false;
    if (!event.ispointer()) {
        // Page keys step one item, as the arrows do.
        int32_t to = chosen;
        claimed = keymove(event, tkeysteps{chosen, -1, 1, -1, 1, 0, lastindex()}, to);
        // A disabled control still claims the key but keeps its choice.
        if (claimed && enabled()) choose(to);
    } else if (const int32_t clicked = gridpointer(event); clicked >= 0) {
        // Set before choose, which overwrites `chosen`.
        repicked = clicked == chosen;
        choose(clicked);
        // Immediate reporting reports a repick too: the owner may act on a
        // second pick of the same item.
        if (immediate) {
            // The change is settled here instead of waiting for the next timer step.
            changereported();
            changed();
            if (!guard.alive()) return claimed;
        }
        // A false result ends the handling here, so oninput is skipped.
        if (!callhook(*this, onpick, *this)) return claimed;
    }
    // Reached for every key and for pointer events off the items too.
    callhook(*this, oninput, *s, event);
    return claimed;
}
