#include "fenncore/imaging/icons.h"

#include "fenncore/imaging/drawing.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/tbmp.h"
#include "fenncore/imaging/tpicturecache.h"
#include "fenncore/platform/platformfonts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

// Artwork that is not a glyph of the icon font.
enum : uint32_t {
    shapeblank = 1,    // a spacer: draws nothing
    shapebullet = 2,   // a filled dot
    shapesep = 3,      // a thin vertical rule
};

struct ticondef {
    int32_t index;
    const char* names;   // space separated, the first is the one iconname gives
    uint32_t art;        // a Font Awesome 4.7 code point, or a shape above
    int32_t size;        // design size in pixels (square)
};

// The whole icon set: index, names, artwork, design size.
constexpr ticondef icondefs[] = {
    {1, "unknown20", 0xF128, 20},        // question
    {2, "new20", 0xF016, 20},            // file-o
    {3, "home20", 0xF015, 20},           // home
    {4, "yesblank20", 0xF10C, 20},       // circle-o
    {5, "yes20", 0xF05D, 20},            // check-circle-o
    {6, "ok20", 0xF00C, 20},             // check
    {7, "open20", 0xF07C, 20},           // folder-open
    {8, "save20 saveas20", 0xF0C7, 20},  // floppy-o
    {9, "disk20", 0xF0A0, 20},           // hdd-o
    {10, "cut20", 0xF0C4, 20},           // scissors
    {11, "copy20", 0xF0C5, 20},          // files-o
    {12, "paste20", 0xF0EA, 20},         // clipboard
    {14, "close20", 0xF00D, 20},         // times
    {15, "edit20", 0xF040, 20},          // pencil
    {16, "undo20", 0xF0E2, 20},          // undo
    {17, "redo20", 0xF01E, 20},          // repeat
    {18, "options20", 0xF013, 20},       // cog
    {19, "nav20", 0xF14E, 20},           // compass
    {20, "invert20", 0xF0EC, 20},        // exchange
    {21, "upper20", 0xF0AA, 20},         // arrow-circle-up
    {22, "lower20", 0xF0AB, 20},         // arrow-circle-down
    {23, "name20", 0xF15D, 20},          // sort-alpha-asc
    {24, "less20", 0xF068, 20},          // minus
    {25, "more20", 0xF067, 20},          // plus
    {26, "bw20", 0xF042, 20},            // adjust
    {30, "help20", 0xF059, 20},          // question-circle
    {31, "um20", 0xF27B, 20},            // commenting-o
    {32, "max20", 0xF2D0, 20},           // window-maximize
    {33, "settings20", 0xF1DE, 20},      // sliders
    {34, "about20", 0xF05A, 20},         // info-circle
    {35, "wz20", 0xF03E, 20},            // picture-o
    {36, "refresh20", 0xF021, 20},       // refresh
    {37, "folder20", 0xF07B, 20},        // folder
    {38, "color20", 0xF043, 20},         // tint
    {39, "font20", 0xF031, 20},          // font
    {40, "desktop20", 0xF108, 20},       // desktop
    {41, "programs20", 0xF009, 20},      // th-large
    {42, "menu20", 0xF0C9, 20},          // bars
    {43, "play20", 0xF04B, 20},          // play
    {44, "colors20", 0xF1FC, 20},        // paint-brush
    {45, "colormatrix20", 0xF00A, 20},   // th
    {46, "colorpal20", 0xF1FB, 20},      // eyedropper
    {47, "prev20", 0xF053, 20},          // chevron-left
    {48, "next20", 0xF054, 20},          // chevron-right
    {49, "upone20", 0xF148, 20},         // level-up
    {50, "fav20", 0xF005, 20},           // star
    {51, "newfolder20", 0xF114, 20},     // folder-o
    {52, "add20", 0xF055, 20},           // plus-circle
    {53, "stop20", 0xF04D, 20},          // stop
    {54, "vol20", 0xF028, 20},           // volume-up
    {55, "rewind20", 0xF04A, 20},        // backward
    {56, "fastforward20", 0xF04E, 20},   // forward
    {57, "selectall20", 0xF14A, 20},     // check-square
    {58, "favedit20", 0xF044, 20},       // pencil-square-o
    {59, "favadd20", 0xF006, 20},        // star-o
    {60, "colorhistory20", 0xF1DA, 20},  // history
    {61, "tick20", 0xF046, 20},          // check-square-o
    {62, "untick20", 0xF096, 20},        // square-o
    {63, "eye20", 0xF06E, 20},           // eye
    {64, "helpdoc20", 0xF0F6, 20},       // file-text-o
    {65, "book20", 0xF02D, 20},          // book
    {66, "up20", 0xF062, 20},            // arrow-up
    {67, "cd20", 0xF140, 20},            // bullseye
    {68, "removable20", 0xF287, 20},     // usb
    {69, "folderimage20", 0xF1C5, 20},   // file-image-o
    {70, "startmenu20", 0xF00B, 20},     // th-list
    {71, "schemes20", 0xF0D0, 20},       // magic
    {72, "sub20", 0xF056, 20},           // minus-circle
    {73, "zoom20", 0xF00E, 20},          // search-plus
    {74, "sizeto20", 0xF065, 20},        // expand
    {75, "ticktwo20", 0xF192, 20},       // dot-circle-o
    {76, "unticktwo20", 0xF10C, 20},     // circle-o
    {79, "rec20", 0xF111, 20},           // circle
    {80, "screen20 preview20", 0xF26C, 20},  // television
    {81, "ontop20", 0xF08D, 20},         // thumb-tack
    {82, "hide20", 0xF070, 20},          // eye-slash
    {83, "wrap20", 0xF149, 20},          // level-down
    {84, "wine20", 0xF000, 20},          // glass
    {85, "frame20", 0xF247, 20},         // object-group
    {86, "left20", 0xF036, 20},          // align-left
    {87, "right20", 0xF038, 20},         // align-right
    {88, "top20", 0xF01B, 20},           // arrow-circle-o-up
    {89, "bottom20", 0xF01A, 20},        // arrow-circle-o-down
    {90, "blank20", shapeblank, 20},
    {91, "clock20", 0xF017, 20},         // clock-o
    {92, "alert20", 0xF071, 20},         // exclamation-triangle
    {93, "bell20", 0xF0F3, 20},          // bell
    {94, "sonnerie20", 0xF0A2, 20},      // bell-o
    {95, "notes20", 0xF24A, 20},         // sticky-note-o
    {96, "fnew20", 0xF15B, 20},          // file
    {97, "back20", 0xF060, 20},          // arrow-left
    {98, "forw20", 0xF061, 20},          // arrow-right
    {99, "power20", 0xF011, 20},         // power-off
    {100, "encrypt20 addl20", 0xF023, 20},   // lock
    {101, "decrypt20 subl20", 0xF09C, 20},   // unlock
    {102, "panel20", 0xF022, 20},        // list-alt
    {170, "xxx20", 0xF016, 20},          // file-o
    {171, "bmp20", 0xF1C5, 20},          // file-image-o
    {172, "wma20", 0xF1C7, 20},          // file-audio-o
    {173, "ini20 txt20", 0xF0F6, 20},    // file-text-o
    {174, "exe20", 0xF085, 20},          // cogs
    {175, "ked20", 0xF15C, 20},          // file-text
    {176, "kel20", 0xF1EA, 20},          // newspaper-o
    {177, "mid20", 0xF001, 20},          // music
    {178, "kcs20", 0xF043, 20},          // tint
    {179, "r20", 0xF1C9, 20},            // file-code-o
    {180, "xml20", 0xF121, 20},          // code
    {181, "htm20", 0xF0AC, 20},          // globe
    {182, "", 0xF1C1, 20},               // file-pdf-o
    {183, "", 0xF1C3, 20},               // file-excel-o
    {184, "zip20", 0xF1C6, 20},          // file-archive-o
    {185, "7z20", 0xF187, 20},           // archive
    {188, "rtf20", 0xF1C2, 20},          // file-word-o
    {189, "vrex20", 0xF132, 20},         // shield
    {200, "min", 0xF2D1, 20},            // window-minimize
    {201, "max maximise", 0xF2D0, 20},   // window-maximize
    {202, "nor", 0xF2D2, 20},            // window-restore
    {203, "clo", 0xF00D, 20},            // times
    {206, "inf", 0xF129, 20},            // info
    {210, "up", 0xF0D8, 20},             // caret-up
    {211, "down", 0xF0D7, 20},           // caret-down
    {212, "left", 0xF0D9, 20},           // caret-left
    {213, "right", 0xF0DA, 20},          // caret-right
    {220, "on", 0xF205, 20},             // toggle-on
    {221, "off", 0xF204, 20},            // toggle-off
    {222, "helphint", 0xF0EB, 20},       // lightbulb-o
    {223, "bullet", shapebullet, 20},
    {224, "sep", shapesep, 20},
    {225, "helpbanner", 0xF1CD, 20},     // life-ring
    {500, "icon32", 0xF023, 32},         // lock
    {505, "info32", 0xF05A, 32},         // info-circle
    {506, "query32", 0xF059, 32},        // question-circle
    {507, "error32", 0xF057, 32},        // times-circle
    {508, "color32", 0xF043, 32},        // tint
    {509, "folderimage32", 0xF03E, 32},  // picture-o
    {510, "newfolder32", 0xF114, 32},    // folder-o
    {511, "icon20", 0xF023, 20},         // lock
};

const ticondef* finddef(int32_t index) {
    const auto* end = std::end(icondefs);
    const auto* it = std::lower_bound(std::begin(icondefs), end, index,
                                      [](const ticondef& d, int32_t i) { return d.index < i; });
    return it != end && it->index == index ? it : nullptr;
}

bool sameletters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string utf8of(uint32_t code) {
    std::string s;
    if (code < 0x80) {
        s += static_cast<char>(code);
    } else if (code < 0x800) {
        s += static_cast<char>(0xC0 | (code >> 6));
        s += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (code >> 12));
        s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (code & 0x3F));
    }
    return s;
}

// An icon's coverage in its square, ready to be tinted.
struct ticonmask {
    int32_t size = 0;
    std::vector<uint8_t> cover;   // size x size
};

// Font matching always finds some face; the icons need the icon font itself,
// since any other face would show its own letters for the code points.
bool iconfontinstalled() {
    static const bool installed = sameletters(platformfontfamily(platformfont("FontAwesome", 20, 0)), "FontAwesome");
    return installed;
}

// Renders a glyph at a pixel height and finds its ink; false without ink.
bool renderglyph(uint32_t code, int32_t pixelheight, std::vector<uint8_t>& mask, int32_t& w, int32_t& h,
                 trect& ink) {
    const int32_t font = platformfont("FontAwesome", std::max(pixelheight, 1), 0);
    if (font == 0 || !platformrendertext(font, utf8of(code), mask, w, h))
        return false;
    if (w < 1 || h < 1 || mask.size() < static_cast<size_t>(w) * static_cast<size_t>(h))
        return false;
    ink = trect{w, h, -1, -1};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (mask[static_cast<size_t>(y) * w + x] > 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return !ink.isempty();
}

// Fits a glyph's ink to 85 % of the square (the larger of its width and
// height decides) and centres it. The font's pixel height only roughly
// predicts the ink's size, so the height is corrected from a first render.
bool glyphmask(uint32_t code, ticonmask& out) {
    const int32_t size = out.size;
    const int32_t target = std::max((size * 85 + 50) / 100, 1);
    std::vector<uint8_t> mask;
    int32_t w = 0, h = 0;
    trect ink;
    int32_t pixelheight = size;
    if (!renderglyph(code, pixelheight, mask, w, h, ink))
        return false;
    const int32_t first = std::max(ink.width(), ink.height());
    if (first != target) {
        pixelheight = std::max(size * target / first, 1);
        if (!renderglyph(code, pixelheight, mask, w, h, ink))
            return false;
    }
    // Hinting can make the ink a pixel larger than the proportion promised.
    for (int32_t tries = 0; tries < 3 && pixelheight > 1 && std::max(ink.width(), ink.height()) > target; ++tries) {
        --pixelheight;
        if (!renderglyph(code, pixelheight, mask, w, h, ink))
            return false;
    }
    const int32_t ox = (size - ink.width()) / 2 - ink.left;
    const int32_t oy = (size - ink.height()) / 2 - ink.top;
    for (int32_t y = ink.top; y <= ink.bottom; ++y) {
        const int32_t ty = y + oy;
        if (ty < 0 || ty >= size)
            continue;
        for (int32_t x = ink.left; x <= ink.right; ++x) {
            const int32_t tx = x + ox;
            if (tx >= 0 && tx < size)
                out.cover[static_cast<size_t>(ty) * size + tx] = mask[static_cast<size_t>(y) * w + x];
        }
    }
    return true;
}

// A filled disc of the given diameter centred in the square, with its rim
// antialiased by sampling each pixel 4 x 4 times.
void discmask(ticonmask& out, double diameter) {
    const double c = out.size / 2.0;
    const double r2 = (diameter / 2) * (diameter / 2);
    for (int32_t y = 0; y < out.size; ++y)
        for (int32_t x = 0; x < out.size; ++x) {
            int32_t hits = 0;
            for (int32_t sy = 0; sy < 4; ++sy)
                for (int32_t sx = 0; sx < 4; ++sx) {
                    const double dx = x + (sx + 0.5) / 4 - c;
                    const double dy = y + (sy + 0.5) / 4 - c;
                    hits += dx * dx + dy * dy <= r2 ? 1 : 0;
                }
            out.cover[static_cast<size_t>(y) * out.size + x] = static_cast<uint8_t>(std::min(hits * 16, 255));
        }
}

// Without the icon font an icon still shows as a rounded square outline,
// so that a link keeps its place and stays recognisable as a button.
void placeholdermask(ticonmask& out) {
    const int32_t s = out.size;
    const int32_t m = std::max(s / 10, 1);
    const int32_t t = std::max(s / 10, 1);
    for (int32_t y = m; y < s - m; ++y)
        for (int32_t x = m; x < s - m; ++x) {
            const bool corner = (y == m || y == s - m - 1) && (x == m || x == s - m - 1);
            const bool rim = y < m + t || y >= s - m - t || x < m + t || x >= s - m - t;
            if (rim && !corner)
                out.cover[static_cast<size_t>(y) * s + x] = 255;
        }
}

const ticonmask* iconmask(const ticondef& def, int32_t size) {
    static std::map<int64_t, ticonmask> cache;
    const int64_t key = static_cast<int64_t>(def.index) << 32 | static_cast<uint32_t>(size);
    auto it = cache.find(key);
    if (it != cache.end())
        return &it->second;
    if (cache.size() > 4000)
        cache.clear();   // a runaway of sizes; the working set refills quickly

    ticonmask m;
    m.size = size;
    m.cover.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
    switch (def.art) {
    case shapeblank:
        break;
    case shapebullet:
        discmask(m, std::max(size * 0.3, 2.0));
        break;
    case shapesep: {
        const int32_t lw = std::max(size / 20, 1);
        const int32_t x0 = (size - lw) / 2;
        for (int32_t y = size / 10; y < size - size / 10; ++y)
            std::fill_n(m.cover.begin() + static_cast<size_t>(y) * size + x0, lw, 255);
        break;
    }
    default:
        if (!iconfontinstalled() || !glyphmask(def.art, m))
            placeholdermask(m);
        break;
    }
    return &cache.emplace(key, std::move(m)).first->second;
}

}  // namespace

int32_t iconindex(std::string_view name) {
    if (name.empty())
        return 0;
    for (const ticondef& def : icondefs) {
        std::string_view names = def.names;
        while (!names.empty()) {
            const size_t space = names.find(' ');
            if (sameletters(names.substr(0, space), name))
                return def.index;
            names = space == std::string_view::npos ? std::string_view{} : names.substr(space + 1);
        }
    }
    return 0;
}

namespace {

// A cached picture fitted into the square with its proportions kept. Its
// transparent colour is left out, and a picture that asks for recolouring
// takes the icon's tint for its first marker colour.
bool drawcachedpicture(tbmp& bmp, const trect& clip, int32_t x, int32_t y, int32_t size, int32_t index,
                       uint32_t colour) {
    const tbasicimage* picture = tpicturecache::shared().find(index);
    if (picture == nullptr)
        return false;
    if (size < 1)
        return true;
    const int64_t pw = picture->width();
    const int64_t ph = picture->height();
    const int64_t w = pw >= ph ? size : std::max<int64_t>(1, size * pw / ph);
    const int64_t h = pw >= ph ? std::max<int64_t>(1, size * ph / pw) : size;
    const int64_t left = int64_t{x} + (size - w) / 2;
    const int64_t top = int64_t{y} + (size - h) / 2;
    if (left + w - 1 > INT32_MAX || top + h - 1 > INT32_MAX)
        return true;
    drawimage(bmp, clip, trect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + w - 1),
                               static_cast<int32_t>(top + h - 1)},
              *picture, -1, colour);
    return true;
}

} // namespace

std::string iconname(int32_t index) {
    const ticondef* def = finddef(index);
    if (def == nullptr)
        return {};
    const std::string_view names = def->names;
    return std::string(names.substr(0, names.find(' ')));
}

// Cached pictures (folder pictures) stand in for the folder icon, so they
// take its design size and are fitted into its square.
constexpr int32_t cachedpicturesize = 20;

bool iconsize(int32_t index, int32_t& width, int32_t& height) {
    if (index >= firstcachedpicture) {
        const bool held = tpicturecache::shared().find(index) != nullptr;
        width = held ? cachedpicturesize : 0;
        height = width;
        return held;
    }
    const ticondef* def = finddef(index);
    width = def != nullptr ? def->size : 0;
    height = width;
    return def != nullptr;
}

std::vector<int32_t> iconindexes() {
    std::vector<int32_t> all;
    for (const ticondef& def : icondefs)
        all.push_back(def.index);
    return all;
}

bool drawicon(tbmp& bmp, const trect& clip, int32_t x, int32_t y, int32_t size, int32_t index, uint32_t colour,
              bool disabled) {
    if (index == 0)
        return true;
    if (index >= firstcachedpicture)
        return drawcachedpicture(bmp, clip, x, y, size, index, colour);
    const ticondef* def = finddef(index);
    if (def == nullptr)
        return false;
    if (size < 1 || colour == unsetcolour)
        return true;
    size = std::min(size, 1024);
    const ticonmask* m = iconmask(*def, size);
    uint32_t tint = colour;
    int32_t alpha = 255;
    if (disabled) {
        const uint32_t grey = ((colour & 255) + ((colour >> 8) & 255) + ((colour >> 16) & 255)) / 3;
        tint = grey | (grey << 8) | (grey << 16);
        alpha = 128;
    }
    drawmask(bmp, clip, x, y, m->cover.data(), size, size, size, tint, alpha);
    return true;
}

bool drawicon(tbmp& bmp, const trect& clip, int32_t x, int32_t y, int32_t size, std::string_view name,
              uint32_t colour, bool disabled) {
    const int32_t index = iconindex(name);
    return index != 0 && drawicon(bmp, clip, x, y, size, index, colour, disabled);
}

bool drawicon(tbmp& bmp, const trect& clip, const trect& rect, int32_t index, uint32_t colour, bool disabled) {
    const bool known = index == 0 || finddef(index) != nullptr ||
                       (index >= firstcachedpicture && tpicturecache::shared().find(index) != nullptr);
    if (rect.isempty())
        return known;
    // In 64 bits: a rectangle from layout may span the whole int32_t range.
    const int64_t w = int64_t{rect.right} - rect.left + 1;
    const int64_t h = int64_t{rect.bottom} - rect.top + 1;
    const int64_t size = std::min<int64_t>(std::min(w, h), 1024);
    const int64_t x = rect.left + (w - size) / 2;
    const int64_t y = rect.top + (h - size) / 2;
    if (x > INT32_MAX || y > INT32_MAX)
        return known;
    return drawicon(bmp, clip, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(size), index,
                    colour, disabled);
}

bool drawicon(tbmp& bmp, const trect& clip, const trect& rect, std::string_view name, uint32_t colour,
              bool disabled) {
    const int32_t index = iconindex(name);
    return index != 0 && drawicon(bmp, clip, rect, index, colour, disabled);
}
