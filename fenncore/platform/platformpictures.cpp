#include "fenncore/platform/platformpictures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

// SDL_image does the decoding, but every header is read here first: the
// format is told by its signature (so no other SDL_image decoder is ever
// reached), and the declared size is checked against the limits before SDL
// allocates anything for it. Icons are taken apart here as well, because
// SDL_image 2.6 picks an icon's image by its own rules and cannot read the
// PNG images that newer icons hold. GIFs go through giflib's record-by-record
// reader instead: SDL_image loses track of a damaged GIF's blocks and then
// believes whatever frame size it lands on, which no look at the file
// beforehand can foresee.

namespace {

enum class pictureformat { unknown, bmp, png, jpeg, gif, icon, ani };

struct surfacedeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using surfaceptr = std::unique_ptr<SDL_Surface, surfacedeleter>;

struct rwdeleter {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using rwptr = std::unique_ptr<SDL_RWops, rwdeleter>;

constexpr uint8_t pngsignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8); }
uint32_t be16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }
uint32_t be32(const uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }

bool same(const uint8_t* p, const char* text) { return std::memcmp(p, text, std::strlen(text)) == 0; }

bool fail(std::string& error, const char* why) {
    error = why;
    return false;
}

// Whether frames of width x height fit the limits; the sides are checked on
// their own first so that the products cannot overflow.
bool fits(int64_t width, int64_t height, int64_t frames) {
    if (width < 1 || height < 1 || frames < 1 || frames > largestpictureframes)
        return false;
    if (width > largestpicturepixels || height > largestpicturepixels)
        return false;
    return width * height * frames <= largestpicturepixels;
}

pictureformat sniff(const uint8_t* data, size_t size) {
    if (size >= 2 && same(data, "BM"))
        return pictureformat::bmp;
    if (size >= 8 && std::memcmp(data, pngsignature, 8) == 0)
        return pictureformat::png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return pictureformat::jpeg;
    if (size >= 6 && (same(data, "GIF87a") || same(data, "GIF89a")))
        return pictureformat::gif;
    if (size >= 6 && le16(data) == 0 && (le16(data + 2) == 1 || le16(data + 2) == 2) && le16(data + 4) > 0)
        return pictureformat::icon;
    if (size >= 12 && same(data, "RIFF") && same(data + 8, "ACON"))
        return pictureformat::ani;
    return pictureformat::unknown;
}

rwptr openmemory(const uint8_t* data, size_t size) {
    // The caller has made sure that size fits an int.
    return rwptr(SDL_RWFromConstMem(data, static_cast<int>(size)));
}

// SDL's own reason where it gives one.
bool sdlfailed(std::string& error) {
    const char* why = SDL_GetError();
    error = (why != nullptr && why[0] != 0) ? why : "the picture is damaged";
    return false;
}

// Room for frames of width x height side by side, cleared to fully
// transparent black.
bool allocate(tplatformpicture& picture, int32_t width, int32_t height, int32_t frames, std::string& error) {
    if (!fits(width, height, frames))
        return fail(error, "the picture is too large");
    try {
        picture.bgra.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(frames) * 4, 0);
    } catch (const std::bad_alloc&) {
        return fail(error, "not enough memory for the picture");
    } catch (const std::length_error&) {
        return fail(error, "not enough memory for the picture");
    }
    picture.width = width;
    picture.height = height;
    picture.frames = frames;
    return true;
}

// Copies a surface into frame `frame` of the picture as B, G, R, A bytes.
// A surface of another size is cropped, or padded with transparent pixels,
// at its top-left corner. `opaque` discards the surface's alpha.
bool placesurface(SDL_Surface* surface, tplatformpicture& picture, int32_t frame, bool opaque, std::string& error) {
    surfaceptr converted(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_BGRA32, 0));
    if (!converted)
        return sdlfailed(error);
    SDL_Surface* s = converted.get();
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0)
        return sdlfailed(error);
    const int32_t columns = std::min(s->w, picture.width);
    const int32_t rows = std::min(s->h, picture.height);
    const size_t destpitch = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.frames) * 4;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* from = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
        uint8_t* to = picture.bgra.data() + static_cast<size_t>(y) * destpitch + static_cast<size_t>(frame) * static_cast<size_t>(picture.width) * 4;
        std::memcpy(to, from, static_cast<size_t>(columns) * 4);
        if (opaque)
            for (int32_t x = 0; x < columns; ++x)
                to[4 * x + 3] = 255;
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    return true;
}

// ---- headers ------------------------------------------------------------------

struct pictureheader {
    int64_t width = 0;
    int64_t height = 0;
    int32_t bits = 0;
};

bool pngheader(const uint8_t* data, size_t size, pictureheader& header) {
    if (size < 33 || std::memcmp(data, pngsignature, 8) != 0 || !same(data + 12, "IHDR"))
        return false;
    header.width = be32(data + 16);
    header.height = be32(data + 20);
    const int32_t depth = data[24];
    switch (data[25]) {
    case 0: header.bits = depth; break;        // grey
    case 2: header.bits = 3 * depth; break;    // RGB
    case 3: header.bits = depth; break;        // palette
    case 4: header.bits = 2 * depth; break;    // grey and alpha
    case 6: header.bits = 4 * depth; break;    // RGBA
    default: return false;
    }
    // SDL_image's PNG reader ignores a read that comes back short, so libpng
    // would go on past the end of the buffer; for a chunk that claims
    // gigabytes it then checksums nothing for seconds. Every chunk must
    // therefore lie inside the buffer, up to the closing IEND.
    size_t pos = 8;
    while (size - pos >= 12) {
        const size_t length = be32(data + pos);
        if (length > size - pos - 12)
            return false;
        const bool end = same(data + pos + 4, "IEND");
        pos += 12 + length;
        if (end)
            return true;
    }
    return false;
}

bool bmpheader(const uint8_t* data, size_t size, pictureheader& header, bool& ignorealpha) {
    if (size < 26)
        return false;
    const uint32_t infosize = le32(data + 14);
    if (infosize == 12) {
        header.width = le16(data + 18);
        header.height = le16(data + 20);
        header.bits = static_cast<int32_t>(le16(data + 24));
        ignorealpha = false;
        return true;
    }
    if (infosize < 40 || size < 34)
        return false;
    header.width = static_cast<int32_t>(le32(data + 18));
    // A negative height marks rows stored top to bottom.
    header.height = static_cast<int32_t>(le32(data + 22));
    if (header.height < 0)
        header.height = -header.height;
    header.bits = static_cast<int32_t>(le16(data + 28));
    // The fourth byte of a plain 32-bit bitmap is padding to Windows, though
    // SDL reads it as alpha.
    ignorealpha = header.bits == 32 && le32(data + 30) == 0;
    return true;
}

bool jpegheader(const uint8_t* data, size_t size, pictureheader& header) {
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return false;
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {   // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {   // no length
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA)   // image data before any frame header
            return false;
        const size_t length = be16(data + pos + 2);
        if (length < 2)
            return false;
        const bool frameheader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameheader) {
            if (pos + 10 > size || length < 8)
                return false;
            header.height = be16(data + pos + 5);
            header.width = be16(data + pos + 7);
            header.bits = 8 * data[pos + 9];
            return true;
        }
        pos += 2 + length;
    }
    return false;
}

// ---- still pictures -------------------------------------------------------------

bool placestill(surfaceptr surface, tplatformpicture& picture, bool opaque, std::string& error) {
    if (!surface)
        return sdlfailed(error);
    return allocate(picture, surface->w, surface->h, 1, error) && placesurface(surface.get(), picture, 0, opaque, error);
}

bool decodebmp(const uint8_t* data, size_t size, tplatformpicture& picture, std::string& error) {
    pictureheader header;
    bool ignorealpha = false;
    if (!bmpheader(data, size, header, ignorealpha))
        return fail(error, "the bitmap header is damaged");
    if (!fits(header.width, header.height, 1))
        return fail(error, "the picture is too large");
    picture.bits = header.bits;
    return placestill(surfaceptr(IMG_LoadBMP_RW(openmemory(data, size).get())), picture, ignorealpha, error);
}

bool decodepng(const uint8_t* data, size_t size, tplatformpicture& picture, std::string& error) {
    pictureheader header;
    if (!pngheader(data, size, header))
        return fail(error, "the PNG header is damaged");
    if (!fits(header.width, header.height, 1))
        return fail(error, "the picture is too large");
    picture.bits = header.bits;
    return placestill(surfaceptr(IMG_LoadPNG_RW(openmemory(data, size).get())), picture, false, error);
}

bool decodejpeg(const uint8_t* data, size_t size, tplatformpicture& picture, std::string& error) {
    pictureheader header;
    if (!jpegheader(data, size, header))
        return fail(error, "the JPEG header is damaged");
    if (!fits(header.width, header.height, 1))
        return fail(error, "the picture is too large");
    picture.bits = header.bits;
    return placestill(surfaceptr(IMG_LoadJPG_RW(openmemory(data, size).get())), picture, false, error);
}

// ---- icons and cursors ------------------------------------------------------------

// One image of an icon or cursor file: its bytes and what its header says.
struct iconimage {
    size_t entry = 0;   // index in the directory
    size_t offset = 0;
    size_t size = 0;
    bool png = false;
    pictureheader header;
    size_t pixelsat = 0;   // from the image's start, for an uncompressed bitmap
};

// Reads the header of an icon's image, which is a PNG file or a Windows
// bitmap without its file header (and with twice the height, for the mask).
bool iconimageheader(const uint8_t* data, iconimage& image) {
    if (image.size >= 8 && std::memcmp(data, pngsignature, 8) == 0) {
        image.png = true;
        return pngheader(data, image.size, image.header) && fits(image.header.width, image.header.height, 1);
    }
    if (image.size < 40 || le32(data) < 40)
        return false;
    const int64_t width = static_cast<int32_t>(le32(data + 4));
    const int64_t height = static_cast<int32_t>(le32(data + 8)) / 2;
    const int32_t bits = static_cast<int32_t>(le16(data + 14));
    if (!fits(width, height, 1))
        return false;
    if (le32(data + 16) == 0) {
        // Uncompressed: the colour rows must be there, so that a header
        // cannot make SDL allocate for pixels that the file does not hold.
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            return false;
        const int64_t used = le32(data + 32);
        const int64_t palette = 4 * (used != 0 ? used : (bits <= 8 ? int64_t{1} << bits : 0));
        const int64_t rowbytes = (width * bits + 31) / 32 * 4;
        const int64_t pixelsat = le32(data) + palette;
        if (pixelsat + rowbytes * height > static_cast<int64_t>(image.size))
            return false;
        image.pixelsat = static_cast<size_t>(pixelsat);
    }
    image.header.width = width;
    image.header.height = height;
    image.header.bits = bits;
    return true;
}

// A decoded icon image. SDL_image takes an icon's transparency from its mask
// alone, while a 32-bit icon image may leave the mask empty and carry its
// transparency in the fourth byte; `alpharows` then points at those pixels,
// stored bottom row first.
struct loadedicon {
    surfaceptr surface;
    int32_t bits = 0;
    const uint8_t* alpharows = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

const uint8_t* iconalpha(const uint8_t* image, const iconimage& header) {
    if (header.png || header.header.bits != 32 || header.pixelsat == 0)
        return nullptr;
    const uint8_t* pixels = image + header.pixelsat;
    const size_t count = static_cast<size_t>(header.header.width * header.header.height);
    for (size_t i = 0; i < count; ++i)
        if (pixels[4 * i + 3] != 0)
            return pixels;
    return nullptr;   // no alpha at all: the mask tells
}

// Decodes the largest image of an icon or cursor file (the deepest of
// equally large ones).
bool loadicon(const uint8_t* data, size_t size, loadedicon& icon, std::string& error) {
    if (sniff(data, size) != pictureformat::icon)
        return fail(error, "not an icon");
    const uint32_t type = le16(data + 2);
    const size_t count = le16(data + 4);
    if (size < 6 + 16 * count)
        return fail(error, "the icon directory is damaged");
    iconimage best;
    bool found = false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + 6 + 16 * i;
        iconimage image;
        image.entry = i;
        image.offset = le32(entry + 12);
        if (image.offset >= size)
            continue;
        image.size = std::min<size_t>(le32(entry + 8), size - image.offset);
        if (!iconimageheader(data + image.offset, image))
            continue;
        const int64_t area = image.header.width * image.header.height;
        const int64_t bestarea = best.header.width * best.header.height;
        if (!found || area > bestarea || (area == bestarea && image.header.bits > best.header.bits)) {
            best = image;
            found = true;
        }
    }
    if (!found)
        return fail(error, "the icon holds no image that can be read");
    const uint8_t* bytes = data + best.offset;
    icon.bits = best.header.bits;
    icon.width = static_cast<int32_t>(best.header.width);
    icon.height = static_cast<int32_t>(best.header.height);
    icon.alpharows = iconalpha(bytes, best);
    if (best.png) {
        icon.surface.reset(IMG_LoadPNG_RW(openmemory(bytes, best.size).get()));
        return icon.surface != nullptr || sdlfailed(error);
    }

    // SDL gets a file with just the chosen image, so that it cannot pick
    // another one.
    std::vector<uint8_t> single;
    try {
        single.resize(22 + best.size);
    } catch (const std::bad_alloc&) {
        return fail(error, "not enough memory for the picture");
    }
    std::memcpy(single.data(), data, 4);
    single[4] = 1;
    single[5] = 0;
    std::memcpy(single.data() + 6, data + 6 + 16 * best.entry, 8);
    const uint32_t length = static_cast<uint32_t>(best.size);
    const uint8_t tail[8] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                             static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24), 22, 0, 0, 0};
    std::memcpy(single.data() + 14, tail, 8);
    std::memcpy(single.data() + 22, bytes, best.size);
    rwptr rw = openmemory(single.data(), single.size());
    icon.surface.reset(type == 2 ? IMG_LoadCUR_RW(rw.get()) : IMG_LoadICO_RW(rw.get()));
    return icon.surface != nullptr || sdlfailed(error);
}

bool placeicon(const loadedicon& icon, tplatformpicture& picture, int32_t frame, std::string& error) {
    if (!placesurface(icon.surface.get(), picture, frame, false, error))
        return false;
    if (icon.alpharows == nullptr || icon.surface->w != icon.width || icon.surface->h != icon.height)
        return true;
    const int32_t columns = std::min(icon.width, picture.width);
    const int32_t rows = std::min(icon.height, picture.height);
    const size_t destpitch = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.frames) * 4;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* from = icon.alpharows + static_cast<size_t>(icon.height - 1 - y) * static_cast<size_t>(icon.width) * 4;
        uint8_t* to = picture.bgra.data() + static_cast<size_t>(y) * destpitch + static_cast<size_t>(frame) * static_cast<size_t>(picture.width) * 4;
        for (int32_t x = 0; x < columns; ++x)
            to[4 * x + 3] = from[4 * x + 3];
    }
    return true;
}

bool decodeicon(const uint8_t* data, size_t size, tplatformpicture& picture, std::string& error) {
    loadedicon icon;
    if (!loadicon(data, size, icon, error))
        return false;
    picture.bits = icon.bits;
    return allocate(picture, icon.surface->w, icon.surface->h, 1, error) && placeicon(icon, picture, 0, error);
}

// ---- animations ---------------------------------------------------------------------

// giflib reads the GIF from the buffer through this, one piece at a time.
struct gifsource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

// A read past the end hands over what is left, which giflib takes as a
// damaged file.
int readgif(GifFileType* gif, GifByteType* to, int wanted) {
    gifsource& source = *static_cast<gifsource*>(gif->UserData);
    if (wanted <= 0)
        return 0;
    const size_t n = std::min(static_cast<size_t>(wanted), source.size - source.pos);
    std::memcpy(to, source.data + source.pos, n);
    source.pos += n;
    return static_cast<int>(n);
}

struct gifcloser {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using gifptr = std::unique_ptr<GifFileType, gifcloser>;

// giflib's own reason where it gives one.
std::string gifreason(int code) {
    const char* why = GifErrorString(code);
    return std::string("the GIF is damaged: ") + (why != nullptr ? why : "unknown error");
}

// Frames with a delay below 20 ms are shown at 100 ms, as web browsers do:
// many GIFs were made with such delays for programs that did the same.
int32_t gifdelay(int32_t ms) { return ms < 20 ? 100 : ms; }

// What a graphics control block says about the image that follows it.
struct gifcontrol {
    int disposal = DISPOSAL_UNSPECIFIED;
    int32_t hundredths = 0;
    int transparent = NO_TRANSPARENT_COLOR;
};

// The part of the canvas that one image covers.
struct gifrect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Builds a GIF's frames as a viewer shows them: every image is drawn onto a
// canvas of the logical screen's size, starting fully transparent, and the
// canvas after each image is one frame. Before the next image, the area the
// image covered is left alone, cleared to transparent, or put back as it was
// before the image, as the image's graphics control block asks.
//
// giflib reads the records one at a time, so each image descriptor is
// checked before a pixel of it is decoded: the canvases of the frames so far
// must fit the limits, and so must the images' own areas added up. An image
// reaching past the logical screen is clipped to it rather than refused, as
// some writers get the screen size wrong; its hidden part is decoded all the
// same, which the second limit keeps in bounds. Damage ends the walk: the
// frames completed before it are kept, as a viewer shows a truncated
// animation, and a GIF without a single complete frame is refused.
class gifdecoder {
public:
    explicit gifdecoder(GifFileType* gif) : gif_(gif), width_(gif->SWidth), height_(gif->SHeight) {}

    bool run(std::string& error) {
        try {
            return walk(error);
        } catch (const std::bad_alloc&) {
            return fail(error, "not enough memory for the picture");
        } catch (const std::length_error&) {
            return fail(error, "not enough memory for the picture");
        }
    }

    bool finish(tplatformpicture& picture, std::string& error) {
        const int32_t count = static_cast<int32_t>(frames_.size());
        if (count == 1) {
            picture.width = width_;
            picture.height = height_;
            picture.frames = 1;
            picture.bgra = std::move(frames_[0]);
        } else {
            if (!allocate(picture, width_, height_, count, error))
                return false;
            const size_t rowbytes = static_cast<size_t>(width_) * 4;
            for (int32_t i = 0; i < count; ++i) {
                for (int32_t y = 0; y < height_; ++y)
                    std::memcpy(picture.bgra.data() + (static_cast<size_t>(y) * count + i) * rowbytes,
                                frames_[i].data() + static_cast<size_t>(y) * rowbytes, rowbytes);
                frames_[i] = {};
            }
        }
        picture.delayms = count > 1 ? gifdelay(firstdelay_ * 10) : 0;
        return true;
    }

private:
    bool walk(std::string& error) {
        if (!fits(width_, height_, 1))
            return fail(error, width_ < 1 || height_ < 1 ? "the GIF has no size" : "the picture is too large");
        gifcontrol control;
        for (;;) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_, &record) == GIF_ERROR)
                return damaged(error);
            if (record == TERMINATE_RECORD_TYPE)
                break;
            if (record == EXTENSION_RECORD_TYPE) {
                if (!readextension(control))
                    return damaged(error);
                continue;
            }
            if (record != IMAGE_DESC_RECORD_TYPE)
                return damaged(error);
            if (DGifGetImageDesc(gif_) == GIF_ERROR)
                return damaged(error);
            const GifImageDesc& d = gif_->Image;
            const int64_t count = static_cast<int64_t>(frames_.size()) + (pending_ ? 2 : 1);
            imagepixels_ += int64_t{d.Width} * d.Height;
            if (imagepixels_ > largestpicturepixels)
                return fail(error, "the GIF's frames are too large");
            if (!fits(width_, height_, count))
                return fail(error, "the picture is too large");
            if (d.Width < 1 || d.Height < 1)
                return stop(error, "a GIF frame is empty");
            const ColorMapObject* colours = d.ColorMap != nullptr ? d.ColorMap : gif_->SColorMap;
            if (colours == nullptr || colours->Colors == nullptr)
                return stop(error, "a GIF frame has no colours");
            if (count == 1)
                firstdelay_ = control.hundredths;
            if (!draw(d, *colours, control))
                return damaged(error);
            control = gifcontrol{};
        }
        if (pending_)
            frames_.push_back(std::move(canvas_));
        pending_ = false;
        return !frames_.empty() || fail(error, "the GIF holds no image");
    }

    // Reads an extension to its end; a graphics control block among them is
    // kept for the next image (a malformed one is passed over).
    bool readextension(gifcontrol& control) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR)
            return false;
        GraphicsControlBlock gcb;
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
            control.disposal = gcb.DisposalMode;
            control.hundredths = gcb.DelayTime;
            control.transparent = gcb.TransparentColor;
        }
        // A null block is the end of the extension: asking for more would
        // read the next record's bytes as sub-blocks.
        while (block != nullptr)
            if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR)
                return false;
        return true;
    }

    // Draws one image: the canvas as it stands is taken as the previous
    // frame, the previous image is disposed of, and the new one decoded
    // onto it.
    bool draw(const GifImageDesc& d, const ColorMapObject& colours, const gifcontrol& control) {
        const size_t rowbytes = static_cast<size_t>(width_) * 4;
        if (canvas_.empty())
            canvas_.assign(rowbytes * static_cast<size_t>(height_), 0);
        if (pending_)
            frames_.push_back(canvas_);
        pending_ = false;
        dispose();

        // The part of the image on the screen.
        gifrect r{d.Left, d.Top, std::clamp(width_ - d.Left, 0, d.Width), std::clamp(height_ - d.Top, 0, d.Height)};
        if (r.width == 0 || r.height == 0)
            r = gifrect{};
        const size_t rectbytes = static_cast<size_t>(r.width) * 4;
        auto canvasat = [&](int32_t y) { return canvas_.data() + static_cast<size_t>(r.top + y) * rowbytes + static_cast<size_t>(r.left) * 4; };
        saved_.clear();
        if (control.disposal == DISPOSE_PREVIOUS)
            for (int32_t y = 0; y < r.height; ++y)
                saved_.insert(saved_.end(), canvasat(y), canvasat(y) + rectbytes);
        rect_ = r;
        disposal_ = control.disposal;

        // Indices past the colour table are drawn black.
        uint8_t palette[256][4] = {};
        for (int i = 0; i < 256; ++i) {
            palette[i][3] = 255;
            if (i < colours.ColorCount) {
                palette[i][0] = colours.Colors[i].Blue;
                palette[i][1] = colours.Colors[i].Green;
                palette[i][2] = colours.Colors[i].Red;
            }
        }
        std::vector<GifPixelType> line(static_cast<size_t>(d.Width));
        auto readrow = [&](int32_t y) {
            if (DGifGetLine(gif_, line.data(), d.Width) == GIF_ERROR)
                return false;
            if (y >= r.height)
                return true;
            uint8_t* to = canvasat(y);
            for (int32_t x = 0; x < r.width; ++x, to += 4)
                if (line[x] != control.transparent)
                    std::memcpy(to, palette[line[x]], 4);
            return true;
        };
        if (d.Interlace) {
            // Every eighth row from row 0, every eighth from row 4, every
            // fourth from row 2, then every other one from row 1.
            constexpr int32_t first[4] = {0, 4, 2, 1};
            constexpr int32_t step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int32_t y = first[pass]; y < d.Height; y += step[pass])
                    if (!readrow(y))
                        return false;
        } else {
            for (int32_t y = 0; y < d.Height; ++y)
                if (!readrow(y))
                    return false;
        }
        pending_ = true;
        return true;
    }

    // Undoes the previous image as its graphics control block asked; the
    // values past 3 are undefined and leave it in place like 0 and 1.
    void dispose() {
        const size_t rowbytes = static_cast<size_t>(width_) * 4;
        const size_t rectbytes = static_cast<size_t>(rect_.width) * 4;
        for (int32_t y = 0; y < rect_.height; ++y) {
            uint8_t* row = canvas_.data() + static_cast<size_t>(rect_.top + y) * rowbytes + static_cast<size_t>(rect_.left) * 4;
            if (disposal_ == DISPOSE_BACKGROUND)
                std::memset(row, 0, rectbytes);
            else if (disposal_ == DISPOSE_PREVIOUS)
                std::memcpy(row, saved_.data() + static_cast<size_t>(y) * rectbytes, rectbytes);
        }
        disposal_ = DISPOSAL_UNSPECIFIED;
    }

    bool damaged(std::string& error) { return stop(error, gifreason(gif_->Error)); }

    // After damage the frames completed so far stand, if there are any.
    bool stop(std::string& error, std::string why) {
        error = std::move(why);
        if (frames_.empty() && !pending_)
            return false;
        if (pending_)
            frames_.push_back(std::move(canvas_));
        pending_ = false;
        error.clear();
        return true;
    }

    GifFileType* gif_;
    int32_t width_;
    int32_t height_;
    int32_t firstdelay_ = 0;          // in hundredths of a second
    int64_t imagepixels_ = 0;         // the images' areas added up
    std::vector<std::vector<uint8_t>> frames_;
    std::vector<uint8_t> canvas_;
    bool pending_ = false;            // the canvas holds a frame not yet in frames_
    gifrect rect_;                    // the previous image's area
    int disposal_ = DISPOSAL_UNSPECIFIED;
    std::vector<uint8_t> saved_;      // what the previous image covered, for DISPOSE_PREVIOUS
};

bool decodegif(const uint8_t* data, size_t size, tplatformpicture& picture, std::string& error) {
    gifsource source{data, size, 0};
    int code = D_GIF_SUCCEEDED;
    gifptr gif(DGifOpen(&source, readgif, &code));
    if (!gif) {
        error = gifreason(code);
        return false;
    }
    gifdecoder decoder(gif.get());
    if (!decoder.run(error) || !decoder.finish(picture, error))
        return false;
    picture.bits = gif->SColorMap != nullptr ? gif->SColorMap->BitsPerPixel : 8;
    return true;
}

// An animated cursor is a RIFF file of type "ACON": an "anih" chunk with the
// default rate, an optional "rate" chunk with one rate per step, an optional
// "seq " chunk with the order of the steps, and a LIST "fram" of "icon"
// chunks that each hold an icon or cursor file. The frames are shown in the
// order they are stored: "seq " is not followed, and the first rate stands
// for all steps. Every frame takes the size of the first; one of another size
// is cropped, or padded with transparent pixels, at its top-left corner.
bool decodeani(const uint8_t* data, size_t size, tplatformpicture& picture, std::string& error) {
    // The RIFF size is taken as an upper bound only: some writers get it
    // slightly wrong, and every chunk is checked against the data anyway.
    const size_t end = std::min<size_t>(size, size_t{8} + le32(data + 4));
    bool hasheader = false;
    uint32_t jiffies = 0;
    bool hasrate = false;
    uint32_t rate = 0;
    std::vector<std::pair<size_t, size_t>> icons;   // offset and size

    size_t pos = 12;
    while (pos + 8 <= end) {
        const uint8_t* chunk = data + pos;
        const size_t length = le32(chunk + 4);
        const size_t body = pos + 8;
        if (length > end - body)
            return fail(error, "a chunk of the animated cursor runs past its end");
        if (same(chunk, "anih")) {
            if (length < 36)
                return fail(error, "the animated cursor header is damaged");
            jiffies = le32(chunk + 8 + 28);
            hasheader = true;
        } else if (same(chunk, "rate") && length >= 4 && !hasrate) {
            rate = le32(chunk + 8);
            hasrate = true;
        } else if (same(chunk, "LIST") && length >= 4 && same(chunk + 8, "fram")) {
            const size_t listend = body + length;
            size_t p = body + 4;
            while (p + 8 <= listend) {
                const size_t sublength = le32(data + p + 4);
                if (sublength > listend - (p + 8))
                    return fail(error, "a chunk of the animated cursor runs past its end");
                if (same(data + p, "icon")) {
                    if (icons.size() >= static_cast<size_t>(largestpictureframes))
                        return fail(error, "the animated cursor has too many frames");
                    icons.emplace_back(p + 8, sublength);
                }
                p += 8 + sublength + (sublength & 1);   // chunks are padded to even sizes
            }
        }
        pos = body + length + (length & 1);
    }
    if (!hasheader || icons.empty())
        return fail(error, "the animated cursor is incomplete");

    const int32_t frames = static_cast<int32_t>(icons.size());
    for (int32_t i = 0; i < frames; ++i) {
        loadedicon icon;
        if (!loadicon(data + icons[i].first, icons[i].second, icon, error))
            return false;
        if (i == 0) {
            if (!allocate(picture, icon.surface->w, icon.surface->h, frames, error))
                return false;
            picture.bits = icon.bits;
        }
        if (!placeicon(icon, picture, i, error))
            return false;
    }
    // Rates are in jiffies of 1/60 s; no rate at all shows 10 frames a second.
    const int64_t ms = ((hasrate ? rate : jiffies) * int64_t{1000} + 30) / 60;
    picture.delayms = frames > 1 ? static_cast<int32_t>(ms > 0 ? std::min<int64_t>(ms, INT32_MAX) : 100) : 0;
    return true;
}

bool decode(const uint8_t* data, size_t size, tplatformpicture& picture, std::string& error) {
    switch (sniff(data, size)) {
    case pictureformat::bmp: return decodebmp(data, size, picture, error);
    case pictureformat::png: return decodepng(data, size, picture, error);
    case pictureformat::jpeg: return decodejpeg(data, size, picture, error);
    case pictureformat::gif: return decodegif(data, size, picture, error);
    case pictureformat::icon: return decodeicon(data, size, picture, error);
    case pictureformat::ani: return decodeani(data, size, picture, error);
    case pictureformat::unknown: break;
    }
    return fail(error, "not a picture format that can be read");
}

}  // namespace

bool platformdecodepicture(const uint8_t* data, size_t size, tplatformpicture& picture, std::string* error) {
    // SDL_image sets up its decoders on first use, which is not safe to do
    // from two threads at once.
    static std::once_flag started;
    std::call_once(started, [] { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG); });

    picture = tplatformpicture{};
    std::string why;
    bool ok = false;
    if (data == nullptr || size == 0)
        why = "there is no picture";
    else if (size > static_cast<size_t>(INT_MAX))
        why = "the picture is too large";
    else
        ok = decode(data, size, picture, why);
    if (!ok)
        picture = tplatformpicture{};
    if (error != nullptr)
        *error = ok ? std::string() : why;
    return ok;
}

bool platformencodepng(const tplatformpicture& picture, std::vector<uint8_t>& png, std::string* error) {
    png.clear();
    const int64_t columns = static_cast<int64_t>(picture.width) * std::max(picture.frames, 1);
    if (picture.width <= 0 || picture.height <= 0 ||
        static_cast<int64_t>(picture.bgra.size()) < columns * picture.height * 4) {
        if (error != nullptr) *error = "Empty picture";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3u);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* from = picture.bgra.data() + static_cast<size_t>(y) * static_cast<size_t>(columns) * 4u;
        uint8_t* to = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width) * 3u;
        for (int32_t x = 0; x < picture.width; ++x) {
            to[x * 3] = from[x * 4 + 2];
            to[x * 3 + 1] = from[x * 4 + 1];
            to[x * 3 + 2] = from[x * 4];
        }
    }
    // libpng's simplified interface reports failures in the image record
    // instead of jumping out of the caller, which keeps C++ frames intact.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), picture.width * 3, nullptr) == 0 ||
        size == 0) {
        if (error != nullptr) *error = image.message[0] != '\0' ? image.message : "Unexpected error";
        png_image_free(&image);
        return false;
    }
    png.resize(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), picture.width * 3, nullptr) == 0) {
        if (error != nullptr) *error = image.message[0] != '\0' ? image.message : "Unexpected error";
        png_image_free(&image);
        png.clear();
        return false;
    }
    png.resize(size);
    return true;
}
