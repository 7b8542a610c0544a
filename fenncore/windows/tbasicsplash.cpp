// Section index:
//   the picture control
//   creation and destruction
//   the two forms
//   finishing
//   the generated picture
#include "fenncore/windows/tbasicsplash.h"

#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/imaging/drawing.h"
#include "fenncore/imaging/tbmp.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/platform/platformfonts.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tinput.h"

#include <algorithm>
#include <cmath>

namespace {

// ---- the picture control ----------------------------------------------------------

// Fills the panel's content area and shows the panel's picture, made anew
// whenever its size changed.
class tsplashpicture : public tbasiccontrol {
public:
    tsplashpicture(tbasicsplash* owner) : tbasiccontrol(owner), panel(owner) {}
    std::string classname() const override { return "tsplashpicture"; }
    // The panel's flow stretches it down to the bottom of the content.
    int32_t heightfor(int32_t) const override { return 1; }
    // The panel rebuilds its picture only when the form or size changed, then the cached image is
    // drawn into the local area, so a resize is picked up at the next paint.
    void paint() override {
        panel->refreshpicture();
        const tpaintinfo pi = paintinfo();
        drawimage(pi.local, panel->picture());
    }

private:
    tbasicsplash* panel;
};

// Logo pixels shared by every panel: width*height*4 bytes in blue, green, red, alpha order; an
// empty bgra means no logo, and setlogo keeps both sides positive whenever bgra is filled.
struct tlogo {
    std::vector<uint8_t> bgra;
    int32_t width = 0;
    int32_t height = 0;
};

// A function-local static, so a logo set before any panel exists is there for every picture drawn
// later.
tlogo& logo() {
    static tlogo held;
    return held;
}

// Blends the handed-in logo into `target`, scaled with bilinear filtering.
void drawlogo(tbmp& bmp, const trect& target) {
    // drawpicture calls this only with a non-empty logo, so l.width and l.height are at least 1
    // and the clamps below have a valid range.
    const tlogo& l = logo();
    const int32_t tw = target.width();
    const int32_t th = target.height();
    if (tw <= 0 || th <= 0) return;
    for (int32_t y = 0; y < th; ++y) {
        const int32_t by = target.top + y;
        // Target rows and columns outside the bitmap are skipped, so a logo rect lying partly off
        // the picture is clipped pixel by pixel.
        if (by < 0 || by >= bmp.height()) continue;
        uint32_t* row = bmp.row(by);
        // Maps the centre of the target row back onto logo rows: a 100-row logo drawn 50 rows tall
        // gives, at y=10, 10.5*100/50-0.5 = 20.5, so rows 20 and 21 blend half and half; the clamp
        // keeps the edge rows inside the data.
        const double sy = std::clamp((y + 0.5) * l.height / th - 0.5, 0.0, l.height - 1.0);
        const auto y0 = static_cast<int32_t>(sy);
        // On the last row y1 equals y0, so the bottom edge repeats instead of reading past the
        // data; the same holds for x1 at the right edge.
        const int32_t y1 = std::min(y0 + 1, l.height - 1);
        const double fy = sy - y0;
        for (int32_t x = 0; x < tw; ++x) {
            const int32_t bx = target.left + x;
            if (bx < 0 || bx >= bmp.width()) continue;
            const double sx = std::clamp((x + 0.5) * l.width / tw - 0.5, 0.0, l.width - 1.0);
            const auto x0 = static_cast<int32_t>(sx);
            const int32_t x1 = std::min(x0 + 1, l.width - 1);
            const double fx = sx - x0;
            double channel[4] = {0, 0, 0, 0};
            const int32_t xs[2] = {x0, x1};
            const int32_t ys[2] = {y0, y1};
            for (int32_t j = 0; j < 2; ++j) {
                for (int32_t i = 0; i < 2; ++i) {
                    // Bilinear weights of the four neighbours, which sum to 1.
                    const double weight = (i == 0 ? 1 - fx : fx) * (j == 0 ? 1 - fy : fy);
                    const uint8_t* p = &l.bgra[(static_cast<size_t>(ys[j]) * l.width + xs[i]) * 4];
                    // Colours are weighted by their alpha so that the
                    // transparent surround does not darken the edges.
                    const double a = p[3] / 255.0 * weight;
                    channel[0] += p[0] * a;
                    channel[1] += p[1] * a;
                    channel[2] += p[2] * a;
                    // channel[3] collects the blended alpha, while channels 0 to 2 are already
                    // multiplied by it.
                    channel[3] += a;
                }
            }
            const double alpha = channel[3];
            // Samples that are fully transparent leave the pixel beneath untouched.
            if (alpha <= 0.0) continue;
            const uint32_t under = row[bx];
            const double ub = under & 0xFF;
            const double ug = (under >> 8) & 0xFF;
            const double ur = (under >> 16) & 0xFF;
            // Premultiplied over: colour*alpha plus the pixel beneath times (1-alpha); with alpha
            // 0.5, logo blue 200 and blue 100 beneath, that is 100 + 50 = 150.
            const auto mix = [alpha](double premultiplied, double base) {
                return static_cast<uint32_t>(std::lround(std::clamp(premultiplied + base * (1 - alpha), 0.0, 255.0)));
            };
            // The top byte of the result is zero, so the logo's alpha is used up in the blend and
            // not stored.
            row[bx] = mix(channel[0], ub) | (mix(channel[1], ug) << 8) | (mix(channel[2], ur) << 16);
        }
    }
}

// The padlock the picture shows when the program handed in no logo.
void drawpadlock(tbmp& bmp, const trect& clip, const trect& target, uint32_t ink, int32_t zoom) {
    // Every part is a proportion of the target width s, so the padlock scales with the logo
    // square; at s=126 the body starts 56 pixels below the top and the shackle is 12 thick.
    const int32_t s = target.width();
    const int32_t bodytop = target.top + s * 45 / 100;
    const trect body{target.left + s / 10, bodytop, target.right - s / 10, target.bottom - s / 20};
    const int32_t thick = std::max(2, s / 10);
    const trect shackle{target.left + s * 27 / 100, target.top + s / 10, target.right - s * 27 / 100, bodytop + thick};
    // The shackle is drawn as thick nested outlines, each inset one pixel more; its bottom reaches
    // bodytop + thick, so the legs run into the body, which is filled over them afterwards.
    for (int32_t i = 0; i < thick; ++i) {
        outline(bmp, clip, trect{shackle.left + i, shackle.top + i, shackle.right - i, shackle.bottom}, ink, true, 1);
    }
    fillrect(bmp, clip, body, 0x00965A1A, true, "g40", unsetcolour, zoom);
    outline(bmp, clip, body, ink, true, zoom);
    const int32_t cx = (body.left + body.right) / 2;
    const int32_t cy = (body.top + body.bottom) / 2;
    // The keyhole is a square head raised by r/2 and a narrower stem below it; r is at least 2 so
    // the keyhole stays visible on small padlocks.
    const int32_t r = std::max(2, s / 14);
    fillrect(bmp, clip, trect{cx - r, cy - r - r / 2, cx + r, cy + r - r / 2}, 0x004A2C0D, true);
    fillrect(bmp, clip, trect{cx - r / 2, cy, cx + r / 2, cy + 2 * r}, 0x004A2C0D);
}

// Uses the platform's metrics when the font has a positive handle, otherwise estimates the size
// plus a quarter of it, so size 12 gives 15.
int32_t lineheightof(const tfont& font) {
    const int32_t handle = font.handle();
    return handle > 0 ? std::max(platformfontmetrics(handle).height, 1) : font.size + font.size / 4;
}

} // namespace

// ---- creation and destruction ------------------------------------------------------

tbasicsplash::tbasicsplash(tbasicsystem* owner) : tbasicscroll(owner, true, false) {
    // When the base failed to build, the panel stays without a picture part and refreshpicture
    // does nothing.
    if (failed()) return;
    closeonescape = true;
    closeonenter = true;
    setscrollingoff(true);
    help = tbasicsystem::productname;
    // If the picture control fails, picturepart stays null and the panel shows no picture.
    auto* made = new tsplashpicture(this);
    if (made->failed()) {
        delete made;
        return;
    }
    made->fill = true;
    made->fullwidth = true;
    made->help = help;
    picturepart = made;
}

tbasicsplash::~tbasicsplash() {
    tbasicsystem* s = system();
    // During system teardown the window and the control to give back may already be gone, so
    // nothing is restored.
    if (s == nullptr || s->isdestroying()) return;
    // Whoever had the focus before the panel took it gets it back, unless
    // the user already put it somewhere else.
    const bool focushere = focusinside() || s->focuscontrol() == nullptr;
    // The earlier window is reactivated only if it still exists; showabout sets reactivate to -1
    // after its modal run, so an about panel skips this step.
    if (reactivate >= 0 && s->controlat(reactivate) != nullptr) s->setactivewindow(reactivate);
    if (focushere) {
        // The focus never goes back to the panel itself, because it is being destroyed.
        if (tbasiccontrol* before = s->controlat(focusbefore); before != nullptr && before != this) {
            s->focusto(before);
        }
    }
}

// ---- the two forms ----------------------------------------------------------------

void tbasicsplash::panelsize(bool hasbase, int32_t basewidth, int32_t baseheight, int32_t zoom, int32_t& width,
                             int32_t& height) {
    width = designwidth;
    height = designheight;
    if (!hasbase) return;
    // The base window's size in design pixels, so that a zoomed window
    // gets the same proportions.
    zoom = std::max(zoom, 1);
    // Example: a base window of 1200 x 500 at zoom 2 is 600 x 250 design pixels, so width =
    // min(750, 595) = 595, room = min(300, 245) = 245 and height = round(595*245/750) = 194.
    const int32_t w = basewidth / zoom;
    const int32_t h = baseheight / zoom;
    width = std::max(1, std::min(designwidth, w - 5));
    const int32_t room = std::max(1, std::min(designheight, h - 5));
    // Because width is at most designwidth, the height never exceeds room and shrinks along with a
    // narrowed width.
    height = std::max(1, static_cast<int32_t>(std::lround(static_cast<double>(width) * room / designwidth)));
}

void tbasicsplash::prepare(int32_t formvalue, tlayer layer, int32_t margin, int32_t round) {
    formnumber = formvalue;
    // Clearing the signature makes the next paint rebuild the picture for the new form even at an
    // unchanged size.
    signature.clear();
    tbasicsystem* s = system();
    // The active window and the focus are read before the panel shows and takes the focus, so the
    // destructor can hand them back; both are -1 without a system.
    reactivate = s != nullptr ? s->activewindow() : -1;
    focusbefore = s != nullptr ? s->focus() : -1;
    setlayer(layer);
    framestyle = 0;
    setmargin(margin);
    rounding = round;
    if (picturepart != nullptr) {
        picturepart->framestyle = 0;
        picturepart->setmargin(0);
        picturepart->rounding = round;
    }
}

void tbasicsplash::boxsize(int32_t& width, int32_t& height) const {
    const tbasicsystem* s = system();
    const tbasiccontrol* base = s != nullptr ? s->basewindow() : nullptr;
    const int32_t z = zoom();
    panelsize(base != nullptr, base != nullptr ? base->width() : 0, base != nullptr ? base->height() : 0, z, width,
              height);
    const int32_t bw = borderwidth();
    // panelsize works in design pixels; here they are scaled by the zoom and a border is added on
    // each side, so 595 x 194 at zoom 2 with a border of 1 gives 1192 x 390.
    width = width * z + 2 * bw;
    height = height * z + 2 * bw;
}

void tbasicsplash::showsplash() {
    tbasicsystem* s = system();
    if (s == nullptr || failed()) return;
    prepare(splashform, layerabove, 0, 0);
    int32_t width = 0;
    int32_t height = 0;
    boxsize(width, height);
    // Bounds are inclusive, hence width - 1; the position at 0,0 is replaced by centrewindow next.
    setbounds(trect{0, 0, width - 1, height - 1});
    setvisible(true);
    s->centrewindow(this);
    s->bringtofront(this);
    s->focusto(this);
    // finishat makes finished() true two seconds on, even while the focus stays on the panel.
    finishat = msclock() + splashms;
    requestlayout();
    requestpaint();
}

void tbasicsplash::showabout() {
    tbasicsystem* s = system();
    if (s == nullptr || failed()) return;
    prepare(aboutform, layermodal, 30, 1);
    const tpartmakers& makers = partmakers();
    tbasichead* head = titlebar();
    if (head != nullptr) {
        // The title and the OK link come from the part makers; when a maker is empty the window
        // simply shows without that part.
        if (makers.settitle) makers.settitle(*head, 0, "About");
        if (tbasichead* bar = head) {
            // Only Close works here; like the dialogs, the window shows no
            // buttons that would do nothing.
            bar->setbuttonstyle(tbasichead::closeworks);
            bar->setbuttonvisible(tbasichead::menubutton, false);
            bar->setbuttonvisible(tbasichead::minimisebutton, false);
            bar->setbuttonvisible(tbasichead::togglebutton, false);
        }
        head->setvisible(true);
    }
    tbasictoolbar* links = bottomtoolbar();
    if (links != nullptr && makers.addlink) makers.addlink(*links, "OK", iconyes20, "Close window", "dlg:", 1, 300);

    int32_t width = 0;
    int32_t box = 0;
    boxsize(width, box);
    // The title bar and the links are measured at the inner width, and their heights are added
    // above and below the picture box, so the picture keeps the size boxsize gave it.
    const int32_t inner = width - 2 * borderwidth();
    const int32_t headheight = head != nullptr ? head->heightfor(inner) : 0;
    const int32_t linksheight = links != nullptr ? links->heightfor(inner) + bottomtoolbargap * zoom() : 0;
    const int32_t height = headheight + box + linksheight;
    setbounds(trect{0, 0, width - 1, height - 1});
    setvisible(true);
    s->centrewindow(this);
    s->focusto(this);
    requestlayout();
    requestpaint();

    tbasiccontrol* back = s->controlat(reactivate);
    // modalrun keeps finished() false for the whole run, so a timer pass cannot free the panel
    // while runmodal is still on the stack.
    modalrun = true;
    const tcontrolguard guard(*this);
    s->runmodal(this, back, true, 0);
    // The panel is the system's; it is still here unless the system went.
    if (!guard.alive()) return;
    modalrun = false;
    setvisible(false);
    // Hidden and given a finish time 1 ms ahead, the panel is freed by the next timer pass;
    // clearing reactivate stops the destructor from switching windows again.
    finishat = msclock() + 1;
    reactivate = -1;
}

// ---- finishing --------------------------------------------------------------------

bool tbasicsplash::focusinside() const {
    const tbasicsystem* s = system();
    const tbasiccontrol* focused = s != nullptr ? s->focuscontrol() : nullptr;
    // True when the focused control's window is this panel, which covers both the panel and its
    // picture control.
    return focused != nullptr && focused->windowof() == this;
}

bool tbasicsplash::finished() const {
    // The order matters: the modal run blocks everything, then a passed finish time wins even with
    // the focus inside, then a lost focus ends the panel early; with finishat 0 only the focus
    // decides.
    if (modalrun) return false;
    if (finishat != 0 && msclock() >= finishat) return true;
    return !focusinside();
}

bool tbasicsplash::input(const tinput& event) {
    // Only the splash form takes Escape and Enter here; in the about form they go on to
    // tbasicscroll with closeonescape and closeonenter, which the constructor set.
    if (system() != nullptr && formnumber == splashform && event.iskey()) {
        const int32_t key = event.keyonly();
        if (key == keycode::escape || key == keycode::enter) {
            // Finished from now on; the next pass of the system frees it.
            finishat = msclock();
            setvisible(false);
            return true;
        }
    }
    return tbasicscroll::input(event);
}

// ---- the generated picture ----------------------------------------------------------

std::array<std::string, 7>& tbasicsplash::aboutlines() {
    // A function-local static, so lines a program puts in through the returned reference last for
    // every picture drawn later.
    static std::array<std::string, 7> lines = {
        "Version 1.00.120",
        "Encrypts and decrypts your files with a password of your own.",
        "Six strength levels, from Variable to Extreme (8,000 bits).",
        "Optional zlib compression before the cipher runs.",
        "Portable: keeps its settings beside itself where it may write.",
        "Built on the fenncore framework, drawn entirely by itself.",
        "Copyright (c) Tarnwell Works. All rights reserved.",
    };
    return lines;
}

void tbasicsplash::setlogo(const std::vector<uint8_t>& bgra, int32_t width, int32_t height) {
    tlogo& l = logo();
    // A side of zero or less, or too few bytes for width*height*4, clears the logo so the padlock
    // is drawn instead; any bytes past that count are dropped.
    if (width <= 0 || height <= 0 || bgra.size() < static_cast<size_t>(width) * height * 4) {
        l = tlogo{};
        return;
    }
    l.bgra.assign(bgra.begin(), bgra.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(width) * height * 4));
    l.width = width;
    l.height = height;
}

void tbasicsplash::refreshpicture() {
    if (picturepart == nullptr) return;
    // Each side is held to at least 1, so a control not yet laid out still gets a valid bitmap.
    const int32_t w = std::max(picturepart->width(), 1);
    const int32_t h = std::max(picturepart->height(), 1);
    // The signature joins form and pixel size, as in "0|1190|388"; when it equals the last one the
    // cached image is still right.
    const std::string next = std::to_string(formnumber) + "|" + std::to_string(w) + "|" + std::to_string(h);
    if (next == signature) return;
    // The signature is stored before drawing, so a draw that throws is not retried until the form
    // or the size changes.
    signature = next;
    try {
        const tpaintinfo pi = picturepart->paintinfo();
        tbmp bmp(w, h);
        drawpicture(bmp, formnumber, zoom(), pi.background, pi.text, pi.border, pi.feather);
        image.copyfrom(bmp);
    } catch (...) {
        // A picture that could not be made shows as an empty panel.
        image.setsize(1, 1, 32);
    }
}

void tbasicsplash::drawpicture(tbmp& bmp, int32_t form, int32_t zoom, uint32_t background, uint32_t text,
                               uint32_t border, int32_t feather) {
    const int32_t w = bmp.width();
    const int32_t h = bmp.height();
    const int32_t z = std::max(zoom, 1);
    const trect all{0, 0, w - 1, h - 1};
    ::fillrect(bmp, all, all, background, false, "g100", shade(background, -30), z);

    // The logo stands left of the text, as tall as a good part of the
    // picture; the name and the lines share one left edge beside it, and
    // the whole block sits in the middle of the height.
    const int32_t pad = std::max(4, h / 10);
    // pad is a tenth of the height, at least 4; the logo square is 42 % of the height, at least 8
    // and at most a third of the width, or 8 when that third is smaller.
    const int32_t side = std::clamp(h * 42 / 100, 8, std::max(8, w / 3));
    tfont name;
    name.name = "Arial";
    // The name is 67.2 per zoom step, rounded; the lines use 8 on pictures up to 599 wide and 11
    // on wider ones, both times the zoom.
    name.size = static_cast<int32_t>(std::lround(67.2 * z));
    name.style = fsbold;
    tfont line;
    line.name = "Arial";
    line.size = (w <= 599 ? 8 : 11) * z;
    const int32_t nameheight = lineheightof(name);
    const int32_t rulegap = std::max(4, h / 40);
    const int32_t step = lineheightof(line) + std::max(1, line.size / 5);
    const int32_t lines = static_cast<int32_t>(aboutlines().size());
    // The text block is the name, a rule z pixels thick, the gap and one step per about line; the
    // taller of it and the logo is centred in the height, and each is centred within that block.
    const int32_t textheight = nameheight + z + rulegap + lines * step;
    const int32_t block = std::max(textheight, side);
    const int32_t blocktop = std::max(0, (h - block) / 2);

    const int32_t logotop = blocktop + (block - side) / 2;
    const trect logorect{pad, logotop, pad + side - 1, logotop + side - 1};
    if (!logo().bgra.empty()) {
        drawlogo(bmp, logorect);
    } else {
        drawpadlock(bmp, all, logorect, text, z);
    }
    const int32_t left = logorect.right + 1 + pad;
    const trect textarea{left, 0, w - 1 - pad / 2, h - 1};

    int32_t top = blocktop + (block - textheight) / 2;
    ::drawtext(bmp, all, textarea, left, top, name, feather, tbasicsystem::productname, text);
    top += nameheight;

    // A rule between the name and the lines, in a softer shade of the text.
    const uint32_t soft = mixcolour(45, text, background);
    // The rule is z rows thick, so it keeps its weight when the picture is zoomed.
    for (int32_t i = 0; i < z; ++i) ::hline(bmp, all, left, textarea.right, top + i, soft);
    top += z + rulegap;

    for (const std::string& about : aboutlines()) {
        ::drawtext(bmp, all, textarea, left, top, line, feather, about, text);
        top += step;
    }

    // Only the splash form gets an outline, since it floats without a title bar.
    if (form == splashform) ::outline(bmp, all, all, border, false, z);
}
