#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small cursor files built in memory: a cursor (or icon) directory of 32-bit
// images and an animated cursor around such files.
namespace pointerfixture {

using bytes = std::vector<uint8_t>;

inline void put16(bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void put32(bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline void puttag(bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

struct tframe {
    int32_t side = 32;
    int32_t hotx = 0;
    int32_t hoty = 0;
    uint32_t colour = 0xFF0000;   // 0xRRGGBB
    uint32_t bits = 32;
};

// An icon image `side` pixels square of 1, 4, 8, 24 or 32 bits: `colour`
// where x <= y (a triangle with its point at the top left), clear
// elsewhere. 32-bit images carry it in their alpha with a clear mask; the
// others in their mask over black, with palette entry 0 black and 1 the
// colour.
inline bytes bitmap(int32_t side, uint32_t colour, uint32_t bits = 32) {
    bytes b;
    put32(b, 40);
    put32(b, static_cast<uint32_t>(side));
    put32(b, static_cast<uint32_t>(side * 2));
    put16(b, 1);
    put16(b, bits);
    put32(b, 0);
    put32(b, 0);
    for (int i = 0; i < 4; ++i) put32(b, 0);
    if (bits <= 8) {
        for (uint32_t i = 0; i < (1u << bits); ++i) put32(b, i == 1 ? colour : 0);
    }
    const size_t stride = ((static_cast<size_t>(side) * bits + 31) / 32) * 4;
    const size_t maskstride = ((static_cast<size_t>(side) + 31) / 32) * 4;
    bytes mask;
    for (int32_t stored = 0; stored < side; ++stored) {
        const int32_t y = side - 1 - stored;   // rows are stored bottom up
        bytes row(stride, 0);
        bytes maskrow(maskstride, 0);
        for (int32_t x = 0; x < side; ++x) {
            const bool on = x <= y;
            if (bits == 32 || (bits == 24 && on)) {
                uint8_t* p = &row[static_cast<size_t>(x) * (bits / 8)];
                p[0] = static_cast<uint8_t>(colour);
                p[1] = static_cast<uint8_t>(colour >> 8);
                p[2] = static_cast<uint8_t>(colour >> 16);
                if (bits == 32) p[3] = on ? 255 : 0;
            } else if (on) {
                const size_t bit = static_cast<size_t>(x) * bits;
                row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (1u << (8 - bits - bit % 8)));
            }
            if (!on && bits != 32) maskrow[static_cast<size_t>(x) / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
        mask.insert(mask.end(), maskrow.begin(), maskrow.end());
    }
    b.insert(b.end(), mask.begin(), mask.end());
    return b;
}

// A cursor file (type 2) or icon file (type 1) holding one image per frame.
inline bytes cursorfile(const std::vector<tframe>& frames, uint16_t type = 2) {
    bytes b;
    put16(b, 0);
    put16(b, type);
    put16(b, static_cast<uint32_t>(frames.size()));
    std::vector<bytes> images;
    for (const tframe& f : frames) images.push_back(bitmap(f.side, f.colour, f.bits));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        b.push_back(static_cast<uint8_t>(frames[i].side >= 256 ? 0 : frames[i].side));
        b.push_back(static_cast<uint8_t>(frames[i].side >= 256 ? 0 : frames[i].side));
        b.push_back(0);
        b.push_back(0);
        put16(b, type == 2 ? static_cast<uint32_t>(frames[i].hotx) : 1);
        put16(b, type == 2 ? static_cast<uint32_t>(frames[i].hoty) : 32);
        put32(b, static_cast<uint32_t>(images[i].size()));
        put32(b, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const bytes& image : images) b.insert(b.end(), image.begin(), image.end());
    return b;
}

// A cursor file with one image whose bytes are given as they are (a PNG,
// say).
inline bytes cursorwith(const bytes& image, int32_t side) {
    bytes b;
    put16(b, 0);
    put16(b, 2);
    put16(b, 1);
    b.push_back(static_cast<uint8_t>(side >= 256 ? 0 : side));
    b.push_back(static_cast<uint8_t>(side >= 256 ? 0 : side));
    b.push_back(0);
    b.push_back(0);
    put32(b, 0);
    put32(b, static_cast<uint32_t>(image.size()));
    put32(b, 22);
    b.insert(b.end(), image.begin(), image.end());
    return b;
}

// An animated cursor: a header announcing `announced` frames, then a frame
// list with one "icon" chunk per cursor file.
inline bytes anifile(const std::vector<bytes>& cursors, uint32_t announced) {
    bytes body;
    puttag(body, "ACON");
    puttag(body, "anih");
    put32(body, 36);
    put32(body, 36);
    put32(body, announced);
    put32(body, announced);
    for (int i = 0; i < 4; ++i) put32(body, 0);
    put32(body, 6);   // jiffies per frame
    put32(body, 1);   // frames are cursor files
    bytes list;
    puttag(list, "fram");
    for (const bytes& c : cursors) {
        puttag(list, "icon");
        put32(list, static_cast<uint32_t>(c.size()));
        list.insert(list.end(), c.begin(), c.end());
        if (c.size() % 2 != 0) list.push_back(0);
    }
    puttag(body, "LIST");
    put32(body, static_cast<uint32_t>(list.size()));
    body.insert(body.end(), list.begin(), list.end());
    bytes b;
    puttag(b, "RIFF");
    put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

inline std::string text(const bytes& b) { return std::string(b.begin(), b.end()); }

} // namespace pointerfixture
