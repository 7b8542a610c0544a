#pragma once

#include <cstdint>

// The framework's key codes: the low 24 bits are the key (printable
// characters 32..255 as themselves, named keys from 100000 up), bit 24 shift,
// bit 25 ctrl, bit 26 alt.
namespace keycode {

constexpr int32_t none = 100000;          // only a modifier changed
constexpr int32_t enter = 100001;         // on release
constexpr int32_t tab = 100002;           // on release
constexpr int32_t del = 100003;
constexpr int32_t backspace = 100004;
constexpr int32_t escape = 100005;        // on release
constexpr int32_t shiftdown = 100006;     // synthesised before the key
constexpr int32_t shiftup = 100007;
constexpr int32_t enterchar = 100008;     // Enter as a character
// A typed character without a key code of its own: one above 255 (another
// script, an emoji, what an input method composed) or one typed with AltGr
// (ctrl and alt). tbasicsystem::characternow holds its code point.
constexpr int32_t typed = 100009;
constexpr int32_t left = 100020;          // +1 right, +2 up, +3 down
constexpr int32_t right = 100021;
constexpr int32_t up = 100022;
constexpr int32_t down = 100023;
constexpr int32_t ctrlarrow = 10000;      // added to an arrow with ctrl
constexpr int32_t altarrow = 20000;       // added with alt (alt wins)
constexpr int32_t home = 100030;
constexpr int32_t end = 100031;
constexpr int32_t pageup = 100032;
constexpr int32_t pagedown = 100033;
constexpr int32_t f1 = 100101;            // f1 + n - 1 for Fn, on release
constexpr int32_t ctrlletter = 100500;    // + 'A'..'Z', on press
constexpr int32_t altletter = 100800;     // + 'A'..'Z', on release

constexpr int32_t keymask = 0xFFFFFF;
constexpr int32_t shiftbit = 1 << 24;
constexpr int32_t ctrlbit = 1 << 25;
constexpr int32_t altbit = 1 << 26;

} // namespace keycode

// Translates platform keys into key codes. It remembers the modifier state
// it saw last, because a press or release that is not in the table still
// produces keycode::none when the modifiers changed.
class tkeytranslator {
public:
    // A key press (down) or release; the platform key is a tplatformkey and
    // modifiers are the platform's pm* bits after the event. False when the
    // event produces no code.
    bool key(int32_t platformkey, bool down, uint32_t modifiers, int32_t& code);
    // A typed character, with the modifiers last seen: characters 32..255
    // are their own code, Enter gives keycode::enterchar, the rest nothing;
    // nothing either while ctrl or alt is held (except Enter).
    bool character(uint32_t codepoint, int32_t& code) const;

    uint32_t modifiers() const { return lastmodifiers; }

private:
    uint32_t lastmodifiers = 0;
};

// The key part and the modifier flags of a code.
inline int32_t keyof(int32_t code) { return code & keycode::keymask; }
// F1..F12, ctrl+letter and alt+letter go to the shortcut handlers first.
bool isshortcut(int32_t code);
