#include "fenncore/controls/base/flowlayout.h"

namespace {

// One pass over the items: the ones before `cut` flow, the later ones fold.
// Besides the places it tells where the next item of the last row would
// start and which item first opened a row past `allowed` (0: none counts).
struct tpass {
    tflowresult result;
    int32_t overflow = -1;
    int32_t nextx = 0;
    int32_t y = 0;
    bool rowempty = true;
};

tpass flowpass(const std::vector<tflowitem>& items, const tflowframe& frame, size_t cut, int32_t allowed) {
    tpass out;
    out.result.places.assign(items.size(), tflowplace{});
    int32_t x = frame.left;
    int32_t y = frame.top;
    int32_t row = 0;
    bool rowempty = true;
    auto newrow = [&](size_t index) {
        if (allowed > 0 && row + 1 >= allowed && out.overflow < 0) out.overflow = static_cast<int32_t>(index);
        ++row;
        y += frame.rowstep;
        x = frame.left;
        rowempty = true;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const tflowitem& item = items[i];
        tflowplace& place = out.result.places[i];
        if (item.kind == tflowkind::absent) continue;
        if (i >= cut) {
            // Marks past the cut have nothing left to mark.
            place.folded = item.kind == tflowkind::item;
            continue;
        }
        switch (item.kind) {
        case tflowkind::newrow:
            if (!rowempty) newrow(i);
            continue;
        case tflowkind::rule: {
            // In the middle of the space between this row and the next.
            const int32_t at = y + frame.itemheight + (frame.rowstep - frame.itemheight) / 2;
            out.result.marks.push_back(tflowmark{true, 0, at, at});
            continue;
        }
        case tflowkind::separator: {
            const int32_t linex = frame.centredseparators ? x - frame.gap / 2
                                                          : x + frame.separatorwidth / 2 - frame.gap / 2;
            out.result.marks.push_back(tflowmark{false, linex, y + frame.itemtop, y + frame.itemheight - 1});
            x += frame.separatorwidth;
            continue;
        }
        default: break;
        }
        if (!rowempty && x + item.width - 1 > frame.right) newrow(i);
        place.rect = trect{x, y + frame.itemtop, x + item.width - 1, y + frame.itemheight - 1};
        place.row = row;
        place.placed = true;
        rowempty = false;
        x += item.width + frame.gap;
    }
    out.result.rows = row + 1;
    out.nextx = rowempty ? frame.left : x;
    out.y = y;
    out.rowempty = rowempty;
    return out;
}

} // namespace

tflowresult flowlayout(const std::vector<tflowitem>& items, const tflowframe& frame) {
    const int32_t allowed = frame.allowedrows;
    tpass flow = flowpass(items, frame, items.size(), allowed);
    if (allowed <= 0 || flow.result.rows <= allowed || flow.overflow < 0) return std::move(flow.result);
    auto cut = static_cast<size_t>(flow.overflow);
    flow = flowpass(items, frame, cut, 0);
    bool anyfolded = false;
    for (size_t i = cut; i < items.size() && !anyfolded; ++i) anyfolded = flow.result.places[i].folded;
    if (!anyfolded) return std::move(flow.result);
    // "More" ends the last row: the items before it give way until it fits
    // there, or until it stands alone.
    const int32_t w = frame.morewidth;
    while (!flow.rowempty && flow.nextx + w - 1 > frame.right) {
        size_t last = cut;
        while (last > 0 && !flow.result.places[last - 1].placed) --last;
        if (last == 0 || flow.result.places[last - 1].row != flow.result.rows - 1) break;
        cut = last - 1;
        flow = flowpass(items, frame, cut, 0);
    }
    tflowresult out = std::move(flow.result);
    out.more = trect{flow.nextx, flow.y + frame.itemtop, flow.nextx + w - 1, flow.y + frame.itemheight - 1};
    out.morerow = out.rows - 1;
    out.foldfrom = static_cast<int32_t>(cut);
    return out;
}
