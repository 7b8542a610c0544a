/*
 * Turns platform key events and typed characters into the framework's key codes and decides which
 * codes go to the shortcut handlers. tablecode maps a platform key and its press or release to a
 * named key. tkeytranslator::key adds the modifier bits, and gives keycode::none when only the
 * modifiers changed. character reads the modifier state that key stored last, so it depends on the
 * key events that came before it.
 */
#include "fenncore/system/keycodes.h"

#include "fenncore/platform/tplatformdriver.h"

namespace {

// Sets one high bit for each modifier held; for example ctrl with keycode::del gives 100003 | (1
// << 25).
int32_t withmodifiers(int32_t code, uint32_t modifiers) {
    if ((modifiers & pmshift) != 0) code |= keycode::shiftbit;
    if ((modifiers & pmctrl) != 0) code |= keycode::ctrlbit;
    if ((modifiers & pmalt) != 0) code |= keycode::altbit;
    return code;
}

// The named key a platform key gives on the press or release, 0 for none.
int32_t tablecode(int32_t key, bool down, uint32_t modifiers) {
    const bool ctrl = (modifiers & pmctrl) != 0;
    const bool alt = (modifiers & pmalt) != 0;
    switch (key) {
    case pkenter: return down ? 0 : keycode::enter;
    case pktab: return down ? 0 : keycode::tab;
    case pkdelete: return down ? keycode::del : 0;
    case pkbackspace: return down ? keycode::backspace : 0;
    case pkescape: return down ? 0 : keycode::escape;
    case pkhome: return down ? keycode::home : 0;
    case pkend: return down ? keycode::end : 0;
    case pkpageup: return down ? keycode::pageup : 0;
    case pkpagedown: return down ? keycode::pagedown : 0;
    default: break;
    }
    // This relies on pkleft..pkdown lying in the same order as left, right, up, down. Alt is
    // tested first, so ctrl+alt+left gives left + altarrow = 120020.
    if (key >= pkleft && key <= pkdown) {
        if (!down) return 0;
        const int32_t arrow = keycode::left + (key - pkleft);
        if (alt) return arrow + keycode::altarrow;
        if (ctrl) return arrow + keycode::ctrlarrow;
        return arrow;
    }
    // Fn keys report on release; for example pkf1 + 2 gives f1 + 2 = 100103.
    if (key >= pkf1 && key < pkf1 + 12) return down ? 0 : keycode::f1 + (key - pkf1);
    if (key >= 'A' && key <= 'Z') {
        if (alt) return down ? 0 : keycode::altletter + key;
        if (ctrl) return down ? keycode::ctrlletter + key : 0;
    }
    return 0;
}

} // namespace

bool tkeytranslator::key(int32_t platformkey, bool down, uint32_t modifiers, int32_t& code) {
    // Only shift, ctrl and alt count, so other platform bits neither reach the code nor count as a
    // change.
    modifiers &= (pmshift | pmctrl | pmalt);
    const bool changed = modifiers != lastmodifiers;
    lastmodifiers = modifiers;
    int32_t named = tablecode(platformkey, down, modifiers);
    if (named == 0) {
        // An unnamed key with unchanged modifiers yields nothing. With changed modifiers it yields
        // keycode::none, so the new modifier state still reaches the controls.
        if (!changed) return false;
        named = keycode::none;
    }
    code = withmodifiers(named, modifiers);
    return true;
}

bool tkeytranslator::character(uint32_t codepoint, int32_t& code) const {
    if (codepoint == 13 || codepoint == 10) {
        code = keycode::enterchar;
        return true;
    }
    if ((lastmodifiers & (pmctrl | pmalt)) != 0) return false;
    if (codepoint < 32 || codepoint > 255) return false;
    code = static_cast<int32_t>(codepoint);
    return true;
}

bool isshortcut(int32_t code) {
    const int32_t key = keyof(code);
    if (key >= keycode::f1 && key < keycode::f1 + 12) return true;
    // keyof strips the modifier bits first, so ctrl+shift+F5 is still a shortcut.
    if (key >= keycode::ctrlletter + 'A' && key <= keycode::ctrlletter + 'Z') return true;
    return key >= keycode::altletter + 'A' && key <= keycode::altletter + 'Z';
}
