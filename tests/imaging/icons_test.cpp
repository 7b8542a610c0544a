/*
 * Checks the icon set's names, sizes and drawing. Names map to indexes regardless of case and back
 * again, unknown names give 0, and every index from iconindexes() draws inside its square at zooms
 * 1 and 4. Drawing is also checked with tinted and disabled ink, with a font test that is skipped
 * when the icon font is absent, and with indexes that are zero, unknown, clipped away or centred
 * in an extreme rectangle.
 */
#include "fenncore/imaging/drawing.h"
#include "fenncore/imaging/icons.h"
#include "fenncore/imaging/tbmp.h"
#include "fenncore/platform/platformfonts.h"
#include "tests/imaging/imagingtestutil.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace imagingtest;

namespace {

constexpr uint32_t paper = 0xFFFFFF;

// Every name of the icon set with its index, as the toolbars and help texts use them.
const char* const allnames =
    "on 220, off 221, up 210, down 211, left 212, right 213, min 200, nor 202, max 201, clo 203, inf 206, "
    "maximise 201, helphint 222, bullet 223, sep 224, helpbanner 225, unknown20 1, new20 2, home20 3, "
    "yesblank20 4, yes20 5, ok20 6, open20 7, save20 8, saveas20 8, disk20 9, cut20 10, copy20 11, paste20 12, "
    "close20 14, edit20 15, undo20 16, redo20 17, options20 18, nav20 19, invert20 20, upper20 21, lower20 22, "
    "name20 23, less20 24, more20 25, bw20 26, help20 30, um20 31, max20 32, settings20 33, about20 34, wz20 35, "
    "refresh20 36, folder20 37, color20 38, font20 39, desktop20 40, programs20 41, menu20 42, play20 43, "
    "colors20 44, colormatrix20 45, colorpal20 46, prev20 47, next20 48, upone20 49, fav20 50, newfolder20 51, "
    "add20 52, stop20 53, vol20 54, rewind20 55, fastforward20 56, selectall20 57, favedit20 58, favadd20 59, "
    "colorhistory20 60, tick20 61, untick20 62, eye20 63, helpdoc20 64, book20 65, up20 66, cd20 67, "
    "removable20 68, folderimage20 69, startmenu20 70, schemes20 71, sub20 72, zoom20 73, sizeto20 74, "
    "ticktwo20 75, unticktwo20 76, rec20 79, screen20 80, preview20 80, ontop20 81, hide20 82, wrap20 83, "
    "wine20 84, frame20 85, left20 86, right20 87, top20 88, bottom20 89, blank20 90, clock20 91, alert20 92, "
    "bell20 93, sonnerie20 94, notes20 95, fnew20 96, back20 97, forw20 98, power20 99, encrypt20 100, "
    "addl20 100, decrypt20 101, subl20 101, panel20 102, xxx20 170, bmp20 171, wma20 172, ini20 173, txt20 173, "
    "exe20 174, ked20 175, kel20 176, mid20 177, kcs20 178, r20 179, xml20 180, htm20 181, zip20 184, 7z20 185, "
    "rtf20 188, vrex20 189, icon32 500, info32 505, query32 506, error32 507, color32 508, folderimage32 509, "
    "newfolder32 510, icon20 511";

// Reads a name, its index, then the comma, so "on 220," gives ("on", 220); after the last pair the
// comma read hits the end and the loop stops.
std::vector<std::pair<std::string, int32_t>> namedicons() {
    std::vector<std::pair<std::string, int32_t>> list;
    std::istringstream in(allnames);
    std::string name;
    int32_t index = 0;
    char comma = 0;
    while (in >> name >> index) {
        list.emplace_back(name, index);
        in >> comma;
    }
    return list;
}

TEST(icons, NamesAndIndexes) {
    const auto list = namedicons();
    // 141 counts names, not icons: several names share an index, such as save20 and saveas20 at 8.
    ASSERT_EQ(list.size(), 141u);
    for (const auto& [name, index] : list) {
        EXPECT_EQ(iconindex(name), index) << name;
        std::string upper = name;
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(iconindex(upper), index) << upper;
        // For a shared index iconname returns one of its names (8 gives save20), and that name
        // must lead back to the same index.
        EXPECT_EQ(iconindex(iconname(index)), index) << name;
    }
    EXPECT_EQ(iconname(8), "save20");
    EXPECT_EQ(iconname(201), "max");
    EXPECT_EQ(iconname(182), "");   // has artwork but no name
    // Only exact names match: a missing or changed suffix, a trailing space or an empty string all
    // give 0.
    for (const char* unknown : {"", "ok", "ok200", "save20 ", "xyz"})
        EXPECT_EQ(iconindex(unknown), 0) << unknown;

    int32_t w = 0, h = 0;
    EXPECT_TRUE(iconsize(6, w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    EXPECT_TRUE(iconsize(505, w, h));
    EXPECT_EQ(w, 32);
    // 13 has no entry, so iconsize fails and resets w to 0.
    EXPECT_FALSE(iconsize(13, w, h));
    EXPECT_EQ(w, 0);
}

TEST(icons, OkLeavesTintedInk) {
    const uint32_t tint = 0x00A000;   // green, 0x00BBGGRR
    tbmp b = filled(24, 24, paper);
    ASSERT_TRUE(drawicon(b, b.bounds(), 2, 2, 20, "ok20", tint));
    int32_t inked = 0;
    for (int32_t y = 0; y < 24; ++y)
        for (int32_t x = 0; x < 24; ++x) {
            const uint32_t p = b.row(y)[x];
            if (p == paper)
                continue;
            ++inked;
            // Every touched pixel is a mix of the paper and the tint: red and
            // blue move together, green stays near full.
            EXPECT_EQ((p >> 16) & 255, p & 255) << x << "," << y;
            EXPECT_GE((p >> 8) & 255, 0xA0u) << x << "," << y;
            EXPECT_TRUE(x >= 2 && x < 22 && y >= 2 && y < 22) << x << "," << y;
        }
    EXPECT_GT(inked, 20);
    // At least one pixel carries the undiluted tint.
    EXPECT_EQ(distinctpixels(b).count(colourtopixel(tint)), 1u);

    // Disabled: grey and fainter, never the full tint.
    tbmp d = filled(24, 24, paper);
    // This overload takes the target as an inclusive rectangle; the final true draws the icon
    // disabled.
    ASSERT_TRUE(drawicon(d, d.bounds(), trect{2, 2, 21, 21}, "ok20", tint, true));
    EXPECT_EQ(distinctpixels(d).count(colourtopixel(tint)), 0u);
    EXPECT_GT(countwhere(d, [](int32_t, int32_t, uint32_t p) { return p != paper; }), 0);
    for (uint32_t p : distinctpixels(d))
        EXPECT_TRUE(((p >> 16) & 255) == (p & 255) && (p & 255) == ((p >> 8) & 255)) << std::hex << p;
}

TEST(icons, EveryIconDrawsInsideItsSquareAtEveryZoom) {
    for (int32_t index : iconindexes()) {
        for (int32_t zoom = 1; zoom <= 4; zoom += 3) {
            int32_t w = 0, h = 0;
            ASSERT_TRUE(iconsize(index, w, h)) << index;
            // The side comes from the icon's width alone, scaled by the zoom, with a 2-pixel
            // margin on every side.
            const int32_t size = w * zoom;
            tbmp b = filled(size + 4, size + 4, paper);
            ASSERT_TRUE(drawicon(b, b.bounds(), 2, 2, size, index, 0x000000)) << index;
            const int32_t inked = countwhere(b, [](int32_t, int32_t, uint32_t p) { return p != paper; });
            const int32_t outside = countwhere(b, [&](int32_t x, int32_t y, uint32_t p) {
                return p != paper && (x < 2 || y < 2 || x >= 2 + size || y >= 2 + size);
            });
            EXPECT_EQ(outside, 0) << index;
            if (index == iconindex("blank20"))
                EXPECT_EQ(inked, 0);   // a spacer
            else
                EXPECT_GT(inked, size / 2) << index << " (" << iconname(index) << ") at zoom " << zoom;
        }
    }
}

TEST(icons, DrawnFromTheIconFont) {
    // Skipped when the platform resolves the request to some other family.
    if (platformfontfamily(platformfont("FontAwesome", 20, 0)) != "FontAwesome")
        GTEST_SKIP() << "the icon font is not installed";
    // Without the font every icon would be the same placeholder square.
    auto look = [](const char* name) {
        tbmp b = filled(20, 20, paper);
        drawicon(b, b.bounds(), 0, 0, 20, name, 0x000000);
        return picture(b, paper);
    };
    EXPECT_NE(look("ok20"), look("close20"));
    EXPECT_NE(look("encrypt20"), look("decrypt20"));
    EXPECT_NE(look("tick20"), look("untick20"));
}

TEST(icons, ZeroAndUnknownIndexes) {
    tbmp b = filled(20, 20, paper);
    // Index 0 succeeds and 13 fails; the set check below shows that neither this call nor the
    // empty clip {0, 0, -1, -1} inked a pixel.
    EXPECT_TRUE(drawicon(b, b.bounds(), 0, 0, 20, 0, 0x000000));
    EXPECT_FALSE(drawicon(b, b.bounds(), 0, 0, 20, 13, 0x000000));
    EXPECT_FALSE(drawicon(b, b.bounds(), 0, 0, 20, "nosuchicon", 0x000000));
    // Clipped away entirely.
    EXPECT_TRUE(drawicon(b, trect{0, 0, -1, -1}, 0, 0, 20, 6, 0x000000));
    EXPECT_EQ(distinctpixels(b), std::set<uint32_t>{paper});

    // Centred in a rectangle as large as int32_t allows, without overflow.
    EXPECT_TRUE(drawicon(b, b.bounds(), trect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 6, 0x000000));
}

}  // namespace
