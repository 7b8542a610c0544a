#include "fenncore/platform/platformfonts.h"

#include "tests/support/childprocess.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

namespace {

struct rendered {
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> mask;

    int64_t ink() const { return std::accumulate(mask.begin(), mask.end(), int64_t{0}); }
    int64_t rowink(int32_t y) const {
        return std::accumulate(mask.begin() + y * width, mask.begin() + (y + 1) * width, int64_t{0});
    }
    // The number of rows from `from` on that are fully covered.
    int32_t solidrows(int32_t from, int32_t to) const {
        int32_t count = 0;
        for (int32_t y = from; y < to; ++y)
            if (width > 0 && rowink(y) == int64_t{255} * width) ++count;
        return count;
    }
};

// The inked part of a mask: its size, the row below its last row, and its
// pixels row by row.
struct inkshape {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bottom = 0;
    std::vector<uint8_t> pixels;
};

inkshape inkof(const rendered& r) {
    int32_t left = r.width;
    int32_t right = 0;
    int32_t top = r.height;
    int32_t bottom = 0;
    for (int32_t y = 0; y < r.height; ++y) {
        for (int32_t x = 0; x < r.width; ++x) {
            if (r.mask[static_cast<size_t>(y * r.width + x)] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    }
    inkshape shape;
    if (right <= left || bottom <= top) return shape;
    shape.width = right - left;
    shape.height = bottom - top;
    shape.bottom = bottom;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) shape.pixels.push_back(r.mask[static_cast<size_t>(y * r.width + x)]);
    return shape;
}

rendered render(int32_t font, const std::string& text) {
    rendered r;
    r.ok = platformrendertext(font, text, r.mask, r.width, r.height);
    return r;
}

// The tests that look at shapes and widths load DejaVu (which the set-up
// script installs) from its files, so that they do not depend on what the
// system substitutes for a family name such as "Arial" on a machine with
// more fonts.
const std::string dejavudir = "/usr/share/fonts/truetype/dejavu/";
const std::string dejavusans = dejavudir + "DejaVuSans.ttf";

int32_t dejavu(int32_t pixelheight, uint32_t style = 0, const std::string& file = dejavusans) {
    const int32_t font = platformfontfile(file, pixelheight, style);
    EXPECT_NE(font, 0) << file;
    return font;
}

int32_t extentwidth(int32_t font, const std::string& text) {
    int32_t width = -1;
    int32_t height = -1;
    EXPECT_TRUE(platformtextextent(font, text, width, height));
    EXPECT_EQ(height, platformfontmetrics(font).height);
    return width;
}

} // namespace

TEST(platformfonts, WindowsFamilyNamesResolveToInstalledFaces) {
    for (const char* family : {"Arial", "Courier New", "Tahoma", "", "No Such Family 123"}) {
        const int32_t font = platformfont(family, 16, 0);
        EXPECT_NE(font, 0) << family;
        EXPECT_FALSE(platformfontfamily(font).empty()) << family;
        EXPECT_EQ(platformfont(family, 16, 0), font) << "cached: " << family;
        const tfontmetrics m = platformfontmetrics(font);
        EXPECT_GT(m.ascent, 0) << family;
        EXPECT_EQ(m.height, m.ascent + m.descent) << family;
        EXPECT_GE(m.height, 16) << family;
    }
    // Courier New stands for a fixed-pitch face: every character advances
    // alike, which a proportional face does not do.
    const int32_t mono = platformfont("Courier New", 16, 0);
    EXPECT_EQ(extentwidth(mono, "iiiiii"), extentwidth(mono, "MMMMMM"));
    const int32_t sans = platformfont("Arial", 16, 0);
    EXPECT_LT(extentwidth(sans, "iiiiii"), extentwidth(sans, "MMMMMM"));

    EXPECT_TRUE(platformfontfamily(0).empty());
    EXPECT_EQ(platformfontmetrics(-5).height, 0);
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_FALSE(platformtextextent(99999, "x", width, height));
}

TEST(platformfonts, ExtentGrowsWithTextAndSize) {
    const int32_t small = dejavu(12);
    const int32_t large = dejavu(24);
    ASSERT_NE(small, 0);
    ASSERT_NE(large, 0);
    EXPECT_NE(small, large);
    EXPECT_EQ(extentwidth(small, ""), 0);
    EXPECT_LT(extentwidth(small, "Encrypt"), extentwidth(small, "Encrypted"));
    EXPECT_LT(extentwidth(small, "Encrypt"), extentwidth(large, "Encrypt"));
    EXPECT_LT(platformfontmetrics(small).height, platformfontmetrics(large).height);
    // Extents add up: measuring in pieces gives the whole, give or take the
    // kerning at the seam.
    EXPECT_NEAR(extentwidth(small, "Pass") + extentwidth(small, "word"), extentwidth(small, "Password"), 1);
    // Control characters take no room.
    EXPECT_EQ(extentwidth(small, "a\tb\r\n"), extentwidth(small, "ab"));
    // A negative height is a size all the same.
    EXPECT_EQ(dejavu(-24), large);
}

TEST(platformfonts, InvalidUtf8BytesMeasureAsTheirWindowsCharacters) {
    const int32_t font = dejavu(16);
    ASSERT_NE(font, 0);
    // 0xE9 alone is no UTF-8; it stands for é. 0x80 stands for the euro.
    EXPECT_EQ(extentwidth(font, "caf\xE9"), extentwidth(font, "caf\xC3\xA9"));
    EXPECT_EQ(extentwidth(font, "\x80"), extentwidth(font, "\xE2\x82\xAC"));
    const rendered latin = render(font, "caf\xE9");
    const rendered utf8 = render(font, "caf\xC3\xA9");
    EXPECT_EQ(latin.mask, utf8.mask);
}

TEST(platformfonts, RenderedMaskHasInkOnlyWhereGlyphsAre) {
    const int32_t font = dejavu(16);
    ASSERT_NE(font, 0);
    const rendered text = render(font, "Hello");
    ASSERT_TRUE(text.ok);
    EXPECT_EQ(text.width, extentwidth(font, "Hello"));
    EXPECT_EQ(text.height, platformfontmetrics(font).height);
    ASSERT_EQ(text.mask.size(), static_cast<size_t>(text.width * text.height));
    EXPECT_GT(text.ink(), 0);
    EXPECT_EQ(*std::max_element(text.mask.begin(), text.mask.end()), 255);
    // Nothing of "Hello" reaches below the baseline.
    const int32_t ascent = platformfontmetrics(font).ascent;
    for (int32_t y = ascent; y < text.height; ++y) EXPECT_EQ(text.rowink(y), 0) << "row " << y;

    const rendered space = render(font, "   ");
    ASSERT_TRUE(space.ok);
    EXPECT_GT(space.width, 0);
    EXPECT_EQ(space.ink(), 0);

    const rendered empty = render(font, "");
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.width, 0);
    EXPECT_TRUE(empty.mask.empty());

    std::vector<uint8_t> mask{1, 2, 3};
    int32_t width = 7;
    int32_t height = 7;
    EXPECT_FALSE(platformrendertext(0, "x", mask, width, height));
    EXPECT_TRUE(mask.empty());
}

TEST(platformfonts, StylesChangeTheInk) {
    const std::string text = "Corvane";
    const int32_t regularfont = dejavu(20);
    const rendered regular = render(regularfont, text);
    const int32_t ascent = platformfontmetrics(regularfont).ascent;
    ASSERT_TRUE(regular.ok);

    // Bold from the bold face's file, and made up from the regular face.
    for (const int32_t boldfont : {dejavu(20, fsbold, dejavudir + "DejaVuSans-Bold.ttf"), dejavu(20, fsbold)}) {
        const rendered bold = render(boldfont, text);
        ASSERT_TRUE(bold.ok);
        EXPECT_GT(bold.ink(), regular.ink() * 11 / 10);
    }

    const rendered italic = render(dejavu(20, fsitalic), text);
    ASSERT_TRUE(italic.ok);
    EXPECT_NE(italic.mask, regular.mask);

    // Underline: a solid line appears below the baseline, nowhere above.
    const rendered underlined = render(dejavu(20, fsunderline), text);
    ASSERT_TRUE(underlined.ok);
    EXPECT_EQ(underlined.width, regular.width);
    EXPECT_EQ(regular.solidrows(0, regular.height), 0);
    EXPECT_GT(underlined.solidrows(ascent, underlined.height), 0);
    EXPECT_EQ(underlined.solidrows(0, ascent), 0);
    int64_t below = 0;
    int64_t belowbefore = 0;
    for (int32_t y = ascent; y < regular.height; ++y) {
        below += underlined.rowink(y);
        belowbefore += regular.rowink(y);
    }
    EXPECT_GT(below, belowbefore);

    // Strikeout: the line goes through the letters, above the baseline.
    const rendered struck = render(dejavu(20, fsstrikeout), text);
    ASSERT_TRUE(struck.ok);
    EXPECT_GT(struck.solidrows(0, ascent), 0);
    EXPECT_EQ(struck.solidrows(ascent, struck.height), 0);

    const rendered both = render(dejavu(20, fsunderline | fsstrikeout), text);
    EXPECT_GT(both.solidrows(0, ascent), 0);
    EXPECT_GT(both.solidrows(ascent, both.height), 0);
}

TEST(platformfonts, MissingCharactersComeFromAnotherFace) {
    // U+1F600 (a smiling face) is in DejaVu Sans but not in DejaVu Sans
    // Mono: the mono font draws it from an installed face that has it.
    const int32_t mono = dejavu(16, 0, dejavudir + "DejaVuSansMono.ttf");
    const std::string smile = "\xF0\x9F\x98\x80";
    const rendered face = render(mono, smile);
    ASSERT_TRUE(face.ok);
    EXPECT_GT(face.ink(), 0);
    EXPECT_EQ(face.width, extentwidth(mono, smile));
    EXPECT_NE(face.mask, render(mono, "\xF1\x8F\xBF\xBD").mask) << "the smile, not the box for a character no face has";

    const int32_t icons = platformfont("FontAwesome", 16, 0);
    if (platformfontfamily(icons) != "FontAwesome") GTEST_SKIP() << "no FontAwesome installed";
    // U+F07B (a folder) is in the icon face only.
    const int32_t font = dejavu(16);
    const rendered folder = render(font, "\xEF\x81\xBB");
    ASSERT_TRUE(folder.ok);
    EXPECT_GT(folder.ink(), 0);
    EXPECT_NEAR(folder.width, extentwidth(icons, "\xEF\x81\xBB"), 1);
    EXPECT_NE(folder.mask, render(font, "\xF1\x8F\xBF\xBD").mask) << "the folder, not the box for a character no face has";
}

TEST(platformfonts, CharactersThatNoFaceHasShowAsTheSameBoxInEveryFace) {
    // U+4FFFD and U+50000 are unassigned, so no face can have them (a
    // private-use character might be in some face on a desktop).
    const std::string nowhere[] = {"\xF1\x8F\xBF\xBD", "\xF1\x90\x80\x80"};
    std::vector<int32_t> fonts = {dejavu(16), dejavu(16, fsbold | fsitalic), dejavu(16, 0, dejavudir + "DejaVuSerif.ttf"),
                                  dejavu(16, 0, dejavudir + "DejaVuSansMono.ttf")};
    // Also whatever the system gives for these names: some faces (Nimbus
    // Sans, given for "Arial" where it is installed) have an empty
    // missing-glyph shape, which must not be what shows.
    for (const char* family : {"Arial", "Courier New", "Tahoma", ""}) fonts.push_back(platformfont(family, 16, 0));

    const inkshape box = inkof(render(fonts[0], nowhere[0]));
    // About the height of a capital and half an em wide, resting on the
    // baseline, and hollow so that it reads as a box, not a blot.
    EXPECT_GE(box.height, 10);
    EXPECT_LE(box.height, 13);
    EXPECT_GE(box.width, 6);
    EXPECT_LE(box.width, 10);
    EXPECT_EQ(box.bottom, platformfontmetrics(fonts[0]).ascent);
    ASSERT_FALSE(box.pixels.empty());
    EXPECT_EQ(box.pixels[static_cast<size_t>(box.height / 2 * box.width + box.width / 2)], 0);

    for (const int32_t font : fonts) {
        const std::string family = platformfontfamily(font);
        for (const std::string& character : nowhere) {
            const rendered one = render(font, character);
            ASSERT_TRUE(one.ok) << family;
            // A face whose ascent is shorter than the box (Nimbus Mono PS)
            // gets the box cut down to the ascent, still a closed outline.
            const inkshape shape = inkof(one);
            const int32_t ascent = platformfontmetrics(font).ascent;
            EXPECT_EQ(shape.width, box.width) << family;
            EXPECT_EQ(shape.bottom, ascent) << family;
            if (ascent >= box.height) {
                EXPECT_EQ(shape.pixels, box.pixels) << family;
            } else {
                EXPECT_EQ(shape.height, ascent) << family;
                const auto solid = [&](int32_t row) {
                    return std::all_of(shape.pixels.begin() + row * shape.width, shape.pixels.begin() + (row + 1) * shape.width,
                                       [](uint8_t v) { return v == 255; });
                };
                EXPECT_TRUE(solid(0) && solid(shape.height - 1)) << family;
            }
            // Measuring agrees with drawing: each box takes its room, and
            // two boxes are two shapes, twice the ink.
            const int32_t width = extentwidth(font, character);
            EXPECT_EQ(one.width, width) << family;
            const rendered two = render(font, character + character);
            EXPECT_EQ(two.width, 2 * width) << family;
            EXPECT_EQ(two.ink(), 2 * one.ink()) << family;
            EXPECT_NEAR(extentwidth(font, "a" + character + "b"), extentwidth(font, "a") + width + extentwidth(font, "b"), 1) << family;
        }
        // A format character that no face has (U+E0001, a language tag) is
        // invisible by nature and takes no room.
        EXPECT_EQ(extentwidth(font, "a\xF3\xA0\x80\x81" "b"), extentwidth(font, "ab")) << family;
        EXPECT_EQ(render(font, "\xF3\xA0\x80\x81").ink(), 0) << family;
    }
}

// A bitmap face with one 40-pixel strike and one glyph: "A", a solid block
// 20 pixels wide and 32 tall on the baseline, advancing 24.
std::string blockface() {
    std::string bdf =
        "STARTFONT 2.1\nFONT -test-block-medium-r-normal--40-400-75-75-c-240-iso10646-1\nSIZE 40 75 75\n"
        "FONTBOUNDINGBOX 24 40 0 -8\nSTARTPROPERTIES 6\nFONT_ASCENT 32\nFONT_DESCENT 8\nPIXEL_SIZE 40\n"
        "SPACING \"C\"\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\nENDPROPERTIES\nCHARS 1\n"
        "STARTCHAR A\nENCODING 65\nSWIDTH 600 0\nDWIDTH 24 0\nBBX 20 32 2 0\nBITMAP\n";
    for (int row = 0; row < 32; ++row) bdf += "FFFFF0\n";
    return bdf + "ENDCHAR\nENDFONT\n";
}

TEST(platformfonts, BitmapStrikesMuchLargerThanAskedAreShrunk) {
    // Colour emoji faces come as bitmaps of 109 pixels only; a 10-pixel line
    // must get a 10-pixel glyph, not a fragment of a huge one.
    testfolder folder;
    folder.write("block.bdf", blockface());
    const int32_t large = platformfontfile(folder.file("block.bdf"), 40, 0);
    const int32_t small = platformfontfile(folder.file("block.bdf"), 10, 0);
    ASSERT_NE(large, 0);
    ASSERT_NE(small, 0);
    EXPECT_EQ(platformfontmetrics(large).ascent, 32);
    EXPECT_EQ(platformfontmetrics(large).descent, 8);
    EXPECT_EQ(platformfontmetrics(small).ascent, 8);
    EXPECT_EQ(platformfontmetrics(small).descent, 2);
    EXPECT_EQ(extentwidth(large, "AA"), 48);
    EXPECT_EQ(extentwidth(small, "AA"), 12);
    const inkshape big = inkof(render(large, "A"));
    EXPECT_EQ(big.width, 20);
    EXPECT_EQ(big.height, 32);
    const rendered a = render(small, "A");
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.width, 6);
    const inkshape shrunk = inkof(a);
    EXPECT_EQ(shrunk.width, 5);
    EXPECT_EQ(shrunk.height, 8);
    EXPECT_EQ(shrunk.bottom, 8) << "on the baseline";
    EXPECT_TRUE(std::all_of(shrunk.pixels.begin(), shrunk.pixels.end(), [](uint8_t v) { return v == 255; }));
    // A size near the strike's is drawn from the strike as it is.
    EXPECT_EQ(platformfontmetrics(platformfontfile(folder.file("block.bdf"), 36, 0)).ascent, 32);
}

TEST(platformfonts, FaceFilesThatCannotBeReadGiveNoFont) {
    EXPECT_EQ(platformfontfile("/nonexistent/face.ttf", 16, 0), 0);
    EXPECT_EQ(platformfontfile("/etc/passwd", 16, 0), 0);
    EXPECT_EQ(platformfontfile("", 16, 0), 0);
    const int32_t font = dejavu(16);
    EXPECT_EQ(platformfontfamily(font), "DejaVu Sans");
    EXPECT_EQ(dejavu(16), font) << "cached";
}

TEST(platformfonts, FamilyListIsSortedAndUnique) {
    const std::vector<std::string> families = platformfontfamilies();
    ASSERT_FALSE(families.empty());
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
    const auto lower = [](std::string s) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (size_t i = 1; i < families.size(); ++i) EXPECT_LE(lower(families[i - 1]), lower(families[i])) << i;
}

// The fonts a portable copy carries beside the program are found with or
// without the system's font configuration; without one they are the only
// fonts, the usual Windows names lead to the right DejaVu face, and
// fontconfig has nothing to complain about on standard error.
TEST(platformfonts, OwnFontFolderServesWithAndWithoutASystemConfiguration) {
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string awesome = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";
    testfolder scratch;
    std::filesystem::create_directory(scratch.file("fonts"));
    for (const std::string& from : {dejavu + "DejaVuSans.ttf", dejavu + "DejaVuSansMono.ttf", awesome}) {
        std::ifstream in(from, std::ios::binary);
        if (!in) GTEST_SKIP() << from << " is not installed (fonts-dejavu-core, fonts-font-awesome)";
        scratch.write("fonts/" + std::filesystem::path(from).filename().string(),
                      std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // A system configured but without a font of its own (its own rules say
    // which face stands for Arial), and one without any configuration.
    scratch.write("empty.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    const struct {
        const char* config;
        const char* families;
    } cases[] = {
        {"empty.conf", "FontAwesome -> FontAwesome\n"},
        {"absent.conf", "Arial -> DejaVu Sans\nCourier New -> DejaVu Sans Mono\nNo Such Family 123 -> DejaVu Sans\n"
                        "FontAwesome -> FontAwesome\n"},
    };
    for (const auto& c : cases) {
        const std::string report = scratch.file(std::string("report-") + c.config);
        const std::string errors = std::string("errors-") + c.config;
        const int status = runforked([&] {
            if (std::freopen(scratch.file(errors).c_str(), "w", stderr) == nullptr) return 1;
            setenv("FONTCONFIG_FILE", scratch.file(c.config).c_str(), 1);
            platformsetfontfolder(scratch.file("fonts"));
            std::ofstream out(report);
            for (const char* family : {"Arial", "Courier New", "No Such Family 123", "FontAwesome"}) {
                const std::string found = platformfontfamily(platformfont(family, 16, 0));
                if (std::string(c.families).find(family) != std::string::npos) out << family << " -> " << found << "\n";
            }
            for (const std::string& family : platformfontfamilies()) out << family << ";";
            std::vector<uint8_t> mask;
            int32_t width = 0;
            int32_t height = 0;
            const bool drawn = platformrendertext(platformfont("Arial", 16, 0), "Ab", mask, width, height);
            out << "\nink " << (drawn && std::accumulate(mask.begin(), mask.end(), int64_t{0}) > 0) << "\n";
            return 0;
        });
        ASSERT_EQ(status, 0) << c.config;
        EXPECT_EQ(scratch.read(std::string("report-") + c.config),
                  std::string(c.families) + "DejaVu Sans;DejaVu Sans Mono;FontAwesome;\nink 1\n")
            << c.config;
        EXPECT_EQ(scratch.read(errors), "") << c.config;
    }
}
