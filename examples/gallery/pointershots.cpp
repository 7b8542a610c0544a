/*
 * Paints a sheet of every pointer shape in memory and writes it out with writesheet. Each of the
 * nine scheme rows has three bands: the large pointers over the light colour, the same images over
 * the dark one, and the small ones over the middle grey. fill lays down the opaque backgrounds,
 * drawpointer renders each shape in the row's scheme colour, and blend lays it over the band by
 * its alpha.
 */
#include "pointershots.h"

#include "schemeshots.h"

#include "fenncore/imaging/pointerimages.h"
#include "fenncore/platform/platformpictures.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace {

// The rows follow this order from the top.
constexpr const char* schemes[] = {"orange", "pink", "yellow", "purple", "navy", "green", "grey", "black", "white"};
constexpr int32_t large = 48;
constexpr int32_t small = 24;
// A 56 pixel cell centres the 48 pixel pointer with (56 - 48) / 2 = 4 pixels around it; the 30
// pixel small cell leaves 3 around 24.
constexpr int32_t cell = 56;
constexpr int32_t smallcell = 30;
constexpr uint32_t light = 0xF2F2F2;
constexpr uint32_t dark = 0x2A2A2A;
constexpr uint32_t middle = 0x8C8C8C;

void fill(tplatformpicture& sheet, int32_t left, int32_t top, int32_t width, int32_t height, uint32_t rgb) {
    for (int32_t y = top; y < top + height; ++y) {
        for (int32_t x = left; x < left + width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(sheet.width) + static_cast<size_t>(x);
            uint8_t* p = &sheet.bgra[at * 4];
            // 0xRRGGBB is stored as bytes B, G, R and then 255.
            p[0] = static_cast<uint8_t>(rgb);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb >> 16);
            p[3] = 255;
        }
    }
}

// The pointer over what the sheet holds there, by its alpha.
void blend(tplatformpicture& sheet, int32_t left, int32_t top, const tpointerimage& image) {
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
            const uint8_t* s = &image.bgra[at * 4];
            uint8_t* p = &sheet.bgra[(static_cast<size_t>(top + y) * static_cast<size_t>(sheet.width) +
                                      static_cast<size_t>(left + x)) * 4];
            // The +127 rounds to nearest: a source value of 200 at alpha 128 over 42 gives (25,600
            // + 5,334 + 127) / 255 = 121. The sheet's alpha byte is left as fill set it.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((s[c] * s[3] + p[c] * (255 - s[3]) + 127) / 255);
        }
    }
}

} // namespace

bool shootpointers(const std::string& path, std::string& message) {
    const int32_t rows = static_cast<int32_t>(std::size(schemes));
    tplatformpicture sheet;
    // Each row is 2N cells of 56 plus N small cells of 30, i.e. 142 pixels per shape N; the height
    // is 9 x 56 = 504.
    sheet.width = 2 * pointershapecount * cell + pointershapecount * smallcell;
    sheet.height = rows * cell;
    sheet.frames = 1;
    sheet.bits = 24;
    sheet.bgra.assign(static_cast<size_t>(sheet.width) * static_cast<size_t>(sheet.height) * 4, 0);
    for (int32_t row = 0; row < rows; ++row) {
        uint32_t colour = 0;
        pointerschemecolour(schemes[row], colour);
        const int32_t top = row * cell;
        fill(sheet, 0, top, pointershapecount * cell, cell, light);
        fill(sheet, pointershapecount * cell, top, pointershapecount * cell, cell, dark);
        fill(sheet, 2 * pointershapecount * cell, top, pointershapecount * smallcell, cell, middle);
        for (int32_t shape = 0; shape < pointershapecount; ++shape) {
            const tpointerimage big = drawpointer(static_cast<tplatformpointer>(shape), colour, large);
            const tpointerimage little = drawpointer(static_cast<tplatformpointer>(shape), colour, small);
            const int32_t inset = (cell - large) / 2;
            blend(sheet, shape * cell + inset, top + inset, big);
            // The same large image is placed again N cells to the right, in the dark band.
            blend(sheet, (pointershapecount + shape) * cell + inset, top + inset, big);
            // The small pointer sits at 2N x 56 + shape x 30 + 3 across and 16 below the row's
            // top.
            blend(sheet, 2 * pointershapecount * cell + shape * smallcell + (smallcell - small) / 2,
                  top + (cell - small) / 2, little);
        }
    }
    return writesheet(sheet, path, message);
}
