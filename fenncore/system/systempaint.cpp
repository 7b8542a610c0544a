// Section index:
//   dirty rectangles and the level mask
//   buffer sizing and the background
//   paintcycle: full, partial and drag frames
//   presenting
#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/imaging/drawing.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <cstring>

namespace {

// Gives the bounding box of two inclusive rectangles, or the other one when either is empty. For
// example, {0,0,4,4} and {10,2,12,8} give {0,0,12,8}, so the result also takes in the pixels
// between the two.
trect unite(const trect& a, const trect& b) {
    if (a.isempty()) return b;
    if (b.isempty()) return a;
    return trect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

// How many pixels the rounded corner leaves out at each end of a row that
// lies `edgerow` rows from the top or bottom of a window whose smaller side
// is `smallside` pixels.
int32_t cornerinset(int32_t edgerow, int32_t smallside) {
    // Windows under 3 pixels on their smaller side get no corner. From 3 to 10 pixels only the
    // outermost row loses one pixel. Larger windows lose 3, 2, 1, 1 and 1 pixels on their five
    // outermost rows; for example edgerow 1 of a 40-pixel window trims 2 pixels from each end.
    if (smallside < 3) return 0;
    if (smallside <= 10) return edgerow == 0 ? 1 : 0;
    static constexpr int32_t insets[5] = {3, 2, 1, 1, 1};
    return edgerow < 5 ? insets[edgerow] : 0;
}

} // namespace

// ---- dirty rectangles and the level mask -------------------------------------

void tbasicsystem::adddirty(const trect& rect) {
    // Records happen only while paintcycle runs a partial frame with collecting set. The rectangle
    // is clipped to the client area with inclusive bounds, so the right edge is width-1. Each
    // accepted rectangle widens the single bounding box that paintcycle reads after each window
    // paints.
    if (!collecting || rect.isempty()) return;
    const trect clipped = intersectrect(rect, trect{0, 0, clientwidth() - 1, clientheight() - 1});
    if (clipped.isempty()) return;
    dirty = dirtyvalid ? unite(dirty, clipped) : clipped;
    dirtyvalid = true;
}

uint8_t tbasicsystem::masklevel(int32_t x, int32_t y) const {
    // Coordinates outside the mask read as level 0, the same as a pixel no window covers.
    if (x < 0 || y < 0 || x >= maskwidth || y >= maskheight) return 0;
    return mask[static_cast<size_t>(y) * maskrowbytes + x];
}

// Marks each pixel with its topmost visible window's stack position plus one, leaving the dragged
// window out. It then snapshots the whole stack so that stackingchanged can later tell whether
// this mask is stale.
void tbasicsystem::buildmask(int32_t dragged) {
    maskwidth = paintbuffer.width();
    maskheight = paintbuffer.height();
    // Rows are padded to a multiple of 12 bytes.
    maskrowbytes = (maskwidth + 11) / 12 * 12;
    mask.assign(static_cast<size_t>(maskrowbytes) * maskheight, 0);
    // Higher stack positions paint later in paintcycle and so lie on top. Walking down from the
    // top therefore lets the first write to a byte win.
    for (int32_t p = stacksize - 1; p >= 0; --p) {
        const tbasiccontrol* w = controlat(stack[p]);
        if (w == nullptr || !w->visible() || stack[p] == dragged) continue;
        const trect b = intersectrect(w->bounds(), trect{0, 0, maskwidth - 1, maskheight - 1});
        if (b.isempty()) continue;
        const trect full = w->bounds();
        // Base-layer windows count as square here, as they do in paintbackground.
        const bool rounded = w->isrounded() && w->layer() != layerbase;
        const int32_t smallside = std::min(full.width(), full.height());
        // Level 0 stands for no window, so positions are stored plus one. Positions of 254 and
        // above all share level 255.
        const auto level = static_cast<uint8_t>(std::min(p + 1, 255));
        for (int32_t y = b.top; y <= b.bottom; ++y) {
            int32_t left = b.left;
            int32_t right = b.right;
            if (rounded) {
                // Distance to the nearer of the top and bottom edges; with top 10, bottom 50 and y
                // 12 it is 2.
                const int32_t edgerow = std::min(y - full.top, full.bottom - y);
                const int32_t inset = cornerinset(edgerow, smallside);
                left = std::max(left, full.left + inset);
                right = std::min(right, full.right - inset);
            }
            uint8_t* row = mask.data() + static_cast<size_t>(y) * maskrowbytes;
            // Only bytes still 0: every pixel keeps its topmost window.
            for (int32_t x = left; x <= right; ++x) {
                if (row[x] == 0) row[x] = level;
            }
        }
    }
    // The snapshot keeps invisible and dragged windows too, so a change in visibility or in the
    // dragged window's place still counts as a change.
    snapshot.clear();
    for (int32_t p = 0; p < stacksize; ++p) {
        const tbasiccontrol* w = controlat(stack[p]);
        if (w == nullptr) continue;
        const trect b = w->bounds();
        snapshot.push_back(tsnapshot{stack[p], b.left, b.top, b.right, b.bottom, w->visible(), w->isrounded()});
    }
}

// Walks the non-null stack entries in order against the snapshot. A different index, bound,
// visibility or roundness, or a different number of entries, reports a change. A mask in use also
// goes stale when the paint buffer no longer has the mask's size.
bool tbasicsystem::stackingchanged() const {
    int32_t n = 0;
    for (int32_t p = 0; p < stacksize; ++p) {
        const tbasiccontrol* w = controlat(stack[p]);
        if (w == nullptr) continue;
        if (n >= static_cast<int32_t>(snapshot.size())) return true;
        const tsnapshot& s = snapshot[n++];
        const trect b = w->bounds();
        if (s.index != stack[p] || s.left != b.left || s.top != b.top || s.right != b.right || s.bottom != b.bottom ||
            s.visible != w->visible() || s.rounded != w->isrounded()) {
            return true;
        }
    }
    if (n != static_cast<int32_t>(snapshot.size())) return true;
    return maskon && (maskwidth != paintbuffer.width() || maskheight != paintbuffer.height());
}

void tbasicsystem::masksave(const trect& rect) {
    // Copies the rectangle to the scratch bitmap's origin; the scratch only ever grows.
    // maskrestore must be given the same rectangle to read it back.
    const trect r = intersectrect(rect, paintbuffer.bounds());
    if (r.isempty()) return;
    if (maskscratch.width() < r.width() || maskscratch.height() < r.height()) {
        maskscratch.setsize(std::max(maskscratch.width(), r.width()), std::max(maskscratch.height(), r.height()));
    }
    maskscratch.copyrect(paintbuffer, r, 0, 0);
}

void tbasicsystem::maskrestore(const trect& rect) {
    const trect r = intersectrect(rect, paintbuffer.bounds());
    // paintpos is -1 outside partial frames and when the mask is off, and then nothing is
    // restored.
    if (r.isempty() || paintpos < 0) return;
    const auto level = static_cast<uint8_t>(std::min(paintpos + 1, 255));
    for (int32_t y = r.top; y <= r.bottom; ++y) {
        uint32_t* out = paintbuffer.row(y);
        const uint32_t* saved = maskscratch.row(y - r.top);
        for (int32_t x = r.left; x <= r.right; ++x) {
            // Every pixel that the window at paintpos does not own gets its saved value back. With
            // paintpos 2 (level 3), a pixel marked 5 belongs to a higher window and is restored.
            if (masklevel(x, y) != level) out[x] = saved[x - r.left];
        }
    }
}

// ---- buffer sizing and the background ------------------------------------------

void tbasicsystem::sizebuffer(int32_t depth) {
    const int32_t cw = clientwidth();
    const int32_t ch = clientheight();
    const int64_t now = msclock();
    // The buffer grows at once, with slack, when it is too small or has the wrong depth. A client
    // of 800x600 with a 700x600 buffer gives a 900x700 buffer.
    if (paintbuffer.width() < cw || paintbuffer.height() < ch || paintbuffer.bits() != depth) {
        // Slack of 100 pixels keeps a live resize from reallocating on
        // every frame.
        paintbuffer.setsize(std::max(cw + 100, paintbuffer.width()), std::max(ch + 100, paintbuffer.height()));
        paintbuffer.setbits(depth);
        buffercheck = now + 5000;
    } else if (now >= buffercheck && (paintbuffer.width() != cw || paintbuffer.height() != ch)) {
        paintbuffer.setsize(std::max(cw, 1), std::max(ch, 1));
        buffercheck = now + 5000;
    }
}

uint32_t tbasicsystem::backgroundcolour() const { return standardset().background; }

// Skips the fill when a visible window covers the whole client. With no visible windows the loop
// never runs, so the background is filled.
void tbasicsystem::paintbackground(int32_t visiblecount) {
    const int32_t cw = clientwidth();
    const int32_t ch = clientheight();
    bool covered = false;
    for (int32_t p = 0; p < stacksize && visiblecount > 0 && !covered; ++p) {
        const tbasiccontrol* w = controlat(stack[p]);
        if (w == nullptr || !w->visible()) continue;
        const trect b = w->bounds();
        // A rounded window covers a rectangle only with room to spare for
        // its corners.
        const bool rounded = w->isrounded() && w->layer() != layerbase;
        // The 3 and 5 pixel margins match the largest corner inset and the five trimmed rows in
        // cornerinset. For an 800-wide client, a rounded window from -3 to 802 covers the width.
        const int32_t sx = rounded ? 3 : 0;
        const int32_t sy = rounded ? 5 : 0;
        covered = b.left + sx <= 0 && b.top + sy <= 0 && b.right - sx >= cw - 1 && b.bottom - sy >= ch - 1;
    }
    if (!covered) {
        const trect all{0, 0, cw - 1, ch - 1};
        ::fillrect(paintbuffer, all, all, backgroundcolour());
    }
}

void tbasicsystem::paintwindow(tbasiccontrol& window, bool /*full*/) {
    // The window's pass guards itself; this keeps one window from ending
    // the frame of all the others.
    try {
        window.paintpass();
    } catch (...) {
    }
    // Cleared even when the paint threw, so a failing window is not retried every frame.
    window.wantspaint = false;
}

// ---- paintcycle: full, partial and drag frames ---------------------------------

void tbasicsystem::paintcycle(bool partial) {
    // The painting flag makes the cycle non-reentrant. A host that is not visible sets hostvisible
    // false, which forces a full frame when it shows again.
    bool full = !partial;
    if (!isready() || hostdriver == nullptr) return;
    const bool visiblenow = hostdriver->visible();
    if (!visiblenow) {
        hostvisible = false;
        return;
    }
    if (painting) {
        // A nested request cannot paint now, so the next cycle is made full.
        repaintlevel = 2;
        return;
    }
    painting = true;
    std::vector<trect> updates;
    bool dragpresent = false;
    trect dragarea;
    bool deferred = false;
    try {
        const int64_t now = msclock();
        const tguisettings& settings = guisettings();
        const int64_t idle = idlems();
        // In eco mode, after 30 seconds idle, frames come at most every 500 ms, and after 10
        // minutes every second. A skipped full request survives as repaintlevel 2; partial work
        // stays pending on the windows.
        if (settings.ecomode && idle > 30000) {
            if (now < nextthrottled) {
                // The owed paint keeps its level and kind for a later pass.
                ++throttledpaints;
                if (full) repaintlevel = 2;
                painting = false;
                return;
            }
            nextthrottled = now + (idle > 600000 ? 1000 : 500);
        }
        // While settings are being applied or a state change is pending, nothing is painted or
        // presented, but the next frame is made full.
        if (applyingsettings() || requestedstate >= 0) {
            repaintlevel = 2;
            deferred = true;
        } else {
            // A drag counts only while dragwindow names an existing control.
            int32_t dragged = controlat(dragwindow) != nullptr ? dragwindow : -1;
            int32_t visiblecount = 0;
            int32_t draggedposition = -1;
            int32_t topvisible = -1;
            for (int32_t p = 0; p < stacksize; ++p) {
                const tbasiccontrol* w = controlat(stack[p]);
                if (w == nullptr || !w->visible()) continue;
                ++visiblecount;
                topvisible = p;
                if (stack[p] == dragged) draggedposition = p;
            }
            sizebuffer(settings.bits32 ? 32 : 24);
            const int32_t cw = clientwidth();
            const int32_t ch = clientheight();
            // Top-level controls are laid out again on request or when the client size differs
            // from the last layout.
            if (relayoutlevel > 0 || cw != laidoutwidth || ch != laidoutheight) {
                relayoutlevel = 0;
                laidoutwidth = cw;
                laidoutheight = ch;
                for (int32_t i = 0; i < count; ++i) {
                    tbasiccontrol* c = controls[i];
                    if (c != nullptr && c->parent() == nullptr) {
                        // As in paintwindow: one window's layout must not
                        // stop the others'.
                        try {
                            c->layoutpass();
                            c->wantslayout = false;
                        } catch (...) {
                        }
                    }
                }
            }
            const bool changed = stackingchanged();
            // A stacking change, a pending level-2 repaint or a host that has just become visible
            // all turn the frame into a full one.
            if (changed || repaintlevel == 2 || !hostvisible) full = true;
            repaintlevel = 0;
            hostvisible = true;
            if (!full) {
                int32_t pending = 0;
                for (int32_t p = 0; p < stacksize; ++p) {
                    const tbasiccontrol* w = controlat(stack[p]);
                    if (w != nullptr && w->visible()) pending += w->pendingpaints();
                }
                // Above 10 waiting parts one full paint is cheaper.
                if (pending > 10) full = true;
            }
            if (cw > 0 && ch > 0) {
                if (full) {
                    // Dirty rectangles are not needed when the whole client is presented.
                    collecting = false;
                    if (visiblecount <= 1) {
                        maskon = false;
                        // The mask goes unused with one window, but it is still rebuilt so that
                        // the snapshot matches and stackingchanged stops reporting.
                        if (changed) buildmask(-1);   // keeps the stacking snapshot
                    } else if ((dragged < 0 || dragfirstframe) && changed) {
                        buildmask(dragged);
                        maskon = true;
                    }
                    // First drag frame: all other windows paint and are saved to background, and
                    // only then does the dragged window paint over them.
                    if (maskon && dragged >= 0 && dragfirstframe) {
                        dragfirstframe = false;
                        background.setsize(cw, ch);
                        paintbackground(visiblecount);
                        for (int32_t p = 0; p < stacksize; ++p) {
                            tbasiccontrol* w = controlat(stack[p]);
                            if (w != nullptr && w->visible() && stack[p] != dragged) paintwindow(*w, true);
                        }
                        background.copyrect(paintbuffer, trect{0, 0, cw - 1, ch - 1}, 0, 0);
                        if (tbasiccontrol* w = controlat(dragged)) paintwindow(*w, true);
                        draglast = intersectrect(controlat(dragged)->bounds(), trect{0, 0, cw - 1, ch - 1});
                        draglastvalid = true;
                        ++fullpaints;
                    } else if (maskon && dragged >= 0 && background.width() >= cw && background.height() >= ch) {
                        // Later drag frames: the old place comes back from the
                        // snapshot, the window paints at its new place, and
                        // windows above it are restored over it.
                        ++dragframes;
                        // The dragged window is absent from the mask, so lower marks are below it
                        // and higher marks are above it.
                        const int32_t level = draggedposition >= 0 ? draggedposition + 1 : 255;
                        const trect client{0, 0, cw - 1, ch - 1};
                        trect area = draglastvalid ? intersectrect(draglast, client) : client;
                        // With below set, this erases the old drag image by restoring bare and
                        // lower pixels from the background. Otherwise it repaints higher windows
                        // over the new image.
                        auto copyback = [&](const trect& r, bool below) {
                            for (int32_t y = r.top; y <= r.bottom; ++y) {
                                uint32_t* out = paintbuffer.row(y);
                                const uint32_t* in = background.row(y);
                                for (int32_t x = r.left; x <= r.right; ++x) {
                                    const int32_t m = masklevel(x, y);
                                    if (below ? m < level : m > level) out[x] = in[x];
                                }
                            }
                        };
                        if (!area.isempty()) copyback(area, true);
                        tbasiccontrol* w = controlat(dragged);
                        paintwindow(*w, true);
                        const trect now = intersectrect(w->bounds(), client);
                        // An old rectangle of {100,100,199,149} and a new one of {110,105,209,154}
                        // give {100,100,209,154}, which is presented as one rectangle.
                        area = intersectrect(unite(area, now), client);
                        if (draggedposition < topvisible && !area.isempty()) copyback(area, false);
                        draglast = now;
                        draglastvalid = true;
                        dragpresent = true;
                        dragarea = area;
                    } else {
                        ++fullpaints;
                        paintbackground(visiblecount);
                        for (int32_t p = 0; p < stacksize; ++p) {
                            tbasiccontrol* w = controlat(stack[p]);
                            if (w != nullptr && w->visible()) paintwindow(*w, true);
                        }
                    }
                } else {
                    // Each window paints with dirtyvalid reset, so its adddirty calls give one
                    // update rectangle. Collection stops at 100 rectangles.
                    ++partialpaints;
                    collecting = true;
                    for (int32_t p = 0; p < stacksize; ++p) {
                        tbasiccontrol* w = controlat(stack[p]);
                        if (w == nullptr) continue;
                        dirtyvalid = false;
                        // Tells maskrestore which level belongs to the window now painting.
                        paintpos = maskon ? p : -1;
                        if (w->visible()) paintwindow(*w, false);
                        if (dirtyvalid) updates.push_back(intersectrect(dirty, trect{0, 0, cw - 1, ch - 1}));
                        if (updates.size() >= 100) break;
                    }
                }
            }
        }
        if (!deferred) present(full, updates, dragpresent, dragarea);
    } catch (...) {
        // A frame that failed (the buffer, the platform's present) is given
        // up; the flags below are reset so that the next frame can paint.
    }
    // The drag background is released once no drag is in progress. An unused mask shrinks to one
    // 12-byte row.
    if (dragwindow < 0 && (background.width() > 1 || background.height() > 1)) background.setsize(1, 1);
    if (!maskon && mask.size() > 12) {
        mask.assign(12, 0);
        maskwidth = maskheight = 1;
        maskrowbytes = 12;
    }
    // These run after a failed frame too, so the next cycle is not blocked.
    paintpos = -1;
    collecting = false;
    painting = false;
}

// ---- presenting ------------------------------------------------------------------

void tbasicsystem::present(bool full, const std::vector<trect>& updates, bool dragframe, const trect& dragarea) {
    // Presents up to the smaller of the client and the buffer. A drag frame presents its single
    // area and a partial frame presents each update. A full frame, or a partial frame with no
    // updates, presents the whole client, and then the driver is flushed.
    const int32_t cw = std::min(clientwidth(), paintbuffer.width());
    const int32_t ch = std::min(clientheight(), paintbuffer.height());
    auto copy = [&](const trect& r) {
        const trect c = intersectrect(r, trect{0, 0, cw - 1, ch - 1});
        if (c.isempty()) return;
        hostdriver->present(paintbuffer.pixels(), paintbuffer.width(), paintbuffer.height(), paintbuffer.stride(),
                            tplatformrect{c.left, c.top, c.width(), c.height()});
    };
    if (dragframe) {
        copy(dragarea);
    } else if (!full && !updates.empty()) {
        for (const trect& r : updates) copy(r);
    } else {
        copy(trect{0, 0, cw - 1, ch - 1});
    }
    hostdriver->flush();
}
