/*
 * Tests readpointerfile against cursor, icon and animated-cursor files built in memory by the
 * fixture, and against PNG data from the platform encoder. The cases check which image of a file
 * is chosen for a wanted size, that hot spots and pixels come out right at every colour depth,
 * that other pictures pass only when allowed, and that damaged or truncated input fails with a
 * readable reason and leaves the image empty.
 */
#include "fenncore/imaging/pointerfile.h"

#include "fenncore/platform/platformpictures.h"
#include "tests/support/pointerfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace pointerfixture;

namespace {

// Wraps readpointerfile for a byte vector; pictures defaults to false, so non-cursor data is
// refused unless a test asks otherwise.
bool readbytes(const bytes& b, int32_t wanted, tpointerimage& image, std::string& error, bool pictures = false) {
    return readpointerfile(b.data(), b.size(), wanted, pictures, image, error);
}

// Writes v little-endian into four bytes starting at at, the byte order the cursor and RIFF
// headers use for their 32-bit fields.
void overwrite32(bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

TEST(pointerfile, ACursorGivesTheNearestImageWithItsOwnHotSpot) {
    const bytes cur = cursorfile({{16, 1, 2, 0x0000FF}, {32, 5, 6, 0x00FF00}, {48, 7, 8, 0xFF0000}});
    struct tcase {
        int32_t wanted;
        int32_t side;
        int32_t hotx;
        int32_t hoty;
        uint32_t colour;
    };
    // Choice rule as traced: wanted 24 falls between 16 and 32, so the 32 image wins; wanted 64
    // exceeds every image, so 48 is used.
    const tcase cases[] = {
        {16, 16, 1, 2, 0x0000FF},   // an exact match
        {24, 32, 5, 6, 0x00FF00},   // the smallest one at least as large
        {64, 48, 7, 8, 0xFF0000},   // none large enough: the largest
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.wanted);
        tpointerimage image;
        std::string error;
        ASSERT_TRUE(readbytes(cur, c.wanted, image, error)) << error;
        EXPECT_EQ(image.width, c.side);
        EXPECT_EQ(image.height, c.side);
        EXPECT_EQ(image.hotx, c.hotx);
        EXPECT_EQ(image.hoty, c.hoty);
        // Rows are stored bottom up: the triangle's point is at the top left.
        EXPECT_EQ(image.pixel(0, 0), 0xFF000000u | c.colour);
        EXPECT_EQ(image.pixel(0, c.side - 1), 0xFF000000u | c.colour);
        // The top-right corner lies outside the filled lower-left triangle, so only its alpha is
        // checked, and it must be zero.
        EXPECT_EQ(image.pixel(c.side - 1, 0) >> 24, 0u);
    }

    // An icon has no hot spot of its own: the top-left corner.
    tpointerimage icon;
    std::string error;
    ASSERT_TRUE(readbytes(cursorfile({{32, 9, 9, 0x00FF00}}, 1), 32, icon, error)) << error;
    EXPECT_EQ(icon.hotx, 0);
    EXPECT_EQ(icon.hoty, 0);
}

TEST(pointerfile, EveryColourDepthGivesTheSamePicture) {
    // Depths 1, 4 and 8 go through a palette, 24 has no alpha, and 32 carries alpha, so each
    // decoding path must yield identical pixels.
    for (uint32_t bits : {1u, 4u, 8u, 24u, 32u}) {
        SCOPED_TRACE(bits);
        // 24-bit images have no alpha and no palette: the mask alone cuts
        // the triangle out of a square of the colour.
        tpointerimage image;
        std::string error;
        ASSERT_TRUE(readbytes(cursorfile({{24, 2, 3, 0x3366CC, bits}}), 24, image, error)) << error;
        for (int32_t y = 0; y < 24; ++y) {
            for (int32_t x = 0; x < 24; ++x) {
                // Inside the triangle means x <= y: for example, (0, 23) is coloured and (23, 0)
                // is transparent.
                if (x <= y)
                    ASSERT_EQ(image.pixel(x, y), 0xFF3366CCu) << x << "," << y;
                else
                    ASSERT_EQ(image.pixel(x, y) >> 24, 0u) << x << "," << y;
            }
        }
    }
}

TEST(pointerfile, AnAnimatedCursorGivesItsFirstFrame) {
    const bytes ani = anifile({cursorfile({{32, 4, 4, 0x112233}}), cursorfile({{32, 1, 1, 0x445566}})}, 2);
    tpointerimage image;
    std::string error;
    ASSERT_TRUE(readbytes(ani, 32, image, error)) << error;
    EXPECT_EQ(image.pixel(0, 0), 0xFF112233u);
    EXPECT_EQ(image.hotx, 4);
}

TEST(pointerfile, OtherPicturesOnlyWhenAllowed) {
    tplatformpicture picture;
    picture.width = 8;
    picture.height = 8;
    picture.frames = 1;
    // Every byte is 200, which is 0xC8, so each colour channel read back should be C8.
    picture.bgra.assign(8 * 8 * 4, 200);
    std::vector<uint8_t> png;
    ASSERT_TRUE(platformencodepng(picture, png));
    tpointerimage image;
    std::string error;
    // With pictures false the PNG is refused with a reason; the same error string is then reused
    // for the allowed read.
    EXPECT_FALSE(readbytes(png, 24, image, error, false));
    EXPECT_NE(error.find("not a cursor"), std::string::npos) << error;
    ASSERT_TRUE(readbytes(png, 24, image, error, true)) << error;
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.pixel(3, 3), 0xFFC8C8C8u);
}

TEST(pointerfile, DamagedFilesFailWithAReasonAndNoPicture) {
    const bytes good = cursorfile({{32, 1, 1, 0xFF0000}});
    // A small PNG whose header claims 5000 x 5000 pixels: refused before it
    // is unpacked.
    tplatformpicture small;
    small.width = 8;
    small.height = 8;
    small.frames = 1;
    small.bgra.assign(8 * 8 * 4, 255);
    bytes png;
    ASSERT_TRUE(platformencodepng(small, png));
    // PNG keeps width and height big-endian in bytes 16 to 23; rewriting the low two bytes of each
    // field leaves the pixel data at 8 x 8.
    png[18] = 0x13;
    png[19] = 0x88;
    png[22] = 0x13;
    png[23] = 0x88;
    const bytes goodani = anifile({good}, 1);
    struct tcase {
        const char* name;
        bytes data;
        const char* reason;   // part of the error text
    };
    std::vector<tcase> cases;
    cases.push_back({"empty", {}, "too short"});
    cases.push_back({"cut inside the pixels", bytes(good.begin(), good.begin() + 22 + 40 + 100), "cut short"});
    bytes lying = cursorfile({{16, 1, 1, 0xFF0000}});
    lying[4] = 100;   // a hundred images announced, one listed
    cases.push_back({"more images than listed", lying, "shorter than its list"});
    bytes none = good;
    // The 16-bit image count sits at offset 4 of the 6-byte icon header.
    none[4] = 0;
    cases.push_back({"no images", none, "no pictures"});
    bytes many = good;
    many[4] = 0xFF;
    many[5] = 0xFF;
    cases.push_back({"65535 images", many, "too many"});
    bytes outside = good;
    // The first 16-byte directory entry starts at offset 6, and its image offset field is 12 bytes
    // into it.
    overwrite32(outside, 6 + 12, 0x7FFFFFFF);
    cases.push_back({"image past the end", outside, "inside it"});
    bytes wide = good;
    // The first image's bitmap header follows the header and one entry at 22; width is at +4,
    // height at +8, and bit count at +14.
    overwrite32(wide, 22 + 4, 100000);
    cases.push_back({"huge width", wide, "too large"});
    bytes tall = good;
    // With the top bit set, the height is negative as a signed value, and its magnitude is still
    // far too large.
    overwrite32(tall, 22 + 8, 0x80000002u);
    cases.push_back({"negative huge height", tall, "too large"});
    bytes depth = good;
    depth[22 + 14] = 7;
    cases.push_back({"odd colour depth", depth, "depth"});
    // No alpha anywhere means a picture drawn through its mask; a mask that
    // hides every pixel of a black picture leaves nothing to see.
    bytes clear = cursorfile({{32, 1, 1, 0xFF0000}});
    const size_t pixels = 22 + 40;
    // 32 x 32 pixels at 4 bytes each gives 4096 bytes of colour; the mask bytes follow.
    const size_t mask = pixels + 32 * 32 * 4;
    const auto from = clear.begin() + static_cast<std::ptrdiff_t>(pixels);
    std::fill(from, clear.begin() + static_cast<std::ptrdiff_t>(mask), 0);
    // Zeroed colour bytes carry no alpha at all, and an all-ones mask hides every pixel.
    std::fill(clear.begin() + static_cast<std::ptrdiff_t>(mask), clear.end(), 0xFF);
    cases.push_back({"nothing visible", clear, "transparent"});
    cases.push_back({"no frames announced", anifile({good}, 0), "no frames"});
    cases.push_back({"a million frames announced", anifile({good}, 1000000), "too many frames"});
    cases.push_back({"no frame list", anifile({}, 1), "no frames"});
    bytes riff = goodani;
    // The RIFF size at offset 4 and the first chunk's size at 16 both exceed the file, so no frame
    // list can be reached.
    overwrite32(riff, 4, 0xFFFFFFF0u);
    overwrite32(riff, 16, 0xFFFFFFF0u);   // the header chunk claims 4 GB
    cases.push_back({"chunks longer than the file", riff, "no frames"});
    cases.push_back({"text", bytes(40, 'x'), "not a cursor"});
    cases.push_back({"huge embedded PNG", cursorwith(png, 0), "too large"});
    for (const tcase& c : cases) {
        tpointerimage image;
        std::string error;
        EXPECT_FALSE(readbytes(c.data, 32, image, error)) << c.name;
        // A failed read must not leave a partial picture behind, whatever the stage at which it
        // stopped.
        EXPECT_TRUE(image.empty()) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(pointerfile, EveryCutOfAGoodFileIsSafe) {
    for (const bytes& whole : {cursorfile({{16, 1, 1, 0xFF0000}, {32, 2, 2, 0x00FF00}}),
                               anifile({cursorfile({{32, 3, 3, 0x0000FF}})}, 1)}) {
        // Every prefix is tried, from empty to whole: each must either give a picture or fail with
        // a message.
        for (size_t n = 0; n <= whole.size(); ++n) {
            tpointerimage image;
            std::string error;
            // Allowing other pictures means a prefix that is not a cursor is also tried as a
            // picture, so more read paths face the cut data.
            if (readpointerfile(whole.data(), n, 32, true, image, error)) {
                EXPECT_FALSE(image.empty());
            } else {
                EXPECT_FALSE(error.empty()) << n;
            }
        }
    }
}
