/*
 * Draws filled, outlined, edged and banded rectangles (square or with rounded corners), plain and
 * dotted lines, sparkle, text coverage masks and scaled images onto a tbmp. Each drawing function
 * first pulls its coordinates into a safe range, cuts the clip to the bitmap with cliparea, and
 * writes only inside that area, mostly through span. Rounded shapes come from tshape, which asks
 * roundinset how far each row is cut in at the corners. Outlines and bands are drawn as rings
 * between two erosions of that shape. Pixels are packed as 0x00RRGGBB, and the mixing helpers drop
 * the top byte.
 */
#include "fenncore/imaging/drawing.h"

#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/tbmp.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/platform/platformfonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// White in the packed form that mixpixel and blendpixel read, with red in bits 16 to 23.
constexpr uint32_t whitepixel = 0x00FFFFFF;

// The part of `clip` that lies on the bitmap; every operation works inside it.
trect cliparea(const tbmp& bmp, const trect& clip) {
    return intersectrect(clip, bmp.bounds());
}

// Layout may hand over rectangles far off the bitmap (or edges at the
// extremes of int32_t); pulling them into a range where widths, heights and
// sums cannot overflow changes nothing that can be seen.
constexpr int32_t farthest = 1 << 28;
// For example, INT32_MIN becomes -268,435,456, so the difference of two clamped edges stays below
// 2^29.
int32_t safe(int32_t v) {
    return std::clamp(v, -farthest, farthest);
}
trect saferect(const trect& r) {
    return trect{safe(r.left), safe(r.top), safe(r.right), safe(r.bottom)};
}

// The one place that writes runs of pixels: row y from x1 to x2 inclusive,
// cut to the clip area here so that callers need not.
inline void span(tbmp& bmp, const trect& area, int32_t y, int32_t x1, int32_t x2, uint32_t pixel) {
    if (y < area.top || y > area.bottom)
        return;
    x1 = std::max(x1, area.left);
    x2 = std::min(x2, area.right);
    if (x1 > x2)
        return;
    // Both ends are included: x1 = 3 and x2 = 5 write three pixels.
    std::fill_n(bmp.row(y) + x1, x2 - x1 + 1, pixel);
}

// Mixes two pixels: t = 0 gives a, t = 256 gives b.
inline uint32_t mixpixel(uint32_t a, uint32_t b, int32_t t) {
    // The +128 rounds to nearest. Mixing 0 and 255 at t = 128 gives (255 * 128 + 128) >> 8 = 128.
    const int32_t u = 256 - t;
    const uint32_t r = (((a >> 16) & 255) * u + ((b >> 16) & 255) * t + 128) >> 8;
    const uint32_t g = (((a >> 8) & 255) * u + ((b >> 8) & 255) * t + 128) >> 8;
    const uint32_t bl = ((a & 255) * u + (b & 255) * t + 128) >> 8;
    return (r << 16) | (g << 8) | bl;
}

// Blends `ink` over a pixel with alpha 0..255 (255 = the ink alone).
inline uint32_t blendpixel(uint32_t under, uint32_t ink, uint32_t alpha) {
    // The +127 rounds the division by 255, so alpha 255 gives exactly the ink and alpha 0 gives
    // exactly the pixel underneath.
    const uint32_t keep = 255 - alpha;
    const uint32_t r = (((under >> 16) & 255) * keep + ((ink >> 16) & 255) * alpha + 127) / 255;
    const uint32_t g = (((under >> 8) & 255) * keep + ((ink >> 8) & 255) * alpha + 127) / 255;
    const uint32_t b = ((under & 255) * keep + (ink & 255) * alpha + 127) / 255;
    return (r << 16) | (g << 8) | b;
}

// A rectangle, square or with rounded corners, as a list of row spans, and
// the same shape eroded inwards by k pixels (every pixel whose 3 x 3, 5 x 5,
// ... neighbourhood of radius k lies in the shape). Outlines and bands are
// the differences between two erosions, which keeps their width even around
// the corners.
class tshape {
public:
    // The zoom is held to 1..4 and the smaller side is kept for roundinset, which uses both to
    // size the corners.
    tshape(const trect& r, bool rounded, int32_t zoom)
        : r_(r), rounded_(rounded), zoom_(std::clamp(zoom, 1, 4)), small_(std::min(r.width(), r.height())) {}

    bool spanat(int32_t y, int32_t k, int32_t& left, int32_t& right) const {
        // Erosion k needs rows y - k and y + k both inside the rectangle, and it moves each side
        // in by the corner inset plus k. An empty answer means the row holds no pixels at that
        // depth.
        if (y - k < r_.top || y + k > r_.bottom)
            return false;
        // The shape is convex, so the narrowest of the rows y - k .. y + k
        // is one of the two ends.
        const int32_t inset = std::max(insetat(y - k), insetat(y + k));
        left = r_.left + inset + k;
        right = r_.right - inset - k;
        return left <= right;
    }

    // The pixels of row y in erosion k0 but not in erosion k1 (k0 < k1):
    // up to two runs as first, last pairs in `run`; the result is how many.
    int32_t ringruns(int32_t y, int32_t k0, int32_t k1, int32_t run[4]) const {
        int32_t ol, orr, il, ir;
        // Nothing of the outer erosion lies on this row, so there is nothing to draw.
        if (!spanat(y, k0, ol, orr))
            return 0;
        // The inner erosion is empty on this row, so the whole outer span belongs to the ring, as
        // at the top and bottom rows of an outline.
        if (!spanat(y, k1, il, ir)) {
            run[0] = ol;
            run[1] = orr;
            return 1;
        }
        int32_t n = 0;
        if (il > ol) {
            run[0] = ol;
            run[1] = il - 1;
            n = 1;
        }
        if (ir < orr) {
            // When no left run was found, n is 0, so the right run goes into run[0] and run[1].
            run[2 * n] = ir + 1;
            run[2 * n + 1] = orr;
            ++n;
        }
        return n;
    }

private:
    // The inset depends on the distance to the nearer of the top and bottom rows, so both ends of
    // the shape get the same corners. A square shape always answers 0.
    int32_t insetat(int32_t y) const {
        if (!rounded_)
            return 0;
        return roundinset(std::min(y - r_.top, r_.bottom - y), small_, zoom_);
    }

    trect r_;
    bool rounded_ = false;
    int32_t zoom_ = 1;
    int32_t small_ = 0;
};

// Whether the pixel at x, y glitters at a sparkle level of 0..20: a fixed
// hash of the position decides, so that repaints do not flicker.
bool glitters(int32_t x, int32_t y, int32_t level) {
    if (level <= 0)
        return false;
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The hash is compared modulo 1000 with level * 3, so level 20 lights roughly 60 of every 1000
    // positions and level 1 roughly 3.
    return static_cast<int32_t>(h % 1000) < level * 3;
}

// Reads "g50" / "g-50" into a signed amount; false for anything else.
bool readeffect(std::string_view effect, int32_t& amount) {
    // Either "g" or "G" is accepted. "g", "g-" and any non-digit answer false.
    if (effect.size() < 2 || (effect[0] != 'g' && effect[0] != 'G'))
        return false;
    size_t i = 1;
    bool negative = false;
    if (effect[i] == '-' || effect[i] == '+') {
        negative = effect[i] == '-';
        ++i;
    }
    if (i >= effect.size())
        return false;
    int32_t v = 0;
    for (; i < effect.size(); ++i) {
        if (effect[i] < '0' || effect[i] > '9')
            return false;
        // Capping at 1000 while reading keeps long digit runs from overflowing. The clamp below
        // then brings "g150" down to 100, and "g0" answers false.
        v = std::min(v * 10 + (effect[i] - '0'), 1000);
    }
    amount = std::clamp(negative ? -v : v, -100, 100);
    return amount != 0;
}

// Five coverage curves: 0 a hard cut at 128, 1 and 2 contrast raised threefold and 1.5-fold around
// the middle, 3 unchanged, and 4 a square-root curve that thickens faint edges. For example, in
// table 1 a coverage of 150 becomes 128 + 66 = 194.
std::array<std::array<uint8_t, 256>, 5> makefeathertables() {
    std::array<std::array<uint8_t, 256>, 5> t{};
    for (int32_t c = 0; c < 256; ++c) {
        t[0][c] = c >= 128 ? 255 : 0;
        t[1][c] = static_cast<uint8_t>(std::clamp(128 + 3 * (c - 128), 0, 255));
        t[2][c] = static_cast<uint8_t>(std::clamp(128 + (3 * (c - 128)) / 2, 0, 255));
        t[3][c] = static_cast<uint8_t>(c);
        t[4][c] = static_cast<uint8_t>(std::lround(255.0 * std::sqrt(c / 255.0)));
    }
    return t;
}

}  // namespace

// Sides under 3 get no rounding, and sides of 3 to 10 lose only the end pixels of the first and
// last rows. Zoom 1 uses the fixed profile 3, 2, 1, 1, 1. Larger zooms sample a circle at row
// centres: zoom 2 with a side of 40 gives radius 10, and row 0 gives dy = 9.5, sqrt(9.75) ≈ 3.12,
// so an inset of lround(6.88) = 7.
int32_t roundinset(int32_t edgerow, int32_t smallside, int32_t zoom) {
    if (smallside < 3 || edgerow < 0)
        return 0;
    if (smallside <= 10)
        return edgerow == 0 ? 1 : 0;
    if (zoom <= 1) {
        static constexpr int32_t corner[5] = {3, 2, 1, 1, 1};
        return edgerow < 5 ? corner[edgerow] : 0;
    }
    const int32_t radius = std::min(5 * std::min(zoom, 4), smallside / 2);
    if (edgerow >= radius)
        return 0;
    const double dy = radius - edgerow - 0.5;
    return static_cast<int32_t>(std::lround(radius - std::sqrt(static_cast<double>(radius) * radius - dy * dy)));
}

void fillrect(tbmp& bmp, const trect& clip, const trect& rectin, uint32_t colour, bool rounded, std::string_view effect,
              uint32_t colour2, int32_t zoom) {
    // The row range and clip test below rely on the rectangle's edges already being pulled into
    // the safe range.
    const trect rect = saferect(rectin);
    if (colour == unsetcolour || rect.isempty())
        return;
    const trect area = cliparea(bmp, clip);
    const int32_t y1 = std::max(rect.top, area.top);
    const int32_t y2 = std::min(rect.bottom, area.bottom);
    // The rectangle misses the clip area in rows or in columns, so nothing can be drawn.
    if (y1 > y2 || std::max(rect.left, area.left) > std::min(rect.right, area.right))
        return;

    const uint32_t base = colourtopixel(colour);
    int32_t amount = 0;
    const bool shaded = readeffect(effect, amount);
    uint32_t target = base;
    // Without a second colour, a positive amount shades towards white and a negative one towards
    // black, always downwards.
    if (shaded)
        target = colour2 != unsetcolour ? colourtopixel(colour2) : (amount > 0 ? whitepixel : 0);
    // Dividing by height - 1 lets the last row reach the full amount, and the floor of 1 keeps a
    // one-row fill from dividing by zero.
    const int64_t steps = std::max<int64_t>(rect.height() - 1, 1);
    const tshape shape(rect, rounded, zoom);

    // With a second colour the sign gives the direction: a negative amount
    // shades from the bottom row upwards.
    const bool upwards = shaded && amount < 0 && colour2 != unsetcolour;
    for (int32_t y = y1; y <= y2; ++y) {
        int32_t l, r;
        if (!shape.spanat(y, 0, l, r))
            continue;
        uint32_t pixel = base;
        if (shaded) {
            const int32_t row = upwards ? rect.bottom - y : y - rect.top;
            // For example, amount 50 and a height of 11 give steps 10, so row 10 gets t = 50 * 256
            // * 10 / 1000 = 128, which is halfway to the target.
            const int64_t t = std::abs(amount) * 256LL * row / (100 * steps);
            pixel = mixpixel(base, target, static_cast<int32_t>(t));
        }
        span(bmp, area, y, l, r, pixel);
    }
}

// The outline is as many pixels thick as the zoom (1 to 4). It is the ring between erosion 0 and
// erosion `rings`, so the corners keep that thickness.
void outline(tbmp& bmp, const trect& clip, const trect& rectin, uint32_t colour, bool rounded, int32_t zoom) {
    const trect rect = saferect(rectin);
    if (colour == unsetcolour || rect.isempty())
        return;
    const trect area = cliparea(bmp, clip);
    const uint32_t pixel = colourtopixel(colour);
    const tshape shape(rect, rounded, zoom);
    const int32_t rings = std::clamp(zoom, 1, 4);
    const int32_t y1 = std::max(rect.top, area.top);
    const int32_t y2 = std::min(rect.bottom, area.bottom);
    for (int32_t y = y1; y <= y2; ++y) {
        int32_t run[4];
        const int32_t n = shape.ringruns(y, 0, rings, run);
        for (int32_t i = 0; i < n; ++i)
            span(bmp, area, y, run[2 * i], run[2 * i + 1], pixel);
    }
}

// The fill comes first so that the outline is drawn over its border pixels. The fill gets no
// second colour, so a shade effect goes towards white or black.
void fillandoutline(tbmp& bmp, const trect& clip, const trect& rect, uint32_t fillcolour, uint32_t outlinecolour,
                    bool rounded, std::string_view effect, int32_t zoom) {
    fillrect(bmp, clip, rect, fillcolour, rounded, effect, unsetcolour, zoom);
    outline(bmp, clip, rect, outlinecolour, rounded, zoom);
}

// Each side takes its own colour, and unsetcolour leaves that side untouched. The top and bottom
// rows cover their whole span, so they win over the left and right sides at the corners.
void edges(tbmp& bmp, const trect& clip, const trect& rectin, uint32_t left, uint32_t top, uint32_t right,
           uint32_t bottom, bool rounded, int32_t zoom) {
    const trect rect = saferect(rectin);
    if (rect.isempty())
        return;
    const trect area = cliparea(bmp, clip);
    const tshape shape(rect, rounded, zoom);
    const int32_t y1 = std::max(rect.top, area.top);
    const int32_t y2 = std::min(rect.bottom, area.bottom);
    for (int32_t y = y1; y <= y2; ++y) {
        int32_t ol, orr;
        if (!shape.spanat(y, 0, ol, orr))
            continue;
        if (y == rect.top || y == rect.bottom) {
            const uint32_t c = y == rect.top ? top : bottom;
            if (c != unsetcolour)
                span(bmp, area, y, ol, orr, colourtopixel(c));
            continue;
        }
        int32_t il, ir;
        int32_t leftend, rightstart;
        // The side pixels are what lies outside erosion 1 on this row, which gives one pixel per
        // side even where a rounded corner cuts the row in.
        if (shape.spanat(y, 1, il, ir)) {
            leftend = il - 1;
            rightstart = ir + 1;
        } else {
            // Two pixels wide or less: split the row between the two sides.
            leftend = (ol + orr) / 2;
            rightstart = leftend + 1;
        }
        if (left != unsetcolour)
            span(bmp, area, y, ol, leftend, colourtopixel(left));
        if (right != unsetcolour)
            span(bmp, area, y, rightstart, orr, colourtopixel(right));
    }
}

void hline(tbmp& bmp, const trect& clip, int32_t left, int32_t right, int32_t y, uint32_t colour, bool dotted) {
    if (colour == unsetcolour)
        return;
    left = safe(left);
    right = safe(right);
    if (right < left)
        std::swap(left, right);
    const trect area = cliparea(bmp, clip);
    const uint32_t pixel = colourtopixel(colour);
    if (!dotted) {
        span(bmp, area, y, left, right, pixel);
        return;
    }
    if (y < area.top || y > area.bottom)
        return;
    const int32_t x1 = std::max(left, area.left);
    const int32_t x2 = std::min(right, area.right);
    uint32_t* row = bmp.row(y);
    // The start is moved so that x + y is even, the same rule vline uses, so dotted horizontal and
    // vertical lines fall on one checkerboard and meet cleanly. A row outside the area was already
    // rejected above.
    for (int32_t x = x1 + ((x1 + y) & 1); x <= x2; x += 2)
        row[x] = pixel;
}

void vline(tbmp& bmp, const trect& clip, int32_t x, int32_t top, int32_t bottom, uint32_t colour, bool dotted) {
    if (colour == unsetcolour)
        return;
    top = safe(top);
    bottom = safe(bottom);
    if (bottom < top)
        std::swap(top, bottom);
    const trect area = cliparea(bmp, clip);
    // A column outside the clip area can draw nothing, so it is rejected before any row is
    // visited.
    if (x < area.left || x > area.right)
        return;
    const uint32_t pixel = colourtopixel(colour);
    const int32_t y1 = std::max(top, area.top);
    const int32_t y2 = std::min(bottom, area.bottom);
    for (int32_t y = y1; y <= y2; ++y) {
        if (!dotted || ((x + y) & 1) == 0)
            bmp.row(y)[x] = pixel;
    }
}

void band(tbmp& bmp, const trect& clip, const trect& rectin, uint32_t colour, bool rounded, int32_t width,
          uint32_t colour2, uint32_t colour3, const tbasicimage* texture, int32_t sparkle, int32_t zoom) {
    const trect rect = saferect(rectin);
    if (colour == unsetcolour || rect.isempty() || width < 1)
        return;
    const trect area = cliparea(bmp, clip);
    const int32_t y1 = std::max(rect.top, area.top);
    const int32_t y2 = std::min(rect.bottom, area.bottom);
    if (y1 > y2)
        return;
    // The band can be no wider than half the smaller side, rounded up, so the rings never pass
    // each other in the middle.
    width = std::min(width, (std::min(rect.width(), rect.height()) + 1) / 2);
    const uint32_t outer = colourtopixel(colour);
    const uint32_t inner = colour2 != unsetcolour ? colourtopixel(colour2) : outer;
    const uint32_t dark = colour3 != unsetcolour ? colourtopixel(colour3) : 0;
    std::vector<uint32_t> ringpixel(static_cast<size_t>(width));
    for (int32_t k = 0; k < width; ++k)
        ringpixel[k] = width > 1 ? mixpixel(outer, inner, k * 256 / (width - 1)) : outer;
    sparkle = std::clamp(sparkle, 0, 20);
    // Runs are filled whole unless a texture or sparkle has to decide pixel by pixel.
    const bool perpixel = texture != nullptr || sparkle > 0;
    const tshape shape(rect, rounded, zoom);

    for (int32_t y = y1; y <= y2; ++y) {
        for (int32_t k = 0; k < width; ++k) {
            int32_t run[4];
            const int32_t n = shape.ringruns(y, k, k + 1, run);
            for (int32_t i = 0; i < n; ++i) {
                if (!perpixel) {
                    span(bmp, area, y, run[2 * i], run[2 * i + 1], ringpixel[k]);
                    continue;
                }
                const int32_t x1 = std::max(run[2 * i], area.left);
                const int32_t x2 = std::min(run[2 * i + 1], area.right);
                uint32_t* row = bmp.row(y);
                for (int32_t x = x1; x <= x2; ++x) {
                    uint32_t p = ringpixel[k];
                    if (texture != nullptr) {
                        // The texture is indexed by bitmap coordinates, so it tiles from the
                        // bitmap's origin and not from the band's corner.
                        const uint32_t t = texture->pixel(x % texture->width(), y % texture->height());
                        // The luminance weights 77, 150 and 29 add up to 256. A white texture
                        // pixel leaves the ring colour as it is, and a black one gives the dark
                        // colour, or black when colour3 is unset.
                        const uint32_t light = (((t >> 16) & 255) * 77 + ((t >> 8) & 255) * 150 + (t & 255) * 29) >> 8;
                        p = mixpixel(p, dark, static_cast<int32_t>((255 - light) * 256 / 255));
                    }
                    // Sparkle is applied after the texture, moving 150 of 256 parts towards white.
                    if (glitters(x, y, sparkle))
                        p = mixpixel(p, whitepixel, 150);
                    row[x] = p;
                }
            }
        }
    }
}

// Unlike band, this brightens what is already on the bitmap and draws no colour of its own.
void sparkle(tbmp& bmp, const trect& clip, const trect& rectin, int32_t level) {
    const trect rect = saferect(rectin);
    level = std::clamp(level, 0, 20);
    if (rect.isempty() || level == 0)
        return;
    const trect area = cliparea(bmp, clip);
    const int32_t x1 = std::max(rect.left, area.left);
    const int32_t x2 = std::min(rect.right, area.right);
    for (int32_t y = std::max(rect.top, area.top); y <= std::min(rect.bottom, area.bottom); ++y) {
        uint32_t* row = bmp.row(y);
        for (int32_t x = x1; x <= x2; ++x) {
            if (glitters(x, y, level))
                row[x] = mixpixel(row[x], whitepixel, 150);
        }
    }
}

uint8_t featherink(int32_t feather, uint8_t coverage) {
    static const std::array<std::array<uint8_t, 256>, 5> tables = makefeathertables();
    // The table set is built once on first use. Feathers outside 0..4 are held to the nearest end.
    return tables[std::clamp(feather, 0, 4)][coverage];
}

void drawmask(tbmp& bmp, const trect& clip, int32_t x, int32_t y, const uint8_t* mask, int32_t width, int32_t height,
              int32_t maskstride, uint32_t colour, int32_t alpha) {
    if (colour == unsetcolour || mask == nullptr || width < 1 || height < 1 || alpha <= 0)
        return;
    alpha = std::min(alpha, 255);
    x = safe(x);
    y = safe(y);
    // The area is the clip cut to the bitmap and to the mask's own rectangle, so the mask offsets
    // px - x and py - y below stay within width and height.
    const trect area = intersectrect(cliparea(bmp, clip), trect{x, y, x + width - 1, y + height - 1});
    if (area.isempty())
        return;
    const uint32_t ink = colourtopixel(colour);
    for (int32_t py = area.top; py <= area.bottom; ++py) {
        const uint8_t* m = mask + static_cast<size_t>(py - y) * maskstride;
        uint32_t* row = bmp.row(py);
        for (int32_t px = area.left; px <= area.right; ++px) {
            uint32_t a = m[px - x];
            if (a == 0)
                continue;
            // The overall alpha scales each coverage value. Only a fully covered pixel at full
            // alpha is written as the ink without blending.
            if (alpha < 255)
                a = (a * static_cast<uint32_t>(alpha) + 127) / 255;
            row[px] = a >= 255 ? ink : blendpixel(row[px], ink, a);
        }
    }
}

bool drawtext(tbmp& bmp, const trect& clip, const trect& rect, int32_t x, int32_t y, const tfont& font,
              int32_t feather, const std::string& text, uint32_t colour) {
    // Empty text and an unset colour draw nothing but still count as success. False is answered
    // only when the font has no handle or rendering fails.
    if (text.empty() || colour == unsetcolour)
        return true;
    const int32_t handle = font.handle();
    if (handle == 0)
        return false;
    std::vector<uint8_t> mask;
    int32_t w = 0, h = 0;
    if (!platformrendertext(handle, text, mask, w, h))
        return false;
    if (w < 1 || h < 1 || mask.size() < static_cast<size_t>(w) * static_cast<size_t>(h))
        return true;
    // The feather curve reshapes the coverage in place, and the text is then clipped to both the
    // clip and `rect`.
    for (uint8_t& c : mask)
        c = featherink(feather, c);
    drawmask(bmp, intersectrect(clip, rect), x, y, mask.data(), w, h, w, colour);
    return true;
}

void drawimage(tbmp& bmp, const trect& clip, const trect& rectin, const tbasicimage& image, int32_t cell,
               uint32_t recolour1, uint32_t recolour2) {
    const trect rect = saferect(rectin);
    if (rect.isempty())
        return;
    const trect area = intersectrect(cliparea(bmp, clip), rect);
    if (area.isempty())
        return;
    int32_t sx0 = 0;
    int32_t sw = image.width();
    // A valid cell picks its column strip of the image, held so that the strip never runs past the
    // right edge. Any other cell uses the whole image.
    if (cell >= 0 && cell < image.animation.cellcount) {
        sw = image.cellwidth();
        sx0 = std::min(cell * sw, image.width() - sw);
    }
    const int32_t sh = image.height();
    const int64_t dw = rect.width();
    const int64_t dh = rect.height();

    const bool keyed = image.animation.transparent;
    // When the image is keyed, every pixel with the colour of its top-left pixel is left
    // transparent.
    const uint32_t key = image.pixel(0, 0);
    const bool recolour = image.animation.recolour && (recolour1 != unsetcolour || recolour2 != unsetcolour);
    const uint32_t pixel1 = colourtopixel(recolour1);
    const uint32_t pixel2 = colourtopixel(recolour2);

    // Nearest neighbour with the sample taken at each target pixel's centre,
    // so that whole-number enlargements repeat every source pixel equally.
    std::vector<int32_t> column(static_cast<size_t>(area.width()));
    for (int32_t x = area.left; x <= area.right; ++x)
        column[x - area.left] = sx0 + static_cast<int32_t>(((2 * (x - rect.left) + 1) * static_cast<int64_t>(sw)) / (2 * dw));
    std::vector<uint32_t> source(static_cast<size_t>(sw));
    int32_t loaded = -1;

    for (int32_t y = area.top; y <= area.bottom; ++y) {
        const int32_t sy = static_cast<int32_t>(((2 * (y - rect.top) + 1) * static_cast<int64_t>(sh)) / (2 * dh));
        // One source row is cached and only reread when the sample row changes, so an enlargement
        // reads each source row once.
        if (sy != loaded) {
            for (int32_t i = 0; i < sw; ++i)
                source[i] = image.pixel(sx0 + i, sy);
            loaded = sy;
        }
        uint32_t* row = bmp.row(y);
        for (int32_t x = area.left; x <= area.right; ++x) {
            uint32_t p = source[column[x - area.left] - sx0];
            if (keyed && p == key)
                continue;
            // Recolouring replaces the pixel values 0 and 1 with the two given colours. An unset
            // colour leaves its value unchanged.
            if (recolour) {
                if (p == 0 && recolour1 != unsetcolour)
                    p = pixel1;
                else if (p == 1 && recolour2 != unsetcolour)
                    p = pixel2;
            }
            row[x] = p;
        }
    }
}
