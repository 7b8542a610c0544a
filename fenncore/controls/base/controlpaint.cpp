// Section index (tbasiccontrol, continued):
//   colour helpers
//   colour sets and paintinfo
//   base paint, the window frame and the focus mark
//   drawing operations
//   kinetic scrolling
//   picture holder
#include "fenncore/controls/base/tbasiccontrol.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/imaging/drawing.h"
#include "fenncore/imaging/icons.h"
#include "fenncore/imaging/picturedecoding.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/framestyles.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

// ---- colour helpers ----------------------------------------------------------

namespace {

// Takes the 8-bit channel that starts at bit `shift`; callers use shifts 0, 8 and 16 for the three
// colour channels and treat the top byte (bits 24 to 31) apart.
uint32_t channel(uint32_t colour, int32_t shift) { return (colour >> shift) & 0xFFu; }

// Adds `amount` to each of the three low channels, clamping each to 0..255, and copies the top
// byte unchanged: a channel of 250 shaded by +20 gives 255, not 270.
uint32_t shadeonce(uint32_t colour, int32_t amount) {
    uint32_t out = colour & 0xFF000000u;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t v = std::clamp(static_cast<int32_t>(channel(colour, shift)) + amount, 0, 255);
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

int32_t brightest(uint32_t colour) {
    return static_cast<int32_t>(std::max({channel(colour, 0), channel(colour, 8), channel(colour, 16)}));
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Inserts a comma every three digits, counting from the right: for 1234567 the string has 7
// characters, so commas go in at index 4 and then at index 1, giving "1,234,567".
std::string grouped(int64_t value) {
    std::string digits = std::to_string(value);
    for (auto i = static_cast<int32_t>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
    return digits;
}

} // namespace

// Tries the shade in the asked direction and keeps it only when both the brightest channel and at
// least one channel moved by more than half the amount; otherwise it returns the opposite shade,
// which is not checked again. For white with +10, every channel stays at 255, so the result is 245
// in each channel. An amount of 0 returns the colour untouched.
uint32_t shade(uint32_t colour, int32_t amount) {
    if (amount == 0) return colour;
    const uint32_t first = shadeonce(colour, amount);
    // Integer division: with an amount of ±1, half is 0, so a move of a single step already counts
    // as visible.
    const int32_t half = std::abs(amount) / 2;
    bool channeldiffers = false;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        if (std::abs(static_cast<int32_t>(channel(first, shift)) - static_cast<int32_t>(channel(colour, shift))) > half) {
            channeldiffers = true;
        }
    }
    // A shade that cannot be seen (against a channel limit) goes the other way.
    if (std::abs(brightest(first) - brightest(colour)) > half && channeldiffers) return first;
    return shadeonce(colour, -amount);
}

// Weights `first` by `percent` and `second` by the rest, with the percent clamped to 0..100 and
// the result truncated. At 90 percent, channels of 100 and 0 give 90. The top byte comes from
// `first`.
uint32_t mixcolour(int32_t percent, uint32_t first, uint32_t second) {
    const int32_t p = std::clamp(percent, 0, 100);
    uint32_t out = first & 0xFF000000u;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t v = (p * static_cast<int32_t>(channel(first, shift)) +
                           (100 - p) * static_cast<int32_t>(channel(second, shift))) / 100;
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

// Matches names without regard to case and packs r into the low byte, g at bit 8 and b at bit 16,
// with a top byte of 0. A name not in the table gives the same 230, 230, 230 grey as "grey".
uint32_t namedcolour(const std::string& name) {
    struct tnamed {
        const char* name;
        uint32_t r, g, b;
    };
    static constexpr tnamed table[] = {{"yellow", 255, 255, 190}, {"green", 220, 255, 220}, {"blue", 220, 255, 255},
                                       {"red", 255, 220, 220},    {"pink", 255, 226, 235},  {"orange", 255, 231, 190},
                                       {"grey", 230, 230, 230},   {"purple", 245, 230, 250}, {"white", 255, 255, 250}};
    const std::string key = lower(name);
    for (const tnamed& n : table) {
        if (key == n.name) return n.r | (n.g << 8) | (n.b << 16);
    }
    return 230u | (230u << 8) | (230u << 16);
}

// Each channel is scaled to 0..1, linearised (a straight divide below 0.04045, a power curve
// above), weighted and summed, plus 0.05. The larger sum is divided by the smaller, so argument
// order does not matter and the ratio runs from 1 up to 21 (black against white: 1.05 / 0.05).
// Weight i goes with the channel at bit 8*i, so the low byte takes 0.2126.
double contrastratio(uint32_t first, uint32_t second) {
    auto luminance = [](uint32_t c) {
        const double weights[3] = {0.2126, 0.7152, 0.0722};
        double sum = 0;
        for (int32_t i = 0; i < 3; ++i) {
            const double v = static_cast<double>(channel(c, 8 * i)) / 255.0;
            sum += weights[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return sum + 0.05;
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return std::max(a, b) / std::min(a, b);
}

// A scheme's text colour may lie too close to a darkened or brightened
// fill. Text that reads at 4.5:1 stays as it is. Other text moves towards
// black or white, whichever stands out more, in small steps until it reads
// at 7:1: a move only as far as 4.5:1 left mid tones that looked dim beside
// their neighbours.
uint32_t contrasting(uint32_t text, uint32_t background) {
    if (contrastratio(text, background) >= 4.5) return text;
    // Black and white keep the text's top byte, so only the three colour channels change.
    const uint32_t top = text & 0xFF000000u;
    const uint32_t black = top;
    const uint32_t white = top | 0xFFFFFFu;
    // On a tie, black is chosen.
    const uint32_t end = contrastratio(black, background) >= contrastratio(white, background) ? black : white;
    // Tries keeping 90, 80, down to 10 percent of the text colour. If none of these reaches 7:1,
    // the pure black or white end is returned.
    for (int32_t keep = 90; keep > 0; keep -= 10) {
        const uint32_t moved = mixcolour(keep, text, end);
        if (contrastratio(moved, background) >= 7.0) return moved;
    }
    return end;
}

// The one rule from state to colour. A disabled control keeps the disabled
// colours paintinfo resolved. Otherwise hover (and a held press) fill with
// the Hover colour, a checked thing that is not hot fills with the Border
// colour, both write in Text Highlight (kept readable against the fill), and
// anything hot, held, checked or focused is outlined in the Highlight colour. The "enhanced" look darkens
// the outline a little and the fill more.
tstatecolours statecolours(const tpaintinfo& info, bool hovered, bool held, bool checked, bool focused) {
    // Starts from the colours paintinfo already resolved, including any override or named
    // background.
    tstatecolours out{info.background, info.text, info.border};
    if (!info.enabled || info.colours == nullptr) return out;
    const tvirtualinfo& set = *info.colours;
    const bool enhanced = guisettings().enhanced;
    const bool hot = hovered || held;
    if (hot) {
        // A press with the pointer still over the control darkens the hover fill by 10; a press
        // after the pointer has left uses the plain hover fill.
        out.background = held && hovered ? shade(info.hover, -10) : info.hover;
    } else if (checked) {
        out.background = info.border;
    }
    // A control with a named highlight background keeps its own text colour here, though it is
    // still made readable below.
    if ((hot || checked) && !info.highlighted) out.text = set.texthighlight;
    // Runs after the fill is chosen and before the contrast step, so the text is checked against
    // the darkened fill it will actually sit on.
    if (enhanced && (hot || checked)) out.background = shade(out.background, -40);
    // Focus alone changes only the outline; fill and text stay as they are.
    if (hot || checked || focused) out.border = enhanced ? shade(set.highlight, -10) : set.highlight;
    if (hot || checked) out.text = contrasting(out.text, out.background);
    return out;
}

// ---- colour sets and paintinfo -----------------------------------------------

const tvirtualinfo& tbasiccontrol::colourset() const { return standardcolours ? standardset() : titleset(); }

uint32_t tbasiccontrol::framecolour1() const {
    // An override equal to `unsetvalue` (cast to 32 bits) means "none", and the colour set's frame
    // colour is used.
    return framecolouroverride1 != static_cast<uint32_t>(unsetvalue) ? framecolouroverride1 : colourset().frame;
}

uint32_t tbasiccontrol::framecolour2() const {
    return framecolouroverride2 != static_cast<uint32_t>(unsetvalue) ? framecolouroverride2 : colourset().frame2;
}

uint32_t tbasiccontrol::framecolour() const { return colourset().framefill; }

// Rounding needs both the global setting and a positive `rounding` on this control.
bool tbasiccontrol::isrounded() const { return guisettings().round && rounding > 0; }

tpaintinfo tbasiccontrol::paintinfo() const {
    tpaintinfo pi;
    // If anything here throws, the partly filled `pi` is still returned; fields not yet reached
    // keep their defaults.
    try {
        const tvirtualinfo& set = colourset();
        pi.colours = &set;
        pi.width = width();
        pi.height = height();
        pi.local = localrect();
        pi.borderwidth = borderwidth();
        // Left and top are the border width itself, while right and bottom are inset from the
        // local rect's edges.
        pi.inner = trect{pi.borderwidth, pi.borderwidth, pi.local.right - pi.borderwidth, pi.local.bottom - pi.borderwidth};
        pi.enabled = isenabled;
        pi.rounded = isrounded();
        pi.standard = standardcolours;
        pi.font = bold ? &set.boldfont : &set.font;
        pi.lineheight = std::max(set.fontheight, set.boldheight);
        pi.feather = guisettings().fontfeather;
        pi.textheight = set.fontheight;
        pi.background = isenabled ? set.background : set.disable;
        pi.border = isenabled ? set.border : set.disableborder;
        // A disabled control hovers in the disabled fill, so hovering it shows no change.
        pi.hover = isenabled ? set.hover : set.disable;
        pi.text = isenabled ? set.text : set.textdisable;
        pi.disabledtext = set.textdisable;
        // Only enabled controls get the named background. `highlighted` then tells statecolours
        // and barpaintinfo to treat the text differently.
        if (isenabled && guisettings().specialcolors && !highlightname.empty()) {
            pi.background = namedcolour(highlightname);
            pi.highlighted = true;
        }
        // The hover colour is derived from the explicit text colour, not from the background.
        if (textcolour != static_cast<uint32_t>(unsetvalue)) {
            pi.text = textcolour;
            pi.disabledtext = shade(textcolour, -30);
            pi.hover = shade(textcolour, 10);
        }
        // Runs last, so an explicit back colour wins over a named one, while `highlighted` stays
        // set.
        if (backcolour != static_cast<uint32_t>(unsetvalue)) {
            pi.background = backcolour;
            pi.border = shade(backcolour, -30);
        }
    } catch (...) {
    }
    return pi;
}

tpaintinfo tbasiccontrol::barpaintinfo() const {
    tpaintinfo pi = paintinfo();
    // Text on a named background becomes that background shaded by 200 in the darker direction
    // (shade may flip it if that cannot be seen).
    if (pi.highlighted) pi.text = shade(pi.background, -200);
    pi.barbackground = pi.background;
    pi.accent = pi.text;
    if (guisettings().enhanced) {
        // In the enhanced look, the accent is the background darkened by 140 on a named
        // background, or otherwise the text brightened by 60; the bar fill is darkened by 20.
        pi.accent = pi.highlighted ? shade(pi.background, -140) : shade(pi.accent, 60);
        pi.barbackground = shade(pi.background, -20);
    }
    return pi;
}

// ---- base paint, the window frame and the focus mark --------------------------

void tbasiccontrol::paint() {
    const tpaintinfo pi = paintinfo();
    const bool windowrounded = layerno >= 2 && pi.rounded;
    // Filling the whole rect with the parent's colour first, then the rounded shape, leaves the
    // corners in the parent's colour.
    if (layerno == 0 && pi.rounded && parentcontrol != nullptr) {
        // The corners outside the rounded shape take the parent's colour.
        fillrect(pi.local, parentcontrol->paintinfo().background);
        fillrect(pi.local, pi.background, true);
    } else {
        fillrect(pi.local, pi.background, windowrounded);
    }
    // Picture mode 1 shows the whole image and mode 2 one cell of an animation. The picture is
    // scaled to fit the control, keeps its aspect ratio and is centred.
    if ((picturemode == 1 || picturemode == 2) && pictureimage != nullptr) {
        const int32_t cellw = picturemode == 2 ? pictureimage->cellwidth() : pictureimage->width();
        const int32_t ph = pictureimage->height();
        if (cellw > 0 && ph > 0) {
            // For a 200 x 100 control and a 50 x 50 picture, the scale is min(4, 2) = 2, so it
            // draws at 100 x 100 with x = 50 and y = 0. The right and bottom edges are inclusive,
            // hence the -1.
            const double scale = std::min(static_cast<double>(pi.width) / cellw, static_cast<double>(pi.height) / ph);
            const auto w = static_cast<int32_t>(cellw * scale);
            const auto h = static_cast<int32_t>(ph * scale);
            const int32_t x = (pi.width - w) / 2;
            const int32_t y = (pi.height - h) / 2;
            drawimage(trect{x, y, x + w - 1, y + h - 1}, *pictureimage, picturemode == 2 ? currentcell : -1);
        }
    }
    if (pi.borderwidth > 0) {
        // A non-negative `sparkleoverride` replaces the global sparkle level.
        const int32_t sparkle = sparkleoverride >= 0 ? sparkleoverride : guisettings().sparkle;
        if (layerno >= 1) {
            // The current frame style's bands, outside first, each a
            // gradient from its outer to its inner colour. Only floating and
            // modal windows have rounded corners.
            const bool rounded = layerno >= 2 && pi.rounded;
            trect ring = pi.local;
            for (const tframeband& b : framebands(currentframestyle(), pi.borderwidth, framecolour1(), framecolour2())) {
                band(ring, b.outer, rounded, b.width, b.inner, unsetvalue, sparkle);
                // Each band's inner edge becomes the next band's outer edge. The loop stops early
                // once the remaining ring is empty.
                ring = trect{ring.left + b.width, ring.top + b.width, ring.right - b.width, ring.bottom - b.width};
                if (ring.isempty()) break;
            }
        } else {
            // Layer 0 controls get a single band from the border colour to the background darkened
            // by 20.
            band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
        }
    }
}

// Outlines the visible part of a rounded floating or modal window, inset by the border width.
// `clip` is turned into local coordinates: for a clip of {100, 100, 300, 200}, bounds at left 90,
// top 80 and a border of 2, this gives {12, 22, 208, 118}.
void tbasiccontrol::windowframe() {
    if (!isrounded() || layerno < 2) return;
    const int32_t bw = borderwidth();
    const trect visiblepart{clip.left - boundsrect.left + bw, clip.top - boundsrect.top + bw,
                            clip.right - boundsrect.left - bw, clip.bottom - boundsrect.top - bw};
    outline(visiblepart, framecolour(), false);
}

void tbasiccontrol::paintfocus() { focusring(localrect()); }

// The focus mark: two rings of zoom-factor width in the colour focused things
// are outlined in, moved towards black or white until it stands out from the
// background, so that it shows in every scheme.
void tbasiccontrol::focusring(const trect& rect) {
    const tpaintinfo pi = paintinfo();
    const uint32_t colour = contrasting(statecolours(pi, false, false, false, true).border, pi.background);
    // The second ring is inset by the zoom width, so the two rings lie side by side.
    const int32_t z = zoom();
    outline(rect, colour, pi.rounded);
    outline(trect{rect.left + z, rect.top + z, rect.right - z, rect.bottom - z}, colour, pi.rounded);
}

// ---- drawing operations ----------------------------------------------------------

namespace {

// Turns local coordinates into buffer coordinates by adding the bounds' left and top to all four
// edges.
trect offset(const trect& r, const trect& bounds) {
    return trect{r.left + bounds.left, r.top + bounds.top, r.right + bounds.left, r.bottom + bounds.top};
}

} // namespace

// Every drawing wrapper below returns at once when there is no system, no paint pass in progress
// or an empty clip. Calling them outside a paint pass therefore draws nothing.
#define FENN_CANDRAW() \
    if (sys == nullptr || !sys->inpaint() || clip.isempty()) return

// A rounded request is honoured only when the control itself is rounded (isrounded); the same
// holds in each wrapper below.
void tbasiccontrol::fillrect(const trect& rect, uint32_t colour, bool rounded, const std::string& effect,
                             uint32_t colour2) {
    FENN_CANDRAW();
    ::fillrect(sys->buffer(), clip, offset(rect, boundsrect), colour, rounded && isrounded(), effect, colour2, zoom());
}

void tbasiccontrol::fillandoutline(const trect& rect, uint32_t fillcolour, uint32_t outlinecolour, bool rounded,
                                   const std::string& effect) {
    FENN_CANDRAW();
    ::fillandoutline(sys->buffer(), clip, offset(rect, boundsrect), fillcolour, outlinecolour, rounded && isrounded(),
                     effect, zoom());
}

void tbasiccontrol::outline(const trect& rect, uint32_t colour, bool rounded) {
    FENN_CANDRAW();
    ::outline(sys->buffer(), clip, offset(rect, boundsrect), colour, rounded && isrounded(), zoom());
}

void tbasiccontrol::edges(const trect& rect, uint32_t l, uint32_t t, uint32_t r, uint32_t b, bool rounded) {
    FENN_CANDRAW();
    ::edges(sys->buffer(), clip, offset(rect, boundsrect), l, t, r, b, rounded && isrounded(), zoom());
}

// Line ends and position are offset one by one, because there is no rect to offset.
void tbasiccontrol::hline(int32_t l, int32_t r, int32_t y, uint32_t colour, bool dotted) {
    FENN_CANDRAW();
    ::hline(sys->buffer(), clip, l + boundsrect.left, r + boundsrect.left, y + boundsrect.top, colour, dotted);
}

void tbasiccontrol::vline(int32_t x, int32_t t, int32_t b, uint32_t colour, bool dotted) {
    FENN_CANDRAW();
    ::vline(sys->buffer(), clip, x + boundsrect.left, t + boundsrect.top, b + boundsrect.top, colour, dotted);
}

void tbasiccontrol::band(const trect& rect, uint32_t colour, bool rounded, int32_t w, uint32_t colour2,
                         uint32_t colour3, int32_t sparkle) {
    FENN_CANDRAW();
    ::band(sys->buffer(), clip, offset(rect, boundsrect), colour, rounded && isrounded(), w, colour2, colour3, nullptr,
           sparkle, zoom());
}

void tbasiccontrol::sparkle(const trect& rect, int32_t level) {
    FENN_CANDRAW();
    ::sparkle(sys->buffer(), clip, offset(rect, boundsrect), level);
}

// Returns false when nothing can be drawn, otherwise whatever the buffer's text drawing reports.
// The clip rect and the text origin are offset separately.
bool tbasiccontrol::drawtext(const trect& rect, int32_t x, int32_t y, const tfont& font, int32_t feather,
                             const std::string& text, uint32_t colour) {
    if (sys == nullptr || !sys->inpaint() || clip.isempty()) return false;
    return ::drawtext(sys->buffer(), clip, offset(rect, boundsrect), x + boundsrect.left, y + boundsrect.top, font,
                      feather, text, colour);
}

bool tbasiccontrol::drawicon(const trect& rect, int32_t index, uint32_t colour, bool disabled) {
    // Icon index 0 draws nothing and returns false.
    if (sys == nullptr || !sys->inpaint() || clip.isempty() || index == 0) return false;
    return ::drawicon(sys->buffer(), clip, offset(rect, boundsrect), index, colour, disabled);
}

void tbasiccontrol::drawimage(const trect& rect, const tbasicimage& image, int32_t cell) {
    FENN_CANDRAW();
    ::drawimage(sys->buffer(), clip, offset(rect, boundsrect), image, cell);
}

#undef FENN_CANDRAW

// ---- kinetic scrolling -----------------------------------------------------------

void tbasiccontrol::addflick(int32_t amount) {
    if (!guisettings().autoscroll || amount == 0) return;
    // A flick against the current direction starts from 0 instead of braking the old one: a speed
    // of 200 with an amount of -50 becomes -50.
    if ((amount < 0) != (flickspeed < 0)) flickspeed = 0;
    flickspeed += amount;
}

void tbasiccontrol::startflick(int32_t distance, bool vertical, bool reversed) {
    if (sys == nullptr || !guisettings().autoscroll) return;
    // Pointer speeds below 12 percent start no flick.
    if (sys->speedpercent(vertical) < 12) return;
    const double fraction = sys->speedraw(vertical) / 5000.0;
    const int32_t direction = sys->speeddirection(vertical);
    // The raw speed, as a share of 5000, scales the distance: a raw speed of 2500 over 400 gives
    // 200, signed by the pointer's direction.
    flickspeed = direction * static_cast<int32_t>(std::lround(fraction * distance));
    if (reversed) flickspeed = -flickspeed;
}

bool tbasiccontrol::flickstep(int32_t position, int32_t unit, int32_t& direction, int32_t& newposition) {
    direction = flickspeed >= 0 ? 1 : -1;
    newposition = position;
    const int64_t now = msclock();
    // Steps at most once every 30 ms. The clock mark advances even when the speed is 0 or the
    // pointer is busy.
    if (now < nextflick || sys == nullptr) return false;
    nextflick = now + 30;
    if (flickspeed == 0 || pointerbusy()) return false;
    // Moves against the sign of the speed, clamped so that one step covers at most `unit`: a speed
    // of 250 with a unit of 20 moves by -10.
    const double step = std::clamp(-flickspeed, -500, 500) * 0.002 * std::max(unit, 1);
    newposition = position + static_cast<int32_t>(std::lround(step));
    // Each step brings the speed 30 closer to zero (250 becomes 220). Small speeds with a small
    // unit can round to no movement yet still decay.
    const int32_t magnitude = std::max(std::abs(flickspeed) - 30, 0);
    flickspeed = flickspeed < 0 ? -magnitude : magnitude;
    // True only when the position actually changed.
    return newposition != position;
}

bool tbasiccontrol::stopflick() {
    // Reports whether a flick was running before it was cleared.
    const bool moving = flickspeed != 0;
    flickspeed = 0;
    return moving;
}

void tbasiccontrol::stopflickat(int32_t position, int32_t direction, int32_t maximum, int32_t minimum) {
    // Stops only at the limit the flick is heading towards, so a flick moving away from a limit
    // goes on.
    if ((direction > 0 && position >= maximum) || (direction < 0 && position <= minimum)) stopflick();
}

// ---- picture holder --------------------------------------------------------------

void tbasiccontrol::picturetimer(void* data) {
    try {
        // Exceptions from the tick are swallowed here, so they never reach the timer that called
        // it.
        static_cast<tbasiccontrol*>(data)->picturetick();
    } catch (...) {
    }
}

void tbasiccontrol::loadpicture(const std::string& filename, bool animated) {
    // The request is a one-character flag, "1" for animated and "0" for still, followed by the
    // file name. Loading waits for the next timer tick.
    picturerequest = std::string(animated ? "1" : "0") + filename;
    // The 50 ms timer is registered once and serves both loading and animation.
    if (!picturetimeron) picturetimeron = registertimer(this, 50, ttimercallback{picturetimer, this});
}

void tbasiccontrol::picturetick() {
    if (!isready()) return;
    // Compared without regard to case with the last loaded request, flag included, so switching
    // between animated and still reloads the same file.
    if (!picturerequest.empty() && lower(picturerequest) != lower(loadedrequest)) {
        loadedrequest = picturerequest;
        tstr8 data;
        std::string message;
        // The flag character is stripped off to get the name. With reset set, setpicture clears
        // the request, so the next tick does not load it again.
        loadfile(picturerequest.substr(1), &data, message);
        setpicture(data, picturerequest[0] == '1', true);
    }
    if (picturemode == 2 && pictureimage != nullptr && msclock() >= nextframe) {
        const tanimationinformation& info = pictureimage->animation;
        int32_t next = 0;
        // With no delay or a single cell, `next` stays 0, which pins the animation to its first
        // cell.
        if (info.celldelay > 0 && info.cellcount > 1) next = (currentcell + 1) % info.cellcount;
        if (next != currentcell) {
            currentcell = next;
            requestpaint();
        }
        // Cell delays are clamped to 50..1000 ms: a delay of 20 waits 50.
        nextframe = msclock() + std::clamp(info.celldelay, 50, 1000);
    }
}

void tbasiccontrol::setpicture(const tstr8& data, bool animated, bool reset) {
    // Created only once, at 1 x 1 and 32 bits; later calls decode into the same image.
    if (pictureimage == nullptr) pictureimage = std::make_unique<tbasicimage>(1, 1, 32);
    // A buffer that does not decode leaves a 1 x 1 picture, which shows as
    // nothing and gets no size line below.
    decodepicture(data, *pictureimage);
    // The mode is set even when decoding failed.
    picturemode = animated ? 2 : 1;
    if (animated) currentcell = 0;
    if (!picturetimeron) picturetimeron = registertimer(this, 50, ttimercallback{picturetimer, this});
    pictureinfo.clear();
    if (pictureimage->width() > 1 && pictureimage->height() > 1) {
        const tanimationinformation& info = pictureimage->animation;
        // For example "1,024w x 768h | 24 bit | 12 cells". The width is the width of one cell, not
        // of the whole strip.
        pictureinfo = grouped(pictureimage->cellwidth()) + "w x " + grouped(pictureimage->height()) + "h";
        if (info.bits > 0) pictureinfo += " | " + std::to_string(info.bits) + " bit";
        if (info.cellcount > 1) pictureinfo += " | " + grouped(info.cellcount) + " cells";
    }
    if (reset) {
        // A next frame time of 0 lets the next tick advance the animation at once. `loadedrequest`
        // is kept, so asking again for the same name and flag loads nothing.
        nextframe = 0;
        picturerequest.clear();
    }
    requestpaint();
}
