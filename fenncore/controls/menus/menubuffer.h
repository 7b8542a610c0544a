#pragma once

#include <cstdint>
#include <string>

class tstr8;

// Menus are built as item lists in a byte buffer and shown by tbasicmenu.
//
// A buffer has two forms. All integers are 32-bit little-endian, a text is a
// 32-bit length followed by its bytes, a flag is one byte (1 true, 0 false).
//
//   building form:  "meN", then one record per item
//   finished form:  "men", item count, one record position per item (where
//                   the record starts in the buffer), then the records as
//                   they were
//
// A record: record length (payload + 4), icon, value, caption, hint,
// command, block length (16), code, shortcut, indent, and the flags
// flashing, enabled, heading and separator after.
//
// A buffer that starts with neither marker holds no items. Readers never
// trust the counts, positions and lengths inside a buffer: whatever points
// outside it, or outside the record it belongs to, ends the reading there.

// The value of an item that has none (the framework's unset value).
constexpr int32_t menunovalue = 0x1FFFFFFF;
// The shortcut of an item that shows none (the key code for no key).
constexpr int32_t menunoshortcut = 100000;
// Indents are kept within 0..maxindent units.
constexpr int32_t maxindent = 1000;

// All fields of one item.
struct tmenuitem {
    int32_t icon = 0;                 // built-in icon index, 0 none
    int32_t value = menunovalue;      // when set the icon is tinted with it
    std::string caption;
    std::string hint;                 // help shown while the item is highlighted
    std::string command;              // reported when chosen
    int32_t code = 0;                 // result code reported when chosen
    int32_t shortcut = menunoshortcut;
    int32_t indent = 0;               // widens the icon column, 0..maxindent
    bool flashing = false;
    bool enabled = true;              // a disabled item is never chosen
    bool heading = false;             // never chosen
    bool separator = false;           // a line under the item
    // How a custom list row draws a caption "label<tab>value": 0 both in
    // the row's font, the tab a column gap; 1 (and above) the value in bold
    // and kept readable on the row. Not stored in menu buffers.
    int32_t style = 0;
};

// Building. Each answers whether it worked; adding to an empty buffer begins
// it first, adding to a buffer in another form fails.
bool beginmenu(tstr8& menu);
bool addmenuitem(tstr8& menu, const tmenuitem& item);
bool additem(tstr8& menu, int32_t icon, const std::string& caption, bool enabled, int32_t shortcut, int32_t code,
             const std::string& command, const std::string& hint);
bool additemvalue(tstr8& menu, int32_t icon, int32_t value, bool enabled, int32_t shortcut, int32_t code,
                  const std::string& caption, const std::string& hint, const std::string& command);
bool addtextitem(tstr8& menu, int32_t icon, const std::string& caption, bool enabled, int32_t code,
                 const std::string& command, const std::string& hint);
bool addheading(tstr8& menu, int32_t icon, const std::string& caption, const std::string& hint);
// Writes no record: marks the last item with a line under it. Nothing
// happens before the first item.
bool addseparator(tstr8& menu);
// Building form to finished form; a finished buffer stays as it is. Records
// after a damaged one are dropped (false then, with the good ones kept).
bool finishmenu(tstr8& menu);

// Reading a finished buffer. The count is never more than the positions the
// buffer really holds; anything else counts as no items.
int32_t menucount(const tstr8& menu);
bool menufinished(const tstr8& menu);
// Fills `item` with what can be read of the index's record. A record that is
// cut short or runs outside the buffer gives the fields read before the
// damage, is disabled (so it can never be chosen) and answers false.
bool menuitem(const tstr8& menu, int32_t index, tmenuitem& item);

// The text a menu shows for a shortcut key code: "Ctrl+C", "Alt+F4", "Del",
// "F1"; empty for no key.
std::string shortcutname(int32_t code);
