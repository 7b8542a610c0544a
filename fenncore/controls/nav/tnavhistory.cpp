/*
 * Keeps a fixed table of 40 named histories, shared by the whole process, each a window of up to
 * 100 folder entries with a count and a current index. Names are matched without regard to case.
 * An empty slot is one with an empty name, and a name claims the first free slot on its first
 * record. record appends after the current entry and cuts off anything later. back and forward
 * move current within the count, first storing the positions of the entry being left. A claimed
 * slot stays claimed until clear.
 */
#include "fenncore/controls/nav/tnavhistory.h"

#include "fenncore/controls/text/tlinetext.h"

#include <algorithm>

tnavhistory& tnavhistory::shared() {
    // A function-local static, built once on first use and then returned by reference.
    static tnavhistory table;
    return table;
}

int32_t tnavhistory::find(const std::string& name) const {
    // An empty name never matches, which also keeps it from matching free slots.
    if (name.empty()) return -1;
    for (int32_t i = 0; i < maxhistories; ++i) {
        if (!histories[i].name.empty() && sametext(histories[i].name, name)) return i;
    }
    return -1;
}

int32_t tnavhistory::findorclaim(const std::string& name) {
    const int32_t found = find(name);
    if (found >= 0 || name.empty()) return found;
    for (int32_t i = 0; i < maxhistories; ++i) {
        if (!histories[i].name.empty()) continue;
        thistory& h = histories[i];
        h.name = name;
        // Entries are reset on claim because clear() only empties names and counters.
        h.entries.fill(tentry{});
        h.count = 0;
        h.current = -1;
        return i;
    }
    return -1;
}

bool tnavhistory::record(const std::string& name, const std::string& folder, int32_t scroll, int32_t item, bool keep) {
    const int32_t at = findorclaim(name);
    if (at < 0) return false;
    thistory& h = histories[at];
    const tentry fresh{folder, keep ? scroll : 0, keep ? item : 0};
    // Revisiting the current folder adds no entry, so refreshing a folder does not grow the
    // history.
    if (h.current >= 0 && sametext(h.entries[h.current].folder, folder)) {
        if (keep) {
            h.entries[h.current].scroll = scroll;
            h.entries[h.current].item = item;
        }
        return true;
    }
    if (h.current < 0) {
        // Only a history with no current entry gets here. A freshly claimed one has count 0, so
        // the first entry lands at 0.
        h.current = std::min(h.count, maxentries - 1);
    } else if (h.current == maxentries - 1) {
        // When full, everything shifts one place left and the oldest entry is lost. current stays
        // at 99, and the new entry overwrites index 99.
        std::move(h.entries.begin() + 1, h.entries.end(), h.entries.begin());
    } else {
        ++h.current;
    }
    h.entries[h.current] = fresh;
    // Later entries are blanked and count becomes current + 1, which drops any forward history.
    for (int32_t i = h.current + 1; i < maxentries; ++i) h.entries[i] = tentry{};
    h.count = h.current + 1;
    return true;
}

bool tnavhistory::move(const std::string& name, int32_t step, int32_t scroll, int32_t item, tentry& to) {
    const int32_t at = find(name);
    if (at < 0) return false;
    thistory& h = histories[at];
    const int32_t target = h.current + step;
    if (h.current < 0 || target < 0 || target >= h.count) return false;
    // The leaving entry takes the given positions, so coming back restores where the user was.
    h.entries[h.current].scroll = scroll;
    h.entries[h.current].item = item;
    h.current = target;
    to = h.entries[target];
    return true;
}

bool tnavhistory::back(const std::string& name, int32_t scroll, int32_t item, tentry& to) {
    return move(name, -1, scroll, item, to);
}

bool tnavhistory::forward(const std::string& name, int32_t scroll, int32_t item, tentry& to) {
    return move(name, 1, scroll, item, to);
}

bool tnavhistory::hasprev(const std::string& name) const {
    const int32_t at = find(name);
    return at >= 0 && histories[at].current > 0;
}

bool tnavhistory::hasnext(const std::string& name) const {
    const int32_t at = find(name);
    return at >= 0 && histories[at].current >= 0 && histories[at].current + 1 < histories[at].count;
}

bool tnavhistory::current(const std::string& name, tentry& out) const {
    const int32_t at = find(name);
    if (at < 0 || histories[at].current < 0) return false;
    out = histories[at].entries[histories[at].current];
    return true;
}

int32_t tnavhistory::size(const std::string& name) const {
    const int32_t at = find(name);
    return at < 0 ? 0 : histories[at].count;
}

void tnavhistory::clear() {
    for (thistory& h : histories) {
        h.name.clear();
        // Entries are left as they are, because findorclaim resets them when the slot is
        // reclaimed.
        h.count = 0;
        h.current = -1;
    }
}
