// Feeds arbitrary bytes to the TEA reader: folder pictures come from any
// folder the user opens, so the header and the runs are not to be trusted.
// The first two bytes choose how the picture is drawn (position, scale,
// clip, rows, transparency and recolouring), so every path of the reader is
// reached with data of the fuzzer's choosing.
#include "fenncore/imaging/picturedecoding.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/tbmp.h"
#include "fenncore/imaging/teaformat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t a = data[0];
    const uint8_t b = data[1];
    data += 2;
    size -= 2;

    teaheader header;
    teainfo(data, size, header);

    teadrawoptions options;
    options.x = (a & 15) - 8;
    options.y = ((a >> 4) & 15) - 8;
    options.scale = (b & 7) - 1;
    options.rows = (b & 8) != 0 ? (b >> 4) - 2 : -1;
    options.transparency = (b & 16) != 0;
    if ((b & 32) != 0) options.recolour1 = 0x112233;
    if ((b & 64) != 0) options.recolour2 = 0x445566;
    if ((a & 3) == 0) options.clip = trect{2, 1, 9, 6};

    tbmp bmp(13, 9);
    teadraw(data, size, bmp, options);
    for (const int32_t bits : {8, 16, 24, 32}) {
        tbasicimage target(7, 5, bits);
        teadraw(data, size, target, options);
    }

    // Decoding allocates what the header claims, up to the picture limits;
    // pictures of many megapixels only slow the search down, and the limits
    // are checked by the tests, so they are left to teadraw above.
    if (!teamagic(data, size) || int64_t{header.width} * header.height > 1024 * 1024) return 0;
    tbasicimage image;
    if (decodepicture(data, size, image)) {
        volatile uint32_t sink = image.pixel(image.width() - 1, image.height() - 1) ^ image.pixel(0, 0);
        (void)sink;
    }
    return 0;
}
