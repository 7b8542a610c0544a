/*
 * Stores strings as owned pointers in the base list's slots, with a null pointer standing for the
 * empty string. The base list grows, shrinks and swaps the slots. Strings are freed through
 * itemfreed() when the base reports a slot going, and through resize() when it does not.
 * setvalue() is the one write path, and settext() calls it once per line.
 */
#include "tdynamicstring.h"

#include <algorithm>
#include <new>

tdynamicstring::tdynamicstring() { tdynamicstring::reset(); }

tdynamicstring::~tdynamicstring() {
    // The base destructor can no longer reach itemfreed() of this class, so
    // the strings are released here.
    clear();
}

void tdynamicstring::reset() {
    if (capacity > 0) return;  // the item size of a filled list stays
    // The base resize() only changes the item size of a list that is not fixedsize, so the flag is
    // lowered for this call and raised again afterwards so that the pointer size stays.
    fixedsize = false;
    resize(0, 0, false, static_cast<int32_t>(sizeof(std::string*)));
    fixedsize = true;
}

void tdynamicstring::memorymoved() { items = reinterpret_cast<std::string**>(memory); }

void tdynamicstring::release(int32_t index) {
    delete items[index];
    items[index] = nullptr;
}

void tdynamicstring::itemfreed(int32_t index) {
    // The handler still sees the value that is about to go.
    tdynamiclist::itemfreed(index);
    release(index);
}

bool tdynamicstring::resize(int32_t newcount, int32_t newcapacity, bool notify, int32_t newitemsize) {
    if (!notify) {
        // Without notify the base reports no freed slots, so the strings in slots at or beyond the
        // new capacity are deleted here; a negative capacity counts as 0.
        for (int32_t i = std::max(newcapacity, int32_t{0}); i < capacity; ++i) release(i);
    }
    return tdynamiclist::resize(newcount, newcapacity, notify, newitemsize);
}

std::string tdynamicstring::value(int32_t i) const {
    if (i < 0 || i >= count || !items[i]) return {};
    return *items[i];
}

std::string tdynamicstring::sortedvalue(int32_t i) const { return value(sorted(i)); }

void tdynamicstring::setvalue(int32_t i, std::string_view text) {
    if (i < 0 || !ensure(i)) return;
    // An empty text is stored as a null slot, and the count still rises. Example: setvalue(5, "x")
    // on an empty list with the default step grows the capacity to 200, sets the count to 6 and
    // leaves slots 0 to 4 empty.
    if (text.empty()) {
        release(i);
    } else if (items[i]) {
        items[i]->assign(text);
    } else {
        items[i] = new (std::nothrow) std::string(text);
        if (!items[i]) return;
    }
    if (i >= count) count = i + 1;
}

std::string tdynamicstring::text() const {
    std::string out;
    for (int32_t i = 0; i < count; ++i) {
        if (items[i]) out += *items[i];
        out += "\r\n";
    }
    return out;
}

std::string tdynamicstring::sortedtext() const {
    std::string out;
    for (int32_t i = 0; i < count; ++i) {
        out += sortedvalue(i);
        out += "\r\n";
    }
    return out;
}

void tdynamicstring::settext(std::string_view s) {
    clear();
    const size_t n = s.size();
    size_t pos = 0;
    while (pos < n) {
        size_t end = s.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = n;
        setvalue(count, s.substr(pos, end - pos));
        if (end == n) break;
        const char brk = s[end++];
        // The second character of a pair is skipped only when it differs from the first, so
        // "a\r\nb\n\nc" yields "a", "b", "" and "c".
        if (end < n && (s[end] == '\r' || s[end] == '\n') && s[end] != brk) ++end;
        pos = end;
    }
}

int32_t tdynamicstring::compareitems(int32_t a, int32_t b) const {
    static const std::string empty;
    const std::string& x = items[a] ? *items[a] : empty;
    const std::string& y = items[b] ? *items[b] : empty;
    const size_t n = std::min(x.size(), y.size());
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : static_cast<int>(c); };
    for (size_t k = 0; k < n; ++k) {
        const int d = fold(static_cast<unsigned char>(x[k])) - fold(static_cast<unsigned char>(y[k]));
        if (d != 0) return d;
    }
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}
