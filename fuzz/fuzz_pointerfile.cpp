// Feeds arbitrary bytes to the pointer file reader, which reads the cursor
// files a user picks for the custom pointer scheme, and scales what it
// gives as the pointer scheme does.
#include "fenncore/imaging/pointerfile.h"
#include "fenncore/imaging/pointerimages.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tpointerimage image;
    std::string error;
    // The last byte picks the wanted size, so every directory choice is
    // reached; cursors and animated cursors only, as the plain picture
    // decoder has its own target.
    const int32_t wanted = size > 0 ? 8 + data[size - 1] : 32;
    if (!readpointerfile(data, size, wanted, false, image, error)) return 0;
    // Touch the corners so that a wrong size shows up as a bad read.
    volatile uint32_t sink = image.pixel(image.width - 1, image.height - 1) ^ image.pixel(0, 0) ^
                             image.bgra[static_cast<size_t>(image.hoty * image.width + image.hotx) * 4];
    (void)sink;
    const tpointerimage scaled = scalepointer(image, 48);
    sink = scaled.pixel(scaled.hotx, scaled.hoty);
    return 0;
}
