// Section index:
//   text measuring
//   creation and destruction
//   content and settings
//   layout and scroll bars
//   menu and commands
//   input
//   timer work
//   paint
//   factory of the control base
#include "fenncore/controls/text/tbasickel.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/controls/bars/tbasicscrollbar.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/platform/platformfonts.h"
#include "fenncore/platform/platformutf8.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

namespace {

// ---- text measuring ----------------------------------------------------------------

// The advance of every character of one font, measured once each. Summing
// advances lets a 100,000-line log wrap in a few milliseconds, where shaping
// every line through the font service would take a good part of a second;
// the rows are drawn piece by piece from the same sums, so selection and
// text stay in step.
struct tadvances {
    std::array<int32_t, 128> ascii{};
    std::unordered_map<uint32_t, int32_t> others;
};

tadvances& advancesof(int32_t font) {
    static std::map<int32_t, tadvances> cache;
    return cache[font];
}

int32_t advanceof(int32_t font, tadvances& table, uint32_t codepoint) {
    if (codepoint < 128) {
        int32_t& width = table.ascii[codepoint];
        if (width == 0 && codepoint >= 32) {
            int32_t w = 0;
            int32_t h = 0;
            // A width of 0 is taken as not measured yet; -1 marks a
            // measured character that takes no room.
            width = platformtextextent(font, std::string(1, static_cast<char>(codepoint)), w, h) && w > 0 ? w : -1;
        }
        return std::max(width, 0);
    }
    if (const auto it = table.others.find(codepoint); it != table.others.end()) return it->second;
    int32_t w = 0;
    int32_t h = 0;
    const bool control = codepoint >= 0x7F && codepoint < 0xA0;
    if (control || !platformtextextent(font, utf8of(codepoint), w, h)) w = 0;
    table.others.emplace(codepoint, w);
    return w;
}

int32_t measurewith(int32_t font, tadvances& table, const std::string& text, size_t first, size_t last) {
    int32_t width = 0;
    for (size_t pos = first; pos < last;) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c < 128) {
            ++pos;
            const int32_t known = table.ascii[c];
            width += known > 0 ? known : advanceof(font, table, c);
        } else {
            width += advanceof(font, table, platformutf8next(text, pos));
        }
    }
    return width;
}

// Commands are matched by their start: "kel.copy" with any format word
// after it copies the same way, as the document has only plain text.
bool startswith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

// ---- creation and destruction ----------------------------------------------------------

tbasickel::tbasickel(tbasiccontrol* owner, bool ready) : tbasiccontrol(owner, false) {
    init();
    if (ready) setready();
}

tbasickel::tbasickel(tbasicsystem* owner, bool ready) : tbasiccontrol(owner, false) {
    init();
    if (ready) setready();
}

tbasickel::~tbasickel() { freechildren(); }

void tbasickel::init() {
    nextsync = msclock();
    standardcolours = true;
    menuenabled = true;
    setmargin(1);
    doc.setwrapstyle(twrapstyle::none);
    if (failed()) return;
    vbar = addscrollbar("Click and drag to scroll", false);
    hbar = addscrollbar("Click and drag to scroll", false);
    if (vbar != nullptr) {
        vbar->vertical = true;
        vbar->setmargin(0);
        vbar->onposition = [this](tbasicscrollbar& bar) {
            if (syncing) return;
            doc.setvpos(pixelscrolling ? bar.position() : bar.position() * doc.rowheight());
            follow();
        };
    }
    if (hbar != nullptr) {
        hbar->vertical = false;
        hbar->setmargin(0);
        hbar->setvisible(false);
        hbar->onposition = [this](tbasicscrollbar& bar) {
            if (syncing) return;
            doc.sethpos(bar.position());
            follow();
        };
    }
}

void tbasickel::freechildren() {
    // The bars' hooks point back here; they go first.
    if (vbar != nullptr) vbar->onposition = nullptr;
    if (hbar != nullptr) hbar->onposition = nullptr;
    vbar = hbar = nullptr;
    tbasiccontrol::freechildren();
}

// ---- content and settings --------------------------------------------------------------

bool tbasickel::setcontent(const tstr8* buffer) {
    if (buffer != nullptr && buffer->len > 0) {
        doc.settext(std::string_view(buffer->pchars, static_cast<size_t>(buffer->len)));
    } else {
        doc.settext("");
    }
    doc.setvpos(0);
    doc.sethpos(0);
    pendingvpos = -1;
    // A fresh content settles over the next second: fonts and sizes that
    // arrive meanwhile are caught by quick syncs.
    fastsync = 20;
    sync();
    return true;
}

bool tbasickel::getcontent(tstr8& buffer, const std::string& format) const {
    buffer.clear();
    if (!format.empty() && format != "txt") return false;
    return buffer.settext(doc.text("\r\n"));
}

void tbasickel::keeporiginal(const tstr8* buffer, bool keep) {
    if (!keep || buffer == nullptr) {
        kept.reset();
        return;
    }
    kept = std::make_unique<tstr8>();
    kept->addmem(buffer->memory, buffer->len);
}

void tbasickel::setfontmode(int32_t documentlevel, int32_t mode) {
    doclevel = std::clamp(documentlevel, 0, 2);
    const int32_t next = std::clamp(mode, 0, 2);
    if (next == fontchoice) return;
    fontchoice = next;
    sync();
}

void tbasickel::setundo(bool on) { doc.setundo(on); }

void tbasickel::setwrapstyle(twrapstyle style) {
    doc.setwrapstyle(style);
    sync();
}

void tbasickel::seteditlevel(int32_t level) {
    doc.seteditlevel(level);
    requestpaint();
}

void tbasickel::setvpos(int32_t position) {
    position = std::max(position, 0);
    doc.setvpos(position);
    // Before the control has a size the text has no view to scroll; the
    // position waits for the first layout.
    pendingvpos = doc.viewheight() > 0 ? -1 : position;
    follow();
}

int32_t tbasickel::vpos() const { return doc.vpos(); }

void tbasickel::setshadedpage(bool value) {
    if (value == shaded) return;
    shaded = value;
    requestpaint();
}

const tfont& tbasickel::textfont() const {
    const tvirtualinfo& set = colourset();
    const tfont& base = fontchoice == 2 ? set.boldfont : set.font;
    if (sizestep == 0) return base;
    sizedfont = base;
    // A tenth of the size per step, but at least a pixel, so that small
    // fonts still change with every step.
    const int32_t unit = std::max(1, (base.size + 5) / 10);
    sizedfont.size = std::max(6, base.size + sizestep * unit);
    return sizedfont;
}

const tfont& tbasickel::headingfont() const {
    boldface = textfont();
    boldface.style |= fsbold;
    return boldface;
}

void tbasickel::setlinestyles(std::vector<uint8_t> value) {
    for (uint8_t& style : value) style = std::min<uint8_t>(style, 5);
    if (value == styles) return;
    styles = std::move(value);
    // Heading lines measure in the bold face; the rows are laid out anew.
    measuredfont = -1;
    sync();
    requestpaint();
}

int32_t tbasickel::linestyle(int32_t line) const {
    return line >= 0 && static_cast<size_t>(line) < styles.size() ? styles[static_cast<size_t>(line)] : 0;
}

void tbasickel::settextstep(int32_t step) {
    step = std::clamp(step, mintextstep, maxtextstep);
    if (step == sizestep) return;
    sizestep = step;
    sync();
    requestpaint();
}

// ---- layout and scroll bars -------------------------------------------------------------

bool tbasickel::setbounds(trect rect) {
    const bool changed = tbasiccontrol::setbounds(rect);
    if (changed) sync();
    return changed;
}

void tbasickel::arrange() {
    sync();
    tbasiccontrol::arrange();
}

int32_t tbasickel::verticalstep() const {
    if (!pixelscrolling) return 8;
    return std::max(1, height() / 5);
}

void tbasickel::sync() {
    if (syncing || failed()) return;
    syncing = true;
    const tvirtualinfo& set = colourset();
    const tfont& font = textfont();
    const int32_t handle = font.handle();
    const bool styled = !styles.empty();
    const int32_t boldhandle = styled ? headingfont().handle() : 0;
    int32_t rowheight = std::max(fontchoice == 2 ? set.boldheight : set.fontheight, 1);
    // A stepped size or a bold heading face has line heights of its own;
    // every row takes the taller one so that rows stay one height.
    if ((sizestep != 0 || styled) && handle > 0) rowheight = std::max(platformfontmetrics(handle).height, 1);
    if (boldhandle > 0) rowheight = std::max(rowheight, platformfontmetrics(boldhandle).height);
    if (handle != measuredfont || rowheight != doc.rowheight() || styled != measuredstyled) {
        measuredfont = handle;
        measuredstyled = styled;
        if (handle > 0 && boldhandle > 0) {
            tadvances* table = &advancesof(handle);
            tadvances* boldtable = &advancesof(boldhandle);
            doc.setmeasure([this, handle, table, boldhandle, boldtable](const std::string& text, size_t first, size_t last) {
                if (linestyle(doc.lineindexof(text)) > 0) return measurewith(boldhandle, *boldtable, text, first, last);
                return measurewith(handle, *table, text, first, last);
            }, rowheight);
        } else if (handle > 0) {
            tadvances* table = &advancesof(handle);
            doc.setmeasure([handle, table](const std::string& text, size_t first, size_t last) {
                return measurewith(handle, *table, text, first, last);
            }, rowheight);
        } else {
            doc.setmeasure(nullptr, rowheight);
        }
    }

    // The text area is the inside of the frame less the bars and a margin.
    // Each bar shows only while the text does not fit that way, so a short
    // message takes the whole width and shows no empty bar beside it.
    const int32_t bw = borderwidth();
    const int32_t pad = 3 * zoom();
    const trect inner{bw, bw, width() - 1 - bw, height() - 1 - bw};
    const int32_t thick = vbar != nullptr ? vbar->thickness() : 0;
    const int32_t fullwidth = std::max(inner.width() - 2 * pad, 0);
    const int32_t fullheight = std::max(inner.height() - 2 * pad, 0);
    bool wide = false;
    const auto lay = [&](bool tall) {
        const int32_t w = std::max(fullwidth - (tall ? thick : 0), 0);
        doc.setview(w, fullheight);
        wide = doc.maxhpos() > 0 && hbar != nullptr;
        if (wide) doc.setview(w, std::max(fullheight - thick, 0));
        return doc.maxvpos() > 0;
    };
    // The vertical bar shows when the text overflows the full width; a
    // narrower view never needs fewer rows, so it still overflows beside the
    // bar. Every line takes a row at least, so a text of more lines than the
    // view holds is laid out once, beside the bar, without trying.
    const int32_t rowh = std::max(doc.rowheight(), 1);
    bool tall = vbar != nullptr && int64_t{doc.linecount()} * rowh > fullheight;
    const int32_t keptvpos = doc.vpos();
    if (lay(tall) && !tall && vbar != nullptr) {
        tall = true;
        lay(true);
        // The trial at full width may have clamped the position.
        doc.setvpos(keptvpos);
    }
    const int32_t textwidth = doc.viewwidth();
    const int32_t barbottom = wide ? inner.bottom - thick : inner.bottom;
    area = trect{inner.left + pad, inner.top + pad, inner.left + pad + textwidth - 1, inner.top + pad + doc.viewheight() - 1};

    if (pendingvpos >= 0) {
        doc.setvpos(pendingvpos);
        pendingvpos = -1;
    }
    const trect b = bounds();
    if (vbar != nullptr) {
        vbar->setvisible(tall);
        vbar->setbounds(trect{b.left + inner.right - thick + 1, b.top + inner.top, b.left + inner.right, b.top + barbottom});
        const int32_t rows = std::max(doc.rowheight(), 1);
        if (pixelscrolling) {
            vbar->setrange(doc.vpos(), 0, doc.maxvpos());
            vbar->pagestep = std::max(doc.viewheight(), 1);
        } else {
            vbar->setrange(doc.vpos() / rows, 0, (doc.maxvpos() + rows - 1) / rows);
            vbar->pagestep = std::max(doc.viewheight() / rows, 1);
        }
        vbar->arrowstep = verticalstep();
        vbar->wheelstep = pixelscrolling ? 3 * rows : 3;
        vbar->setenabled(doc.maxvpos() > 0);
    }
    if (hbar != nullptr) {
        hbar->setvisible(wide);
        const int32_t hright = tall ? inner.right - thick : inner.right;
        hbar->setbounds(trect{b.left + inner.left, b.top + inner.bottom - thick + 1, b.left + hright, b.top + inner.bottom});
        hbar->setrange(doc.hpos(), 0, doc.maxhpos());
        hbar->pagestep = std::max(doc.viewwidth(), 1);
        hbar->arrowstep = hbar->wheelstep = std::max(1, doc.rowheight());
    }
    syncing = false;
    lastsignature = signature();
    follow(false);
}

void tbasickel::follow(bool mayresync) {
    if (!syncing) {
        const int32_t rows = std::max(doc.rowheight(), 1);
        const int32_t vmaximum = pixelscrolling ? doc.maxvpos() : (doc.maxvpos() + rows - 1) / rows;
        const bool wide = doc.maxhpos() > 0;
        // A text that grew or shrank needs new ranges, and perhaps the
        // horizontal bar shown or hidden.
        const bool stale = (vbar != nullptr && vbar->maximum() != vmaximum) ||
                           (hbar != nullptr && (hbar->visible() != wide || hbar->maximum() != doc.maxhpos()));
        if (stale && mayresync) {
            sync();
            return;
        }
        syncing = true;
        if (vbar != nullptr) vbar->setposition(pixelscrolling ? doc.vpos() : doc.vpos() / rows);
        if (hbar != nullptr) hbar->setposition(doc.hpos());
        syncing = false;
    }
    if (doc.mustpaint) {
        doc.mustpaint = false;
        requestpaint();
    }
}

std::string tbasickel::signature() const {
    const tvirtualinfo& set = colourset();
    std::string sig = textfont().name;
    for (int64_t v : {int64_t{textfont().size}, int64_t{set.fontheight}, int64_t{set.boldheight}, int64_t{borderwidth()},
                      int64_t{zoom()}, int64_t{width()}, int64_t{height()}, int64_t{sizestep},
                      int64_t{vbar != nullptr ? vbar->thickness() : 0}}) {
        sig += '|';
        sig += std::to_string(v);
    }
    return sig;
}

// ---- menu and commands -------------------------------------------------------------------

void tbasickel::buildmenu(const std::string& name, tstr8& menu, std::string& title, int32_t&) {
    if (name != "kel.1") return;
    title = "kel.1";
    const int32_t level = doc.editlevel();
    const bool selected = doc.hasselection();
    const bool undo = doc.undoon();
    const int32_t none = menunoshortcut;
    addheading(menu, iconnone, "Edit", "Edit");
    if (level != 1 && kept != nullptr) {
        additem(menu, iconrefresh20, "Revert...", true, none, 100, "kel.revert", "Revert to original text");
        addseparator(menu);
    }
    if (level != 1 && undo) {
        additem(menu, iconredo20, "Redo", doc.canredo(), 100582, 100, "kel.redo", "Redo last change");
        additem(menu, iconundo20, "Undo", doc.canundo(), 100585, 100, "kel.undo", "Undo last change");
    }
    if (level != 1) additem(menu, iconcut20, "Cut", level == 0 && selected, 100584, 100, "kel.cutmulti", "Cut text to clipboard");
    additem(menu, iconcopy20, "Copy", selected, 100567, 100, "kel.copymulti", "Copy text to clipboard");
    additem(menu, iconcopy20, "Copy as Plain Text", selected, 100567, 100, "kel.copytxt", "Copy as plain text to clipboard");
    additem(menu, iconcopy20, "Copy All", true, none, 100, "kel.copyallmulti", "Copy all text to clipboard");
    if (richformats() && enhancedcopyitems) {
        additem(menu, iconcopy20, "Copy Enhanced", selected, none, 100, "kel.copyked", "Copy enhanced text to clipboard");
        additem(menu, iconcopy20, "Copy All Enhanced", true, none, 100, "kel.copyallked", "Copy all enhanced text to clipboard");
        additem(menu, iconcopy20, "Copy Advanced", selected, none, 100, "kel.copykel", "Copy enhanced text to clipboard");
        additem(menu, iconcopy20, "Copy All Advanced", true, none, 100, "kel.copyallkel", "Copy all enhanced text to clipboard");
    }
    if (level == 0) {
        additem(menu, iconpaste20, "Paste", canpaste(), 100580, 100, "kel.paste", "Paste text from clipboard");
        additem(menu, iconpaste20, "Replace All", canpaste(), none, 100, "kel.pastereplace", "Replace with text from clipboard");
    }
    additem(menu, iconselectall20, "Select All", true, none, 100, "kel.selectall", "Select all text");
    if (level == 0) additem(menu, iconclose20, "Delete All", !doc.isempty(), none, 100, "kel.deleteall", "Delete all text");
    // Plain text has no styles or alignment, so those parts of the menu
    // never apply; the case changes do.
    if (level == 0) {
        addheading(menu, iconnone, "Adjust", "Apply adjustment");
        additem(menu, iconupper20, "Upper Case", selected, none, 100, "kel.uppercase", "Make text upper case - ABCD");
        additem(menu, iconlower20, "Lower Case", selected, none, 100, "kel.lowercase", "Make text lower case - abcd");
    }
}

bool tbasickel::menuchosen(const std::string&, int32_t, const std::string& chosen, int32_t) { return command(chosen); }

tbasickel::tqueryhook& tbasickel::defaultquery() {
    static tqueryhook hook;
    return hook;
}

bool tbasickel::ask(const std::string& question, const std::string& button) {
    const tqueryhook& hook = onquery ? onquery : defaultquery();
    if (!hook) return true;
    // A question that failed is no yes.
    bool alive = true;
    return callhookfor(*this, alive, false, hook, *this, question, button);
}

bool tbasickel::canpaste() const {
    const tbasicsystem* s = system();
    return doc.editlevel() == 0 && s != nullptr && s->host() != nullptr && s->host()->hasclipboardtext();
}

bool tbasickel::copytoclipboard(bool all) {
    tbasicsystem* s = system();
    if (s == nullptr || s->host() == nullptr) return false;
    if (!all && !doc.hasselection()) return false;
    // Other programs on this desktop expect "\n" between lines.
    const std::string text = all ? doc.text("\n") : doc.selectedtext("\n");
    return s->host()->setclipboardtext(wellformedutf8(text));
}

bool tbasickel::pastetext(bool replaceall) {
    if (!canpaste()) return false;
    const std::string text = system()->host()->clipboardtext();
    if (replaceall) doc.selectall();
    return doc.insert(text);
}

bool tbasickel::command(const std::string& name) {
    const bool editor = doc.editlevel() == 0;
    bool done = true;
    if (name == "kel.revert") {
        if (kept != nullptr && ask("Revert to original text and discard any changes?", "Revert")) {
            const std::unique_ptr<tstr8> original = std::move(kept);
            setcontent(original.get());
            kept = std::make_unique<tstr8>();
            kept->addmem(original->memory, original->len);
        }
    } else if (name == "kel.undo") {
        doc.undo();
    } else if (name == "kel.redo") {
        doc.redo();
    } else if (startswith(name, "kel.cut")) {
        if (editor && doc.hasselection() && copytoclipboard(false)) doc.deleteselection();
    } else if (startswith(name, "kel.copyall")) {
        copytoclipboard(true);
    } else if (startswith(name, "kel.copy")) {
        copytoclipboard(false);
    } else if (name == "kel.paste" || name == "kel.pastereplace") {
        if (editor) {
            pastetext(name == "kel.pastereplace");
            // The owner's hook may have closed the window with the viewer.
            if (!callhook(*this, onpaste, *this, name)) return true;
        }
    } else if (name == "kel.selectall") {
        doc.selectall();
    } else if (name == "kel.deleteall" || name == "kel.clearall") {
        const std::string question = name == "kel.deleteall" ? "Delete all?" : "Clear all?";
        if (editor && (kept != nullptr || doc.undoon() || ask(question, "Yes"))) doc.deleteall();
    } else if (name == "kel.uppercase" || name == "kel.lowercase") {
        if (editor) doc.changecase(name == "kel.uppercase");
    } else if (name == "kel.normal" || name == "kel.bold" || name == "kel.italic" || name == "kel.underline" ||
               name == "kel.strikeout" || name == "kel.highlight" || name == "kel.left" || name == "kel.center" ||
               name == "kel.right") {
        // Known, but plain text carries no style or alignment.
    } else {
        done = false;
    }
    follow();
    return done;
}

// ---- input -------------------------------------------------------------------------------

bool tbasickel::shortcut(int32_t code) {
    // Only the editable level takes shortcut keys, and only with the focus
    // on it or on one of its bars: the keys are offered to every control.
    if (doc.editlevel() != 0 || !enabled()) return false;
    const tbasicsystem* s = system();
    const tbasiccontrol* focus = s != nullptr ? s->focuscontrol() : nullptr;
    if (focus == nullptr || (focus != this && focus->parent() != this)) return false;
    // The menu's keys, and the ones most desktops use for the same commands.
    switch (keyof(code)) {
    case keycode::ctrlletter + 'A': return command("kel.selectall");
    case keycode::ctrlletter + 'C': return command("kel.copymulti");
    case keycode::ctrlletter + 'T':
    case keycode::ctrlletter + 'X': return command("kel.cutmulti");
    case keycode::ctrlletter + 'P':
    case keycode::ctrlletter + 'V': return command("kel.paste");
    case keycode::ctrlletter + 'U':
    case keycode::ctrlletter + 'Z': return command("kel.undo");
    case keycode::ctrlletter + 'R':
    case keycode::ctrlletter + 'Y': return command("kel.redo");
    default: return false;
    }
}

bool tbasickel::handlekey(const tinput& event) {
    const int32_t code = event.key;
    const int32_t key = keyof(code);
    const bool shift = (code & keycode::shiftbit) != 0;
    const bool ctrl = (code & keycode::ctrlbit) != 0;
    const bool editable = doc.editable();
    using tmove = ttextdoc::tmove;
    if ((key >= 32 && key <= 255) || key == keycode::typed) {
        // A typed character: its code point comes with it, so any script and
        // any input method types what it shows.
        const int32_t codepoint = event.character > 0 ? event.character : key;
        if (codepoint == keycode::typed) return false;
        return editable && doc.insert(utf8of(static_cast<uint32_t>(codepoint)));
    }
    switch (key) {
    case keycode::enterchar: return editable && doc.enter();
    case keycode::backspace: return editable && doc.backspace();
    case keycode::del: return editable && doc.del();
    default: break;
    }
    // The read-only viewer shows no cursor: without shift the keys scroll
    // the view; with shift they select from the cursor.
    if (!editable && !shift) {
        const int32_t rows = doc.rowheight();
        switch (key) {
        case keycode::up: doc.setvpos(doc.vpos() - rows); return true;
        case keycode::down: doc.setvpos(doc.vpos() + rows); return true;
        case keycode::left: doc.sethpos(doc.hpos() - rows); return true;
        case keycode::right: doc.sethpos(doc.hpos() + rows); return true;
        case keycode::pageup: doc.setvpos(doc.vpos() - std::max(doc.viewheight() - rows, rows)); return true;
        case keycode::pagedown: doc.setvpos(doc.vpos() + std::max(doc.viewheight() - rows, rows)); return true;
        case keycode::home: doc.setvpos(0); return true;
        case keycode::end: doc.setvpos(doc.maxvpos()); return true;
        default: return false;
        }
    }
    switch (key) {
    case keycode::left: doc.move(tmove::left, shift); return true;
    case keycode::right: doc.move(tmove::right, shift); return true;
    case keycode::left + keycode::ctrlarrow: doc.move(tmove::wordleft, shift); return true;
    case keycode::right + keycode::ctrlarrow: doc.move(tmove::wordright, shift); return true;
    case keycode::up: doc.move(tmove::up, shift); return true;
    case keycode::down: doc.move(tmove::down, shift); return true;
    case keycode::home: doc.move(ctrl ? tmove::top : tmove::home, shift); return true;
    case keycode::end: doc.move(ctrl ? tmove::bottom : tmove::end, shift); return true;
    case keycode::pageup: doc.move(tmove::pageup, shift); return true;
    case keycode::pagedown: doc.move(tmove::pagedown, shift); return true;
    default: return false;
    }
}

void tbasickel::pointerselect(tpoint at, bool extend) {
    const ttextpos pos = doc.posatpoint(at.x - area.left + doc.hpos(), at.y - area.top + doc.vpos());
    doc.setcursor(pos, extend);
}

bool tbasickel::input(const tinput& event) {
    if (system() == nullptr) return false;
    bool claimed = false;
    if (!enabled()) {
        // Disabled: nothing but the base's hook.
    } else if (event.kind == tinputkind::wheel) {
        if (pixelscrolling) {
            doc.wheel(event.wheel);
        } else {
            doc.setvpos(doc.vpos() - event.wheel * doc.rowheight());
        }
        addflick(70 * event.wheel);
        claimed = true;
    } else if (event.iskey()) {
        claimed = event.keyonly() != keycode::none && handlekey(event);
        if (claimed) stopflick();
    } else if (event.kind == tinputkind::press) {
        stopflick();
        if (event.button == 1) {
            if (event.doubleclick) {
                ttextpos from;
                ttextpos to;
                const tpoint at = event.at;
                doc.wordat(doc.posatpoint(at.x - area.left + doc.hpos(), at.y - area.top + doc.vpos()), from, to);
                doc.select(from, to);
            } else {
                pointerselect(event.at, event.modifiers.shift);
                selecting = true;
            }
            claimed = true;
        }
    } else if (selecting && event.leftheld()) {
        if (event.moved) pointerselect(event.at, true);
        claimed = true;
    } else if (selecting) {
        selecting = false;
        claimed = true;
    }
    follow();
    const bool base = tbasiccontrol::input(event);
    return claimed || base;
}

void tbasickel::focuschanged() {
    caretshown = false;
    requestpaint();
}

// ---- timer work --------------------------------------------------------------------------

void tbasickel::timerwork() {
    const int64_t now = msclock();
    if (now >= nextsync || fastsync > 0) {
        if (fastsync > 0) --fastsync;
        nextsync = now + (fastsync > 0 ? 50 : 200);
        if (signature() != lastsignature) sync();
    }
    // Selecting past the top or the bottom of the view scrolls it.
    if (selecting && pressheld()) {
        const trect at = pointerat();
        const int32_t rows = doc.rowheight();
        if (at.top < area.top) doc.setvpos(doc.vpos() - rows);
        if (at.top > area.bottom) doc.setvpos(doc.vpos() + rows);
        if (at.top < area.top || at.top > area.bottom) pointerselect(tpoint{at.left, at.top}, true);
    }
    // The cursor blinks while the editable text has the focus.
    const bool caret = doc.editable() && isfocus() && tbasicsystem::blinkphase();
    if (caret != caretshown) {
        caretshown = caret;
        requestpaint();
    }
    if (flickspeed != 0) {
        int32_t direction = 0;
        int32_t next = doc.vpos();
        if (flickstep(doc.vpos(), verticalstep(), direction, next)) doc.setvpos(next);
        stopflickat(doc.vpos(), direction, doc.maxvpos(), 0);
    }
    follow();
}

// ---- paint -------------------------------------------------------------------------------

void tbasickel::paint() {
    const tpaintinfo pi = paintinfo();
    if (pi.colours == nullptr) return;
    const uint32_t page = shaded ? shade(pi.background, -10) : pi.background;
    fillrect(pi.local, page);
    if (pi.borderwidth > 0) band(pi.local, pi.border, false, pi.borderwidth, shade(pi.background, -20));
    if (area.isempty()) return;

    const tfont& font = textfont();
    const tfont& heading = styles.empty() ? font : headingfont();
    const uint32_t headingink = headingcolour != static_cast<uint32_t>(unsetvalue) ? headingcolour : pi.text;
    const uint32_t selectedback = pi.colours->highlight;
    const uint32_t selectedtext = pi.colours->texthighlight;
    const int32_t rows = doc.rowheight();
    const int32_t first = doc.vpos() / rows;
    const int32_t last = std::min(doc.rowcount() - 1, (doc.vpos() + doc.viewheight() - 1) / rows);
    const ttextpos selfrom = doc.selectionstart();
    const ttextpos selto = doc.selectionend();
    const int32_t left = area.left - doc.hpos();
    std::string piece;
    for (int32_t r = first; r <= last; ++r) {
        const ttextrow row = doc.row(r);
        const std::string& text = doc.line(row.line);
        const int32_t y = area.top + r * rows - doc.vpos();
        // A long unwrapped line is drawn only where the view shows it, from
        // the character that starts left of the view to the one that ends
        // right of it.
        int32_t from = row.first;
        int32_t to = row.last;
        if (doc.hpos() > 0 || doc.measure(text, static_cast<size_t>(from), static_cast<size_t>(to)) > doc.viewwidth()) {
            const int32_t rowy = r * rows;
            const ttextpos start = doc.posatpoint(doc.hpos(), rowy);
            const ttextpos stop = doc.posatpoint(doc.hpos() + doc.viewwidth(), rowy);
            if (start.column > from) from = std::max(from, doc.previouschar(start).column);
            const ttextpos after = doc.nextchar(stop);
            if (after.line == row.line) to = std::clamp(after.column, from, to);
        }
        // The selected stretch of this row, in bytes.
        int32_t a = to;
        int32_t b = to;
        if (selfrom != selto && selfrom.line <= row.line && selto.line >= row.line) {
            a = selfrom.line < row.line ? from : std::clamp(selfrom.column, from, to);
            b = selto.line > row.line ? to : std::clamp(selto.column, from, to);
        }
        const int32_t xfrom = left + doc.measure(text, static_cast<size_t>(row.first), static_cast<size_t>(from));
        auto xat = [&](int32_t column) {
            return xfrom + doc.measure(text, static_cast<size_t>(from), static_cast<size_t>(column));
        };
        if (a < b) fillrect(trect{xat(a), y, xat(b) - 1, y + rows - 1}, selectedback);
        // A selection that runs on past the end of the line marks the line end.
        if (selfrom != selto && selfrom.line <= row.line && selto.line > row.line && row.last == static_cast<int32_t>(text.size())) {
            const int32_t x = xat(to);
            fillrect(trect{x, y, x + std::max(rows / 3, 2) - 1, y + rows - 1}, selectedback);
        }
        const bool headed = linestyle(row.line) > 0;
        const int32_t stops[4] = {from, a, b, to};
        for (int32_t k = 0; k < 3; ++k) {
            if (stops[k] >= stops[k + 1]) continue;
            piece.assign(text, static_cast<size_t>(stops[k]), static_cast<size_t>(stops[k + 1] - stops[k]));
            drawtext(area, xat(stops[k]), y, headed ? heading : font, pi.feather, piece,
                     k == 1 ? selectedtext : (headed ? headingink : pi.text));
        }
    }
    if (caretshown) {
        int32_t x = 0;
        int32_t y = 0;
        doc.pointof(doc.cursor(), x, y);
        x += area.left - doc.hpos();
        y += area.top - doc.vpos();
        if (x >= area.left && x <= area.right) vline(x, std::max(y, area.top), std::min(y + rows - 1, area.bottom), pi.text);
    }
}

// ---- factory of the control base --------------------------------------------------------------

tbasickel* tbasiccontrol::addviewer(const std::string& helptextvalue, const tstr8* document, bool fillvalue,
                                    bool shadedpage, twrapstyle wrapstyle) {
    auto* made = new tbasickel(this);
    if (made->failed()) {
        delete made;
        return nullptr;
    }
    made->help = helptextvalue;
    made->fill = fillvalue;
    made->setshadedpage(shadedpage);
    made->setwrapstyle(wrapstyle);
    made->setcontent(document);
    return made;
}
