#include "fenncore/imaging/tpicturecache.h"

#include "fenncore/imaging/tbasicimage.h"

#include <algorithm>
#include <new>

namespace {

// A copy of the first cell of `in` at most `side` pixels a side. Pictures
// that key a colour out or recolour markers are sampled (a mixed colour
// would match neither); the others are averaged, so a photograph stays
// smooth.
bool shrink(const tbasicimage& in, int32_t side, tbasicimage& out) {
    const int64_t cw = in.cellwidth();
    const int64_t ch = in.height();
    int64_t tw = cw;
    int64_t th = ch;
    if (tw > side || th > side) {
        if (cw >= ch) {
            tw = side;
            th = std::max<int64_t>(1, ch * side / cw);
        } else {
            th = side;
            tw = std::max<int64_t>(1, cw * side / ch);
        }
    }
    if (!out.setsize(static_cast<int32_t>(tw), static_cast<int32_t>(th), 32)) return false;
    const bool sample = in.animation.transparent || in.animation.recolour;
    for (int64_t ty = 0; ty < th; ++ty) {
        const int64_t y0 = ty * ch / th;
        const int64_t y1 = std::max(y0 + 1, (ty + 1) * ch / th);
        for (int64_t tx = 0; tx < tw; ++tx) {
            const int64_t x0 = tx * cw / tw;
            const int64_t x1 = std::max(x0 + 1, (tx + 1) * cw / tw);
            uint32_t rgb = 0;
            if (sample || (x1 - x0 == 1 && y1 - y0 == 1)) {
                rgb = in.pixel(static_cast<int32_t>((x0 + x1 - 1) / 2), static_cast<int32_t>((y0 + y1 - 1) / 2));
            } else {
                uint64_t r = 0, g = 0, b = 0;
                for (int64_t y = y0; y < y1; ++y)
                    for (int64_t x = x0; x < x1; ++x) {
                        const uint32_t p = in.pixel(static_cast<int32_t>(x), static_cast<int32_t>(y));
                        r += (p >> 16) & 255;
                        g += (p >> 8) & 255;
                        b += p & 255;
                    }
                const uint64_t n = static_cast<uint64_t>((x1 - x0) * (y1 - y0));
                rgb = static_cast<uint32_t>(((r / n) << 16) | ((g / n) << 8) | (b / n));
            }
            out.setpixel(static_cast<int32_t>(tx), static_cast<int32_t>(ty), rgb);
        }
    }
    out.animation = in.animation;
    out.animation.cellcount = 1;
    out.animation.celldelay = 0;
    // A sampled picture may have lost its top-left pixel's colour, which
    // names the colour keyed out when it is drawn; keep it in place.
    if (sample && in.animation.transparent) out.setpixel(0, 0, in.pixel(0, 0));
    return true;
}

} // namespace

tpicturecache::tpicturecache() = default;
tpicturecache::~tpicturecache() = default;

tpicturecache& tpicturecache::shared() {
    // Never destroyed: controls that drop their pictures may be freed late
    // in the process's exit, after function statics are gone.
    static tpicturecache* const cache = new tpicturecache;
    return *cache;
}

int32_t tpicturecache::add(int32_t owner, const tbasicimage& picture) {
    if (owner <= 0) return 0;
    try {
        size_t slot = 0;
        while (slot < slots.size() && slots[slot].owner != 0) ++slot;
        if (slot == slots.size()) {
            if (slots.size() >= static_cast<size_t>(slotlimit)) return 0;
            slots.emplace_back();
        }
        auto small = std::make_unique<tbasicimage>();
        if (!shrink(picture, pictureside, *small)) return 0;
        slots[slot].owner = owner;
        slots[slot].picture = std::move(small);
        return firstcachedpicture + static_cast<int32_t>(slot);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

const tbasicimage* tpicturecache::find(int32_t number) const {
    const int64_t slot = int64_t{number} - firstcachedpicture;
    if (slot < 0 || slot >= static_cast<int64_t>(slots.size())) return nullptr;
    return slots[static_cast<size_t>(slot)].picture.get();
}

void tpicturecache::dropowner(int32_t owner) {
    if (owner <= 0) return;
    for (tslot& s : slots) {
        if (s.owner != owner) continue;
        s.owner = 0;
        s.picture.reset();
    }
    while (!slots.empty() && slots.back().owner == 0) slots.pop_back();
}

int32_t tpicturecache::count() const {
    return static_cast<int32_t>(std::count_if(slots.begin(), slots.end(), [](const tslot& s) { return s.owner != 0; }));
}

int32_t tpicturecache::count(int32_t owner) const {
    return static_cast<int32_t>(
        std::count_if(slots.begin(), slots.end(), [owner](const tslot& s) { return s.owner == owner && owner != 0; }));
}
