// Section index:
//   building the panel
//   colour and steps
//   toolbar commands
//   layout

#include "fenncore/controls/settings/tbasicsetcolor.h"

#include "fenncore/controls/dialogs/colourdialogs.h"
#include "fenncore/controls/settings/colourpick.h"
#include "fenncore/controls/settings/tbasiccolor.h"
#include "fenncore/controls/settings/tbasiccolormatrix.h"
#include "fenncore/controls/bars/tbasiccols.h"
#include "fenncore/controls/settings/tbasicint.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tinput.h"

#include <algorithm>

namespace {

constexpr uint32_t startgrey = 0x7F7F7Fu;

struct tlevel {
    const char* caption;
    const char* help;
    const char* highlight;
};

constexpr tlevel levelrows[3] = {
    {"Red", "Adjust red level 0-255", "red"},
    {"Green", "Adjust green level 0-255", "green"},
    {"Blue", "Adjust blue level 0-255", "blue"},
};

int32_t channelof(uint32_t colour, int32_t channel) { return static_cast<int32_t>((colour >> (8 * channel)) & 0xFFu); }

uint32_t withchannel(uint32_t colour, int32_t channel, int32_t level) {
    const uint32_t shift = static_cast<uint32_t>(8 * channel);
    return (colour & ~(0xFFu << shift)) | static_cast<uint32_t>(std::clamp(level, 0, 255)) << shift;
}

} // namespace

// ---- building the panel ---------------------------------------------------------------

tbasicsetcolor::tbasicsetcolor(tbasiccontrol* owner, bool ready) : tbasicscroll(owner, false) {
    build();
    if (!failed() && ready) setready();
}

tbasicsetcolor::tbasicsetcolor(tbasicsystem* owner, bool ready) : tbasicscroll(owner, false) {
    build();
    if (!failed() && ready) setready();
}

void tbasicsetcolor::build() {
    if (failed()) return;
    help = tbasiccolormatrix::matrixhelp;

    links = toptoolbar();
    if (links != nullptr) {
        links->addlink("Revert", iconrefresh20, "Revert to orginal color", "revert");
        links->addlink("Menu", iconmenu20, "Show color menu", "menu");
        links->addlink("Static", iconcolors20, "Show static colors", "static");
        links->addlink("History", iconcolorhistory20, "Show color history", "history");
        links->addlink("Invert", iconinvert20, "Invert color", "invert");
        links->addlink("Undo", iconundo20, "Undo last color change", "undo");
        links->oncommand = [this](tbasictoolbar& bar) { command(bar.resultcommand); };
    }

    if (tbasictitle* heading = addtitle(ttitlestyle::heading, "Color Matrix", tbasiccolormatrix::matrixhelp)) {
        heading->fullwidth = true;
    }
    field = addcolourmatrix("", tbasiccolormatrix::matrixhelp);
    if (field != nullptr) {
        field->fullwidth = true;
        field->oncolourchange = [this](tbasiccolormatrix&, uint32_t colour) { childcolour(colour); };
        watchgestures(*field);
    }

    auto* cols = new tbasiccols(this);
    if (cols->failed()) {
        delete cols;
        return;
    }
    columns = cols;
    cols->fullwidth = true;
    cols->setfillcolumns();
    tbasicscroll* left = cols->column(0, 50, false);
    tbasicscroll* right = cols->column(1, 50, false);
    if (left != nullptr) {
        const char* levelshelp = "Click and drag to adjust the red, green and blue elements of the color";
        if (tbasictitle* heading = left->addtitle(ttitlestyle::heading, "Color Levels", levelshelp)) {
            heading->fullwidth = true;
        }
        for (int32_t i = 0; i < 3; ++i) {
            tbasicint* level = left->addnumber(levelrows[i].caption, levelrows[i].help, levelrows[i].highlight, 0, 255,
                                               127, 127);
            levels[static_cast<size_t>(i)] = level;
            if (level == nullptr) continue;
            level->fullwidth = true;
            level->onvaluechange = [this, i](tbasicint&, int32_t value) {
                if (!updating) childcolour(withchannel(current, i, value));
            };
            watchgestures(*level);
        }
    }
    if (right != nullptr) {
        if (tbasictitle* heading =
                right->addtitle(ttitlestyle::heading, "Color / Shade", "Current color and shade range")) {
            heading->fullwidth = true;
        }
        sample = right->addcolour("Color", "Current color", startgrey, true);
        if (sample != nullptr) {
            sample->setchooseronclick(false);
            sample->oncolourchange = [this](tbasiccolor& from, uint32_t colour) {
                childcolour(colour);
                // A change with no press held on the swatch came from its
                // menu, a shortcut or a click: a step of its own, as a
                // toolbar command is. Drags end their step on release.
                if (!updating && !from.held()) marked = true;
            };
            watchgestures(*sample);
        }
    }
    current = startgrey;
    previous = loaded = 0;
    marked = false;
    push();
}

tbasicint* tbasicsetcolor::slider(int32_t channel) const {
    return channel >= 0 && channel < 3 ? levels[static_cast<size_t>(channel)] : nullptr;
}

void tbasicsetcolor::watchgestures(tbasiccontrol& child) {
    // The children call this after their own handling of each action; the
    // release of a press that went to them ends a gesture.
    child.oninput = [this](tbasicsystem&, const tinput& event) {
        if (event.kind == tinputkind::release && event.button != 0) marked = true;
        return false;
    };
}

bool tbasicsetcolor::alive(const tcontrolguard& guard) {
    return guard.alive() && !guard.system()->isdestroying();
}

// ---- colour and steps -------------------------------------------------------------------

void tbasicsetcolor::push() {
    updating = true;
    for (int32_t i = 0; i < 3; ++i) {
        if (tbasicint* level = levels[static_cast<size_t>(i)]) level->setvalue(channelof(current, i));
    }
    if (field != nullptr) field->setcolour(current);
    if (sample != nullptr) sample->setcolour(current);
    updating = false;
}

void tbasicsetcolor::load(uint32_t colour) {
    colour &= 0xFFFFFFu;
    marked = false;
    previous = loaded = colour;
    setcolour(colour);
}

void tbasicsetcolor::setcolour(uint32_t colour) {
    colour &= 0xFFFFFFu;
    // The step mark is used up only by a real change: a part echoing the
    // colour it already shows must not make Undo a no-op.
    if (colour == current) return;
    if (marked) {
        marked = false;
        previous = current;
    }
    current = colour;
    push();
    callhook(*this, oncolourchange, *this, colour);
}

void tbasicsetcolor::childcolour(uint32_t colour) {
    if (updating) return;
    setcolour(colour);
}

// ---- toolbar commands ---------------------------------------------------------------------

bool tbasicsetcolor::command(const std::string& name) {
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    // The pickers and the menu run modal loops in which the panel may go.
    const tcontrolguard guard(*this);
    // Every command is a step of its own.
    marked = true;
    if (name == "menu") {
        if (sample != nullptr) sample->showcolourmenu();
    } else if (name == "static" || name == "history") {
        int32_t picked = -1;
        const bool chosen =
            name == "static" ? pickstaticcolour(*s, picked, links) : pickhistorycolour(*s, picked, links);
        if (!alive(guard)) return true;
        if (chosen && picked >= 0) setcolour(static_cast<uint32_t>(picked));
    } else if (name == "revert") {
        setcolour(loaded);
    } else if (name == "invert") {
        setcolour(invertcolour(current));
    } else if (name == "undo") {
        const uint32_t back = previous;
        setcolour(back);
    } else {
        return false;
    }
    if (alive(guard)) marked = true;
    return true;
}

// ---- layout ---------------------------------------------------------------------------------

void tbasicsetcolor::arrange() {
    // The swatch stands as tall as the three sliders beside it.
    if (sample != nullptr) {
        int32_t levelsheight = 0;
        for (const tbasicint* level : levels) {
            if (level != nullptr && level->visible()) levelsheight += level->heightfor(level->width());
        }
        sample->minheight = levelsheight;
    }
    if (field != nullptr) field->minheight = 0;
    tbasicscroll::arrange();
    // In a window that does not scroll the matrix takes the room the other
    // parts leave, so a larger window gives a larger field to pick from.
    if (!scrollingoff() || field == nullptr || columns == nullptr || !columns->visible()) return;
    // A few pixels stay free above whatever follows the panel.
    const int32_t spare = columns->height() - columns->heightfor(columns->width()) - 4 * zoom();
    if (spare <= 0) return;
    field->minheight = field->height() + spare;
    tbasicscroll::arrange();
}
