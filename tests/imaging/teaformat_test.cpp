/*
 * Checks the TEA picture format. teawrite turns an image into a header and colour runs, teainfo
 * reads and checks the header, decodepicture turns a file back into an image, and teadraw draws a
 * file onto a bitmap or image. The helpers build headers and runs byte by byte, so results are
 * compared with the expected layout and not with the writer's own output. write and drawn fail the
 * test when their call returns false. The draw tests cover transparency, recolouring, scale, clip,
 * rows and damaged or cut-short data.
 */
#include "fenncore/imaging/teaformat.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/picturedecoding.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/tbmp.h"
#include "tests/imaging/imagingtestutil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

// Colours here are 0x00RRGGBB, as image pixels and file runs hold them.
constexpr uint32_t red = 0xFF0000;
constexpr uint32_t blue = 0x0000FF;
constexpr uint32_t white = 0xFFFFFF;

// Little-endian, low byte first, so -1 is four 0xFF bytes.
void put32(bytes& b, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Version 1 is "TEA1#", width and height: 5 + 4 + 4 = 13 bytes.
bytes header1(int32_t w, int32_t h) {
    bytes b{'T', 'E', 'A', '1', '#'};
    put32(b, w);
    put32(b, h);
    return b;
}

// Version 2 is "TEA2#", the transparent and recolour bytes, four zero bytes, the two carried
// values, width and height: 5 + 2 + 4 + 16 = 27 bytes.
bytes header2(int32_t w, int32_t h, bool transparent, bool recolour, int32_t c1 = 0, int32_t c2 = 0) {
    bytes b{'T', 'E', 'A', '2', '#', uint8_t{transparent}, uint8_t{recolour}, 0, 0, 0, 0};
    put32(b, c1);
    put32(b, c2);
    put32(b, w);
    put32(b, h);
    return b;
}

// A run is red, green, blue, then the count, 4 bytes.
void run(bytes& b, uint32_t rgb, uint8_t count) {
    b.insert(b.end(), {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), count});
}

// An image whose pixels are given row by row as 0x00RRGGBB.
tbasicimage imageof(int32_t w, int32_t h, const std::vector<uint32_t>& rgb, int32_t bits = 32) {
    tbasicimage image(w, h, bits);
    // i % w and i / w walk row by row: in a width of 3, i = 4 is (1, 1).
    for (int32_t i = 0; i < w * h; ++i) image.setpixel(i % w, i / w, rgb[static_cast<size_t>(i)]);
    return image;
}

bytes write(const tbasicimage& image, bool version2 = false, bool transparent = false, bool recolour = false,
            int32_t c1 = 0, int32_t c2 = 0) {
    tstr8 out;
    std::string message;
    // EXPECT and not ASSERT, so a failed write still returns whatever bytes the buffer holds.
    EXPECT_TRUE(teawrite(image, version2, transparent, recolour, c1, c2, &out, message)) << message;
    EXPECT_EQ(message, "");
    return bytes(out.memory, out.memory + out.len);
}

// The runs after a version 1 header as (colour, count) pairs.
std::vector<std::pair<uint32_t, int>> runsof(const bytes& file) {
    std::vector<std::pair<uint32_t, int>> runs;
    // Starts past the 13-byte version 1 header, and a trailing part run of fewer than 4 bytes is
    // dropped.
    for (size_t i = 13; i + 4 <= file.size(); i += 4)
        runs.emplace_back((uint32_t{file[i]} << 16) | (uint32_t{file[i + 1]} << 8) | file[i + 2], file[i + 3]);
    return runs;
}

tbmp drawn(const bytes& file, int32_t w, int32_t h, const teadrawoptions& options = {}, uint32_t ground = 0) {
    // The ground colour fills the target first, so pixels that teadraw leaves alone show as that
    // value.
    tbmp b = imagingtest::filled(w, h, ground);
    EXPECT_TRUE(teadraw(file.data(), file.size(), b, options));
    return b;
}

} // namespace

TEST(teawrite, RunsFollowTheWriterRules) {
    using runs = std::vector<std::pair<uint32_t, int>>;
    struct tcase {
        const char* what;
        int32_t w, h;
        std::vector<uint32_t> pixels;
        runs expected;
    };
    const tcase cases[] = {
        {"2 x 2 of one colour is one run", 2, 2, std::vector<uint32_t>(4, blue), {{blue, 4}}},
        {"300 pixels split at 250", 20, 15, std::vector<uint32_t>(300, red), {{red, 250}, {red, 50}}},
        {"exactly 250 leaves no empty run", 250, 1, std::vector<uint32_t>(250, red), {{red, 250}}},
        {"a run crosses the row end", 3, 2, {red, red, red, red, blue, blue}, {{red, 4}, {blue, 2}}},
        {"every change starts a run", 4, 1, {red, blue, blue, red}, {{red, 1}, {blue, 2}, {red, 1}}},
    };
    // A count byte holds at most 250, so 300 pixels become runs of 250 and 50. Pixels are taken as
    // one sequence, so a run goes on across row ends.
    for (const tcase& c : cases) {
        const bytes file = write(imageof(c.w, c.h, c.pixels));
        EXPECT_EQ(bytes(file.begin(), file.begin() + 13), header1(c.w, c.h)) << c.what;
        // A 13-byte header plus 4-byte runs always leaves a remainder of 1.
        EXPECT_EQ(file.size() % 4, 1u) << c.what;
        EXPECT_EQ(runsof(file), c.expected) << c.what;
    }
    // Grey pixels are their level three times; 24-bit images too.
    EXPECT_EQ(runsof(write(imageof(2, 1, {0x404040, 0x404040}, 8))), (runs{{0x404040, 2}}));
    EXPECT_EQ(runsof(write(imageof(1, 1, {0x123456}, 24))), (runs{{0x123456, 1}}));
}

TEST(teawrite, VersionTwoHeaderCarriesFlagsAndValues) {
    const bytes file = write(imageof(2, 1, {red, red}), true, true, true, -7, 0x01020304);
    bytes expected = header2(2, 1, true, true, -7, 0x01020304);
    run(expected, red, 2);
    EXPECT_EQ(file, expected);

    teaheader h;
    ASSERT_TRUE(teainfo(file.data(), file.size(), h));
    EXPECT_EQ(h.version, 2);
    EXPECT_EQ(h.headersize, 27);
    EXPECT_TRUE(h.transparent);
    EXPECT_TRUE(h.recolour);
    // The signed -7 comes back whole through the 4-byte field.
    EXPECT_EQ(h.carried1, -7);
    EXPECT_EQ(h.carried2, 0x01020304);
    EXPECT_EQ(h.width, 2);
    EXPECT_EQ(h.height, 1);
}

TEST(teawrite, SixteenBitImagesAndNoBufferFailWithTaskFailed) {
    tstr8 out;
    out.addtext("old");
    std::string message;
    // 16-bit images are refused, and the buffer's earlier "old" is emptied even on failure.
    EXPECT_FALSE(teawrite(tbasicimage(2, 2, 16), false, false, false, 0, 0, &out, message));
    EXPECT_EQ(message, "Task failed");
    EXPECT_EQ(out.len, 0);
    EXPECT_FALSE(teawrite(tbasicimage(2, 2, 32), false, false, false, 0, 0, nullptr, message));
    EXPECT_EQ(message, "Task failed");
}

TEST(teainfo, RefusesWhatIsNotATeaPicture) {
    bytes v2 = header2(3, 4, false, false);
    run(v2, red, 12);
    // A version 1 header with no runs is accepted; version 2 needs at least one byte after its 27.
    bytes v1bare = header1(3, 4);
    bytes wrongcase = header1(3, 4);
    wrongcase[0] = 't';
    bytes tea3 = header1(3, 4);
    tea3[3] = '3';
    struct tcase {
        const char* what;
        bytes data;
        bool ok;
    };
    const tcase cases[] = {
        {"version 1 header alone", v1bare, true},
        {"version 2 with a run", v2, true},
        {"12 bytes", bytes(v1bare.begin(), v1bare.begin() + 12), false},
        {"version 2 without a byte past its header", bytes(v2.begin(), v2.begin() + 27), false},
        {"magic compared exactly", wrongcase, false},
        {"unknown version", tea3, false},
        {"width 0", header1(0, 4), false},
        {"negative height", header1(3, -1), false},
        {"version 2 width 0", [] { bytes b = header2(0, 1, false, false); run(b, red, 1); return b; }(), false},
        {"empty", bytes{}, false},
    };
    for (const tcase& c : cases) {
        teaheader h;
        // A refused header must set width back to 0, so it starts at 99.
        h.width = 99;
        EXPECT_EQ(teainfo(c.data.data(), c.data.size(), h), c.ok) << c.what;
        if (!c.ok) {
            EXPECT_EQ(h.width, 0) << c.what;
        }
    }
    teaheader h;
    EXPECT_FALSE(teainfo(nullptr, 40, h));
    tstr8 lent;
    // The tstr8 overload reads the same bytes: 3 x 4 = 12.
    lent.addmem(v2.data(), static_cast<int32_t>(v2.size()));
    EXPECT_TRUE(teainfo(&lent, h));
    EXPECT_EQ(h.width * h.height, 12);
}

// Colours of 32-bit images, read straight from the rows: the large case
// has 16 million pixels.
uint32_t rgbat(const uint8_t* row, int32_t x) {
    // Bytes lie blue, green, red at 4 bytes a pixel.
    const uint8_t* p = row + 4 * x;
    return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

TEST(teaformat, RoundTripsKeepEveryPixel) {
    struct tcase {
        int32_t w, h, bits;
    };
    const tcase cases[] = {{1, 1, 32}, {1, 300, 32}, {251, 2, 24}, {17, 9, 8}, {4000, 4000, 32}};
    for (const tcase& c : cases) {
        tbasicimage image(c.w, c.h, c.bits);
        // Rows of long stretches (past 250 and across row ends), of short
        // ones and of lone pixels.
        for (int32_t y = 0; y < c.h; ++y)
            for (int32_t x = 0; x < c.w; ++x) {
                const uint32_t i = static_cast<uint32_t>(y) * static_cast<uint32_t>(c.w) + static_cast<uint32_t>(x);
                // Rows with y % 3 == 0 change colour every 300 pixels, longer than one run; rows
                // with y % 3 == 1 change every 5; the others change at each pixel.
                const uint32_t k = y % 3 == 0 ? i / 300 : y % 3 == 1 ? i / 5 : i;
                // The odd multiplier gives distinct colours for distinct k below 2^24, and 4000 x
                // 4000 = 16,000,000 stays below that.
                const uint32_t rgb = (k * 2654435761u) & 0xFFFFFF;
                // At 32 bits the bytes are set straight, blue first, so the large case needs no
                // setpixel per pixel.
                if (c.bits == 32) {
                    uint8_t* p = image.row(y) + 4 * x;
                    p[0] = static_cast<uint8_t>(rgb);
                    p[1] = static_cast<uint8_t>(rgb >> 8);
                    p[2] = static_cast<uint8_t>(rgb >> 16);
                } else {
                    image.setpixel(x, y, rgb);
                }
            }
        for (const bool version2 : {false, true}) {
            tstr8 file;
            std::string message;
            ASSERT_TRUE(teawrite(image, version2, false, false, 0, 0, &file, message));
            tbasicimage back;
            ASSERT_TRUE(decodepicture(file, back)) << c.w << "x" << c.h;
            ASSERT_EQ(back.width(), c.w);
            ASSERT_EQ(back.height(), c.h);
            int32_t wrong = 0;
            for (int32_t y = 0; y < c.h; ++y) {
                const uint8_t* in = image.row(y);
                const uint8_t* out = back.row(y);
                for (int32_t x = 0; x < c.w; ++x)
                    wrong += (c.bits == 32 ? rgbat(in, x) : image.pixel(x, y)) != rgbat(out, x);
            }
            EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " version " << (version2 ? 2 : 1);
        }
    }
}

TEST(teadraw, TransparentPicturesLeaveTheFirstRunsColourOut) {
    // White top-left, so white is the transparent colour wherever it is.
    const bytes file = [] {
        tstr8 out;
        std::string message;
        // White at (0, 0) starts the first run, so white is the colour left out.
        teawrite(imageof(3, 2, {white, red, white, blue, white, white}), true, true, false, 0, 0, &out, message);
        return bytes(out.memory, out.memory + out.len);
    }();
    const tbmp b = drawn(file, 3, 2);
    EXPECT_EQ(imagingtest::countwhere(b, [](int32_t, int32_t, uint32_t p) { return p == white; }), 0);
    EXPECT_EQ(b.row(0)[1], red);
    EXPECT_EQ(b.row(1)[0], blue);
    // The target's ground 0 stays where white would be.
    EXPECT_EQ(b.row(0)[0], 0u) << "what lay under shows";

    teadrawoptions all;
    // With transparency off every pixel is drawn, white included.
    all.transparency = false;
    EXPECT_EQ(drawn(file, 3, 2, all).row(0)[0], white);

    // Decoded into an image, every pixel is kept and the flag goes along.
    tbasicimage image;
    // decodepicture keeps white pixels and carries the transparent flag into the image.
    ASSERT_TRUE(decodepicture(file.data(), file.size(), image));
    EXPECT_EQ(image.pixel(0, 0), white);
    EXPECT_TRUE(image.animation.transparent);
    EXPECT_FALSE(image.animation.recolour);
}

TEST(teadraw, RecolouringReplacesTheTwoMarkersOnlyWhenAskedAndFlagged) {
    const std::vector<uint32_t> pixels{0x000000, 0x000001, red};
    teadrawoptions colours;
    colours.recolour1 = 0x00FF00;  // framework colours: blue 0xFF0000 is 0x0000FF here
    colours.recolour2 = 0xFF0000;
    // Version 2 with the recolour flag; 0x000000 and 0x000001 are the markers replaced by
    // recolour1 and recolour2.
    const bytes flagged = write(imageof(3, 1, pixels), true, false, true);
    const tbmp b = drawn(flagged, 3, 1, colours, white);
    EXPECT_EQ(b.row(0)[0], 0x00FF00u);
    EXPECT_EQ(b.row(0)[1], 0x0000FFu);
    EXPECT_EQ(b.row(0)[2], red);

    // Without recolour colours, each marker is drawn as it is stored.
    const tbmp plain = drawn(flagged, 3, 1, {}, white);
    EXPECT_EQ(plain.row(0)[0], 0u) << "no colours given";
    EXPECT_EQ(plain.row(0)[1], 1u);

    // A file without the flag ignores the colours given.
    const tbmp unflagged = drawn(write(imageof(3, 1, pixels), true), 3, 1, colours, white);
    EXPECT_EQ(unflagged.row(0)[0], 0u);
    EXPECT_EQ(unflagged.row(0)[1], 1u);

    teadrawoptions onlyfirst;
    onlyfirst.recolour1 = 0x00FF00;
    const tbmp one = drawn(flagged, 3, 1, onlyfirst, white);
    EXPECT_EQ(one.row(0)[0], 0x00FF00u);
    EXPECT_EQ(one.row(0)[1], 1u) << "an unset colour leaves its marker";
}

TEST(teadraw, ScaleClipAndRowsChooseWhatIsWritten) {
    // 2 x 2: red, blue / blue, red.
    const bytes file = write(imageof(2, 2, {red, blue, blue, red}));
    struct tcase {
        const char* what;
        int32_t x, y, scale;
        trect clip;
        int32_t rows;
        const char* reds;
    };
    // A clip that takes in every pixel.
    const trect all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    // Scale 9 on a 6 x 5 target is held at 4. rows = 1 draws only the top picture row, two target
    // rows at scale 2. At -3, -3 with scale 2 the red pixel (1, 1) covers -1 to 0, so only (0, 0)
    // shows. Clipping scale 3 to {1, 1, 4, 3} keeps columns 1 to 2 of the first red and columns 3
    // to 4 of the second.
    const tcase cases[] = {
        {"plain", 0, 0, 1, all, -1, "#.....\n.#....\n......\n......\n......\n"},
        {"scale 2 at 1,1", 1, 1, 2, all, -1, "......\n.##...\n.##...\n...##.\n...##.\n"},
        {"scale 3 clipped", 0, 0, 3, trect{1, 1, 4, 3}, -1, "......\n.##...\n.##...\n...##.\n......\n"},
        {"scale 9 clamps to 4", 0, 0, 9, all, -1, "####..\n####..\n####..\n####..\n....##\n"},
        {"top row only", 0, 0, 2, all, 1, "##....\n##....\n......\n......\n......\n"},
        {"off to the upper left", -3, -3, 2, all, -1, "#.....\n......\n......\n......\n......\n"},
        {"clip outside the target", 0, 0, 1, trect{10, 10, 20, 20}, -1, "......\n......\n......\n......\n......\n"},
    };
    for (const tcase& c : cases) {
        teadrawoptions o;
        o.x = c.x;
        o.y = c.y;
        o.scale = c.scale;
        o.clip = c.clip;
        o.rows = c.rows;
        EXPECT_EQ(imagingtest::picture(drawn(file, 6, 5, o), red), c.reds) << c.what;
    }
    // Onto an image of each depth the colour arrives too.
    for (const int32_t bits : {8, 16, 24, 32}) {
        tbasicimage target(2, 2, bits);
        ASSERT_TRUE(teadraw(file.data(), file.size(), target));
        // Red is compared with a 1 x 1 image of the same depth, so each loses the same bits; at 8
        // bits blue is 0xFF / 3 = 0x55 grey.
        tbasicimage expected(1, 1, bits);
        expected.setpixel(0, 0, red);
        EXPECT_EQ(target.pixel(1, 1), expected.pixel(0, 0)) << bits;
        EXPECT_EQ(target.pixel(1, 0), bits == 8 ? 0x555555u : blue) << bits;
    }
}

TEST(teadraw, DamagedDataNeverReachesOutsideItsBuffers) {
    // Runs past the end of the picture, an empty run, a run cut short.
    bytes file = header1(2, 2);
    // A count of 0 draws nothing, 3 reds fill three of the four pixels, and only one of the 250
    // blues fits. The 250 whites and the two trailing bytes find no room.
    run(file, red, 0);
    run(file, red, 3);
    run(file, blue, 250);
    run(file, white, 250);
    file.insert(file.end(), {1, 2});
    tbmp b = drawn(file, 2, 2);
    EXPECT_EQ(imagingtest::picture(b, red), "##\n#.\n");
    EXPECT_EQ(b.row(1)[1], blue);

    // Data that ends early leaves the rest untouched.
    bytes short1 = header1(3, 1);
    // One red then a lone byte, so pixels 1 and 2 keep their white ground.
    run(short1, red, 1);
    short1.push_back(7);
    EXPECT_EQ(imagingtest::picture(drawn(short1, 3, 1, {}, white), white), ".##\n");

    // A header claiming 2^31 - 1 pixels each way draws what it has, and the
    // image decoder refuses to allocate it.
    for (const bytes& huge : {header1(INT32_MAX, INT32_MAX), header2(INT32_MAX, 3, false, true)}) {
        bytes f = huge;
        for (int i = 0; i < 8; ++i) run(f, red, 250);
        teadrawoptions far;
        far.x = -5;
        far.y = 0;
        far.scale = 4;
        EXPECT_EQ(imagingtest::picture(drawn(f, 4, 2, {}), red), "####\n....\n");
        // The far placement is only checked to return true.
        drawn(f, 4, 2, far);
        tbasicimage image(5, 5, 32);
        std::string error;
        EXPECT_FALSE(decodepicture(f.data(), f.size(), image, &error));
        EXPECT_EQ(error, "the picture is too large");
        // A refused decode leaves the 5 x 5 image at 1 x 1.
        EXPECT_EQ(image.width(), 1);
    }

    // Every prefix of a real file: a header that reads draws, one that does
    // not is refused, and the image decoder says "Unknown format" for it.
    // The decoder also refuses a header without one whole run after it,
    // since no bytes there could hold the picture's 15 pixels.
    const bytes whole = write(imageof(5, 3, {red, red, blue, white, white, red, 0, 0, 0, 1, 1, 2, blue, blue, blue}),
                              true, true, true, 4, 5);
    // The header here is 27 bytes, so teadraw reads from 28 bytes, and decodepicture needs 28 + 3
    // = 31, one whole 4-byte run.
    for (size_t n = 0; n <= whole.size(); ++n) {
        const bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        tbmp target = imagingtest::filled(5, 3, 0);
        const bool readable = n >= 28;
        EXPECT_EQ(teadraw(part.data(), part.size(), target), readable) << n;
        tbasicimage image;
        std::string error;
        EXPECT_EQ(decodepicture(part.data(), part.size(), image, &error), n >= 28 + 3) << n;
        if (!readable && n >= 5) {
            EXPECT_EQ(error, "Unknown format") << n;
        } else if (readable && n < 28 + 3) {
            EXPECT_EQ(error, "the picture holds fewer pixels than its header says") << n;
        }
    }
}
