#include "fenncore/imaging/picturedecoding.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/tbasicimage.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    bytes tea;
    puttext(tea, "TEA2#");
    tea.resize(64, 7);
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
        {"RIFF chunk past the end", chunkpastend, "past its end"},
        {"icon image past the end", icondirectorypastend},
        {"icon pixels cut off", shorticonimage},
        {"TEA header", tea},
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
