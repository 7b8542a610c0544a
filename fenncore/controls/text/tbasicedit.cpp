// Section index:
//   creation, destruction and the factories of the control base
//   modes and setters
//   undo
//   clipboard, questions and messages
//   password commands and conditions
//   popup menu, commands and shortcut keys
//   geometry and the shown text
//   timer work and the state signature
//   paint
//   input: keys and typing
//   input: pointer
#include "fenncore/controls/text/tbasicedit.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/imaging/icons.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tlayer.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>

namespace {

// Milliseconds the caret stays drawn after typing, a click or a selection change; wakecaret adds
// it to the clock, and caretvisible shows the caret until then whatever the blink phase.
constexpr int64_t caretwake = 750;
// Blink period: timerwork flips caretphase once every 600 ms, so the caret is on for 600 ms and
// off for 600 ms once it is no longer held awake.
constexpr int64_t blinkms = 600;
// Interval of the state signature check in timerwork; each blink also runs the check and pushes
// the next one back by this much.
constexpr int64_t checkms = 250;

// Shortcut codes of the window system: ctrl with a letter.
constexpr int32_t ctrla = keycode::ctrlletter + 'A';
// The same codes label the popup menu items in buildmenu and are matched in shortcut, so the key
// shown beside an item is the key that runs it.
constexpr int32_t ctrlc = keycode::ctrlletter + 'C';
constexpr int32_t ctrld = keycode::ctrlletter + 'D';
constexpr int32_t ctrll = keycode::ctrlletter + 'L';
constexpr int32_t ctrln = keycode::ctrlletter + 'N';
constexpr int32_t ctrlp = keycode::ctrlletter + 'P';
constexpr int32_t ctrlr = keycode::ctrlletter + 'R';
constexpr int32_t ctrlt = keycode::ctrlletter + 'T';
constexpr int32_t ctrlu = keycode::ctrlletter + 'U';


// C0 and C1 control characters and DEL.
bool iscontrol(uint32_t codepoint) { return codepoint < 32 || (codepoint >= 127 && codepoint < 160); }

// Index 0 means no icon throughout this file; it and an index iconsize cannot measure both give
// height 0.
int32_t iconheight(int32_t index) {
    int32_t w = 0;
    int32_t h = 0;
    return index != 0 && iconsize(index, w, h) ? h : 0;
}

} // namespace

// ---- creation, destruction and the factories of the control base --------------------

tbasicedit::tbasicedit(tbasiccontrol* owner, const std::string& cue, bool ready)
    : tbasiccontrol(owner, false), cuetext(cue) {
    // The menu is on by default; setlistmode is the only setter here that turns it off.
    menuenabled = true;
    standardcolours = true;
    setmargin(1);
    const int64_t now = msclock();
    // All three times start at the current time: the caret is not held awake yet, and the first
    // timerwork call blinks and checks the state at once.
    caretawakeuntil = now;
    nextblink = now;
    nextcheck = now;
    // Height and readiness are set only when the base control was built; addedit then deletes a
    // failed box.
    if (!failed()) {
        setheight(20);
        if (ready) setready();
    }
}

tbasicedit::~tbasicedit() {
    // The hooks are dropped first, so nothing else in the destructor can call back into user code.
    onshowchange = nullptr;
    ontextchange = nullptr;
    onrighticon = nullptr;
    onlefticon = nullptr;
    // The text and the undo copy are cleared here rather than left to the string destructors, as
    // with every discarded copy of the text in this file.
    line.clear();
    wipetext(undotext);
}

// The owner is this control; a box whose construction failed is deleted and nullptr is returned,
// so help and fullwidth are set only on a working box.
tbasicedit* tbasiccontrol::addedit(const std::string& cue, const std::string& helptextvalue, bool fullwidthvalue) {
    auto* made = new tbasicedit(this, cue);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->help = helptextvalue;
    made->fullwidth = fullwidthvalue;
    return made;
}

tbasicedit* tbasiccontrol::addpassword(const std::string& cue, const std::string& helptextvalue) {
    // A password box is always full width, and password mode is set only after the box exists.
    tbasicedit* made = addedit(cue, helptextvalue, true);
    if (made != nullptr) made->setpasswordmode();
    return made;
}

// ---- modes and setters --------------------------------------------------------------

void tbasicedit::setpasswordmode() {
    // Password mode also forces the box writable and the menu on, whatever was set before.
    editmode = teditmode::password;
    texttoolsflag = true;
    menuenabled = true;
    readonlyflag = false;
    iconbox = true;
    // The eye is used both when the text is hidden and when it is shown; paint swaps in
    // righticonshownindex only while the text is visible.
    righticonindex = iconeye;
    righticonshownindex = iconeye;
    // The icon height feeds heightfor and parts, so it must be set whenever the icon index
    // changes.
    righticonsize = iconheight(iconeye);
    righticonhint = "Show / hide password";
    requestpaint();
}

// A list box cannot be typed in and has no menu; a release anywhere on its body runs onrighticon,
// the same hook as the list icon.
void tbasicedit::setlistmode() {
    editmode = teditmode::list;
    texttoolsflag = false;
    menuenabled = false;
    readonlyflag = true;
    iconbox = true;
    righticonindex = iconlist;
    righticonsize = iconheight(iconlist);
    righticonhint = "Show list";
    requestpaint();
}

// The argument is unused. Example: zoom 2, border 2, icon height 16 and fonts under 40 give inner
// max(40, 32, ...) = 40 and height 44; touch raises it to 52, and minheight can raise it further.
int32_t tbasicedit::heightfor(int32_t) const {
    const int32_t z = zoom();
    const tvirtualinfo& set = colourset();
    const int32_t inner =
        std::max({20 * z, lefticonsize * z, righticonsize * z, set.fontheight, set.boldheight, set.entryheight});
    int32_t h = 2 * borderwidth() + inner;
    if (guisettings().touch) h = std::max(h, 26 * z);
    return std::max(h, minheight);
}

void tbasicedit::setlefticon(int32_t index) {
    // Setting the same index again does no work and no repaint.
    if (index == lefticonindex) return;
    lefticonindex = index;
    lefticonsize = iconheight(index);
    requestpaint();
}

void tbasicedit::settext(const std::string& value) {
    // The change hook runs only when the line reports a real change. No undo step is saved here;
    // callers call saveundo or beginchange first.
    if (line.settext(value)) textchanged();
}

void tbasicedit::setcue(const std::string& value) {
    if (value == cuetext) return;
    cuetext = value;
    requestpaint();
}

// Lowering the maximum may cut the text. The byte size before and after is compared, so a cut
// still runs textchanged and its hook.
void tbasicedit::setmaxlength(int32_t characters) {
    const size_t before = line.text().size();
    line.setmaximum(characters);
    if (line.text().size() != before) textchanged();
}

void tbasicedit::setreadonly(bool value) {
    if (value == readonlyflag) return;
    readonlyflag = value;
    requestpaint();
}

void tbasicedit::setshown(bool value) {
    if (value == shownflag) return;
    shownflag = value;
    requestpaint();
}

void tbasicedit::select(size_t anchor, size_t caretoffset) {
    // The anchor is placed without extending, then the caret extends from it.
    bool moved = line.setcaret(anchor, false);
    // The call comes before the ||, so the caret is always set even when the anchor already moved.
    moved = line.setcaret(caretoffset, true) || moved;
    selectionmoved(moved);
}

void tbasicedit::selectall() { selectionmoved(line.selectall()); }

void tbasicedit::selectionmoved(bool moved) {
    // Nothing happens when neither end moved, so repeated arrow keys at the end of the text do not
    // reset the undo step.
    if (!moved) return;
    // Typing somewhere else starts a new undo step.
    lastkind = changenone;
    wakecaret();
    requestpaint();
}

void tbasicedit::wakecaret() { caretawakeuntil = msclock() + caretwake; }

void tbasicedit::textchanged() {
    wakecaret();
    requestpaint();
    runhook(ontextchange);
}

// Returns true when there is no system or no hook, since nothing ran. Otherwise it returns
// callhook's result, which input treats as whether the box still exists.
bool tbasicedit::runhook(const std::function<void(tbasicedit&)>& hook) {
    tbasicsystem* s = system();
    if (s == nullptr || !hook) return true;
    // The box counts as busy while its hook runs, as every hook the window
    // system calls does.
    s->beginbusy();
    const bool alive = callhook(*this, hook, *this);
    s->endbusy();
    return alive;
}

// ---- undo -------------------------------------------------------------------------------

bool tbasicedit::canundo() const { return undoflag && !readonlyflag; }

// Undo swaps rather than discards. With text "abc" and undo text "ab", the box shows "ab" and
// undotext becomes "abc", so a second undo redoes. undoflag stays set.
void tbasicedit::undo() {
    if (!canundo()) return;
    const tscratchtext current(line.text());
    const bool changed = line.settext(undotext);
    replacewiped(undotext, current.text);
    // Resetting the kind makes the next typing or deletion save a fresh step instead of joining
    // the old one.
    lastkind = changenone;
    if (changed) textchanged();
}

void tbasicedit::clearundo() {
    wipetext(undotext);
    undoflag = false;
}

// A run of changes of one kind saves a single step. Typing "abc" saves the text before 'a' only; a
// following backspace is another kind and saves again.
void tbasicedit::beginchange(int32_t kind) {
    kind = std::clamp(kind, 0, 4);
    if (kind == lastkind) return;
    lastkind = kind;
    saveundo();
}

// Unlike beginchange, this always takes a snapshot; replace, paste and delete-all each make their
// own step.
void tbasicedit::saveundo() {
    replacewiped(undotext, line.text());
    undoflag = true;
}

// ---- clipboard, questions and messages -------------------------------------------

bool tbasicedit::clipboardhastext() const {
    // No driver, or a driver that throws, counts as an empty clipboard.
    const tplatformdriver* driver = system() != nullptr ? system()->host() : nullptr;
    try {
        return driver != nullptr && driver->hasclipboardtext();
    } catch (...) {
        return false;
    }
}

bool tbasicedit::readclipboard(std::string& text) const {
    const tplatformdriver* driver = system() != nullptr ? system()->host() : nullptr;
    if (driver == nullptr) return false;
    try {
        tscratchtext read(driver->clipboardtext());
        // The read text goes through replacewiped, and the temporary is wiped by its own holder.
        replacewiped(text, read.text);
    } catch (...) {
        return false;
    }
    // The clipboard said it held text; nothing coming back means the read
    // failed.
    return !text.empty();
}

bool tbasicedit::writeclipboard(const std::string& text) const {
    tplatformdriver* driver = system() != nullptr ? system()->host() : nullptr;
    try {
        return driver != nullptr && driver->setclipboardtext(text);
    } catch (...) {
        return false;
    }
}

// A system message hook takes the message first; only without one is the error box used.
void tbasicedit::tell(const std::string& message) {
    tbasicsystem* s = system();
    if (s != nullptr && s->messagehook) {
        callhook(*this, s->messagehook, message);
        return;
    }
    // The error box is the system's own; a box that cannot be shown leaves
    // the edit as it was.
    try {
        showerrorbox(message);
    } catch (...) {
    }
}

// Without a system or a query hook the answer is yes, so clearpassword clears without asking.
bool tbasicedit::ask(const std::string& question) {
    tbasicsystem* s = system();
    if (s == nullptr || !s->queryhook) return true;
    // A question that failed is no yes.
    bool alive = true;
    // clearpassword checks that the box still exists with its own guard after this returns.
    return callhookfor(*this, alive, false, s->queryhook, question);
}

// ---- password commands and conditions --------------------------------------------

bool tbasicedit::cancopy() const { return !line.empty() && !(ispassword() && !shownflag); }

bool tbasicedit::cancut() const { return editable() && cancopy(); }

// True only for a writable, enabled line box with no Shift, Ctrl or Alt held; password and list
// boxes never take tab.
bool tbasicedit::typestab(int32_t code) const {
    const int32_t modifiers = keycode::shiftbit | keycode::ctrlbit | keycode::altbit;
    return editmode == teditmode::line && !readonlyflag && enabled() && (code & modifiers) == 0;
}

// Only password boxes are checked. Example: "ab\tc" stops at byte 9 and is refused. "ab" followed
// by C2 85 (U+0085) is also refused.
bool tbasicedit::takesinto(const std::string& text) {
    if (!ispassword()) return true;
    // The line the box would keep, read as UTF-8: C0 controls and DEL are
    // single bytes, C1 controls (U+0080..U+009F) are C2 80..C2 9F.
    const tscratchtext kept(firstline(text));
    const std::string& t = kept.text;
    bool control = false;
    for (size_t i = 0; i < t.size() && !control; ++i) {
        const auto byte = static_cast<unsigned char>(t[i]);
        const auto next = i + 1 < t.size() ? static_cast<unsigned char>(t[i + 1]) : 0;
        control = byte < 32 || byte == 127 || (byte == 0xC2 && next >= 0x80 && next <= 0x9F);
    }
    if (control) tell("Not pasted: the clipboard text holds a tab or another control character");
    return !control;
}

bool tbasicedit::canpaste() const { return editable() && clipboardhastext(); }

// An empty password box still counts when it has an undo step, since clearing also drops that
// step.
bool tbasicedit::canclearpassword() const { return ispassword() && editable() && (!line.empty() || undoflag); }

void tbasicedit::clearpassword() {
    if (!canclearpassword()) return;
    const tcontrolguard guard(*this);
    const bool yes = ask("Clear password?");
    // The question runs a dialog, which may have freed the box.
    if (!guard.alive() || !yes) return;
    // The undo step is cleared before the empty check, so an empty box with history still loses
    // its copy of the old password.
    clearundo();
    lastkind = changenone;
    if (line.empty()) return;
    line.clear();
    textchanged();
}

void tbasicedit::pastepassword() {
    // The whole text is replaced, after its own undo step; a read that fails tells the user and
    // leaves the box unchanged.
    if (!ispassword() || !canpaste()) return;
    tscratchtext clip;
    if (!readclipboard(clip.text)) {
        tell("Task failed");
        return;
    }
    if (!takesinto(clip.text)) return;
    saveundo();
    settext(clip.text);
}

// The hook runs after the repaint is requested, so it sees the new shownflag.
void tbasicedit::flipshown() {
    shownflag = !shownflag;
    requestpaint();
    runhook(onshowchange);
}

// ---- popup menu, commands and shortcut keys ---------------------------------------

void tbasicedit::buildmenu(const std::string&, tstr8& menu, std::string& title, int32_t&) {
    // Items are added disabled when they cannot act; a read-only or disabled box gets only Copy
    // and, in password mode, the two password items.
    title = "edit.1";
    const bool edit = editable();
    const bool hastext = edit && !line.empty();
    const bool clip = edit && clipboardhastext();
    if (edit) {
        additem(menu, iconundo20, "Undo", canundo(), ctrlu, 0, "edit.undo", "Undo last changes");
        additem(menu, iconcut20, "Cut", cancut(), ctrlt, 0, "edit.cuttxt", "Cut text to clipboard");
    }
    additem(menu, iconcopy20, "Copy", cancopy(), ctrlc, 0, "edit.copytxt", "Copy text to clipboard");
    if (edit) {
        additem(menu, iconpaste20, "Replace", clip, ctrlp, 0, "edit.paste", "Replace with text from clipboard");
        additem(menu, iconpaste20, "Paste After", clip, menunoshortcut, 0, "edit.pasteafter",
                "Paste text from clipboard after current text");
        // Delete All is not offered for passwords, just as shortcut declines ctrl+D there.
        if (!ispassword()) additem(menu, iconclose20, "Delete All", hastext, ctrld, 0, "edit.clear", "Clear all text");
    }
    if (ispassword()) {
        addseparator(menu);
        additem(menu, shownflag ? iconyes20 : iconyesblank20, "Show Password", true, menunoshortcut, 0, "edit.togglepass",
                "Ticked: Show password characters");
        // hastext already includes editable, so Clear Password is only enabled through undoflag on
        // a box that cannot be edited.
        additem(menu, iconclose20, "Clear Password", hastext || undoflag, menunoshortcut, 0, "edit.clearpass",
                "Remove password and clear undo");
    }
    if (edit && texttoolsflag) {
        addseparator(menu);
        additem(menu, iconupper20, "Upper Case", hastext, ctrlr, 0, "edit.upper", "Make text upper case - ABCD");
        additem(menu, iconlower20, "Lower Case", hastext, ctrll, 0, "edit.lower", "Make text lower case - abcd");
        additem(menu, iconname20, "Name Case", hastext, ctrln, 0, "edit.name", "Make text name case - Abcd");
        additem(menu, iconnew20, "Remove html brackets", hastext, menunoshortcut, 0, "edit.rem<>",
                "Remove html brackets \"<\" and \">\" from text");
        additem(menu, iconnew20, "Remove Spaces", hastext, menunoshortcut, 0, "edit.remspace", "Remove spaces from text");
        additem(menu, iconnew20, "Remove Tabs", hastext, menunoshortcut, 0, "edit.remtab", "Remove tabs from text");
        additem(menu, iconnew20, "Remove Binary", hastext, menunoshortcut, 0, "edit.rembin",
                "Remove binary characters (ASCII #0..#31) from text");
    }
}

// Returns false only for a command it does not know, so the caller can treat that command
// differently; every known command returns true even when it had nothing to do.
bool tbasicedit::menuchosen(const std::string&, int32_t, const std::string& command, int32_t) {
    const bool edit = editable();
    // Cut and copy take the selection when there is one, else the text.
    auto part = [this] {
        const size_t start = line.selectionstart();
        // Offsets are in bytes: with "hello" and selection 1..3 this gives "el".
        return line.hasselection() ? line.text().substr(start, line.selectionend() - start) : line.text();
    };
    if (command == "edit.undo") {
        undo();
    } else if (command == "edit.cuttxt") {
        if (cancut()) {
            const tscratchtext cut(part());
            // The text is removed only after the clipboard took it, so a failed write loses
            // nothing.
            if (!writeclipboard(cut.text)) {
                tell("Task failed");
            } else {
                beginchange(changedeleting);
                // With no selection the whole text was cut, so the whole line is cleared.
                if (!line.deleteselection()) line.clear();
                textchanged();
            }
        }
    } else if (command == "edit.copytxt") {
        if (cancopy()) {
            const tscratchtext copy(part());
            if (!writeclipboard(copy.text)) tell("Task failed");
        }
    } else if (command == "edit.paste" || command == "edit.pasteafter") {
        if (edit && clipboardhastext()) {
            tscratchtext clip;
            if (!readclipboard(clip.text)) {
                tell("Task failed");
            } else if (!takesinto(clip.text)) {
                // Refused, and the user was told why.
            } else if (command == "edit.paste") {
                saveundo();
                settext(clip.text);
            } else {
                // Paste After appends the first clipboard line to the end of the text, not at the
                // caret. It counts as typing, so it joins a typing undo step already open.
                const tscratchtext added(firstline(clip.text));
                if (!added.text.empty()) {
                    beginchange(changetyping);
                    // Built in one block, so no copy of the text is left behind.
                    tscratchtext joined;
                    joined.text.reserve(line.text().size() + added.text.size());
                    joined.text.append(line.text()).append(added.text);
                    settext(joined.text);
                }
            }
        }
    } else if (command == "edit.clear" || command == "edit.delete") {
        if (edit && !line.empty()) {
            // Delete All saves its own step; edit.delete, which buildmenu never offers, joins a
            // run of deletions.
            if (command == "edit.clear") {
                saveundo();
            } else {
                beginchange(changedeleting);
            }
            line.clear();
            textchanged();
        }
    } else if (command == "edit.clearpass") {
        clearpassword();
    } else if (command == "edit.flush") {
        // edit.flush, also not offered in the menu, clears the text and the undo copy without the
        // question that clearpassword asks.
        if (edit) {
            clearundo();
            lastkind = changenone;
            if (!line.empty()) {
                line.clear();
                textchanged();
            }
        }
    } else if (command == "edit.togglepass" || command == "edit.showpass" || command == "edit.hidepass") {
        if (edit) {
            // togglepass flips the flag; showpass sets it; hidepass clears it, because the
            // comparison is false for it.
            shownflag = command == "edit.togglepass" ? !shownflag : command == "edit.showpass";
            requestpaint();
            runhook(onshowchange);
        }
    } else if (command == "edit.upper" || command == "edit.lower" || command == "edit.name" ||
               command == "edit.remspace" || command == "edit.remtab" || command == "edit.rem<>" ||
               command == "edit.rembin") {
        if (edit && !line.empty()) {
            const std::string& t = line.text();
            tscratchtext changed;
            if (command == "edit.upper") changed.text = uppercase(t);
            else if (command == "edit.lower") changed.text = lowercase(t);
            else if (command == "edit.name") changed.text = namecase(t);
            else if (command == "edit.remspace") changed.text = removebytes(t, " ");
            else if (command == "edit.remtab") changed.text = removebytes(t, "\t");
            else if (command == "edit.rem<>") changed.text = removebytes(t, "<>");
            else changed.text = removecontrols(t);
            // Text transforms share one kind, so Upper Case then Lower Case is a single step and
            // undo returns to the text before both.
            beginchange(changetransform);
            settext(changed.text);
        }
    } else {
        return false;
    }
    return true;
}

// Every shortcut goes through menuchosen, so the keys obey the same editable and clipboard checks
// as the menu items.
bool tbasicedit::shortcut(int32_t code) {
    // The window system offers shortcuts to every control once the focus
    // declines them; only the box being typed in acts on them.
    if (!isfocus() || !enabled()) return false;
    std::string command;
    switch (keyof(code)) {
    case ctrla:
        selectall();
        return true;
    case ctrlc: command = "edit.copytxt"; break;
    case ctrld:
        // Declined in password mode, so the key can go elsewhere, matching the missing menu item.
        if (ispassword()) return false;
        command = "edit.clear";
        break;
    case ctrll: command = "edit.lower"; break;
    case ctrln: command = "edit.name"; break;
    case ctrlp: command = "edit.paste"; break;
    case ctrlr: command = "edit.upper"; break;
    case ctrlt: command = "edit.cuttxt"; break;
    case ctrlu: command = "edit.undo"; break;
    default: return false;
    }
    return menuchosen("", unsetvalue, command, 0);
}

// ---- geometry and the shown text -----------------------------------------------------

tbasicedit::tparts tbasicedit::parts() const {
    tparts p;
    const int32_t z = zoom();
    const int32_t bw = borderwidth();
    const trect inner{bw, bw, width() - 1 - bw, height() - 1 - bw};
    int32_t textleft = inner.left + 3 * z;
    int32_t textright = inner.right - 3 * z;
    if (lefticonindex != 0) {
        // An icon of unknown size is still given one zoomed pixel, and it never grows taller than
        // the inner area.
        const int32_t size = std::clamp(std::max(lefticonsize, 1) * z, 0, std::max(inner.height(), 0));
        const int32_t x = inner.left + 2 * z;
        const int32_t y = inner.top + (inner.height() - size) / 2;
        p.left = trect{x, y, x + size - 1, y + size - 1};
        textleft = p.left.right + 1 + 5 * z;
    }
    if (righticonindex != 0) {
        const int32_t size = std::clamp(std::max(righticonsize, 1) * z, 0, std::max(inner.height(), 0));
        const int32_t pad = iconbox ? (guisettings().touch ? 26 : 5) * z : 2 * z;
        // With a 16-pixel right icon in a box at zoom 1 without touch, pad is 5 and x = 98-5-16+1
        // = 78. The icon spans 78..93, its box 73..98, and the text ends at 73-1-5 = 67.
        const int32_t x = inner.right - pad - size + 1;
        const int32_t y = inner.top + (inner.height() - size) / 2;
        p.righticon = trect{x, y, x + size - 1, y + size - 1};
        p.right = iconbox ? trect{x - pad, inner.top, inner.right, inner.bottom} : p.righticon;
        textright = p.right.left - 1 - 5 * z;
    }
    p.text = trect{textleft, inner.top, textright, inner.bottom};
    return p;
}

// Each of these recomputes the whole layout, so they always match the current size, zoom and
// icons.
trect tbasicedit::lefticonrect() const { return parts().left; }

trect tbasicedit::righticonrect() const { return parts().right; }

trect tbasicedit::textarea() const { return parts().text; }

// Masking is recomputed on every call, since it depends on the held button and the focus, not only
// on shownflag.
bool tbasicedit::masked() const {
    if (!ispassword() || shownflag) return false;
    // Without an eye to click, holding the button down on the focused box
    // shows the text.
    return !(righticonindex == 0 && leftdown && isfocus());
}

std::string tbasicedit::showntext() const {
    // One '*' per character, not per byte, so a hidden password does not reveal its multi-byte
    // characters through its width.
    return masked() ? std::string(static_cast<size_t>(line.length()), '*') : line.text();
}

// Byte offsets into the real text become indices into the stars. Example: after "é" (two bytes)
// offset 2 becomes 1, one star.
size_t tbasicedit::shownoffset(size_t offset) const {
    return masked() ? static_cast<size_t>(line.indexof(offset)) : offset;
}

// The width of the first bytes bytes of the shown text, in the same font paint uses.
int32_t tbasicedit::shownwidth(const std::string& shown, size_t bytes) const {
    const tvirtualinfo& set = colourset();
    const tscratchtext prefix(shown.substr(0, bytes));
    return textwidth(bold ? set.boldfont : set.entryfont, prefix.text);
}

int32_t tbasicedit::scrolloffset(const std::string& shown, int32_t areawidth) const {
    // The whole text shows when it fits; a longer one is shifted left just
    // enough to keep the caret (at the end: the end of the text) in view.
    const int32_t gap = 2 * zoom();
    const int32_t full = shownwidth(shown, shown.size());
    if (full + gap <= areawidth) return 0;
    const int32_t caretx = shownwidth(shown, shownoffset(line.caret()));
    // Example at zoom 1: area 100 and text 150 wide give the gap 2. A caret at 140 shifts by
    // 140+2-100 = 42, within 0..52. A caret at 20 shifts by 0.
    return std::clamp(caretx + gap - areawidth, 0, full + gap - areawidth);
}

size_t tbasicedit::offsetatx(int32_t x) const {
    const trect area = parts().text;
    const tscratchtext shown(showntext());
    // The point is moved into text coordinates, adding back the scroll paint applied.
    const int32_t target = x - area.left + scrolloffset(shown.text, area.width());
    const bool mask = masked();
    auto widthat = [&](int32_t index) {
        // The search runs over character indices. The masked text has one byte per star; the real
        // text needs the byte offset of each index.
        return shownwidth(shown.text, mask ? static_cast<size_t>(index) : line.offsetat(index));
    };
    // Prefix widths grow with the index: find the first boundary at or past
    // the point, then take whichever neighbour is nearer.
    int32_t low = 0;
    int32_t high = line.length();
    while (low < high) {
        const int32_t middle = (low + high) / 2;
        if (widthat(middle) < target) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // Example: boundary widths 0, 10, 20 and target 14: the search stops at index 2. Since 14-10 <
    // 20-14, index 1 is chosen.
    if (low > 0 && target - widthat(low - 1) < widthat(low) - target) --low;
    return line.offsetat(low);
}

// ---- timer work and the state signature ----------------------------------------------

bool tbasicedit::caretvisible() const {
    // The caret never shows on a disabled, read-only or unfocused box.
    if (!enabled() || readonlyflag || !isfocus()) return false;
    return msclock() < caretawakeuntil || caretphase;
}

// One character per flag in a fixed order. It holds the changes no setter reports, such as focus,
// hover, the held button and the blinking caret.
std::string tbasicedit::statesignature() const {
    const bool heldfocus = ispassword() && leftdown && isfocus();
    std::string sig;
    for (const bool flag : {ispassword(), shownflag, heldfocus, rightpress.hovered, caretvisible(), isfocus(),
                            pointerover(), visible(), enabled()}) {
        sig += flag ? '1' : '0';
    }
    return sig;
}

void tbasicedit::checkstate() {
    // The next check is scheduled even when nothing changed.
    nextcheck = msclock() + checkms;
    const std::string sig = statesignature();
    if (sig == signature) return;
    signature = sig;
    requestpaint();
}

void tbasicedit::timerwork() {
    const int64_t now = msclock();
    if (now >= nextblink) {
        nextblink = now + blinkms;
        // Every phase flip also changes caretvisible once the wake time is past, so checkstate
        // repaints the caret.
        caretphase = !caretphase;
        checkstate();
    } else if (now >= nextcheck) {
        checkstate();
    }
}

void tbasicedit::focuschanged() {
    // A drag begun before the focus moved would otherwise keep selecting.
    caretdrag.cancel();
    wakecaret();
    // The newly focused or unfocused box repaints at once instead of at the next check.
    checkstate();
}

// ---- paint ----------------------------------------------------------------------------

void tbasicedit::paint() {
    const tpaintinfo pi = barpaintinfo();
    const tparts p = parts();
    const int32_t z = zoom();
    const tvirtualinfo& set = colourset();
    const tfont& font = bold ? set.boldfont : set.entryfont;
    const int32_t lineheight = bold ? set.boldheight : set.entryheight;
    // Rounded corners leave the corner pixels outside the shape, so the parent's background is
    // painted under them first.
    if (pi.rounded && parent() != nullptr && layer() == layercontrol) fillrect(pi.local, parent()->paintinfo().background);
    fillrect(pi.local, pi.background, pi.rounded, guisettings().shading, pi.barbackground);

    if (lefticonindex != 0) drawicon(p.left, lefticonindex, pi.text, !pi.enabled);
    if (righticonindex != 0) {
        // The icon box gets an outline in the hover colour while the pointer is over it.
        if (iconbox) fillandoutline(p.right, shade(pi.hover, -10), rightpress.hovered ? pi.hover : pi.border);
        const bool clear = ispassword() && !masked();
        // The shown icon replaces the normal one only while a password is readable, whether by the
        // eye or by holding the button.
        const int32_t icon = clear && righticonshownindex != 0 ? righticonshownindex : righticonindex;
        drawicon(p.righticon, icon, pi.text, !pi.enabled);
    }

    const trect area = intersectrect(p.text, pi.inner);
    const int32_t ty = area.top + (area.height() - lineheight) / 2;
    int32_t x = area.left;
    // With no text the shown string stays empty, and x stays at the left edge, where the caret is
    // drawn.
    const tscratchtext shown(line.empty() ? std::string() : showntext());
    if (line.empty()) {
        if (!cuetext.empty()) drawtext(area, area.left, ty, font, pi.feather, cuetext, shade(pi.background, 70));
    } else {
        x = area.left - scrolloffset(shown.text, area.width());
        drawtext(area, x, ty, font, pi.feather, shown.text, pi.text);
        if (line.hasselection()) {
            const int32_t from = x + shownwidth(shown.text, shownoffset(line.selectionstart()));
            const int32_t to = x + shownwidth(shown.text, shownoffset(line.selectionend()));
            // The selection is inset by one zoomed pixel top and bottom. The text is drawn again,
            // clipped to that rectangle, in the highlight text colour over the highlight.
            const trect selection = intersectrect(trect{from, area.top + z, to - 1, area.bottom - z}, area);
            fillrect(selection, pi.enabled ? set.highlight : pi.border);
            drawtext(selection, x, ty, font, pi.feather, shown.text, pi.enabled ? set.texthighlight : pi.text);
        }
    }
    if (caretvisible()) {
        const int32_t cx = x + (line.empty() ? 0 : shownwidth(shown.text, shownoffset(line.caret())));
        // The caret is z pixels wide, and columns that fall outside the text area are skipped.
        for (int32_t i = 0; i < z; ++i) {
            if (cx + i >= area.left && cx + i <= area.right) vline(cx + i, area.top + 2, area.bottom - 3, pi.text);
        }
    }
    // The border is drawn last so nothing painted inside covers it.
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}

// ---- input: keys and typing ------------------------------------------------------------

void tbasicedit::typecharacter(uint32_t codepoint) {
    // Control characters, tab among them, never enter a password by typing, matching the paste
    // check in takesinto.
    if (ispassword() && iscontrol(codepoint)) return;
    const tscratchtext typed(utf8of(codepoint));
    // Nothing happens when the code point gives no UTF-8 or the maximum length leaves no room for
    // one more character.
    if (typed.text.empty() || !line.hasroom(1)) return;
    beginchange(changetyping);
    if (line.insert(typed.text)) textchanged();
}

void tbasicedit::keyinput(int32_t code, int32_t character) {
    const int32_t key = keyof(code);
    const bool extend = (code & keycode::shiftbit) != 0;
    // Keys 0..255 are typed as code points; CR and LF are dropped, since the box holds a single
    // line.
    if (key >= 0 && key <= 255) {
        if (key != '\r' && key != '\n') typecharacter(static_cast<uint32_t>(key));
        return;
    }
    switch (key) {
    case keycode::typed:
        if (character > 0) typecharacter(static_cast<uint32_t>(character));
        return;
    case keycode::tab: typecharacter('\t'); return;
    case keycode::backspace:
    case keycode::del: {
        if (line.empty()) return;
        // Backspace at the start with nothing selected changes nothing, so it saves no undo step.
        if (key == keycode::backspace && !line.hasselection() && line.caret() == 0) return;
        // Delete at the end of the text takes the last character, as it
        // always did in a box that only appended.
        const bool atend = !line.hasselection() && line.caret() >= line.text().size();
        beginchange(changedeleting);
        // With a selection both keys remove it, assuming backspace and deleteforward each delete a
        // selection.
        if (key == keycode::backspace || atend) {
            line.backspace();
        } else {
            line.deleteforward();
        }
        textchanged();
        return;
    }
    case keycode::left: selectionmoved(line.moveleft(extend)); return;
    case keycode::right: selectionmoved(line.moveright(extend)); return;
    // Word steps would tell where a hidden password has its spaces.
    case keycode::left + keycode::ctrlarrow:
        selectionmoved(masked() ? line.movehome(extend) : line.movewordleft(extend));
        return;
    case keycode::right + keycode::ctrlarrow:
        selectionmoved(masked() ? line.moveend(extend) : line.movewordright(extend));
        return;
    case keycode::home: selectionmoved(line.movehome(extend)); return;
    case keycode::end: selectionmoved(line.moveend(extend)); return;
    default: return;
    }
}

// ---- input: pointer ----------------------------------------------------------------------

bool tbasicedit::input(const tinput& event) {
    // Without a system nothing is handled and the event is not claimed.
    tbasicsystem* s = system();
    if (s == nullptr) return false;
    // Hooks and the menu may free the box, so the guard is checked after each of them.
    const tcontrolguard guard(*this);
    bool claimed = false;
    if (event.iskey()) {
        // Keys are claimed even where they change nothing, so a read-only or
        // disabled box does not pass typing on to its window.
        claimed = true;
        if (enabled() && !readonlyflag) keyinput(event.key, event.character);
        if (!guard.alive()) return true;
    } else if (event.kind != tinputkind::wheel) {
        // Tracked for masked, which reveals a password whose box has no eye while the button is
        // held.
        leftdown = event.leftheld();
        const tparts p = parts();
        const bool rightclick = righticonindex != 0 && rightpress.update(*this, event, p.right);
        const bool leftclick = lefticonindex != 0 && leftpress.update(*this, event, p.left);
        const tpoint at = event.at;
        const tpoint pressed = event.pressedat;
        const bool pressonicon = (righticonindex != 0 && p.right.contains(pressed.x, pressed.y)) ||
                                 (lefticonindex != 0 && p.left.contains(pressed.x, pressed.y));
        const bool live = enabled() && !readonlyflag && editmode != teditmode::list;
        // Anywhere but on an icon the left button places the caret, and
        // dragging from there selects; Shift extends the selection there is.
        const trect caretarea = live && !pressonicon ? localrect() : trect{0, 0, -1, -1};
        switch (caretdrag.track(event, caretarea)) {
        // Shift on the first press extends the current selection instead of moving the anchor.
        case tdrag::tstep::started: selectionmoved(line.setcaret(offsetatx(at.x), event.modifiers.shift)); break;
        case tdrag::tstep::moved: selectionmoved(line.setcaret(offsetatx(at.x), true)); break;
        default: break;
        }

        // Only a release of button 1 on an enabled box counts; the right icon comes first, then
        // the left icon, then the body.
        const bool click = event.kind == tinputkind::release && event.button == 1 && enabled();
        if (click) {
            const bool inside = event.over && localrect().contains(at.x, at.y);
            bool alive = true;
            if (rightclick) {
                if (onrighticon) {
                    alive = runhook(onrighticon);
                } else if (ispassword()) {
                    flipshown();
                }
            } else if (leftclick && onlefticon) {
                alive = runhook(onlefticon);
            } else if (!pressonicon && inside) {
                // In a list box a click on the body acts like a click on the list icon.
                if (editmode == teditmode::list && onrighticon) {
                    alive = runhook(onrighticon);
                } else if (ispassword() && event.doubleclick) {
                    flipshown();
                } else if (editmode == teditmode::line && event.doubleclick && live) {
                    selectall();
                }
            }
            // A hook that freed the box ends handling at once, before timers, hover help or the
            // menu touch the box.
            if (!alive || !guard.alive()) return false;
        }
        if (event.kind == tinputkind::press || event.leftheld() || click) wakecaret();
        checkstate();
        const bool held = (event.kind == tinputkind::press || event.kind == tinputkind::drag) &&
                          (event.button == 1 || event.button == 3);
        // The hint changes only while no button is pressed or dragging, so it stays put during a
        // press.
        if (!held) hoverhelp = rightpress.hovered ? righticonhint : std::string();
    }
    // A right click opens the box's menu.
    if (menuallowed(event)) {
        showmenu();
        claimed = true;
        if (!guard.alive()) return true;
    }
    // The input hook runs for every event that reaches here, whether or not the box claimed it.
    callhook(*this, oninput, *s, event);
    return claimed;
}
