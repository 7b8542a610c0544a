#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/bars/tbasicscroll.h"

#include <string>

// Describes, one per line, every way the shown controls under `root` break
// their layout (controls squeezed to an empty rectangle are left out): two siblings whose visible parts overlap, and a child that
// reaches out of its parent, sideways at all, or downwards out of a parent
// that does not scroll (a scrolling parent shows the rest when scrolled).
// Empty when the layout is sound.
inline std::string layoutfaults(const tbasiccontrol& root) {
    std::string out;
    const auto name = [](const tbasiccontrol& c) {
        return c.classname() + "#" + std::to_string(c.slot) + "(" + c.caption() + ")";
    };
    const auto text = [](const trect& r) {
        return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + "]";
    };
    for (int32_t i = 0; i < root.childcount(); ++i) {
        const tbasiccontrol* a = root.child(i);
        if (a == nullptr || !a->visible()) continue;
        const trect ab = a->bounds();
        // A control squeezed to nothing takes no room anywhere.
        if (ab.isempty()) continue;
        const trect pb = root.bounds();
        const auto* scroller = dynamic_cast<const tbasicscroll*>(&root);
        const bool scrolls = scroller != nullptr && scroller->scrollmaximum() > 0;
        if (ab.left < pb.left || ab.right > pb.right || (!scrolls && (ab.top < pb.top || ab.bottom > pb.bottom))) {
            out += name(*a) + " " + text(ab) + " leaves " + name(root) + " " + text(pb) + "\n";
        }
        for (int32_t k = i + 1; k < root.childcount(); ++k) {
            const tbasiccontrol* b = root.child(k);
            if (b == nullptr || !b->visible()) continue;
            const trect ca = a->cliprect();
            const trect cb = b->cliprect();
            if (ca.isempty() || cb.isempty()) continue;
            const bool apart = ca.right < cb.left || cb.right < ca.left || ca.bottom < cb.top || cb.bottom < ca.top;
            if (!apart) out += name(*a) + " " + text(ca) + " overlaps " + name(*b) + " " + text(cb) + "\n";
        }
        out += layoutfaults(*a);
    }
    return out;
}
