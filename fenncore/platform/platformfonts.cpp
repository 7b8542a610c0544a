// Section index:
//   glyph records and character classes
//   the font cache: faces, fallbacks and sizes
//   glyphs: the faces' own and the missing-character box
//   the text service
#include "fenncore/platform/platformfonts.h"

#include "fenncore/platform/platformfiles.h"
#include "fenncore/platform/platformshell.h"
#include "fenncore/platform/platformutf8.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>

// ---- glyph records and character classes ------------------------------------

namespace {

constexpr int32_t largestpixelheight = 2048;
// A mask larger than this is refused rather than allocated; no line of text
// on a screen comes near it.
constexpr int64_t largestmask = int64_t{1} << 28;

// Glyph indices that no face uses (faces have at most 65,535 glyphs). A
// character that no installed face has is drawn as the program's own box,
// never as the face's missing-glyph shape, which is empty in some faces:
// a name or a password shown in clear must never look shorter than it is.
// A format character that no face has (a variation selector after an
// emoji, a joiner) is meant to be invisible and takes no room.
constexpr uint32_t boxglyph = 0xFFFFFFFFu;
constexpr uint32_t invisibleglyph = 0xFFFFFFFEu;

bool isfaceglyph(uint32_t index) { return index != 0 && index < invisibleglyph; }

// A rendered glyph, kept for the life of its sized font: measuring and
// painting the same texts again and again is the common case.
struct glyphimage {
    int64_t advance = 0;   // 26.6 pixels
    int32_t left = 0;      // ink offset from the pen position
    int32_t top = 0;       // ink rows above the baseline
    int32_t width = 0;
    int32_t rows = 0;
    std::vector<uint8_t> coverage;
};

struct faceentry {
    FT_Face face = nullptr;
};

// What a family name and style resolved to: a face, and whether bold or
// italic must be made up because the face lacks them.
struct facematch {
    int32_t face = -1;
    bool embolden = false;
    bool slant = false;
};

struct sizedfont {
    int32_t face = 0;
    int32_t pixelheight = 0;
    uint32_t style = 0;
    bool embolden = false;
    bool slant = false;
    // Below 1 where a bitmap face's nearest strike is much larger than the
    // size asked for (colour emoji come only at 109 pixels): its glyphs and
    // metrics are shrunk to the size.
    double bitmapscale = 1.0;
    FT_Size size = nullptr;
    tfontmetrics metrics;
    int32_t underlinetop = 0;   // rows from the top of the line
    int32_t underlinethickness = 1;
    int32_t strikeouttop = 0;
    int32_t strikeoutthickness = 1;
    std::unordered_map<uint32_t, glyphimage> glyphs;   // by glyph index
    // Code point to the font (handle) and glyph that show it, which is a
    // fallback face's when this face lacks the character.
    std::unordered_map<uint32_t, std::pair<int32_t, uint32_t>> characters;
};

struct placedglyph {
    const glyphimage* image = nullptr;
    int32_t x = 0;   // pen position in pixels
};

// Shrinks a glyph by `scale` (below 1): each pixel is the mean of the
// pixels it covers.
void shrink(glyphimage& image, double scale) {
    const auto shrunk = [scale](int32_t length) { return std::max<int32_t>(static_cast<int32_t>(std::ceil(length * scale)), 1); };
    const auto first = [scale](int32_t at) { return static_cast<int32_t>(std::floor(at / scale)); };
    const int32_t width = shrunk(image.width);
    const int32_t rows = shrunk(image.rows);
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
    for (int32_t y = 0; y < rows; ++y) {
        const int32_t top = std::min(first(y), image.rows - 1);
        const int32_t bottom = std::clamp(first(y + 1), top + 1, image.rows);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t left = std::min(first(x), image.width - 1);
            const int32_t right = std::clamp(first(x + 1), left + 1, image.width);
            int64_t sum = 0;
            for (int32_t sy = top; sy < bottom; ++sy)
                for (int32_t sx = left; sx < right; ++sx)
                    sum += image.coverage[static_cast<size_t>(sy) * static_cast<size_t>(image.width) + static_cast<size_t>(sx)];
            coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(sum / (int64_t{bottom - top} * (right - left)));
        }
    }
    image.left = static_cast<int32_t>(std::lround(image.left * scale));
    image.top = static_cast<int32_t>(std::lround(image.top * scale));
    image.width = width;
    image.rows = rows;
    image.coverage = std::move(coverage);
}

bool iscontrol(uint32_t codepoint) { return codepoint < 0x20 || (codepoint >= 0x7F && codepoint < 0xA0); }

// Unicode's default-ignorable code points: characters that change how
// their neighbours look, or nothing, and are never drawn on their own.
bool isignorable(uint32_t c) {
    static constexpr std::pair<uint32_t, uint32_t> ranges[] = {
        {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},   {0x17B4, 0x17B5},
        {0x180B, 0x180F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F},   {0x3164, 0x3164},
        {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8},   {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF}};
    return std::any_of(std::begin(ranges), std::end(ranges), [c](const auto& r) { return c >= r.first && c <= r.second; });
}

int32_t pixels(int64_t value26) { return static_cast<int32_t>((value26 + 32) >> 6); }

std::string lowercase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// ---- the font cache: faces, fallbacks and sizes -----------------------------

// The font configuration of a system that has none of its own, where only
// the program's own fonts are known: the Windows and generic names of
// fixed-pitch and serif faces lead to DejaVu's, every other name ends in
// DejaVu Sans. The cache of the folder is kept in it, so nothing is written
// outside the program's folder; where that folder cannot be written, in the
// user's cache folder. `cache` is left out when it cannot be read as XML.
std::string ownconfig(const std::string& cache) {
    std::string text = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
)";
    if (!cache.empty()) {
        text += "  <cachedir>";
        for (const char c : cache) {
            if (c == '&') text += "&amp;";
            else if (c == '<') text += "&lt;";
            else text += c;
        }
        text += "</cachedir>\n";
    }
    return text + R"(  <cachedir prefix="xdg">fontconfig</cachedir>
  <alias><family>Courier New</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias><family>Courier</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <alias><family>Times New Roman</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>Times</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <match target="pattern"><edit name="family" mode="append_last"><string>DejaVu Sans</string></edit></match>
</fontconfig>
)";
}

// The folder "fonts" beside the program file, which a portable copy carries
// so that it shows text and icons on a machine that has neither.
std::string besideprogram() {
    const std::string program = platformprogramfile();
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1) + "fonts";
}

// Whether the system has a fontconfig configuration: the file that
// FONTCONFIG_FILE names, or any where FONTCONFIG_PATH points fontconfig
// elsewhere, or else Debian's /etc/fonts/fonts.conf. Asking fontconfig
// itself would load its default configuration and complain when there is
// none.
bool systemconfigured() {
    const char* file = std::getenv("FONTCONFIG_FILE");
    if (file != nullptr && *file != '\0') return *file != '/' || platformfileexists(file);
    const char* path = std::getenv("FONTCONFIG_PATH");
    return (path != nullptr && *path != '\0') || platformfileexists("/etc/fonts/fonts.conf");
}

// All fonts of the process. FreeType and fontconfig are started on first
// use and everything is released when the process ends, so that leak
// checkers see a clean exit.
class fontcache {
public:
    ~fontcache() { stop(); }

    bool start();
    // Releases everything and makes the next start() use `folder` as the
    // program's own font folder.
    void restart(const std::string& folder);
    facematch matchfamily(const std::string& family, bool bold, bool italic);
    facematch matchfile(const std::string& file, bool bold, bool italic);
    int32_t fontfor(const facematch& match, int32_t pixelheight, uint32_t style);
    sizedfont* font(int32_t handle);
    FT_Face faceof(const sizedfont& font) { return faces[static_cast<size_t>(font.face)].face; }
    // The font and glyph that show `codepoint` in the font `handle`.
    std::pair<sizedfont*, uint32_t> resolve(int32_t handle, uint32_t codepoint);
    const glyphimage& glyph(sizedfont& font, uint32_t index);
    // Lays out a line; false when its width does not fit in 32 bits.
    bool layout(int32_t handle, const std::string& text, std::vector<placedglyph>* placed, int32_t& width);

private:
    facematch match(FcPattern* pattern, bool bold, bool italic, uint32_t mustshow);
    int32_t openface(const std::string& file, int32_t index);
    facematch fallback(uint32_t codepoint, bool bold, bool italic);
    void measure(sizedfont& font);
    static void drawbox(const sizedfont& font, glyphimage& image);
    bool startfontconfig();
    void stop();

    std::string ownfolder = besideprogram();
    bool tried = false;
    bool fontconfigup = false;
    FT_Library library = nullptr;
    std::vector<faceentry> faces;
    std::map<std::pair<std::string, int32_t>, int32_t> facebyfile;
    std::map<std::tuple<std::string, bool, bool>, facematch> families;
    std::unordered_map<uint64_t, facematch> fallbacks;   // code point << 2 | bold | italic
    std::vector<std::unique_ptr<sizedfont>> fonts;       // handle = index + 1
    std::map<std::tuple<int32_t, int32_t, uint32_t, bool, bool>, int32_t> fontbykey;
};

fontcache& cache() {
    static fontcache instance;
    return instance;
}

void fontcache::stop() {
    // Faces free their sizes with them.
    for (faceentry& entry : faces)
        if (entry.face != nullptr) FT_Done_Face(entry.face);
    if (library != nullptr) FT_Done_FreeType(library);
    if (fontconfigup) FcFini();
    faces.clear();
    facebyfile.clear();
    families.clear();
    fallbacks.clear();
    fonts.clear();
    fontbykey.clear();
    library = nullptr;
    fontconfigup = false;
    tried = false;
}

void fontcache::restart(const std::string& folder) {
    stop();
    ownfolder = folder;
}

// The system's configuration with the program's own fonts added to it, or,
// where the system has no configuration (a bare machine running a portable
// copy), the program's own fonts alone. Without either fontconfig would
// complain on every start and fall back to whatever lies in /usr/share/fonts.
bool fontcache::startfontconfig() {
    const bool own = !ownfolder.empty() && platformfolderexists(ownfolder);
    if (own && !systemconfigured()) {
        const auto load = [](FcConfig* config, const std::string& text) {
            return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcFalse) == FcTrue;
        };
        FcConfig* config = FcConfigCreate();
        if (config == nullptr) return false;
        bool made = load(config, ownconfig(ownfolder + "/cache"));
        if (!made) {
            FcConfigDestroy(config);
            config = FcConfigCreate();
            made = config != nullptr && load(config, ownconfig(""));
        }
        made = made && FcConfigSetCurrent(config);
        // The current configuration holds its own reference.
        if (config != nullptr) FcConfigDestroy(config);
        if (!made) return false;
    } else if (FcInit() != FcTrue) {
        return false;
    }
    if (own) FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(ownfolder.c_str()));
    return true;
}

bool fontcache::start() {
    if (!tried) {
        tried = true;
        fontconfigup = startfontconfig();
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    return fontconfigup && library != nullptr;
}

int32_t fontcache::openface(const std::string& file, int32_t index) {
    const auto key = std::make_pair(file, index);
    if (const auto it = facebyfile.find(key); it != facebyfile.end()) return it->second;
    FT_Face face = nullptr;
    int32_t id = -1;
    if (FT_New_Face(library, file.c_str(), index, &face) == 0) {
        id = static_cast<int32_t>(faces.size());
        faces.push_back({face});
    }
    // A file that fails to open is remembered too, so it is not read again.
    facebyfile.emplace(key, id);
    return id;
}

facematch fontcache::match(FcPattern* pattern, bool bold, bool italic, uint32_t mustshow) {
    facematch result;
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult outcome = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &outcome);
    if (found == nullptr) return result;
    FcChar8* file = nullptr;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    FcCharSet* charset = nullptr;
    bool usable = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
    if (usable && mustshow != 0)
        usable = FcPatternGetCharSet(found, FC_CHARSET, 0, &charset) == FcResultMatch && FcCharSetHasChar(charset, mustshow);
    if (usable) {
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        result.face = openface(reinterpret_cast<const char*>(file), index);
        result.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
        result.slant = italic && slant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(found);
    return result;
}

facematch fontcache::matchfamily(const std::string& family, bool bold, bool italic) {
    const auto key = std::make_tuple(lowercase(family), bold, italic);
    if (const auto it = families.find(key); it != families.end()) return it->second;
    FcPattern* pattern = FcPatternCreate();
    facematch result;
    if (pattern != nullptr) {
        // An empty name leaves the choice to the system's default face.
        if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        result = match(pattern, bold, italic, 0);
        FcPatternDestroy(pattern);
    }
    families.emplace(key, result);
    return result;
}

facematch fontcache::matchfile(const std::string& file, bool bold, bool italic) {
    facematch result;
    result.face = openface(file, 0);
    if (result.face >= 0) {
        const FT_Long flags = faces[static_cast<size_t>(result.face)].face->style_flags;
        result.embolden = bold && (flags & FT_STYLE_FLAG_BOLD) == 0;
        result.slant = italic && (flags & FT_STYLE_FLAG_ITALIC) == 0;
    }
    return result;
}

facematch fontcache::fallback(uint32_t codepoint, bool bold, bool italic) {
    const uint64_t key = (uint64_t{codepoint} << 2) | (bold ? 2u : 0u) | (italic ? 1u : 0u);
    if (const auto it = fallbacks.find(key); it != fallbacks.end()) return it->second;
    facematch result;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* charset = FcCharSetCreate();
    if (pattern != nullptr && charset != nullptr && FcCharSetAddChar(charset, codepoint) &&
        FcPatternAddCharSet(pattern, FC_CHARSET, charset))
        result = match(pattern, bold, italic, codepoint);
    if (charset != nullptr) FcCharSetDestroy(charset);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    fallbacks.emplace(key, result);
    return result;
}

void fontcache::measure(sizedfont& font) {
    FT_Face face = faceof(font);
    const FT_Size_Metrics& m = font.size->metrics;
    tfontmetrics& metrics = font.metrics;
    const auto scaled = [&font](FT_Pos value26) { return static_cast<FT_Pos>(std::llround(static_cast<double>(value26) * font.bitmapscale)); };
    metrics.ascent = std::max<int32_t>(static_cast<int32_t>((scaled(m.ascender) + 63) >> 6), 1);
    metrics.descent = std::max<int32_t>(static_cast<int32_t>((-scaled(m.descender) + 63) >> 6), 0);
    metrics.height = metrics.ascent + metrics.descent;

    // The face says where its lines go; faces that do not (bitmap faces)
    // get a line halfway into the descent and one at a third of the ascent.
    int32_t underlinecentre = std::max(metrics.descent / 2, 1);
    int32_t thickness = std::max(font.pixelheight / 16, 1);
    int32_t strikeouttop = metrics.ascent - metrics.ascent / 3;
    int32_t strikeoutthickness = thickness;
    if (FT_IS_SCALABLE(face)) {
        const FT_Fixed scale = m.y_scale;
        underlinecentre = pixels(-FT_MulFix(face->underline_position, scale));
        thickness = std::max(pixels(FT_MulFix(face->underline_thickness, scale)), 1);
        strikeoutthickness = thickness;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (os2 != nullptr && os2->version != 0xFFFFu && os2->yStrikeoutSize > 0) {
            strikeouttop = metrics.ascent - pixels(FT_MulFix(os2->yStrikeoutPosition, scale));
            strikeoutthickness = std::max(pixels(FT_MulFix(os2->yStrikeoutSize, scale)), 1);
        }
    }
    // Both lines stay inside the line: the underline below the baseline,
    // the strikeout anywhere.
    font.underlinethickness = std::min(thickness, std::max(metrics.descent, 1));
    font.underlinetop = std::clamp(metrics.ascent + underlinecentre - font.underlinethickness / 2, metrics.ascent,
                                   std::max(metrics.height - font.underlinethickness, metrics.ascent));
    font.strikeoutthickness = std::min(strikeoutthickness, metrics.height);
    font.strikeouttop = std::clamp(strikeouttop, 0, metrics.height - font.strikeoutthickness);
}

int32_t fontcache::fontfor(const facematch& match, int32_t pixelheight, uint32_t style) {
    const auto key = std::make_tuple(match.face, pixelheight, style, match.embolden, match.slant);
    if (const auto it = fontbykey.find(key); it != fontbykey.end()) return it->second;
    FT_Face face = faces[static_cast<size_t>(match.face)].face;
    auto font = std::make_unique<sizedfont>();
    font->face = match.face;
    font->pixelheight = pixelheight;
    font->style = style;
    font->embolden = match.embolden;
    font->slant = match.slant;
    int32_t handle = 0;
    if (FT_New_Size(face, &font->size) == 0 && FT_Activate_Size(font->size) == 0) {
        bool sized = false;
        if (FT_IS_SCALABLE(face)) {
            sized = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelheight)) == 0;
        } else if (face->num_fixed_sizes > 0) {
            // A bitmap face comes only in its own sizes: take the nearest.
            int best = 0;
            for (int i = 1; i < face->num_fixed_sizes; ++i)
                if (std::abs(face->available_sizes[i].height - pixelheight) < std::abs(face->available_sizes[best].height - pixelheight))
                    best = i;
            sized = FT_Select_Size(face, best) == 0;
            const int32_t strike = font->size->metrics.y_ppem;
            if (sized && strike > pixelheight + pixelheight / 4) font->bitmapscale = static_cast<double>(pixelheight) / strike;
        }
        if (sized) {
            measure(*font);
            fonts.push_back(std::move(font));
            handle = static_cast<int32_t>(fonts.size());
        }
    }
    if (handle == 0 && font != nullptr && font->size != nullptr) FT_Done_Size(font->size);
    fontbykey.emplace(key, handle);
    return handle;
}

sizedfont* fontcache::font(int32_t handle) {
    if (handle <= 0 || static_cast<size_t>(handle) > fonts.size()) return nullptr;
    return fonts[static_cast<size_t>(handle) - 1].get();
}

// ---- glyphs: the faces' own and the missing-character box -------------------

std::pair<sizedfont*, uint32_t> fontcache::resolve(int32_t handle, uint32_t codepoint) {
    sizedfont& primary = *font(handle);
    if (const auto it = primary.characters.find(codepoint); it != primary.characters.end())
        return {font(it->second.first), it->second.second};
    std::pair<int32_t, uint32_t> found{handle, FT_Get_Char_Index(faceof(primary), codepoint)};
    if (found.second == 0) {
        const facematch other = fallback(codepoint, (primary.style & fsbold) != 0, (primary.style & fsitalic) != 0);
        if (other.face >= 0 && other.face != primary.face) {
            // The fallback face is drawn at the same size and style; the
            // lines of underline and strikeout come from the primary font.
            const int32_t substitute = fontfor(other, primary.pixelheight, primary.style & (fsbold | fsitalic));
            if (const sizedfont* sub = font(substitute)) {
                const FT_UInt index = FT_Get_Char_Index(faceof(*sub), codepoint);
                if (index != 0) found = {substitute, index};
            }
        }
        if (found.second == 0) found.second = isignorable(codepoint) ? invisibleglyph : boxglyph;
    }
    primary.characters.emplace(codepoint, found);
    return {font(found.first), found.second};
}

void fontcache::drawbox(const sizedfont& font, glyphimage& image) {
    // An outline the height of a capital and half an em wide, with a
    // twentieth of an em beside it on each side. It is made from the em
    // alone, so it is the same box in every face at a size.
    const int32_t em = font.pixelheight;
    const int32_t stroke = std::max(1, (em + 8) / 16);
    const int32_t side = std::max(1, (em + 10) / 20);
    const int32_t width = std::max((em + 1) / 2, 2 * stroke + 1);
    const int32_t rows = std::clamp((em * 7 + 5) / 10, 2 * stroke + 1, std::max(font.metrics.ascent, 2 * stroke + 1));
    image.advance = int64_t{width + 2 * side} << 6;
    image.left = side;
    image.top = rows;
    image.width = width;
    image.rows = rows;
    image.coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (x < stroke || x >= width - stroke || y < stroke || y >= rows - stroke)
                image.coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 255;
}

const glyphimage& fontcache::glyph(sizedfont& font, uint32_t index) {
    if (const auto it = font.glyphs.find(index); it != font.glyphs.end()) return it->second;
    glyphimage& image = font.glyphs[index];
    if (index == boxglyph) drawbox(font, image);
    if (!isfaceglyph(index)) return image;
    FT_Face face = faceof(font);
    if (FT_Activate_Size(font.size) != 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return image;
    FT_GlyphSlot slot = face->glyph;
    if (font.embolden) FT_GlyphSlot_Embolden(slot);
    if (font.slant) FT_GlyphSlot_Oblique(slot);
    image.advance = std::llround(static_cast<double>(slot->advance.x) * font.bitmapscale);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return image;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int32_t width = static_cast<int32_t>(bitmap.width);
    const int32_t rows = static_cast<int32_t>(bitmap.rows);
    if (width <= 0 || rows <= 0 || bitmap.buffer == nullptr) return image;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO &&
        bitmap.pixel_mode != FT_PIXEL_MODE_BGRA)
        return image;
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = width;
    image.rows = rows;
    image.coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
    const int32_t grays = std::max<int32_t>(bitmap.num_grays, 2);
    for (int32_t y = 0; y < rows; ++y) {
        // A negative pitch means the rows are stored bottom up.
        const int64_t pitch = bitmap.pitch;
        const uint8_t* row = bitmap.buffer + (pitch >= 0 ? y * pitch : (rows - 1 - y) * -pitch);
        uint8_t* to = image.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int32_t x = 0; x < width; ++x) {
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_MONO: to[x] = (row[x >> 3] >> (7 - (x & 7))) & 1u ? 255 : 0; break;
            case FT_PIXEL_MODE_BGRA: to[x] = row[x * 4 + 3]; break;
            default: to[x] = static_cast<uint8_t>(row[x] * 255 / (grays - 1)); break;
            }
        }
    }
    if (font.bitmapscale < 1.0) shrink(image, font.bitmapscale);
    return image;
}

bool fontcache::layout(int32_t handle, const std::string& text, std::vector<placedglyph>* placed, int32_t& width) {
    int64_t pen = 0;
    const sizedfont* previousfont = nullptr;
    uint32_t previousindex = 0;
    for (size_t pos = 0; pos < text.size();) {
        const uint32_t codepoint = platformutf8next(text, pos);
        if (iscontrol(codepoint)) {
            previousfont = nullptr;
            continue;
        }
        const auto [target, index] = resolve(handle, codepoint);
        FT_Face face = faceof(*target);
        if (previousfont == target && isfaceglyph(previousindex) && isfaceglyph(index) && FT_HAS_KERNING(face) &&
            FT_Activate_Size(target->size) == 0) {
            FT_Vector kerning{0, 0};
            if (FT_Get_Kerning(face, previousindex, index, FT_KERNING_DEFAULT, &kerning) == 0) pen += kerning.x;
        }
        const glyphimage& image = glyph(*target, index);
        if (placed != nullptr) placed->push_back({&image, pixels(pen)});
        pen += image.advance;
        previousfont = target;
        previousindex = index;
    }
    const int64_t result = std::max<int64_t>((pen + 32) >> 6, 0);
    if (result > INT32_MAX) return false;
    width = static_cast<int32_t>(result);
    return true;
}

// ---- the text service -------------------------------------------------------

// A font handle for a face found by `findface`, which is given the cache
// and whether bold and italic are asked for.
template <typename findface>
int32_t fonthandle(int32_t pixelheight, uint32_t style, findface find) {
    fontcache& fonts = cache();
    if (!fonts.start()) return 0;
    const int64_t size = std::clamp<int64_t>(std::abs(int64_t{pixelheight}), 1, largestpixelheight);
    const facematch match = find(fonts, (style & fsbold) != 0, (style & fsitalic) != 0);
    if (match.face < 0) return 0;
    return fonts.fontfor(match, static_cast<int32_t>(size), style & (fsbold | fsitalic | fsunderline | fsstrikeout));
}

} // namespace

int32_t platformfont(const std::string& family, int32_t pixelheight, uint32_t style) {
    return fonthandle(pixelheight, style, [&](fontcache& fonts, bool bold, bool italic) { return fonts.matchfamily(family, bold, italic); });
}

int32_t platformfontfile(const std::string& file, int32_t pixelheight, uint32_t style) {
    return fonthandle(pixelheight, style, [&](fontcache& fonts, bool bold, bool italic) { return fonts.matchfile(file, bold, italic); });
}

tfontmetrics platformfontmetrics(int32_t font) {
    const sizedfont* sized = cache().font(font);
    return sized != nullptr ? sized->metrics : tfontmetrics{};
}

std::string platformfontfamily(int32_t font) {
    fontcache& fonts = cache();
    const sizedfont* sized = fonts.font(font);
    if (sized == nullptr) return {};
    const char* name = fonts.faceof(*sized)->family_name;
    return name != nullptr ? name : "";
}

bool platformtextextent(int32_t font, const std::string& text, int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
    fontcache& fonts = cache();
    const sizedfont* sized = fonts.font(font);
    if (sized == nullptr) return false;
    if (!fonts.layout(font, text, nullptr, width)) return false;
    height = sized->metrics.height;
    return true;
}

bool platformrendertext(int32_t font, const std::string& text, std::vector<uint8_t>& mask, int32_t& width, int32_t& height) {
    mask.clear();
    width = 0;
    height = 0;
    fontcache& fonts = cache();
    const sizedfont* sized = fonts.font(font);
    if (sized == nullptr) return false;
    std::vector<placedglyph> placed;
    int32_t textwidth = 0;
    if (!fonts.layout(font, text, &placed, textwidth)) return false;
    int64_t inkwidth = textwidth;
    for (const placedglyph& p : placed)
        if (p.image->width > 0) inkwidth = std::max<int64_t>(inkwidth, int64_t{p.x} + p.image->left + p.image->width);
    const tfontmetrics& metrics = sized->metrics;
    if (inkwidth * metrics.height > largestmask) return false;
    width = static_cast<int32_t>(inkwidth);
    height = metrics.height;
    mask.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);

    for (const placedglyph& p : placed) {
        const glyphimage& image = *p.image;
        const int32_t left = p.x + image.left;
        const int32_t top = metrics.ascent - image.top;
        for (int32_t y = std::max(0, -top); y < image.rows && top + y < height; ++y) {
            const uint8_t* from = image.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width);
            uint8_t* to = mask.data() + static_cast<size_t>(top + y) * static_cast<size_t>(width);
            // Neighbouring glyphs may overlap by a pixel; the darker wins so
            // that the overlap does not show as a blot.
            for (int32_t x = std::max(0, -left); x < image.width && left + x < width; ++x)
                to[left + x] = std::max(to[left + x], from[x]);
        }
    }
    const auto line = [&](int32_t top, int32_t thickness) {
        for (int32_t y = std::max(top, 0); y < std::min(top + thickness, height); ++y)
            std::fill_n(mask.begin() + static_cast<ptrdiff_t>(y) * width, textwidth, uint8_t{255});
    };
    if (textwidth > 0 && (sized->style & fsunderline) != 0) line(sized->underlinetop, sized->underlinethickness);
    if (textwidth > 0 && (sized->style & fsstrikeout) != 0) line(sized->strikeouttop, sized->strikeoutthickness);
    return true;
}

void platformsetfontfolder(const std::string& folder) { cache().restart(folder); }

std::vector<std::string> platformfontfamilies() {
    std::vector<std::string> names;
    if (!cache().start()) return names;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = pattern != nullptr && objects != nullptr ? FcFontList(nullptr, pattern, objects) : nullptr;
    if (set != nullptr) {
        // A face may carry several family names ("DejaVu Sans" and "DejaVu
        // Sans Condensed"); each is a family one can ask for.
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* name = nullptr;
            for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
                if (name != nullptr && *name != '\0') names.emplace_back(reinterpret_cast<const char*>(name));
        }
        FcFontSetDestroy(set);
    }
    if (objects != nullptr) FcObjectSetDestroy(objects);
    if (pattern != nullptr) FcPatternDestroy(pattern);
    // Sorted as a person reads a list: case does not separate names.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = lowercase(a);
        const std::string lb = lowercase(b);
        return la != lb ? la < lb : a < b;
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}
