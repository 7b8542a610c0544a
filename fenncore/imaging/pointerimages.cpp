#include "fenncore/imaging/pointerimages.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

uint32_t tpointerimage::pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height || bgra.size() < static_cast<size_t>(width) * height * 4u) return 0;
    const uint8_t* p = &bgra[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4u];
    return (static_cast<uint32_t>(p[3]) << 24) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

namespace {

struct tschemecolour {
    const char* name;
    uint32_t fill;
};

// Each colour is chosen to read as its name at pointer size, not as the
// pure value of the name: pure navy is near black on most screens, so it is
// lifted a little.
constexpr tschemecolour schemecolours[] = {
    {"orange", 0xFF8C1A}, {"pink", 0xFF6EB4}, {"yellow", 0xFFD81A}, {"purple", 0x8030C0}, {"navy", 0x0B2080},
    {"green", 0x22B14C},  {"grey", 0x8C8C8C}, {"black", 0x141414},  {"white", 0xFFFFFF},
};

// ---- outlines ---------------------------------------------------------------------

// Shapes are designed on a 32 x 32 grid (x right, y down) and scaled to the
// picture; the outer two units stay free for the outline.
constexpr double grid = 32.0;

struct tpoint {
    double x;
    double y;
};

using tcontour = std::vector<tpoint>;

struct tshape {
    std::vector<tcontour> fill;      // the body, as a union of contours
    std::vector<tcontour> details;   // lines inside the body, in the outline colour
    tpoint hot{16, 16};
};

// A stadium around the segment a..b: both ends rounded with radius r.
tcontour capsule(tpoint a, tpoint b, double r) {
    const double angle = std::atan2(b.y - a.y, b.x - a.x);
    tcontour c;
    constexpr int steps = 12;
    for (int i = 0; i <= steps; ++i) {
        const double t = angle - std::numbers::pi / 2 + std::numbers::pi * i / steps;
        c.push_back({b.x + r * std::cos(t), b.y + r * std::sin(t)});
    }
    for (int i = 0; i <= steps; ++i) {
        const double t = angle + std::numbers::pi / 2 + std::numbers::pi * i / steps;
        c.push_back({a.x + r * std::cos(t), a.y + r * std::sin(t)});
    }
    return c;
}

// A rectangle from (x0, y0) to (x1, y1) with corners of radius r.
tcontour roundrect(double x0, double y0, double x1, double y1, double r) {
    r = std::min({r, (x1 - x0) / 2, (y1 - y0) / 2});
    tcontour c;
    const tpoint centres[] = {{x1 - r, y0 + r}, {x1 - r, y1 - r}, {x0 + r, y1 - r}, {x0 + r, y0 + r}};
    constexpr int steps = 6;
    for (int corner = 0; corner < 4; ++corner) {
        for (int i = 0; i <= steps; ++i) {
            const double t = std::numbers::pi * (-0.5 + 0.5 * corner) + std::numbers::pi / 2 * i / steps;
            c.push_back({centres[corner].x + r * std::cos(t), centres[corner].y + r * std::sin(t)});
        }
    }
    return c;
}

tcontour rotated(const tcontour& c, double degrees) {
    const double t = degrees * std::numbers::pi / 180.0;
    tcontour out;
    for (const tpoint& p : c) {
        const double dx = p.x - 16;
        const double dy = p.y - 16;
        out.push_back({16 + dx * std::cos(t) - dy * std::sin(t), 16 + dx * std::sin(t) + dy * std::cos(t)});
    }
    return out;
}

// A two-headed arrow from left to right through the middle: tips `reach`
// from the centre, heads `head` long and `half` wide either side, a shaft
// `shaft` wide either side.
tcontour doublearrow(double reach, double head = 6.5, double half = 6.5, double shaft = 2.2) {
    const double tip = 16 - reach;
    const double end = 16 + reach;
    return {{tip, 16},          {tip + head, 16 - half}, {tip + head, 16 - shaft}, {end - head, 16 - shaft},
            {end - head, 16 - half}, {end, 16},          {end - head, 16 + half},  {end - head, 16 + shaft},
            {tip + head, 16 + shaft}, {tip + head, 16 + half}};
}

tshape shapeof(tplatformpointer shape) {
    tshape s;
    switch (shape) {
    case tplatformpointer::arrow:
        s.fill.push_back({{3, 2}, {3, 24.5}, {8.2, 19.6}, {11.6, 27.6}, {15.4, 26}, {12, 18.2}, {19, 18.2}});
        s.hot = {3, 2};
        break;
    case tplatformpointer::hand:
        s.fill.push_back(capsule({13, 4}, {13, 18}, 2.2));
        s.fill.push_back(capsule({17.4, 12}, {17.4, 19}, 2.1));
        s.fill.push_back(capsule({21.7, 13}, {21.7, 20}, 2.1));
        s.fill.push_back(capsule({25.8, 15}, {25.8, 21}, 1.9));
        s.fill.push_back(roundrect(10.8, 16, 27.7, 29.5, 4.5));
        s.fill.push_back(capsule({6.5, 16.5}, {11.5, 24}, 2.2));
        s.details.push_back(capsule({15.2, 11.5}, {15.2, 18.5}, 0.35));
        s.details.push_back(capsule({19.55, 13}, {19.55, 19}, 0.35));
        s.details.push_back(capsule({23.8, 15}, {23.8, 20}, 0.35));
        s.hot = {13, 2};
        break;
    case tplatformpointer::ibeam:
        s.fill.push_back(roundrect(14.8, 5, 17.2, 27, 0.5));
        s.fill.push_back(roundrect(10.5, 3.5, 21.5, 6.3, 1.2));
        s.fill.push_back(roundrect(10.5, 25.7, 21.5, 28.5, 1.2));
        s.fill.push_back(roundrect(12.5, 14.9, 19.5, 17.1, 0.5));
        break;
    case tplatformpointer::wait:
        s.fill.push_back(roundrect(7.5, 2.5, 24.5, 6, 1.3));
        s.fill.push_back(roundrect(7.5, 26, 24.5, 29.5, 1.3));
        s.fill.push_back({{9.5, 5},  {22.5, 5},  {22.5, 9}, {17.6, 16}, {22.5, 23}, {22.5, 27},
                          {9.5, 27}, {9.5, 23}, {14.4, 16}, {9.5, 9}});
        s.details.push_back({{12.2, 9.2}, {19.8, 9.2}, {16, 14.2}});
        s.details.push_back({{11.8, 24.6}, {20.2, 24.6}, {16, 19.8}});
        break;
    case tplatformpointer::sizewe: s.fill.push_back(doublearrow(13)); break;
    case tplatformpointer::sizens: s.fill.push_back(rotated(doublearrow(13), 90)); break;
    case tplatformpointer::sizenwse: s.fill.push_back(rotated(doublearrow(12.5), 45)); break;
    case tplatformpointer::sizenesw: s.fill.push_back(rotated(doublearrow(12.5), -45)); break;
    case tplatformpointer::sizeall:
        // Narrower heads than the two-way arrows, so that the four stay
        // apart instead of closing into a diamond.
        s.fill.push_back(doublearrow(14, 5.5, 5, 2.2));
        s.fill.push_back(rotated(doublearrow(14, 5.5, 5, 2.2), 90));
        break;
    }
    return s;
}

// ---- coverage ---------------------------------------------------------------------

// How much of each pixel the union of the contours covers, 0..1. Each pixel
// row is cut into sub-rows; on each the spans inside the shape (non-zero
// winding) are added with their exact horizontal extent, so vertical edges
// are as smooth as horizontal ones at this sub-row count.
std::vector<float> coverage(const std::vector<tcontour>& contours, int32_t size, double scale) {
    std::vector<float> cov(static_cast<size_t>(size) * static_cast<size_t>(size), 0.0f);
    struct tedge {
        double x0, y0, x1, y1;
        int winding;
    };
    std::vector<tedge> edges;
    for (const tcontour& c : contours) {
        if (c.size() < 3) continue;
        // Every contour goes the same way round, so that overlaps add up
        // instead of cancelling.
        double area = 0;
        for (size_t i = 0; i < c.size(); ++i) {
            const tpoint& a = c[i];
            const tpoint& b = c[(i + 1) % c.size()];
            area += a.x * b.y - b.x * a.y;
        }
        const int turn = area >= 0 ? 1 : -1;
        for (size_t i = 0; i < c.size(); ++i) {
            const tpoint& a = c[i];
            const tpoint& b = c[(i + 1) % c.size()];
            if (a.y == b.y) continue;
            const int dir = (b.y > a.y ? 1 : -1) * turn;
            edges.push_back({a.x * scale, a.y * scale, b.x * scale, b.y * scale, dir});
        }
    }
    constexpr int subrows = 16;
    std::vector<std::pair<double, int>> crossings;
    for (int32_t y = 0; y < size; ++y) {
        float* row = &cov[static_cast<size_t>(y) * static_cast<size_t>(size)];
        for (int k = 0; k < subrows; ++k) {
            const double sy = y + (k + 0.5) / subrows;
            crossings.clear();
            for (const tedge& e : edges) {
                const double lo = std::min(e.y0, e.y1);
                const double hi = std::max(e.y0, e.y1);
                if (sy < lo || sy >= hi) continue;
                crossings.emplace_back(e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.winding);
            }
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (size_t i = 0; i + 1 < crossings.size(); ++i) {
                winding += crossings[i].second;
                if (winding == 0) continue;
                const double xa = std::clamp(crossings[i].first, 0.0, static_cast<double>(size));
                const double xb = std::clamp(crossings[i + 1].first, 0.0, static_cast<double>(size));
                if (xb <= xa) continue;
                const int32_t ia = static_cast<int32_t>(xa);
                const int32_t ib = static_cast<int32_t>(xb);
                const float w = 1.0f / subrows;
                if (ia == ib) {
                    if (ia < size) row[ia] += static_cast<float>(xb - xa) * w;
                    continue;
                }
                row[ia] += static_cast<float>(ia + 1 - xa) * w;
                for (int32_t x = ia + 1; x < ib; ++x) row[x] += w;
                if (ib < size) row[ib] += static_cast<float>(xb - ib) * w;
            }
        }
    }
    for (float& c : cov) c = std::clamp(c, 0.0f, 1.0f);
    return cov;
}

// The coverage grown by `radius` pixels in every direction, with a soft
// last pixel: what the outline covers together with the body.
std::vector<float> grown(const std::vector<float>& cov, int32_t size, double radius) {
    struct tweight {
        int32_t dx;
        int32_t dy;
        float weight;
    };
    std::vector<tweight> kernel;
    const int32_t reach = static_cast<int32_t>(std::ceil(radius)) + 1;
    for (int32_t dy = -reach; dy <= reach; ++dy) {
        for (int32_t dx = -reach; dx <= reach; ++dx) {
            const double weight = std::clamp(radius + 1.0 - std::hypot(dx, dy), 0.0, 1.0);
            if (weight > 0) kernel.push_back({dx, dy, static_cast<float>(weight)});
        }
    }
    std::vector<float> out(cov.size(), 0.0f);
    for (int32_t y = 0; y < size; ++y) {
        for (int32_t x = 0; x < size; ++x) {
            float best = 0;
            for (const tweight& k : kernel) {
                const int32_t qx = x + k.dx;
                const int32_t qy = y + k.dy;
                if (qx < 0 || qy < 0 || qx >= size || qy >= size) continue;
                const size_t at = static_cast<size_t>(qy) * static_cast<size_t>(size) + static_cast<size_t>(qx);
                best = std::max(best, cov[at] * k.weight);
            }
            out[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] = best;
        }
    }
    return out;
}

double linear(uint32_t channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(uint32_t rgb) {
    return 0.2126 * linear((rgb >> 16) & 0xFF) + 0.7152 * linear((rgb >> 8) & 0xFF) + 0.0722 * linear(rgb & 0xFF);
}

uint8_t byteof(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

bool pointerschemecolour(const std::string& scheme, uint32_t& fill) {
    std::string name = scheme;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const tschemecolour& s : schemecolours) {
        if (name == s.name) {
            fill = s.fill;
            return true;
        }
    }
    return false;
}

uint32_t pointeroutlinecolour(uint32_t fill) {
    // The contrast ratio of the fill against black and against white.
    const double l = luminance(fill);
    const double againstblack = (l + 0.05) / 0.05;
    const double againstwhite = 1.05 / (l + 0.05);
    return againstblack >= againstwhite ? 0x000000 : 0xFFFFFF;
}

tpointerimage drawpointer(tplatformpointer shape, uint32_t fill, int32_t size) {
    size = std::clamp(size, smallestpointersize, largestpointersize);
    const double scale = size / grid;
    const tshape s = shapeof(shape);
    const std::vector<float> body = coverage(s.fill, size, scale);
    const std::vector<float> ring = grown(body, size, std::clamp(size / 24.0, 1.0, 2.0));
    const std::vector<float> lines = s.details.empty() ? std::vector<float>() : coverage(s.details, size, scale);
    const uint32_t edge = pointeroutlinecolour(fill);

    tpointerimage image;
    image.width = size;
    image.height = size;
    image.bgra.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u, 0);
    for (size_t i = 0; i < body.size(); ++i) {
        const double alpha = ring[i];
        if (alpha <= 0) continue;
        // The part of the pixel in the fill colour; the rest of what it
        // covers is outline.
        const double inner = body[i] * (lines.empty() ? 1.0 : 1.0 - lines[i]);
        const double f = inner / alpha;
        uint8_t* p = &image.bgra[i * 4];
        for (int channel = 0; channel < 3; ++channel) {
            const uint32_t shift = 8u * static_cast<uint32_t>(channel);
            p[channel] = byteof(f * ((fill >> shift) & 0xFF) + (1 - f) * ((edge >> shift) & 0xFF));
        }
        p[3] = byteof(alpha * 255);
    }
    image.hotx = std::clamp(static_cast<int32_t>(std::lround(s.hot.x * scale)), 0, size - 1);
    image.hoty = std::clamp(static_cast<int32_t>(std::lround(s.hot.y * scale)), 0, size - 1);
    return image;
}

tpointerimage scalepointer(const tpointerimage& image, int32_t size) {
    size = std::clamp(size, smallestpointersize, largestpointersize);
    if (image.empty() || image.bgra.size() < static_cast<size_t>(image.width) * image.height * 4u) return {};
    const double factor = static_cast<double>(size) / std::max(image.width, image.height);
    tpointerimage out;
    out.width = std::clamp(static_cast<int32_t>(std::lround(image.width * factor)), 1, size);
    out.height = std::clamp(static_cast<int32_t>(std::lround(image.height * factor)), 1, size);
    out.bgra.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4u, 0);
    const double fx = static_cast<double>(image.width) / out.width;
    const double fy = static_cast<double>(image.height) / out.height;
    // Each target pixel averages the source area under it (weighted by how
    // much of each source pixel lies inside), which both shrinks without
    // losing thin lines and enlarges as plain blocks.
    for (int32_t y = 0; y < out.height; ++y) {
        const double y0 = y * fy;
        const double y1 = (y + 1) * fy;
        for (int32_t x = 0; x < out.width; ++x) {
            const double x0 = x * fx;
            const double x1 = (x + 1) * fx;
            double sum[4] = {0, 0, 0, 0};
            double area = 0;
            for (int32_t sy = static_cast<int32_t>(y0); sy < image.height && sy < y1; ++sy) {
                const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
                for (int32_t sx = static_cast<int32_t>(x0); sx < image.width && sx < x1; ++sx) {
                    const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
                    if (w <= 0) continue;
                    const uint8_t* p = &image.bgra[(static_cast<size_t>(sy) * image.width + sx) * 4u];
                    const double a = p[3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += w * a * p[c];
                    sum[3] += w * a;
                    area += w;
                }
            }
            uint8_t* q = &out.bgra[(static_cast<size_t>(y) * out.width + x) * 4u];
            if (area <= 0 || sum[3] <= 0) continue;
            for (int c = 0; c < 3; ++c) q[c] = byteof(sum[c] / sum[3]);
            q[3] = byteof(255 * sum[3] / area);
        }
    }
    out.hotx = std::clamp(static_cast<int32_t>(image.hotx * factor), 0, out.width - 1);
    out.hoty = std::clamp(static_cast<int32_t>(image.hoty * factor), 0, out.height - 1);
    return out;
}
