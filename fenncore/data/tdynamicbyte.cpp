/*
 * Byte list on the base list's block: reset gives it one-byte items while it is empty, and
 * memorymoved re-aims items after each reallocation.
 */
#include "tdynamicbyte.h"

tdynamicbyte::tdynamicbyte() { tdynamicbyte::reset(); }

void tdynamicbyte::reset() {
    if (capacity > 0) return;  // the item size of a filled list stays
    fixedsize = false;
    resize(0, 0, false, 1);
    fixedsize = true;
}

void tdynamicbyte::memorymoved() { items = memory; }

uint8_t tdynamicbyte::value(int32_t i) const { return i >= 0 && i < count ? items[i] : 0; }

void tdynamicbyte::setvalue(int32_t i, uint8_t v) {
    if (i < 0 || !ensure(i)) return;
    items[i] = v;
    if (i >= count) count = i + 1;
}

int32_t tdynamicbyte::compareitems(int32_t a, int32_t b) const {
    // Widening to int32 before subtracting keeps the result in -255..255, so it cannot wrap.
    return static_cast<int32_t>(items[a]) - static_cast<int32_t>(items[b]);
}
