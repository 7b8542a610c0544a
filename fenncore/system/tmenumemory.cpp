/*
 * Maps popup menu titles, compared in lower case, to slots of a fixed table. When a new title
 * arrives, it evicts the slot with the smallest use count. The slot number that use returns is
 * then passed to state and store.
 */
#include "fenncore/system/tmenumemory.h"

#include <algorithm>
#include <cctype>

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

int32_t tmenumemory::use(const std::string& title) {
    const std::string key = lower(title);
    if (key.empty()) return -1;
    int32_t oldest = 0;
    for (int32_t i = 0; i < entries; ++i) {
        if (table[i].title == key) {
            table[i].used = ++uses;
            return i;
        }
        // Never-used slots keep a use count of 0, so they are taken before any used slot. For
        // example, with slots 0 to 2 used, the first new title lands in slot 3.
        if (table[i].used < table[oldest].used) oldest = i;
    }
    table[oldest] = tentry{key, ++uses, tstate{}};
    return oldest;
}

tmenumemory::tstate tmenumemory::state(int32_t slot) const {
    return slot >= 0 && slot < entries ? table[slot].state : tstate{};
}

void tmenumemory::store(int32_t slot, const tstate& value) {
    if (slot >= 0 && slot < entries) table[slot].state = value;
}

bool tmenumemory::remembers(const std::string& title) const {
    const std::string key = lower(title);
    return !key.empty() && std::any_of(std::begin(table), std::end(table), [&](const tentry& e) { return e.title == key; });
}
