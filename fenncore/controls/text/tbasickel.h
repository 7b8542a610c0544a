#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/text/ttextdoc.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/system/tinput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class tbasicscrollbar;
class tstr8;

// The text viewer: a `ttextdoc` on the window with a vertical and a
// horizontal scroll bar, a popup menu, selection by pointer and keys, and
// copying through the platform clipboard. At edit level 1 it is the
// read-only log viewer of the work panels; at level 0 it is the plain-text
// editor of the dialogs (typing, Enter, Backspace, Delete, the cursor keys,
// paste, undo). Only the rows inside the view are painted, so a long log
// costs no more to show than a short one.
class tbasickel : public tbasiccontrol {
public:
    explicit tbasickel(tbasiccontrol* owner, bool ready = true);
    explicit tbasickel(tbasicsystem* owner, bool ready = true);
    ~tbasickel() override;

    std::string classname() const override { return "tbasickel"; }
    void freechildren() override;
    bool setbounds(trect rect) override;
    void showmenu() override { showmenunamed("kel.1"); }
    void buildmenu(const std::string& name, tstr8& menu, std::string& title, int32_t& iconalign) override;
    bool menuchosen(const std::string& name, int32_t value, const std::string& command, int32_t code) override;
    void timerwork() override;
    void paint() override;
    void arrange() override;
    bool shortcut(int32_t code) override;
    bool input(const tinput& event) override;
    void focuschanged() override;
    bool tabstop() const override { return true; }

    // ---- Content --------------------------------------------------------
    // Replaces the whole text with the buffer's bytes (none: an empty page)
    // and shows it from the top with nothing selected and no undo history.
    bool setcontent(const tstr8* buffer);
    // The whole text in a format: "txt" (or empty) gives plain text with
    // "\r\n" line ends. Any other format is not known: false, buffer empty.
    bool getcontent(tstr8& buffer, const std::string& format) const;
    // Keeps a copy of the buffer for "Revert" (or drops it).
    void keeporiginal(const tstr8* buffer, bool keep);
    bool haskepttext() const { return kept != nullptr; }

    // ---- Settings -------------------------------------------------------
    // Document level 0..2 (above 0 marks the richer formats the menu would
    // offer) and the font: 0 the default, 1 the colour set's first font,
    // 2 its second.
    void setfontmode(int32_t documentlevel, int32_t mode);
    int32_t documentlevel() const { return doclevel; }
    int32_t fontmode() const { return fontchoice; }
    bool richformats() const { return doclevel > 0; }
    void setundo(bool on);
    void setwrapstyle(twrapstyle style);
    void seteditlevel(int32_t level);
    int32_t editlevel() const { return doc.editlevel(); }
    void setvpos(int32_t position);
    int32_t vpos() const;
    void setshadedpage(bool value);
    bool shadedpage() const { return shaded; }
    bool enhancedcopyitems = true;   // false hides the enhanced and advanced copies
    bool pagecolouring = true;
    bool pixelscrolling = true;      // false: the vertical bar counts rows

    // ---- Styled lines ---------------------------------------------------
    // A document of headed sections (the built-in help) gives each line a
    // style: 0 body text, 1..5 heading levels, drawn in the bold face and
    // `headingcolour`. Lines past the list are body text. The list belongs
    // to the present text; set it after `setcontent`.
    void setlinestyles(std::vector<uint8_t> styles);
    int32_t linestyle(int32_t line) const;
    const std::vector<uint8_t>& linestyles() const { return styles; }
    uint32_t headingcolour = unsetvalue;   // unset: the text colour
    // Every style some steps larger (positive) or smaller (negative) than
    // the colour set's font; each step is about a tenth of its size.
    static constexpr int32_t mintextstep = -4;
    static constexpr int32_t maxtextstep = 12;
    void settextstep(int32_t step);
    int32_t textstep() const { return sizestep; }

    // ---- Commands -------------------------------------------------------
    // Runs one "kel." command as the popup menu does; false for a command
    // the viewer does not know.
    bool command(const std::string& name);
    // The selection or all text to the clipboard; false when there was
    // nothing to copy or the clipboard refused it.
    bool copytoclipboard(bool all);

    // Told after "kel.paste" and "kel.pastereplace".
    std::function<void(tbasickel&, const std::string& command)> onpaste;
    // Asks a yes/no question ("Delete all?") with the caption of its yes
    // button; without a hook the answer is yes.
    using tqueryhook = std::function<bool(tbasickel&, const std::string& question, const std::string& button)>;
    tqueryhook onquery;
    // The question every viewer without its own hook asks; the window
    // system's dialogs install themselves here.
    static tqueryhook& defaultquery();

    // ---- Parts, for the owner and for tests ------------------------------
    ttextdoc& document() { return doc; }
    const ttextdoc& document() const { return doc; }
    tbasicscrollbar* verticalbar() const { return vbar; }
    tbasicscrollbar* horizontalbar() const { return hbar; }
    // Where the text shows, in control coordinates.
    trect textarea() const { return area; }
    const tfont& textfont() const;
    // The bold face of the text font, for heading lines.
    const tfont& headingfont() const;
    // Lays the document out for the present size and font and sets the
    // scroll bars to it (the timer does this on its own).
    void sync();

private:
    void init();
    bool ask(const std::string& question, const std::string& button);
    bool handlekey(const tinput& event);
    // Puts the cursor at a point of the control (extending the selection).
    void pointerselect(tpoint at, bool extend);
    // After the document changed: the bars follow it and a paint is asked
    // for when the document wants one.
    void follow(bool mayresync = true);
    std::string signature() const;
    bool canpaste() const;
    bool pastetext(bool replaceall);
    int32_t verticalstep() const;

    ttextdoc doc;
    tbasicscrollbar* vbar = nullptr;
    tbasicscrollbar* hbar = nullptr;
    int32_t doclevel = 0;
    int32_t fontchoice = 0;
    bool shaded = false;
    std::unique_ptr<tstr8> kept;
    int32_t pendingvpos = -1;
    trect area{0, 0, -1, -1};
    int32_t measuredfont = -1;
    bool selecting = false;
    bool syncing = false;
    bool caretshown = false;
    int64_t nextsync = 0;
    int32_t fastsync = 0;
    std::string lastsignature;
    std::vector<uint8_t> styles;
    int32_t sizestep = 0;
    bool measuredstyled = false;
    mutable tfont sizedfont;
    mutable tfont boldface;
};
