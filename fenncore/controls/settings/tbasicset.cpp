// Section index:
//   creation and factory
//   items and value
//   timer work (follow settings)
//   paint
//   input

#include "fenncore/controls/settings/tbasicset.h"

#include "fenncore/controls/settings/settingparts.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"

namespace {

// Valid only for indexes 0 to 31: shifting a 32-bit value by 32 or more is undefined, so callers
// check validindex first.
uint32_t bitof(int32_t index) { return uint32_t{1} << index; }

} // namespace

// ---- creation and factory -------------------------------------------------------------

tbasicset::tbasicset(tbasiccontrol* owner) : tbasicset(owner, true) {}

tbasicset::tbasicset(tbasiccontrol* owner, bool ready) : tbasicgrid(owner) { finishcreation(ready); }

tbasicset* tbasiccontrol::addoptions(const std::string& caption, const std::string& helptext) {
    auto* made = makesettingcontrol<tbasicset>(this, caption, helptext);
    // Bits already start at 0, so this notes no change and queues no report.
    if (made != nullptr) made->setoptions(0);
    return made;
}

// ---- items and value ------------------------------------------------------------------

void tbasicset::setitem(int32_t index, const std::string& caption, const std::string& key, bool state,
                        const std::string& helptext, const std::string& name) {
    // Out-of-range indexes are ignored.
    if (!validindex(index)) return;
    flags[static_cast<size_t>(index)] = tflag{key, name};
    setcell(index, caption, helptext);
    // With a key the stored flag wins; the passed state is its default.
    if (!key.empty()) state = sysvars()->getbdef(key, state);
    setitemstate(index, state);
}

// An invalid index reads as off.
bool tbasicset::itemstate(int32_t index) const { return validindex(index) && (bits & bitof(index)) != 0; }

void tbasicset::setitemstate(int32_t index, bool state) {
    if (!validindex(index)) return;
    // Goes through setoptions so single-item changes share its change test. Example: bits 0b0101
    // with item 1 set becomes 0b0111.
    setoptions(state ? bits | bitof(index) : bits & ~bitof(index));
}

void tbasicset::setoptions(uint32_t value) {
    // An equal value returns before notechange, so re-setting the same bits queues no report.
    if (value == bits) return;
    bits = value;
    notechange();
    notelook();
    requestpaint();
}

std::string tbasicset::itemcaption(int32_t index) const { return captionof(index); }

std::string tbasicset::itemname(int32_t index) const {
    return validindex(index) ? flags[static_cast<size_t>(index)].name : std::string();
}

std::string tbasicset::itemkey(int32_t index) const {
    return validindex(index) ? flags[static_cast<size_t>(index)].key : std::string();
}

// ---- timer work -----------------------------------------------------------------------

void tbasicset::timerwork() {
    if (system() == nullptr) return;
    if (settingsdue(presseditem() < 0)) {
        for (int32_t i = 0; i < maxitems; ++i) {
            // Copies, so setitem's arguments do not refer into the entry it overwrites.
            const tflag flag = flags[static_cast<size_t>(i)];
            const std::string caption = captionof(i);
            // Only items with both a key and a caption are re-read; the state shown now is the
            // default when the setting is absent.
            if (!flag.key.empty() && !caption.empty()) setitem(i, caption, flag.key, itemstate(i), itemhelp(i), flag.name);
        }
    }
    gridreports();
}

// ---- paint ----------------------------------------------------------------------------

void tbasicset::paint() {
    const tsettingpaint look = startpaint();
    const tpaintinfo& pi = look.pi;
    const int32_t r = settingsrowheight();
    drawtext(pi.inner, pi.inner.left + 5 * zoom(), pi.inner.top + (r - pi.lineheight) / 2, *look.font, pi.feather,
             caption(), pi.text);
    paintgrid(look);
    paintframe(look);
}

// ---- input ----------------------------------------------------------------------------

bool tbasicset::input(const tinput& event) {
    if (system() == nullptr) return false;
    if (event.ispointer()) {
        const int32_t clicked = gridpointer(event);
        // A click toggles the item; the report follows on the timer step.
        if (clicked >= 0) setitemstate(clicked, !itemstate(clicked));
    }
    callhook(*this, oninput, *system(), event);
    // Events are never claimed, and keys never change the options here.
    return false;
}
