/*
 * Decodes the PNG bytes built into the program into 4-byte pixels; setappicon passes those pixels
 * and their size to the window driver.
 */
#include "corvane/appicon.h"

#include "fenncore/platform/platformpictures.h"
#include "fenncore/platform/tplatformdriver.h"

namespace {

// The PNG file's bytes, written by tools/makeicons.sh.
const uint8_t iconpng[] = {
#include "corvane/desktop/appicondata.inc"
};

} // namespace

bool appiconpixels(std::vector<uint8_t>& bgra, int32_t& width, int32_t& height) {
    tplatformpicture picture;
    // A picture with more than one frame is refused too, so the outputs stay untouched whenever
    // false is returned.
    if (!platformdecodepicture(iconpng, sizeof iconpng, picture) || picture.frames != 1) return false;
    width = picture.width;
    height = picture.height;
    bgra = std::move(picture.bgra);
    return true;
}

bool setappicon(tplatformdriver& driver) {
    std::vector<uint8_t> bgra;
    int32_t width = 0;
    int32_t height = 0;
    if (!appiconpixels(bgra, width, height)) return false;
    driver.seticon(bgra.data(), width, height);
    return true;
}
