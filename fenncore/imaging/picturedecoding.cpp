#include "fenncore/imaging/picturedecoding.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/teaformat.h"
#include "fenncore/platform/platformpictures.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

uint32_t colourat(const uint8_t* p) {
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

// Images are drawn without alpha, but an image may name the colour of its
// top-left pixel as transparent. So when the top-left pixel is fully
// transparent, every fully transparent pixel takes one colour and the image
// is marked transparent. That colour is the top-left pixel's own unless a
// visible pixel has it too (icons commonly store black behind their mask and
// use black for their outlines); then it is the first colour from magenta on
// that no visible pixel uses. A picture whose top-left pixel is visible is
// left as it is, its transparent pixels drawn in whatever colour they hold.
// Partly transparent pixels are drawn in their colour at full strength.
bool keytransparency(std::vector<uint8_t>& bgra) {
    if (bgra.size() < 4 || bgra[3] != 0)
        return false;
    const size_t pixels = bgra.size() / 4;
    uint32_t key = colourat(bgra.data());
    bool clash = false;
    for (size_t i = 0; i < pixels && !clash; ++i)
        clash = bgra[4 * i + 3] != 0 && colourat(&bgra[4 * i]) == key;
    if (clash) {
        std::vector<bool> used;
        try {
            used.assign(size_t{1} << 24, false);
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (size_t i = 0; i < pixels; ++i)
            if (bgra[4 * i + 3] != 0)
                used[colourat(&bgra[4 * i])] = true;
        // Fewer visible pixels than colours is not guaranteed, but a picture
        // that uses every one of 16.7 million colours is not one to key.
        uint32_t candidate = 0xFF00FF;
        for (uint32_t n = 0; n < (1u << 24) && used[candidate]; ++n)
            candidate = (candidate + 1) & 0xFFFFFF;
        if (used[candidate])
            return false;
        key = candidate;
    }
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* p = &bgra[4 * i];
        if (p[3] == 0) {
            p[0] = static_cast<uint8_t>(key);
            p[1] = static_cast<uint8_t>(key >> 8);
            p[2] = static_cast<uint8_t>(key >> 16);
        }
    }
    return true;
}

bool giveup(tbasicimage& image) {
    image.setsize(1, 1, 32);
    image.animation = tanimationinformation{};
    return false;
}

// A TEA picture keeps its transparent and recolour flags in the animation
// record; every pixel is decoded, and the flags act when the image is drawn.
bool decodetea(const uint8_t* data, size_t size, tbasicimage& image, std::string* error) {
    teaheader header;
    if (!teainfo(data, size, header)) {
        if (error != nullptr)
            *error = "Unknown format";
        return giveup(image);
    }
    const int64_t w = header.width;
    const int64_t h = header.height;
    if (w > largestpicturepixels || h > largestpicturepixels || w * h > largestpicturepixels) {
        if (error != nullptr)
            *error = "the picture is too large";
        return giveup(image);
    }
    // Refused before anything is allocated: 13 bytes that claim 8000 x 8000
    // pixels would otherwise cost 256 MB of black.
    if (w * h > teapixelroom(size, header)) {
        if (error != nullptr)
            *error = "the picture holds fewer pixels than its header says";
        return giveup(image);
    }
    if (!image.setsize(header.width, header.height, 32)) {
        if (error != nullptr)
            *error = "not enough memory for the picture";
        return giveup(image);
    }
    teadrawoptions options;
    options.transparency = false;
    teadraw(data, size, image, options);
    image.animation = tanimationinformation{};
    image.animation.transparent = header.transparent;
    image.animation.recolour = header.recolour;
    return true;
}

}  // namespace

bool decodepicture(const uint8_t* data, size_t size, tbasicimage& image, std::string* error) {
    if (teamagic(data, size))
        return decodetea(data, size, image, error);
    tplatformpicture picture;
    if (!platformdecodepicture(data, size, picture, error))
        return giveup(image);
    const int32_t width = picture.width * picture.frames;
    if (!image.setsize(width, picture.height, 32)) {
        if (error != nullptr)
            *error = "not enough memory for the picture";
        return giveup(image);
    }
    const bool transparent = keytransparency(picture.bgra);
    const size_t rowbytes = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(image.row(y), picture.bgra.data() + static_cast<size_t>(y) * rowbytes, rowbytes);
    image.animation = tanimationinformation{};
    image.animation.cellcount = picture.frames;
    image.animation.celldelay = picture.frames > 1 ? picture.delayms : 0;
    image.animation.bits = picture.bits;
    image.animation.transparent = transparent;
    return true;
}

bool decodepicture(const tstr8& data, tbasicimage& image, std::string* error) {
    if (data.memory == nullptr || data.len < 1)
        return decodepicture(nullptr, 0, image, error);
    return decodepicture(data.memory, static_cast<size_t>(data.len), image, error);
}
