#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tdrag.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/controls/base/tpress.h"
#include "fenncore/imaging/ticon.h"

#include <cstdint>
#include <functional>
#include <string>

// The three looks of an edit box, set once after construction.
enum class teditmode : int32_t {
    line,       // an ordinary one-line edit box
    password,   // asterisks, an eye icon to show the text, "Clear Password"
    list,       // a read-only field with a drop-down arrow; a click anywhere
                // calls onrighticon
};

// The framework's one-line text box and the program's password box.
//
// Text comes from the platform's text events, so every keyboard layout and
// input method can type; typed text goes in at the caret, replacing the
// selection. Left, Right, Home and End move the caret (with ctrl a word at a
// time) and with Shift extend the selection; Backspace and Delete remove the
// selection or one character (Delete at the end of the text removes the last
// one). Larger changes go through the popup menu and its shortcut keys:
// clipboard, undo, case changes and clean-ups. Consecutive edits of one kind
// share one undo step, and a second undo redoes.
//
// In password mode the text shows as one asterisk per character until the
// eye icon, a double click or one of the show commands shows it. The text is
// never put into a help text, a message or a signature, and the box zeroes
// the memory of every text it lets go of and of its text and undo snapshot
// when it is destroyed.
class tbasicedit : public tbasiccontrol {
public:
    // Edit kinds for undo grouping (beginchange).
    static constexpr int32_t changenone = 0;
    static constexpr int32_t changetyping = 1;
    static constexpr int32_t changedeleting = 2;
    static constexpr int32_t changetransform = 4;
    // Built-in icons: the eye of the password box and the list arrow. The
    // refresh arrow of the icon set told nobody that a click shows the
    // password; the eye has its own icon.
    static constexpr ticon iconeye = iconeye20;
    static constexpr ticon iconlist = icondown;

    tbasicedit(tbasiccontrol* owner, const std::string& cue, bool ready = true);
    ~tbasicedit() override;

    std::string classname() const override { return "tbasicedit"; }
    int32_t heightfor(int32_t width) const override;
    void buildmenu(const std::string& name, tstr8& menu, std::string& title, int32_t& iconalign) override;
    bool menuchosen(const std::string& name, int32_t value, const std::string& command, int32_t code) override;
    void timerwork() override;
    void paint() override;
    bool shortcut(int32_t code) override;
    bool input(const tinput& event) override;
    void focuschanged() override;
    // Every box but the list field is a tab stop; only an ordinary box that
    // can be typed in takes a plain Tab as a character.
    bool tabstop() const override { return editmode != teditmode::list; }
    bool typestab(int32_t code) const override;

    // ---- Modes ------------------------------------------------------------
    void setpasswordmode();
    void setlistmode();
    teditmode mode() const { return editmode; }
    void setlefticon(int32_t index);
    int32_t lefticon() const { return lefticonindex; }
    int32_t righticon() const { return righticonindex; }

    // ---- Text ---------------------------------------------------------------
    const std::string& text() const { return line.text(); }
    // Keeps the first non-empty line, cut to the maximum length; a change
    // wakes the caret, repaints and calls ontextchange.
    void settext(const std::string& value);
    void setcue(const std::string& value);
    const std::string& cue() const { return cuetext; }
    // At most this many characters (0 or less: no limit); a lower maximum
    // cuts the text at once.
    void setmaxlength(int32_t characters);
    int32_t maxlength() const { return line.maximum(); }
    void setreadonly(bool value);
    bool readonly() const { return readonlyflag; }
    // Whether the menu offers the case and clean-up items.
    void settexttools(bool value) { texttoolsflag = value; }
    bool texttools() const { return texttoolsflag; }

    // ---- Caret and selection (byte offsets on character boundaries) -------
    size_t caret() const { return line.caret(); }
    size_t selectionstart() const { return line.selectionstart(); }
    size_t selectionend() const { return line.selectionend(); }
    bool hasselection() const { return line.hasselection(); }
    void select(size_t anchor, size_t caret);
    void selectall();
    bool caretvisible() const;

    // ---- Undo -----------------------------------------------------------------
    void undo();
    void clearundo();
    void beginchange(int32_t kind);
    void saveundo();
    bool undoavailable() const { return undoflag; }
    int32_t lastchange() const { return lastkind; }

    // ---- Password -------------------------------------------------------------
    // Asks "Clear password?" and on yes empties the text and drops the undo
    // snapshot.
    void clearpassword();
    // The clipboard text becomes the password (undo keeps the old one).
    void pastepassword();
    // The owner sets the shown flag without hearing of it through
    // onshowchange (the program keeps its seven boxes alike this way).
    void setshown(bool value);
    bool shown() const { return shownflag; }

    // ---- Conditions of the menu and the program's commands ----------------
    bool editable() const { return !readonlyflag; }
    // A password shown as asterisks is never copied or cut: the clipboard
    // would hand it to every other program in plain text.
    bool cancopy() const;
    bool cancut() const;
    bool canpaste() const;
    bool canundo() const;
    bool canclearpassword() const;

    // ---- Geometry (control coordinates) ------------------------------------
    trect lefticonrect() const;
    trect righticonrect() const;
    trect textarea() const;

    // ---- Hooks ----------------------------------------------------------------
    std::function<void(tbasicedit&)> onshowchange;
    std::function<void(tbasicedit&)> ontextchange;
    std::function<void(tbasicedit&)> onrighticon;
    std::function<void(tbasicedit&)> onlefticon;

    // Help shown while the pointer is over the right icon.
    std::string righticonhint;

private:
    struct tparts {
        trect left{0, 0, -1, -1};
        trect right{0, 0, -1, -1};   // the icon's box when it has one
        trect righticon{0, 0, -1, -1};
        trect text{0, 0, -1, -1};
    };
    tparts parts() const;
    bool ispassword() const { return editmode == teditmode::password; }
    // What the text area shows: the text, or one asterisk per character.
    bool masked() const;
    std::string showntext() const;
    int32_t shownwidth(const std::string& shown, size_t bytes) const;
    // The caret's byte offset in the shown text.
    size_t shownoffset(size_t offset) const;
    int32_t scrolloffset(const std::string& shown, int32_t areawidth) const;
    size_t offsetatx(int32_t x) const;
    std::string statesignature() const;
    void checkstate();
    void wakecaret();
    // After the text changed: caret, repaint, ontextchange.
    void textchanged();
    void replacetext(const std::string& value);
    void keyinput(int32_t code, int32_t character);
    void typecharacter(uint32_t codepoint);
    void flipshown();
    // A password takes no control character, typed or pasted: a paste that
    // holds one is refused with a message, so that no password the user
    // cannot see or type again is ever taken.
    bool takesinto(const std::string& text);
    // Runs one of the box's hooks; false when the hook freed the box.
    bool runhook(const std::function<void(tbasicedit&)>& hook);
    bool clipboardhastext() const;
    bool readclipboard(std::string& text) const;
    bool writeclipboard(const std::string& text) const;
    void tell(const std::string& message);
    bool ask(const std::string& question);
    void selectionmoved(bool moved);

    tlinetext line;
    std::string undotext;
    std::string cuetext;
    std::string signature;
    teditmode editmode = teditmode::line;
    int64_t caretawakeuntil = 0;
    int64_t nextblink = 0;
    int64_t nextcheck = 0;
    int32_t lastkind = changenone;
    int32_t lefticonindex = 0;
    int32_t righticonindex = 0;
    int32_t righticonshownindex = 0;
    int32_t lefticonsize = 0;
    int32_t righticonsize = 0;
    bool undoflag = false;
    bool shownflag = false;
    bool caretphase = false;
    bool readonlyflag = false;
    bool iconbox = false;
    bool texttoolsflag = true;
    // The left button went down in the text area and drags a selection.
    tdrag caretdrag;
    // The left button is down on the box (a password without an eye shows
    // its text while it is).
    bool leftdown = false;
    tpress leftpress;
    tpress rightpress;
};
