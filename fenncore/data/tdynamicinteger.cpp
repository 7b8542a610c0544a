/*
 * Int32 list on the base list's block: reset gives it 4-byte items while it is empty, and
 * memorymoved re-aims items after each reallocation.
 */
#include "tdynamicinteger.h"

tdynamicinteger::tdynamicinteger() { tdynamicinteger::reset(); }

void tdynamicinteger::reset() {
    if (capacity > 0) return;  // the item size of a filled list stays
    // The lock is lifted so resize accepts the new item size, then set again so later resizes keep
    // it.
    fixedsize = false;
    resize(0, 0, false, static_cast<int32_t>(sizeof(int32_t)));
    fixedsize = true;
}

void tdynamicinteger::memorymoved() { items = reinterpret_cast<int32_t*>(memory); }

int32_t tdynamicinteger::value(int32_t i) const { return i >= 0 && i < count ? items[i] : 0; }

void tdynamicinteger::setvalue(int32_t i, int32_t v) {
    if (i < 0 || !ensure(i)) return;
    items[i] = v;
    if (i >= count) count = i + 1;
}

int32_t tdynamicinteger::compareitems(int32_t a, int32_t b) const {
    // Values are compared, not subtracted, since the difference of two int32 values can overflow.
    return items[a] < items[b] ? -1 : (items[a] > items[b] ? 1 : 0);
}
