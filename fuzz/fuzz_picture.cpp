// Feeds arbitrary bytes to the picture decoder, which reads files that
// nobody vouches for: folder pictures, icons and images the user opens.
#include "fenncore/imaging/picturedecoding.h"
#include "fenncore/imaging/tbasicimage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tbasicimage image;
    decodepicture(data, size, image);
    // Touch every cell edge so that a wrong size shows up as a bad read.
    const int32_t w = image.width();
    const int32_t h = image.height();
    volatile uint32_t sink = image.pixel(w - 1, h - 1) ^ image.pixel(0, 0);
    (void)sink;
    return 0;
}
