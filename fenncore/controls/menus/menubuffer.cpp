// Section index:
//   record reading (bounded by the record and the buffer)
//   building
//   finishing and reading by index
//   shortcut names
#include "fenncore/controls/menus/menubuffer.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/system/keycodes.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int32_t blocklength = 16;
constexpr int32_t headerfinished = 7;   // "men" + count

bool marked(const tstr8& menu, char last) {
    return menu.len >= 3 && menu.byteat(0) == 'm' && menu.byteat(1) == 'e' && static_cast<char>(menu.byteat(2)) == last;
}

bool building(const tstr8& menu) { return marked(menu, 'N'); }

// ---- record reading (bounded by the record and the buffer) -----------------

// Reads the fields of a record in order. Every read checks the record's end
// (itself never past the buffer's end); the first read that does not fit
// stops all further reads.
class trecordreader {
public:
    trecordreader(const tstr8& buffer, int32_t start) : menu(buffer) {
        if (start < 0 || start > menu.len - 4) return;
        const int32_t length = menu.int4at(start);
        if (length < 4) return;
        at = start + 4;
        end = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(start) + length, menu.len));
        good = true;
    }
    bool ok() const { return good; }
    int32_t position() const { return at; }
    bool int4(int32_t& value) {
        if (!good || at > end - 4) return good = false;
        value = menu.int4at(at);
        at += 4;
        return true;
    }
    bool text(std::string& value) {
        int32_t n = 0;
        if (!int4(n)) return false;
        if (n < 0 || n > end - at) return good = false;
        value = menu.text(at, n);
        at += n;
        return true;
    }
    bool flag(bool& value) {
        if (!good || at >= end) return good = false;
        value = menu.byteat(at) != 0;
        ++at;
        return true;
    }
    // The block of fixed fields after the texts: only the bytes its length
    // claims (and the record holds) are read.
    bool block(tmenuitem& item) {
        int32_t length = 0;
        if (!int4(length)) return false;
        if (length < 0) return good = false;
        end = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(at) + length, end));
        return int4(item.code) && int4(item.shortcut) && int4(item.indent) && flag(item.flashing) &&
               flag(item.enabled) && flag(item.heading) && flag(item.separator);
    }

private:
    const tstr8& menu;
    int32_t at = 0;
    int32_t end = 0;
    bool good = false;
};

// `after` receives the position just past the last field read.
bool readrecord(const tstr8& menu, int32_t start, tmenuitem& item, int32_t* after = nullptr) {
    item = tmenuitem{};
    // A damaged record stays disabled unless its enabled flag was read.
    item.enabled = false;
    trecordreader r(menu, start);
    const bool whole = r.ok() && r.int4(item.icon) && r.int4(item.value) && r.text(item.caption) &&
                       r.text(item.hint) && r.text(item.command) && r.block(item);
    if (after != nullptr) *after = r.position();
    if (!whole) item.enabled = false;
    // Indents are a few units; a wild one from a damaged list must not
    // push the captions out of every integer range.
    item.indent = std::clamp(item.indent, 0, maxindent);
    return whole;
}

// Length of the well-formed record at `start` of a building buffer, 0 when
// none starts there.
int32_t recordlength(const tstr8& menu, int32_t start) {
    tmenuitem item;
    if (!readrecord(menu, start, item)) return 0;
    // A record whose fields are whole keeps them even when its length
    // claims more than the buffer holds; it ends with the buffer.
    return std::min(menu.int4at(start), menu.len - start);
}

void addtext(tstr8& out, const std::string& text) {
    out.addint4(static_cast<int32_t>(text.size()));
    out.addtext(text);
}

} // namespace

// ---- building ------------------------------------------------------------------

bool beginmenu(tstr8& menu) {
    if (!menu.clear()) return false;
    return menu.addtext("meN");
}

bool addmenuitem(tstr8& menu, const tmenuitem& item) {
    if (menu.isempty() && !beginmenu(menu)) return false;
    if (!building(menu)) return false;
    const int64_t payload = 4 + 4 + 3 * 4 + static_cast<int64_t>(item.caption.size()) + item.hint.size() +
                            item.command.size() + 4 + blocklength;
    if (static_cast<int64_t>(menu.len) + payload + 4 > std::numeric_limits<int32_t>::max() / 2) return false;
    const int32_t start = menu.len;
    bool ok = menu.addint4(static_cast<int32_t>(payload + 4)) && menu.addint4(item.icon) && menu.addint4(item.value);
    if (ok) {
        addtext(menu, item.caption);
        addtext(menu, item.hint);
        addtext(menu, item.command);
        ok = menu.addint4(blocklength) && menu.addint4(item.code) && menu.addint4(item.shortcut) &&
             menu.addint4(std::clamp(item.indent, 0, maxindent)) && menu.addbool(item.flashing) &&
             menu.addbool(item.enabled) && menu.addbool(item.heading) && menu.addbool(item.separator);
    }
    if (!ok || menu.len != start + payload + 4) {
        menu.setlen(start);
        return false;
    }
    return true;
}

bool additem(tstr8& menu, int32_t icon, const std::string& caption, bool enabled, int32_t shortcut, int32_t code,
             const std::string& command, const std::string& hint) {
    tmenuitem item;
    item.icon = icon;
    item.caption = caption;
    item.enabled = enabled;
    item.shortcut = shortcut;
    item.code = code;
    item.command = command;
    item.hint = hint;
    return addmenuitem(menu, item);
}

bool additemvalue(tstr8& menu, int32_t icon, int32_t value, bool enabled, int32_t shortcut, int32_t code,
                  const std::string& caption, const std::string& hint, const std::string& command) {
    tmenuitem item;
    item.icon = icon;
    item.value = value;
    item.enabled = enabled;
    item.shortcut = shortcut;
    item.code = code;
    item.caption = caption;
    item.hint = hint;
    item.command = command;
    return addmenuitem(menu, item);
}

bool addtextitem(tstr8& menu, int32_t icon, const std::string& caption, bool enabled, int32_t code,
                 const std::string& command, const std::string& hint) {
    return additem(menu, icon, caption, enabled, menunoshortcut, code, command, hint);
}

bool addheading(tstr8& menu, int32_t icon, const std::string& caption, const std::string& hint) {
    tmenuitem item;
    item.icon = icon;
    item.caption = caption;
    item.hint = hint;
    item.heading = true;
    return addmenuitem(menu, item);
}

bool addseparator(tstr8& menu) {
    if (!building(menu)) return false;
    int32_t last = -1;
    for (int32_t at = 3; at < menu.len;) {
        const int32_t length = recordlength(menu, at);
        if (length <= 0) break;
        last = at;
        at += length;
    }
    if (last < 0) return false;
    // The flag is the last field of the record.
    tmenuitem item;
    int32_t after = 0;
    if (!readrecord(menu, last, item, &after) || after < 1 || after > menu.len) return false;
    menu.putbyte(after - 1, 1);
    return true;
}

// ---- finishing and reading by index ----------------------------------------------

bool finishmenu(tstr8& menu) {
    if (marked(menu, 'n')) return true;
    if (!building(menu)) return false;
    tstr8 starts;
    int32_t at = 3;
    while (at < menu.len) {
        const int32_t length = recordlength(menu, at);
        if (length <= 0) break;
        starts.addint4(at);
        at += length;
    }
    const bool whole = at == menu.len;
    const int32_t count = starts.len / 4;
    const int32_t offset = headerfinished + 4 * count - 3;
    tstr8 out;
    if (!out.setcapacity(offset + at, false)) return false;
    out.addtext("men");
    out.addint4(count);
    for (int32_t i = 0; i < count; ++i) out.addint4(starts.int4item(i) + offset);
    out.addmem(menu.memory + 3, at - 3);
    menu.swapcontent(&out);
    return whole;
}

bool menufinished(const tstr8& menu) { return marked(menu, 'n') && menu.len >= headerfinished; }

int32_t menucount(const tstr8& menu) {
    if (!menufinished(menu)) return 0;
    const int32_t count = menu.int4at(3);
    if (count <= 0) return 0;
    int32_t room = (menu.len - headerfinished) / 4;
    // The records follow the position table, so a sound first position
    // also tells where the table ends; a count past it would read record
    // bytes as positions.
    const int32_t first = menu.int4at(headerfinished);
    if (first >= headerfinished && first <= menu.len) room = std::min(room, (first - headerfinished) / 4);
    return std::min(count, room);
}

bool menuitem(const tstr8& menu, int32_t index, tmenuitem& item) {
    if (index < 0 || index >= menucount(menu)) {
        item = tmenuitem{};
        item.enabled = false;
        return false;
    }
    return readrecord(menu, menu.int4at(headerfinished + 4 * index), item);
}

// ---- shortcut names ----------------------------------------------------------------

std::string shortcutname(int32_t code) {
    const int32_t key = keyof(code);
    if (key == keycode::none || key == 0) return "";
    std::string prefix;
    if ((code & keycode::ctrlbit) != 0) prefix += "Ctrl+";
    if ((code & keycode::altbit) != 0) prefix += "Alt+";
    if ((code & keycode::shiftbit) != 0) prefix += "Shift+";
    if (key >= keycode::ctrlletter + 'A' && key <= keycode::ctrlletter + 'Z')
        return prefix + "Ctrl+" + static_cast<char>(key - keycode::ctrlletter);
    if (key >= keycode::altletter + 'A' && key <= keycode::altletter + 'Z')
        return prefix + "Alt+" + static_cast<char>(key - keycode::altletter);
    if (key >= keycode::f1 && key <= keycode::f1 + 11) return prefix + "F" + std::to_string(key - keycode::f1 + 1);
    if (key == ' ') return prefix + "Space";
    if (key > ' ' && key <= 255) return prefix + static_cast<char>(key);
    int32_t arrow = key;
    if (arrow >= keycode::left + keycode::altarrow && arrow <= keycode::down + keycode::altarrow) {
        prefix += "Alt+";
        arrow -= keycode::altarrow;
    } else if (arrow >= keycode::left + keycode::ctrlarrow && arrow <= keycode::down + keycode::ctrlarrow) {
        prefix += "Ctrl+";
        arrow -= keycode::ctrlarrow;
    }
    switch (arrow) {
    case keycode::enter:
    case keycode::enterchar: return prefix + "Enter";
    case keycode::tab: return prefix + "Tab";
    case keycode::del: return prefix + "Del";
    case keycode::backspace: return prefix + "Backspace";
    case keycode::escape: return prefix + "Esc";
    case keycode::left: return prefix + "Left";
    case keycode::right: return prefix + "Right";
    case keycode::up: return prefix + "Up";
    case keycode::down: return prefix + "Down";
    case keycode::home: return prefix + "Home";
    case keycode::end: return prefix + "End";
    case keycode::pageup: return prefix + "PgUp";
    case keycode::pagedown: return prefix + "PgDn";
    default: return "";
    }
}
