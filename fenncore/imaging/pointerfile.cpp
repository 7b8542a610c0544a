#include "fenncore/imaging/pointerfile.h"

#include "fenncore/platform/platformpictures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Directories longer than this are not pointer files; real ones hold a
// handful of sizes.
constexpr uint32_t largestdirectory = 256;
// An animated pointer announcing more frames than this is damaged.
constexpr uint32_t largestframecount = 10000;
// The bitmap form of an icon image cannot describe more than 256 pixels a
// side in its directory entry; embedded PNG images may be larger.
constexpr int32_t largestbitmapside = 256;

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool fail(std::string& error, const char* reason) {
    error = reason;
    return false;
}

bool anyvisible(const tpointerimage& image) {
    for (size_t i = 3; i < image.bgra.size(); i += 4) {
        if (image.bgra[i] != 0) return true;
    }
    return false;
}

uint32_t u32be(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Whether a PNG or GIF says in its header that it is larger than a pointer
// can be, so that a small file cannot make the decoder unpack a huge
// picture only to have it refused afterwards.
bool headertoolarge(const uint8_t* data, size_t size) {
    static constexpr uint8_t pngmagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto side = static_cast<uint32_t>(largestpointerside);
    if (size >= 24 && std::memcmp(data, pngmagic, 8) == 0) return u32be(data + 16) > side || u32be(data + 20) > side;
    if (size >= 10 && std::memcmp(data, "GIF", 3) == 0) return u16(data + 6) > side || u16(data + 8) > side;
    return false;
}

// The first frame of any picture the platform decoder knows.
bool readpicture(const uint8_t* data, size_t size, tpointerimage& image, std::string& error) {
    if (headertoolarge(data, size)) return fail(error, "the picture is too large for a pointer");
    tplatformpicture picture;
    std::string reason;
    if (!platformdecodepicture(data, size, picture, &reason) || picture.width <= 0 || picture.height <= 0 ||
        picture.frames <= 0) {
        error = reason.empty() ? "the picture could not be decoded" : reason;
        return false;
    }
    if (picture.width > largestpointerside || picture.height > largestpointerside)
        return fail(error, "the picture is too large for a pointer");
    image.width = picture.width;
    image.height = picture.height;
    image.bgra.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4u);
    const size_t row = static_cast<size_t>(picture.width) * 4u;
    const size_t stride = row * static_cast<size_t>(picture.frames);
    for (int32_t y = 0; y < picture.height; ++y)
        std::memcpy(&image.bgra[static_cast<size_t>(y) * row], picture.bgra.data() + static_cast<size_t>(y) * stride,
                    row);
    return true;
}

// A device-independent bitmap as icons and cursors store it: the info
// header, the palette, the colour rows and then the 1-bit mask rows, both
// bottom up, with a height that counts colour and mask rows together.
bool readbitmap(const uint8_t* p, size_t n, tpointerimage& image, std::string& error) {
    if (n < 40) return fail(error, "the picture header is cut short");
    const uint32_t headersize = u32(p);
    if (headersize < 40 || headersize > n) return fail(error, "the picture header is damaged");
    const int32_t width = static_cast<int32_t>(u32(p + 4));
    const int32_t doubled = static_cast<int32_t>(u32(p + 8));
    const uint32_t bits = u16(p + 14);
    const uint32_t compression = u32(p + 16);
    const uint32_t used = u32(p + 32);
    if (width <= 0 || doubled == 0 || doubled == INT32_MIN) return fail(error, "the picture has no pixels");
    const bool bottomup = doubled > 0;
    const int32_t height = std::abs(doubled) / 2;
    if (height <= 0) return fail(error, "the picture has no pixels");
    if (width > largestbitmapside || height > largestbitmapside)
        return fail(error, "the picture is too large for a pointer");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return fail(error, "the picture's colour depth is not supported");
    if (compression != 0) return fail(error, "the picture is compressed in a way that is not supported");
    uint32_t colours = 0;
    if (bits <= 8) {
        colours = used != 0 ? used : (1u << bits);
        if (colours > 256) return fail(error, "the picture's palette is damaged");
    }
    const size_t palette = headersize;
    const size_t colourrows = palette + size_t{colours} * 4u;
    const size_t colourstride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskstride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t maskrows = colourrows + colourstride * static_cast<size_t>(height);
    if (maskrows > n) return fail(error, "the picture is cut short");
    // Some writers leave the mask out of 32-bit images, which carry alpha.
    const bool hasmask = maskrows + maskstride * static_cast<size_t>(height) <= n;

    image.width = width;
    image.height = height;
    image.bgra.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    bool alphaused = false;
    for (int32_t y = 0; y < height; ++y) {
        const size_t stored = static_cast<size_t>(bottomup ? height - 1 - y : y);
        const uint8_t* src = p + colourrows + stored * colourstride;
        uint8_t* dst = &image.bgra[static_cast<size_t>(y) * static_cast<size_t>(width) * 4u];
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* q = dst + static_cast<size_t>(x) * 4u;
            if (bits >= 24) {
                const uint8_t* s = src + static_cast<size_t>(x) * (bits / 8);
                q[0] = s[0];
                q[1] = s[1];
                q[2] = s[2];
                q[3] = bits == 32 ? s[3] : 255;
                alphaused = alphaused || (bits == 32 && s[3] != 0);
                continue;
            }
            const size_t bit = static_cast<size_t>(x) * bits;
            const uint32_t shift = 8 - bits - static_cast<uint32_t>(bit % 8);
            const uint32_t index = (src[bit / 8] >> shift) & ((1u << bits) - 1);
            if (index < colours) std::memcpy(q, p + palette + size_t{index} * 4u, 3);
            q[3] = 255;
        }
    }
    if (alphaused) return true;
    if (bits == 32) {
        for (size_t i = 3; i < image.bgra.size(); i += 4) image.bgra[i] = 255;
    }
    if (!hasmask) return true;
    for (int32_t y = 0; y < height; ++y) {
        const size_t stored = static_cast<size_t>(bottomup ? height - 1 - y : y);
        const uint8_t* mask = p + maskrows + stored * maskstride;
        for (int32_t x = 0; x < width; ++x) {
            if (((mask[x / 8] >> (7 - x % 8)) & 1) == 0) continue;
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            uint8_t* q = &image.bgra[at * 4u];
            // A masked pixel with colour inverts the screen under it, which
            // a picture cannot do; black shows on most backgrounds.
            const bool inverts = q[0] != 0 || q[1] != 0 || q[2] != 0;
            q[0] = q[1] = q[2] = 0;
            q[3] = inverts ? 255 : 0;
        }
    }
    return true;
}

// A cursor or icon file: a directory of images, of which the smallest one
// at least `wanted` pixels wide is taken (else the largest; the deepest
// among equals).
bool readcontainer(const uint8_t* data, size_t size, int32_t wanted, tpointerimage& image, std::string& error) {
    if (size < 6) return fail(error, "the file is cut short");
    const bool cursor = u16(data + 2) == 2;
    const uint32_t count = u16(data + 4);
    if (count == 0) return fail(error, "the file holds no pictures");
    if (count > largestdirectory) return fail(error, "the file claims too many pictures");
    if (6 + size_t{count} * 16 > size) return fail(error, "the file is shorter than its list of pictures");

    int32_t best = -1;
    int32_t bestside = 0;
    uint32_t bestbits = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + size_t{i} * 16;
        const uint32_t offset = u32(e + 12);
        if (offset >= size || u32(e + 8) == 0) continue;
        const int32_t side = std::max(e[0] == 0 ? 256 : e[0], e[1] == 0 ? 256 : e[1]);
        const uint32_t bits = cursor ? 0 : u16(e + 6);
        const bool bigenough = side >= wanted;
        const bool bestbigenough = bestside >= wanted;
        bool better = best < 0;
        if (!better && bigenough != bestbigenough) better = bigenough;
        else if (!better && side != bestside) better = bigenough ? side < bestside : side > bestside;
        else if (!better) better = bits > bestbits;
        if (better) {
            best = static_cast<int32_t>(i);
            bestside = side;
            bestbits = bits;
        }
    }
    if (best < 0) return fail(error, "no picture in the file lies inside it");
    const uint8_t* e = data + 6 + static_cast<size_t>(best) * 16;
    const size_t offset = u32(e + 12);
    // A length that runs past the end is taken as far as the file goes.
    const size_t length = std::min<size_t>(u32(e + 8), size - offset);
    const uint8_t* p = data + offset;
    static constexpr uint8_t pngmagic[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const bool png = length >= 8 && std::memcmp(p, pngmagic, 8) == 0;
    if (!(png ? readpicture(p, length, image, error) : readbitmap(p, length, image, error))) return false;
    if (cursor) {
        image.hotx = std::clamp<int32_t>(u16(e + 4), 0, image.width - 1);
        image.hoty = std::clamp<int32_t>(u16(e + 6), 0, image.height - 1);
    }
    return true;
}

// An animated cursor: a RIFF "ACON" file whose "fram" list holds one cursor
// file per frame in "icon" chunks.
bool readanimated(const uint8_t* data, size_t size, int32_t wanted, tpointerimage& image, std::string& error) {
    const size_t end = std::min<size_t>(size, size_t{u32(data + 4)} + 8);
    size_t at = 12;
    while (at + 8 <= end) {
        const uint8_t* chunk = data + at;
        const size_t length = std::min<size_t>(u32(chunk + 4), end - at - 8);
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "anih", 4) == 0 && length >= 36) {
            const uint32_t frames = u32(body + 4);
            if (frames == 0) return fail(error, "the animated pointer has no frames");
            if (frames > largestframecount) return fail(error, "the animated pointer claims too many frames");
            if ((u32(body + 32) & 1) == 0) return fail(error, "the animated pointer's frames are not cursors");
        } else if (std::memcmp(chunk, "LIST", 4) == 0 && length >= 4 && std::memcmp(body, "fram", 4) == 0) {
            size_t inner = 4;
            while (inner + 8 <= length) {
                const uint8_t* sub = body + inner;
                const size_t sublength = std::min<size_t>(u32(sub + 4), length - inner - 8);
                if (std::memcmp(sub, "icon", 4) == 0) return readcontainer(sub + 8, sublength, wanted, image, error);
                inner += 8 + sublength + (sublength & 1);
            }
        }
        at += 8 + length + (length & 1);
    }
    return fail(error, "the animated pointer has no frames");
}

} // namespace

bool readpointerfile(const uint8_t* data, size_t size, int32_t wanted, bool pictures, tpointerimage& image,
                     std::string& error) {
    image = tpointerimage{};
    error.clear();
    bool ok = false;
    if (data == nullptr || size < 12) {
        ok = fail(error, "the file is too short to be a pointer");
    } else if (size > largestpointerfile) {
        ok = fail(error, "the file is too large to be a pointer");
    } else if (u16(data) == 0 && (u16(data + 2) == 1 || u16(data + 2) == 2)) {
        ok = readcontainer(data, size, wanted, image, error);
    } else if (std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "ACON", 4) == 0) {
        ok = readanimated(data, size, wanted, image, error);
    } else if (pictures) {
        ok = readpicture(data, size, image, error);
        if (!ok && error.find("too large") == std::string::npos)
            error = "the file is not a cursor, animated cursor or picture that can be read";
    } else {
        ok = fail(error, "the file is not a cursor (.cur) or animated cursor (.ani)");
    }
    if (ok && !anyvisible(image)) ok = fail(error, "the picture is fully transparent");
    if (!ok) image = tpointerimage{};
    return ok;
}
