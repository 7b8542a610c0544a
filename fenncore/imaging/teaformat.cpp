/*
 * Encodes images as TEA run-length pictures and decodes them onto images or bitmaps. teainfo
 * parses and checks the header. teawrite walks the pixels through eachpixel and batches four-byte
 * runs through trunwriter before appending them to the lent buffer. Both teadraw overloads wrap
 * their target in a small sink and hand it to drawruns. drawruns works out which picture rows and
 * columns can reach the clipped target, walks the runs once, and asks the sink to fill horizontal
 * spans.
 */
#include "fenncore/imaging/teaformat.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/data/tstr8lease.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/tbmp.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Reads a little-endian 32-bit value; assembling it unsigned avoids shifting into the sign bit,
// and the final cast gives back the signed value.
int32_t int4at(const uint8_t* p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

// Stores v little-endian, the inverse of int4at.
void putint4(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}

// The runs are gathered here and appended to the buffer a block at a time,
// so a large picture does not grow the buffer four bytes at a go.
class trunwriter {
public:
    explicit trunwriter(tstr8& out) : out(out) {}

    bool add(uint32_t rgb, int32_t count) {
        uint8_t* p = block + used;
        p[0] = static_cast<uint8_t>(rgb >> 16);
        p[1] = static_cast<uint8_t>(rgb >> 8);
        p[2] = static_cast<uint8_t>(rgb);
        p[3] = static_cast<uint8_t>(count);
        used += 4;
        // Each add writes one four-byte run; once the 64 KiB block fills (16384 runs) it is
        // appended in one addmem. False means that append failed, and callers end with flush to
        // append the last partial block.
        return used < sizeof block || flush();
    }
    bool flush() {
        const bool ok = out.addmem(block, static_cast<int32_t>(used));
        // used resets even on failure, so the same runs are never appended twice.
        used = 0;
        return ok;
    }

private:
    tstr8& out;
    uint8_t block[64 * 1024];
    size_t used = 0;
};

// The pixel colours of one row as 0x00RRGGBB, by the image's depth.
template <typename F>
void eachpixel(const tbasicimage& image, int32_t y, F&& f) {
    const uint8_t* p = image.row(y);
    const int32_t w = image.width();
    switch (image.bits()) {
    case 8:
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = p[x];
            f((v << 16) | (v << 8) | v);
        }
        break;
    case 24:
        for (int32_t x = 0; x < w; ++x, p += 3)
            f((static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0]);
        break;
    // 24-bit pixels are stored blue, green, red; any other depth, 32 included, is read as four
    // bytes a pixel with the fourth ignored.
    default:
        for (int32_t x = 0; x < w; ++x, p += 4)
            f((static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0]);
        break;
    }
}

// Targets of teadraw: pixels x0..x1 of row y set to 0x00RRGGBB, all of
// which the caller has checked lie inside.
struct timagesink {
    tbasicimage& image;
    int32_t width() const { return image.width(); }
    int32_t height() const { return image.height(); }
    void fill(int32_t y, int32_t x0, int32_t x1, uint32_t rgb) {
        uint8_t* p = image.row(y);
        const auto b = static_cast<uint8_t>(rgb);
        const auto g = static_cast<uint8_t>(rgb >> 8);
        const auto r = static_cast<uint8_t>(rgb >> 16);
        switch (image.bits()) {
        case 24:
            for (uint8_t* q = p + 3 * x0; q <= p + 3 * x1; q += 3) {
                q[0] = b;
                q[1] = g;
                q[2] = r;
            }
            break;
        case 32:
            for (uint8_t* q = p + 4 * x0; q <= p + 4 * x1; q += 4) {
                q[0] = b;
                q[1] = g;
                q[2] = r;
                q[3] = 255;
            }
            break;
        // Other depths are written one pixel at a time through setpixel.
        default:
            for (int32_t x = x0; x <= x1; ++x) image.setpixel(x, y, rgb);
            break;
        }
    }
};

struct tbmpsink {
    tbmp& bmp;
    int32_t width() const { return bmp.width(); }
    int32_t height() const { return bmp.height(); }
    void fill(int32_t y, int32_t x0, int32_t x1, uint32_t rgb) {
        uint32_t* row = bmp.row(y);
        // x1 is inclusive, hence the end of x1 + 1 for std::fill.
        std::fill(row + x0, row + x1 + 1, rgb);
    }
};

uint32_t runcolour(const uint8_t* run) {
    return (static_cast<uint32_t>(run[0]) << 16) | (static_cast<uint32_t>(run[1]) << 8) | run[2];
}

template <typename Sink>
bool drawruns(const uint8_t* data, size_t size, Sink sink, const teadrawoptions& o) {
    teaheader h;
    if (!teainfo(data, size, h)) return false;
    const int64_t scale = std::clamp(o.scale, 1, 4);
    const int64_t w = h.width;

    // The target pixels that may be written, and from them the picture rows
    // and columns that can land there. Everything is worked out in 64 bits:
    // a hostile header may claim 2^31 - 1 pixels each way.
    const trect area = intersectrect(o.clip, trect{0, 0, sink.width() - 1, sink.height() - 1});
    // An empty clip draws nothing, yet the answer is still true because the header was valid.
    if (area.isempty()) return true;
    // Division rounding toward minus infinity, for target positions left of or above the picture's
    // origin: floordiv(-5, 2) is -3, where plain division gives -2.
    const auto floordiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // This is the picture row whose scaled band holds area.top. With area.top 0, o.y -7 and scale
    // 2, floordiv(7, 2) is 3, and row 3 covers target rows -1 and 0.
    const int64_t firstrow = std::max<int64_t>(0, floordiv(int64_t{area.top} - o.y, scale));
    int64_t lastrow = std::min<int64_t>(h.height - 1, floordiv(int64_t{area.bottom} - o.y, scale));
    if (o.rows >= 0) lastrow = std::min<int64_t>(lastrow, int64_t{o.rows} - 1);
    const int64_t firstcol = std::max<int64_t>(0, floordiv(int64_t{area.left} - o.x, scale));
    const int64_t lastcol = std::min<int64_t>(w - 1, floordiv(int64_t{area.right} - o.x, scale));
    if (lastrow < firstrow || lastcol < firstcol) return true;

    const uint8_t* run = data + h.headersize;
    const uint8_t* const end = data + size;
    // The key is the first run's colour, read before any run is skipped, so it holds even when
    // that run lies above the visible rows.
    const bool keyed = h.transparent && o.transparency && end - run >= 4;
    const uint32_t key = keyed ? runcolour(run) : 0;
    // Markers are swapped only when at least one colour is set; an unset one keeps its marker
    // because the defaults 0x000000 and 0x000001 are the markers themselves.
    const bool recolour = h.recolour && (o.recolour1 != unsetcolour || o.recolour2 != unsetcolour);
    const uint32_t colour1 = o.recolour1 != unsetcolour ? colourtopixel(o.recolour1) : 0x000000;
    const uint32_t colour2 = o.recolour2 != unsetcolour ? colourtopixel(o.recolour2) : 0x000001;

    // Pixel positions count along the rows: y * width + x.
    const int64_t from = firstrow * w;
    // Runs are walked only until stop, one past the last wanted row; later runs are never read.
    const int64_t stop = (lastrow + 1) * w;
    int64_t at = 0;
    for (; end - run >= 4 && at < stop; run += 4) {
        const int64_t count = run[3];
        // Runs wholly before the first visible row only advance the position; a count of 0
        // advances nothing.
        if (at + count <= from) {
            at += count;
            continue;
        }
        uint32_t rgb = runcolour(run);
        // The key is compared with the stored colour, before recolouring, and a keyed run still
        // advances the position.
        const bool placed = !keyed || rgb != key;
        if (placed && recolour) {
            if (rgb == 0x000000) rgb = colour1;
            else if (rgb == 0x000001) rgb = colour2;
        }
        const int64_t first = std::max(at, from);
        const int64_t last = std::min(at + count, stop);
        at += count;
        if (!placed) continue;
        // Piece by piece along the rows the run covers: the picture columns
        // that can show, and the target pixels they cover.
        for (int64_t p = first; p < last;) {
            const int64_t py = p / w;
            const int64_t px = p - py * w;
            const int64_t rowend = std::min(last, (py + 1) * w);
            const int64_t c0 = std::max(px, firstcol);
            // With width 10, a run over positions 8..13 splits into columns 8..9 of one row and
            // 0..3 of the next, each then clipped to the visible columns.
            const int64_t c1 = std::min(px + (rowend - p) - 1, lastcol);
            p = rowend;
            if (c0 > c1) continue;
            const int64_t x0 = std::max<int64_t>(o.x + c0 * scale, area.left);
            // Each picture column covers scale target columns: with o.x 5, scale 2 and columns
            // 1..3, that is target columns 7 to 12 before clipping.
            const int64_t x1 = std::min<int64_t>(o.x + c1 * scale + scale - 1, area.right);
            if (x0 > x1) continue;
            // The span is repeated on each of the picture row's scale target rows, skipping those
            // outside the clip.
            for (int64_t j = 0; j < scale; ++j) {
                const int64_t ty = o.y + py * scale + j;
                if (ty >= area.top && ty <= area.bottom)
                    sink.fill(static_cast<int32_t>(ty), static_cast<int32_t>(x0), static_cast<int32_t>(x1), rgb);
            }
        }
    }
    return true;
}

} // namespace

bool teamagic(const uint8_t* data, size_t size) {
    // Checks the magic only; teainfo applies the size and dimension rules.
    return data != nullptr && size >= 5 &&
           (std::memcmp(data, "TEA1#", 5) == 0 || std::memcmp(data, "TEA2#", 5) == 0);
}

bool teainfo(const uint8_t* data, size_t size, teaheader& header) {
    header = teaheader{};
    // header is reset first, so every false answer leaves it empty.
    if (data == nullptr || size < static_cast<size_t>(teaheader1)) return false;
    teaheader h;
    if (std::memcmp(data, "TEA1#", 5) == 0) {
        h.version = 1;
        h.headersize = teaheader1;
        h.width = int4at(data + 5);
        h.height = int4at(data + 9);
    } else if (std::memcmp(data, "TEA2#", 5) == 0) {
        // Version 2 needs its 27-byte header plus at least one more byte.
        if (size < static_cast<size_t>(teaheader2) + 1) return false;
        h.version = 2;
        h.headersize = teaheader2;
        h.transparent = data[5] != 0;
        h.recolour = data[6] != 0;
        h.carried1 = int4at(data + 11);
        h.carried2 = int4at(data + 15);
        h.width = int4at(data + 19);
        h.height = int4at(data + 23);
    } else {
        return false;
    }
    if (h.width < 1 || h.height < 1) return false;
    header = h;
    return true;
}

int64_t teapixelroom(size_t size, const teaheader& header) {
    if (header.headersize <= 0 || size <= static_cast<size_t>(header.headersize)) return 0;
    // Each whole run after the header covers at most tearunlimit pixels: a 21-byte version 1
    // picture holds two runs, so 500 pixels. A trailing partial run counts for nothing.
    return static_cast<int64_t>((size - static_cast<size_t>(header.headersize)) / 4) * tearunlimit;
}

bool teainfo(tstr8* buffer, teaheader& header) {
    // The lease is held across the parse of buffer->memory; an empty buffer is refused before
    // parsing.
    tstr8lease lease(buffer);
    if (buffer == nullptr || buffer->len < 1) {
        header = teaheader{};
        return false;
    }
    return teainfo(buffer->memory, static_cast<size_t>(buffer->len), header);
}

bool teawrite(const tbasicimage& image, bool version2, bool transparent, bool recolour, int32_t carried1,
              int32_t carried2, tstr8* buffer, std::string& message) {
    tstr8lease lease(buffer);
    message = "Task failed";
    if (buffer == nullptr) return false;
    buffer->clear();
    const int32_t bits = image.bits();
    if (bits != 8 && bits != 24 && bits != 32) return false;

    // Sized for the larger header; version 1 uses only its first 13 bytes, and bytes left unset,
    // such as the four reserved ones of version 2, stay zero.
    uint8_t head[teaheader2] = {};
    int32_t headsize = teaheader1;
    if (version2) {
        std::memcpy(head, "TEA2#", 5);
        head[5] = transparent ? 1 : 0;
        head[6] = recolour ? 1 : 0;
        putint4(head + 11, carried1);
        putint4(head + 15, carried2);
        putint4(head + 19, image.width());
        putint4(head + 23, image.height());
        headsize = teaheader2;
    } else {
        std::memcpy(head, "TEA1#", 5);
        putint4(head + 5, image.width());
        putint4(head + 9, image.height());
    }

    message = "Out of memory";
    bool ok = false;
    try {
        ok = buffer->addmem(head, headsize);
        // The writer lives on the heap because of its 64 KiB block.
        auto writer = std::make_unique<trunwriter>(*buffer);
        uint32_t open = 0;
        int32_t count = 0;
        // open and count carry across rows, so one run may span the end of one row and the start
        // of the next.
        for (int32_t y = 0; y < image.height() && ok; ++y) {
            eachpixel(image, y, [&](uint32_t rgb) {
                // eachpixel cannot stop early, so after a failure the rest of the row is skipped
                // here.
                if (!ok) return;
                if (count > 0 && rgb != open) {
                    ok = writer->add(open, count);
                    count = 0;
                }
                open = rgb;
                // A run reaching tearunlimit is written at once: 600 pixels of one colour become
                // runs of 250, 250 and 100.
                if (++count == tearunlimit) {
                    ok = writer->add(open, count);
                    count = 0;
                }
            });
        }
        // The final run is written here, then flush appends what remains in the block.
        if (ok && count > 0) ok = writer->add(open, count);
        if (ok) ok = writer->flush();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    if (!ok) {
        buffer->clear();
        return false;
    }
    message.clear();
    return true;
}

bool teadraw(const uint8_t* data, size_t size, tbasicimage& target, const teadrawoptions& options) {
    // timagesink writes according to the image's depth; tbmpsink fills whole 0x00RRGGBB words.
    return drawruns(data, size, timagesink{target}, options);
}

bool teadraw(const uint8_t* data, size_t size, tbmp& target, const teadrawoptions& options) {
    return drawruns(data, size, tbmpsink{target}, options);
}
