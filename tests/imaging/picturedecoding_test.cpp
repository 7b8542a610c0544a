#include "fenncore/imaging/picturedecoding.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/platform/platformpictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

void put16(bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void puttext(bytes& b, const char* text) {
    for (; *text != 0; ++text)
        b.push_back(static_cast<uint8_t>(*text));
}

void append(bytes& b, const bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The bitmap info header that BMP files and icon images share.
void putinfoheader(bytes& b, int32_t width, int32_t height, uint32_t bits, uint32_t imagesize) {
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    put32(b, static_cast<uint32_t>(height));
    put16(b, 1);
    put16(b, bits);
    put32(b, 0);
    put32(b, imagesize);
    for (int i = 0; i < 4; ++i)
        put32(b, 0);
}

// A 24-bit BMP file; `rgb` lists the pixels row by row from the top.
bytes bmpfile(int32_t width, int32_t height, const std::vector<uint32_t>& rgb) {
    const uint32_t rowbytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    bytes b;
    puttext(b, "BM");
    put32(b, 54 + rowbytes * height);
    put32(b, 0);
    put32(b, 54);
    putinfoheader(b, width, height, 24, rowbytes * height);
    for (int32_t y = height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t c = rgb[y * width + x];
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
        }
        b.resize(b.size() + rowbytes - width * 3, 0);
    }
    return b;
}

// A 32-bit icon image (a bitmap without file header, twice as high for the
// mask); `argb` lists the pixels row by row from the top.
bytes iconimage(int32_t width, int32_t height, const std::vector<uint32_t>& argb) {
    bytes b;
    putinfoheader(b, width, 2 * height, 32, 0);
    for (int32_t y = height - 1; y >= 0; --y)
        for (int32_t x = 0; x < width; ++x)
            put32(b, argb[y * width + x]);
    const uint32_t maskrow = ((width + 31) / 32) * 4;
    b.resize(b.size() + maskrow * height, 0);
    return b;
}

struct iconentry {
    int32_t width;
    int32_t height;
    bytes image;
};

// An icon (type 1) or cursor (type 2) file around the given images.
bytes iconfile(uint32_t type, const std::vector<iconentry>& entries) {
    bytes b;
    put16(b, 0);
    put16(b, type);
    put16(b, static_cast<uint32_t>(entries.size()));
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(entries.size());
    for (const iconentry& e : entries) {
        b.push_back(static_cast<uint8_t>(e.width));
        b.push_back(static_cast<uint8_t>(e.height));
        b.push_back(0);
        b.push_back(0);
        put16(b, type == 2 ? 0 : 1);   // hot spot x for cursors, planes for icons
        put16(b, type == 2 ? 0 : 32);  // hot spot y for cursors, bits for icons
        put32(b, static_cast<uint32_t>(e.image.size()));
        put32(b, offset);
        offset += static_cast<uint32_t>(e.image.size());
    }
    for (const iconentry& e : entries)
        append(b, e.image);
    return b;
}

void putchunk(bytes& b, const char* id, const bytes& body) {
    puttext(b, id);
    put32(b, static_cast<uint32_t>(body.size()));
    append(b, body);
    if (body.size() % 2 != 0)
        b.push_back(0);
}

// An animated cursor: header with the default rate in jiffies, an optional
// per-step rate, and one "icon" chunk per frame.
bytes anifile(const std::vector<bytes>& frames, uint32_t jiffies, const std::vector<uint32_t>& rates = {}) {
    bytes header;
    put32(header, 36);
    put32(header, static_cast<uint32_t>(frames.size()));
    put32(header, static_cast<uint32_t>(frames.size()));
    for (int i = 0; i < 4; ++i)
        put32(header, 0);
    put32(header, jiffies);
    put32(header, 1);   // frames are icons
    bytes list;
    puttext(list, "fram");
    for (const bytes& f : frames)
        putchunk(list, "icon", f);
    bytes body;
    puttext(body, "ACON");
    putchunk(body, "anih", header);
    putchunk(body, "JUNK", bytes{1});   // odd size: the next chunk starts after a pad byte
    if (!rates.empty()) {
        bytes r;
        for (uint32_t v : rates)
            put32(r, v);
        putchunk(body, "rate", r);
    }
    putchunk(body, "LIST", list);
    bytes b;
    putchunk(b, "RIFF", body);
    return b;
}

// 3 x 2 RGBA PNG, rows from the top: transparent black, red, transparent
// black; opaque black, green, blue at half alpha.
const bytes pngfixture = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d, 0x74, 0x66,
    0x1a, 0x00, 0x00, 0x00, 0x15, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x60, 0x00, 0x82, 0xff,
    0x60, 0x04, 0x01, 0xff, 0xc1, 0x90, 0xe1, 0x7f, 0x03, 0x00, 0x3e, 0x5c, 0x06, 0x7b, 0x9e, 0xe0,
    0x2b, 0x31, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Two 2 x 2 frames, red then blue, 7/100 s each (the first frame's delay is
// the byte at gifdelayat).
const bytes giffixture = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x21, 0xff, 0x0b, 0x4e, 0x45,
    0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x2c, 0x00,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x84, 0x51, 0x00, 0x21, 0xf9, 0x04,
    0x00, 0x07, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x80, 0x00,
    0x00, 0xff, 0x00, 0x00, 0x00, 0x02, 0x02, 0x84, 0x51, 0x00, 0x3b};
constexpr size_t gifdelayat = 0x17;
constexpr size_t giffirstimageend = 0x3d;   // where the second frame's blocks begin

// GIF image data for the given colour indices: nine-bit LZW codes, one per
// index, with a clear code before the code table would grow to ten bits, so
// that any decoder reads them.
bytes gifpixels(const bytes& indices) {
    constexpr uint32_t clear = 256;
    constexpr uint32_t end = 257;
    bytes packed;
    uint32_t pending = 0;
    int bits = 0;
    auto put = [&](uint32_t code) {
        pending |= code << bits;
        for (bits += 9; bits >= 8; bits -= 8, pending >>= 8)
            packed.push_back(static_cast<uint8_t>(pending));
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % 254 == 0)
            put(clear);
        put(indices[i]);
    }
    put(end);
    if (bits > 0)
        packed.push_back(static_cast<uint8_t>(pending));
    bytes b{8};   // the minimum code size
    for (size_t i = 0; i < packed.size(); i += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - i);
        b.push_back(static_cast<uint8_t>(n));
        b.insert(b.end(), packed.begin() + static_cast<std::ptrdiff_t>(i), packed.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    b.push_back(0);
    return b;
}

// One image of a GIF: its place on the screen, its colour indices as stored
// (row by row, or pass by pass when interlaced), what its graphics control
// block says, and its own colour table, if any.
struct gifimage {
    uint32_t left;
    uint32_t top;
    uint32_t width;
    uint32_t height;
    bytes indices;
    uint32_t disposal = 1;
    int32_t transparent = -1;
    bytes colours = {};
    bool interlaced = false;
    uint32_t hundredths = 5;
};

// The flags that announce a colour table of RGB triples (none when empty).
uint8_t colourtableflags(const bytes& colours) {
    if (colours.empty())
        return 0;
    uint8_t sizebits = 0;
    while ((size_t{2} << sizebits) < colours.size() / 3)
        ++sizebits;
    return static_cast<uint8_t>(0x80 | (sizebits << 4) | sizebits);
}

// A GIF89a file with a screen of width x height; `colours` is the global
// colour table (RGB triples, a power of two of them from 2 on, or none).
// `trailer` false leaves the file open after the last image.
bytes giffile(uint32_t width, uint32_t height, const bytes& colours, const std::vector<gifimage>& images, bool trailer = true) {
    bytes b;
    puttext(b, "GIF89a");
    put16(b, width);
    put16(b, height);
    b.push_back(colourtableflags(colours));
    b.push_back(0);   // background
    b.push_back(0);   // aspect
    append(b, colours);
    for (const gifimage& image : images) {
        b.insert(b.end(), {0x21, 0xF9, 4, static_cast<uint8_t>((image.disposal << 2) | (image.transparent >= 0 ? 1 : 0))});
        put16(b, image.hundredths);
        b.push_back(static_cast<uint8_t>(std::max(image.transparent, 0)));
        b.push_back(0);
        b.push_back(0x2C);
        put16(b, image.left);
        put16(b, image.top);
        put16(b, image.width);
        put16(b, image.height);
        b.push_back(static_cast<uint8_t>((image.interlaced ? 0x40 : 0) | (colourtableflags(image.colours) & 0x87)));
        append(b, image.colours);
        append(b, gifpixels(image.indices));
    }
    if (trailer)
        b.push_back(0x3B);
    return b;
}

// Red, green, blue and white.
const bytes gifcolours = {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};

// A 3 x 2 animation whose images each leave part of the screen alone:
// red all over, kept; green over two columns with white (index 3) as the
// transparent colour, undone afterwards; a blue strip, cleared afterwards;
// a green dot in a colour table of its own, where green is index 0, with a
// second one past the screen's right edge.
const std::vector<gifimage> gifcomposition = {
    {0, 0, 3, 2, {0, 0, 0, 0, 0, 0}, 1},
    {1, 0, 2, 2, {1, 3, 3, 1}, 3, 3},
    {0, 1, 2, 1, {2, 2}, 2},
    {2, 0, 2, 1, {0, 0}, 1, -1, {0, 0xFF, 0, 0xFF, 0xFF, 0xFF}},
};

// A GIF that fuzzing found: SDL_image lost its place among the blocks and
// took the bytes it landed on for a 14,406 x 24,889 frame.
const bytes giffuzzstraybytes = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0, 0x08, 0x00, 0xff, 0x00, 0x00,
    0x00, 0xff, 0x0a, 0x21, 0xf9, 0x04, 0x00, 0x07, 0x00, 0x00, 0x02, 0x00, 0xf0, 0x00, 0x00, 0xff,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x21, 0xff, 0x00,
    0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0xf1, 0x21, 0xff, 0x0b, 0x4e,
    0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x31, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00, 0x2c,
    0x00, 0x00, 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x03, 0x00, 0x02, 0x00, 0xf0, 0x00, 0x00, 0xff,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x21, 0xff, 0x0b,
    0x4e, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2e, 0x30, 0x03, 0x01, 0x00, 0x00, 0x00,
    0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x84, 0x01, 0x00, 0x00,
    0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x02, 0x02, 0x84, 0x5f, 0x00,
    0x21, 0xf9, 0x04, 0x00, 0x07, 0x00, 0x00, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x25, 0x00, 0x02,
    0x02, 0x02, 0x84, 0x5f, 0x00, 0x3b, 0x84, 0xec, 0xec, 0xec, 0xec, 0xec, 0xec, 0xec, 0xec, 0x5f,
    0x00, 0x3b};

// 8 x 8 baseline JPEG of the colour #3366CC.
const bytes jpegfixture = {
    0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03,
    0x03, 0x03, 0x03, 0x04, 0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0a, 0x07,
    0x07, 0x06, 0x08, 0x0c, 0x0a, 0x0c, 0x0c, 0x0b, 0x0a, 0x0b, 0x0b, 0x0d, 0x0e, 0x12, 0x10, 0x0d,
    0x0e, 0x11, 0x0e, 0x0b, 0x0b, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0c, 0x0f,
    0x17, 0x18, 0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x03, 0x04,
    0x04, 0x05, 0x04, 0x05, 0x09, 0x05, 0x05, 0x09, 0x14, 0x0d, 0x0b, 0x0d, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0xff, 0xc0,
    0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x08, 0x03, 0x01, 0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00,
    0x15, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x07, 0x08, 0xff, 0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xda, 0x00, 0x0c, 0x03, 0x01,
    0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3f, 0x00, 0x2f, 0x54, 0x02, 0x47, 0xff, 0xd9};

bool decode(const bytes& b, tbasicimage& image, std::string* error = nullptr) {
    return decodepicture(b.data(), b.size(), image, error);
}

// The pixels of a decoded picture's row, across all frames, as 0xAARRGGBB.
std::vector<uint32_t> argbrow(const tplatformpicture& picture, int32_t y) {
    std::vector<uint32_t> row;
    const uint8_t* p = picture.bgra.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width * picture.frames) * 4;
    for (int32_t x = 0; x < picture.width * picture.frames; ++x, p += 4)
        row.push_back((uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0]);
    return row;
}

// The pixels of a row as 0x00RRGGBB.
std::vector<uint32_t> rowof(const tbasicimage& image, int32_t y) {
    std::vector<uint32_t> row;
    for (int32_t x = 0; x < image.width(); ++x)
        row.push_back(image.pixel(x, y));
    return row;
}

}  // namespace

TEST(picturedecoding, StillPicturesGiveTheirPixelsAndStoredDepth) {
    tbasicimage image;
    ASSERT_TRUE(decode(bmpfile(3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x102030, 0xFFFFFF, 0x000000}), image));
    EXPECT_EQ(image.bits(), 32);
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 2);
    EXPECT_EQ(rowof(image, 0), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF}));
    EXPECT_EQ(rowof(image, 1), (std::vector<uint32_t>{0x102030, 0xFFFFFF, 0x000000}));
    EXPECT_EQ(image.animation.bits, 24);
    EXPECT_EQ(image.animation.cellcount, 1);
    EXPECT_EQ(image.animation.celldelay, 0);
    EXPECT_FALSE(image.animation.transparent);

    // Through the framework's byte buffer, as controls hand pictures over.
    tstr8 jpeg;
    jpeg.addmem(jpegfixture.data(), static_cast<int32_t>(jpegfixture.size()));
    std::string why;
    ASSERT_TRUE(decodepicture(jpeg, image, &why)) << why;
    EXPECT_EQ(image.width(), 8);
    EXPECT_EQ(image.height(), 8);
    EXPECT_EQ(image.animation.bits, 24);
    const uint32_t p = image.pixel(7, 7);
    EXPECT_NEAR(static_cast<int>(p >> 16), 0x33, 4);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x66, 4);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xCC, 4);
}

// The top-left pixel's colour is what drawing leaves out, so every fully
// transparent pixel must share it, and no visible pixel may: the fixture's
// transparent pixels are stored black, as is a visible one.
TEST(picturedecoding, TransparentPixelsTakeAKeyColourNoVisiblePixelHas) {
    tbasicimage image;
    ASSERT_TRUE(decode(pngfixture, image));
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 2);
    EXPECT_EQ(image.animation.bits, 32);
    EXPECT_TRUE(image.animation.transparent);
    const uint32_t key = image.pixel(0, 0);
    EXPECT_EQ(image.pixel(2, 0), key);
    EXPECT_EQ(rowof(image, 1), (std::vector<uint32_t>{0x000000, 0x00FF00, 0x0000FF}));
    EXPECT_EQ(image.pixel(1, 0), 0xFF0000u);
    for (uint32_t visible : {0x000000u, 0x00FF00u, 0x0000FFu, 0xFF0000u})
        EXPECT_NE(key, visible);

    // With the top-left pixel visible nothing is keyed.
    ASSERT_TRUE(decode(bmpfile(1, 1, {0x000000}), image));
    EXPECT_FALSE(image.animation.transparent);
}

TEST(picturedecoding, IconsAndCursorsGiveTheirLargestImage) {
    const bytes small = iconimage(1, 1, {0xFF00FF00});
    const bytes large = iconimage(2, 2, {0x00000000, 0xFFFF0000, 0xFF0000FF, 0xFF000000});
    tbasicimage image;
    for (uint32_t type : {1u, 2u}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(decode(iconfile(type, {{1, 1, small}, {2, 2, large}}), image));
        EXPECT_EQ(image.width(), 2);
        EXPECT_EQ(image.height(), 2);
        EXPECT_EQ(image.animation.bits, 32);
        EXPECT_TRUE(image.animation.transparent);
        EXPECT_EQ(image.pixel(1, 0), 0xFF0000u);
        EXPECT_EQ(rowof(image, 1), (std::vector<uint32_t>{0x0000FF, 0x000000}));
        EXPECT_NE(image.pixel(0, 0), 0x000000u);
    }
    // Newer icons hold PNG files.
    ASSERT_TRUE(decode(iconfile(1, {{3, 2, pngfixture}}), image));
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.pixel(1, 0), 0xFF0000u);
    EXPECT_TRUE(image.animation.transparent);
}

TEST(picturedecoding, GifFramesBecomeCellsWithTheFirstDelay) {
    struct row {
        uint8_t hundredths;
        int32_t delay;
    };
    for (const row& r : {row{7, 70}, row{1, 100}, row{0, 100}}) {
        SCOPED_TRACE(r.hundredths);
        bytes gif = giffixture;
        gif[gifdelayat] = r.hundredths;
        tbasicimage image;
        ASSERT_TRUE(decode(gif, image));
        EXPECT_EQ(image.width(), 4);
        EXPECT_EQ(image.height(), 2);
        EXPECT_EQ(image.cellwidth(), 2);
        EXPECT_EQ(image.animation.cellcount, 2);
        EXPECT_EQ(image.animation.celldelay, r.delay);
        EXPECT_EQ(rowof(image, 1), (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF}));
    }
    // A single frame is a still picture.
    bytes still(giffixture.begin(), giffixture.begin() + giffirstimageend);
    still.push_back(0x3B);
    tbasicimage image;
    ASSERT_TRUE(decode(still, image));
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(image.animation.cellcount, 1);
    EXPECT_EQ(image.animation.celldelay, 0);
}

// Each frame is the screen after one more image, drawn over what the
// previous image left: transparent pixels keep what lies under them, the
// previous image's area is kept, put back or cleared as its block asks, and
// what lies past the screen's edge is dropped.
TEST(picturedecoding, GifImagesAreDrawnOverWhatThePreviousOnesLeft) {
    const bytes gif = giffile(3, 2, gifcolours, gifcomposition);
    tplatformpicture picture;
    std::string why;
    ASSERT_TRUE(platformdecodepicture(gif.data(), gif.size(), picture, &why)) << why;
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.frames, 4);
    EXPECT_EQ(picture.delayms, 50);
    EXPECT_EQ(picture.bits, 2);
    constexpr uint32_t r = 0xFFFF0000, g = 0xFF00FF00, b = 0xFF0000FF, clear = 0;
    EXPECT_EQ(argbrow(picture, 0), (std::vector<uint32_t>{r, r, r, r, g, r, r, r, r, r, r, g}));
    EXPECT_EQ(argbrow(picture, 1), (std::vector<uint32_t>{r, r, r, r, r, g, b, b, r, clear, clear, r}));
}

TEST(picturedecoding, InterlacedGifRowsArriveInFourPasses) {
    // Colour i is (16 i, 0, 255 - 16 i); stored row i is drawn in colour i.
    bytes colours;
    for (int i = 0; i < 16; ++i)
        colours.insert(colours.end(), {static_cast<uint8_t>(16 * i), 0, static_cast<uint8_t>(255 - 16 * i)});
    struct row {
        uint32_t height;
        std::vector<int> shown;   // the stored row that each row shows, from the top
    };
    for (const row& r : {row{10, {0, 5, 3, 6, 2, 7, 4, 8, 1, 9}}, row{5, {0, 3, 2, 4, 1}}}) {
        SCOPED_TRACE(r.height);
        bytes stored;
        for (uint8_t i = 0; i < r.height; ++i)
            stored.insert(stored.end(), {i, i});
        gifimage image{0, 0, 2, r.height, stored};
        image.interlaced = true;
        const bytes gif = giffile(2, r.height, colours, {image});
        tplatformpicture picture;
        std::string why;
        ASSERT_TRUE(platformdecodepicture(gif.data(), gif.size(), picture, &why)) << why;
        ASSERT_EQ(picture.height, static_cast<int32_t>(r.height));
        for (uint32_t y = 0; y < r.height; ++y) {
            const uint32_t colour = 0xFF000000u | (uint32_t(16 * r.shown[y]) << 16) | uint32_t(255 - 16 * r.shown[y]);
            EXPECT_EQ(argbrow(picture, static_cast<int32_t>(y)), (std::vector<uint32_t>{colour, colour})) << "row " << y;
        }
    }
}

// A GIF cut short, or with an image that cannot be drawn, shows the frames
// completed before the damage; one without a complete frame is refused.
TEST(picturedecoding, DamagedGifKeepsTheFramesBeforeTheDamage) {
    tplatformpicture whole;
    const bytes gif = giffile(3, 2, gifcolours, gifcomposition);
    ASSERT_TRUE(platformdecodepicture(gif.data(), gif.size(), whole));
    // Where the blocks of image i begin.
    auto imageat = [&](size_t i) {
        return giffile(3, 2, gifcolours, std::vector<gifimage>(gifcomposition.begin(), gifcomposition.begin() + static_cast<std::ptrdiff_t>(i)), false).size();
    };
    auto cut = [&](size_t size) { return bytes(gif.begin(), gif.begin() + static_cast<std::ptrdiff_t>(size)); };
    bytes straybyte = gif;
    straybyte.insert(straybyte.begin() + static_cast<std::ptrdiff_t>(imageat(2)), 0x00);
    // The second image without a colour table of its own, and none for the
    // whole file.
    std::vector<gifimage> colourless = gifcomposition;
    colourless[0].colours = gifcolours;

    struct row {
        const char* name;
        bytes data;
        int32_t frames;   // 0: refused
    };
    const row rows[] = {
        {"cut in the first image's data", cut(imageat(0) + 22), 0},
        {"cut in the third image's data", cut(imageat(2) + 22), 2},
        {"no trailer", cut(gif.size() - 1), 4},
        {"stray byte before the third image", straybyte, 2},
        {"second image without colours", giffile(3, 2, {}, colourless), 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tplatformpicture picture;
        std::string why;
        ASSERT_EQ(platformdecodepicture(r.data.data(), r.data.size(), picture, &why), r.frames > 0) << why;
        EXPECT_EQ(picture.frames, r.frames);
        if (r.frames == 0) {
            EXPECT_FALSE(why.empty());
            continue;
        }
        for (int32_t y = 0; y < 2; ++y) {
            const std::vector<uint32_t> all = argbrow(whole, y);
            EXPECT_EQ(argbrow(picture, y), std::vector<uint32_t>(all.begin(), all.begin() + 3 * r.frames));
        }
    }
}

TEST(picturedecoding, AnimatedCursorFramesBecomeCells) {
    const bytes red = iconfile(2, {{2, 2, iconimage(2, 2, {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000})}});
    const bytes blue = iconfile(2, {{2, 2, iconimage(2, 2, {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF})}});
    // A frame of another size is cropped to the first frame's.
    const bytes bigger = iconfile(1, {{3, 3, iconimage(3, 3, std::vector<uint32_t>(9, 0xFF00FF00))}});
    tbasicimage image;
    ASSERT_TRUE(decode(anifile({red, blue, bigger}, 6), image));
    EXPECT_EQ(image.width(), 6);
    EXPECT_EQ(image.height(), 2);
    EXPECT_EQ(image.animation.cellcount, 3);
    EXPECT_EQ(image.animation.celldelay, 100);   // 6 jiffies
    EXPECT_EQ(image.animation.bits, 32);
    EXPECT_EQ(rowof(image, 1), (std::vector<uint32_t>{0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0x00FF00, 0x00FF00}));

    // A rate chunk overrides the header's rate.
    ASSERT_TRUE(decode(anifile({red, blue}, 6, {12, 30}), image));
    EXPECT_EQ(image.animation.celldelay, 200);
}

TEST(picturedecoding, BrokenBuffersLeaveOnePixel) {
    bytes truncatedpng(pngfixture.begin(), pngfixture.begin() + 50);
    bytes hugepng = pngfixture;
    hugepng[17] = 0x7F;   // 0x7F0003 x 0x7F0002 pixels, far past the limit
    hugepng[21] = 0x7F;
    bytes chunkpastend;
    puttext(chunkpastend, "RIFF");
    put32(chunkpastend, 28);
    puttext(chunkpastend, "ACON");
    puttext(chunkpastend, "anih");
    put32(chunkpastend, 4000);
    chunkpastend.resize(36, 0);
    bytes icondirectorypastend = iconfile(1, {{1, 1, iconimage(1, 1, {0xFF00FF00})}});
    icondirectorypastend[18] = 0xFF;   // the image's offset
    bytes shorticonimage = iconfile(1, {{64, 64, iconimage(64, 64, std::vector<uint32_t>(64 * 64, 0))}});
    shorticonimage.resize(200);
    bytes pngchunkpastend(pngfixture.begin(), pngfixture.begin() + 33);   // signature and IHDR
    const bytes hugechunk = {0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't', 'a', 'b', 'c'};
    pngchunkpastend.insert(pngchunkpastend.end(), hugechunk.begin(), hugechunk.end());
    bytes hugegifframe = giffixture;   // a 2 x 2 picture whose first frame claims 65,535 x 65,535
    ASSERT_EQ(hugegifframe[0x2e], 0x2c);
    std::fill(hugegifframe.begin() + 0x33, hugegifframe.begin() + 0x37, 0xFF);
    std::vector<gifimage> toomanyframes(largestpictureframes + 1, gifimage{0, 0, 1, 1, {0}});
    bytes tea;
    puttext(tea, "TEA2#");
    tea.resize(64, 7);
    // 13 bytes that claim 8000 x 8000 pixels, and a picture one run short.
    bytes teaclaims;
    puttext(teaclaims, "TEA1#");
    put32(teaclaims, 8000);
    put32(teaclaims, 8000);
    bytes teashort;
    puttext(teashort, "TEA1#");
    put32(teashort, 501);
    put32(teashort, 1);
    for (int i = 0; i < 2; ++i) teashort.insert(teashort.end(), {1, 2, 3, 250});
    bytes noise;
    std::srand(7);
    for (int i = 0; i < 512; ++i)
        noise.push_back(static_cast<uint8_t>(std::rand()));

    struct row {
        const char* name;
        bytes data;
        std::string reason = "";   // a part of the error, where it matters which check refused
    };
    const row rows[] = {
        {"empty", {}},
        {"three bytes", {'B', 'M', 0}},
        {"truncated PNG", truncatedpng},
        {"PNG beyond the size limit", hugepng, "too large"},
        {"PNG chunk past the end", pngchunkpastend},
        {"GIF header only", bytes(giffixture.begin(), giffixture.begin() + 13)},
        {"GIF frame beyond the size limit", hugegifframe, "too large"},
        {"GIF with too many frames", giffile(1, 1, gifcolours, toomanyframes), "too large"},
        {"GIF frames beyond the size limit together", giffile(8192, 8192, gifcolours, {{0, 0, 1, 1, {0}}, {0, 0, 1, 1, {0}}}), "too large"},
        {"GIF frame of no height", giffile(3, 2, gifcolours, {{0, 0, 3, 0, {}}})},
        {"GIF frame without colours", giffile(3, 2, {}, {{0, 0, 1, 1, {0}}}), "colours"},
        {"GIF with stray bytes among its blocks", giffuzzstraybytes},
        {"RIFF chunk past the end", chunkpastend, "past its end"},
        {"icon image past the end", icondirectorypastend},
        {"icon pixels cut off", shorticonimage},
        {"TEA header", tea},
        {"TEA claiming more pixels than its bytes hold", teaclaims, "fewer pixels"},
        {"TEA one run short of its pixels", teashort, "fewer pixels"},
        {"random bytes", noise},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        tbasicimage image(5, 5, 24);
        image.animation.cellcount = 5;
        image.animation.transparent = true;
        std::string error;
        EXPECT_FALSE(decode(r.data, image, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(r.reason), std::string::npos) << error;
        EXPECT_EQ(image.width(), 1);
        EXPECT_EQ(image.height(), 1);
        EXPECT_EQ(image.bits(), 32);
        EXPECT_EQ(image.animation.cellcount, 1);
        EXPECT_FALSE(image.animation.transparent);
    }
}
