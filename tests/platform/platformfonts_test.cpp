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

rendered render(int32_t font, const std::string& text) {
    rendered r;
    r.ok = platformrendertext(font, text, r.mask, r.width, r.height);
    return r;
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
    const int32_t small = platformfont("Arial", 12, 0);
    const int32_t large = platformfont("Arial", 24, 0);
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
    EXPECT_EQ(platformfont("Arial", -24, 0), large);
}

TEST(platformfonts, InvalidUtf8BytesMeasureAsTheirWindowsCharacters) {
    const int32_t font = platformfont("Arial", 16, 0);
    ASSERT_NE(font, 0);
    // 0xE9 alone is no UTF-8; it stands for é. 0x80 stands for the euro.
    EXPECT_EQ(extentwidth(font, "caf\xE9"), extentwidth(font, "caf\xC3\xA9"));
    EXPECT_EQ(extentwidth(font, "\x80"), extentwidth(font, "\xE2\x82\xAC"));
    const rendered latin = render(font, "caf\xE9");
    const rendered utf8 = render(font, "caf\xC3\xA9");
    EXPECT_EQ(latin.mask, utf8.mask);
}

TEST(platformfonts, RenderedMaskHasInkOnlyWhereGlyphsAre) {
    const int32_t font = platformfont("Tahoma", 16, 0);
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
    const int32_t regularfont = platformfont("Arial", 20, 0);
    const rendered regular = render(regularfont, text);
    const int32_t ascent = platformfontmetrics(regularfont).ascent;
    ASSERT_TRUE(regular.ok);

    const rendered bold = render(platformfont("Arial", 20, fsbold), text);
    ASSERT_TRUE(bold.ok);
    EXPECT_TRUE(bold.width > regular.width || bold.ink() > regular.ink());

    const rendered italic = render(platformfont("Arial", 20, fsitalic), text);
    ASSERT_TRUE(italic.ok);
    EXPECT_NE(italic.mask, regular.mask);

    // Underline: a solid line appears below the baseline, nowhere above.
    const rendered underlined = render(platformfont("Arial", 20, fsunderline), text);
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
    const rendered struck = render(platformfont("Arial", 20, fsstrikeout), text);
    ASSERT_TRUE(struck.ok);
    EXPECT_GT(struck.solidrows(0, ascent), 0);
    EXPECT_EQ(struck.solidrows(ascent, struck.height), 0);

    const rendered both = render(platformfont("Arial", 20, fsunderline | fsstrikeout), text);
    EXPECT_GT(both.solidrows(0, ascent), 0);
    EXPECT_GT(both.solidrows(ascent, both.height), 0);
}

TEST(platformfonts, MissingCharactersComeFromAnotherFace) {
    const int32_t icons = platformfont("FontAwesome", 16, 0);
    if (platformfontfamily(icons) != "FontAwesome") GTEST_SKIP() << "no FontAwesome installed";
    const int32_t font = platformfont("Arial", 16, 0);
    ASSERT_NE(platformfontfamily(font), "FontAwesome");
    // U+F07B (a folder) is in the icon face only; U+10FFFD is in no face and
    // shows the missing-glyph box of the face asked for.
    const rendered folder = render(font, "\xEF\x81\xBB");
    const rendered nowhere = render(font, "\xF4\x8F\xBF\xBD");
    ASSERT_TRUE(folder.ok);
    ASSERT_TRUE(nowhere.ok);
    EXPECT_GT(folder.ink(), 0);
    EXPECT_GT(nowhere.ink(), 0);
    EXPECT_NE(folder.mask, nowhere.mask);
    EXPECT_NEAR(folder.width, extentwidth(icons, "\xEF\x81\xBB"), 1);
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
