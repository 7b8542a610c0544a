/*
 * Shows one picture scaled down to fit inside the control, or a centred note while it holds none.
 * Pictures come in through loadbuffer, either directly or from loadfile or the "tea.open" command,
 * and go out through savefile as TEA or PNG. The popup menu and any toolbar both route their
 * chosen names into command, which dispatches on the "tea." prefix. Every load or clear bumps
 * changecount and requests a repaint. The carried header values of a loaded TEA picture are kept
 * alongside the image until the next load or clear.
 */
#include "fenncore/controls/nav/tbasictea.h"

#include "fenncore/controls/dialogs/filedialogs.h"
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/imaging/picturedecoding.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/teaformat.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/imaging/tfont.h"
#include "fenncore/platform/platformpictures.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>
#include <vector>

// Both size units are clamped to at least 1, so the box never asks for a zero or negative size.
tbasictea::tbasictea(tbasiccontrol* owner, int32_t w, int32_t h)
    : tbasiccontrol(owner, false), widthunits(std::max(w, 1)), heightunits(std::max(h, 1)) {
    standardcolours = true;
    menuenabled = true;
    setready();
}

tbasictea::~tbasictea() = default;

// The width argument plays no part. For example, 20 units at zoom 1 asks for 200 pixels of height.
int32_t tbasictea::heightfor(int32_t) const { return heightunits * 10 * zoom(); }

int32_t tbasictea::preferredwidth(int32_t available) const {
    const int32_t wanted = widthunits * 10 * zoom();
    // An available width of 0 or less means no limit, so the full wanted width is returned.
    return available > 0 ? std::min(wanted, available) : wanted;
}

void tbasictea::paint() {
    const tpaintinfo pi = paintinfo();
    fillrect(pi.local, pi.background, pi.rounded);
    const trect area = pi.inner;
    if (image != nullptr) {
        const int32_t iw = image->cellwidth();
        const int32_t ih = image->height();
        const int32_t aw = area.right - area.left + 1;
        const int32_t ah = area.bottom - area.top + 1;
        if (iw > 0 && ih > 0 && aw > 0 && ah > 0) {
            // Small pictures show at their own size, larger ones shrink to
            // fit with their proportions kept.
            const double scale = std::min({1.0 * aw / iw, 1.0 * ah / ih, 1.0});
            const int32_t w = std::max(static_cast<int32_t>(iw * scale), 1);
            const int32_t h = std::max(static_cast<int32_t>(ih * scale), 1);
            const int32_t x = area.left + (aw - w) / 2;
            const int32_t y = area.top + (ah - h) / 2;
            // Passes 0 for an animated picture and -1 for a still one.
            drawimage(trect{x, y, x + w - 1, y + h - 1}, *image, image->animation.cellcount > 1 ? 0 : -1);
        }
    } else if (pi.font != nullptr) {
        const int32_t tw = textwidth(*pi.font, emptytext);
        // Clamped to the area's left edge, so text wider than the area starts there rather than to
        // its left.
        const int32_t x = std::max(area.left, area.left + (area.right - area.left + 1 - tw) / 2);
        const int32_t y = area.top + (area.bottom - area.top + 1 - pi.lineheight) / 2;
        drawtext(area, x, y, *pi.font, pi.feather, emptytext, pi.disabledtext);
    }
    // The border is drawn after the content so that it stays on top of the picture.
    if (pi.borderwidth > 0) band(pi.local, pi.border, pi.rounded, pi.borderwidth, shade(pi.background, -20));
}

// ---- content -------------------------------------------------------------------------

bool tbasictea::loadbuffer(const tstr8& data, std::string& message) {
    // The picture is decoded into its own image, so a failure leaves the shown picture and the
    // carried values untouched.
    auto decoded = std::make_unique<tbasicimage>(1, 1, 32);
    std::string why;
    if (!decodepicture(data, *decoded, &why)) {
        message = "Unknown format";
        return false;
    }
    image = std::move(decoded);
    // A TEA picture's carried values go back into the file when it is saved
    // as TEA again; any other picture starts with none.
    teaheader header;
    // The header is read only when the buffer has memory, and a negative length is passed as 0.
    const bool tea = data.memory != nullptr && teainfo(data.memory, static_cast<size_t>(std::max(data.len, 0)), header);
    carried1 = tea ? header.carried1 : 0;
    carried2 = tea ? header.carried2 : 0;
    ++changecount;
    requestpaint();
    message.clear();
    return true;
}

bool tbasictea::loadfile(const std::string& name, std::string& message) {
    tstr8 data;
    // Calls the global file loader, which the member name would otherwise hide. It fills message
    // when it fails.
    if (!::loadfile(name, &data, message)) return false;
    return loadbuffer(data, message);
}

namespace {

// The first cell of an animated picture; a still picture is used as it is.
const tbasicimage& firstcell(const tbasicimage& image, tbasicimage& cell) {
    // The scratch cell is left untouched when the picture is still.
    if (image.animation.cellcount <= 1) return image;
    // If the scratch cell cannot be sized, the whole picture is used instead.
    if (!cell.setsize(image.cellwidth(), image.height(), 32)) return image;
    for (int32_t y = 0; y < cell.height(); ++y)
        for (int32_t x = 0; x < cell.width(); ++x) cell.setpixel(x, y, image.pixel(x, y));
    cell.animation = image.animation;
    cell.animation.cellcount = 1;
    return cell;
}

// Only the first cellwidth() columns are written, so an animated picture saves as its first cell.
bool encodepng(const tbasicimage& image, tstr8& data, std::string& message) {
    tplatformpicture picture;
    picture.width = image.cellwidth();
    picture.height = image.height();
    picture.frames = 1;
    picture.bgra.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4u);
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t rgb = image.pixel(x, y);
            uint8_t* p = picture.bgra.data() + (static_cast<size_t>(y) * static_cast<size_t>(picture.width) + x) * 4u;
            // The low byte goes into the first (blue) slot of each BGRA pixel, bits 8 to 15 into
            // green and bits 16 to 23 into red.
            p[0] = static_cast<uint8_t>(rgb);
            p[1] = static_cast<uint8_t>(rgb >> 8);
            p[2] = static_cast<uint8_t>(rgb >> 16);
            // Alpha is always 255, so the PNG carries no transparency.
            p[3] = 255;
        }
    }
    std::vector<uint8_t> png;
    std::string why;
    if (!platformencodepng(picture, png, &why)) {
        // The platform's reason is used when it gives one, otherwise a fixed text.
        message = why.empty() ? "Unexpected error" : why;
        return false;
    }
    data.addmem(png.data(), static_cast<int32_t>(png.size()));
    return true;
}

} // namespace

bool tbasictea::savefile(const std::string& name, std::string& message) const {
    // The default message stays only if a later step fails without setting its own.
    message = "Task failed";
    if (image == nullptr) {
        message = "No image to save";
        return false;
    }
    // TEA and PNG are the formats this box writes; the other formats of the
    // save dialog need encoders the imaging layer does not have yet.
    const std::string ext = extlower(name);
    tstr8 data;
    if (ext == "tea") {
        tbasicimage cell;
        const tbasicimage& still = firstcell(*image, cell);
        if (!teawrite(still, true, still.animation.transparent, still.animation.recolour, carried1, carried2, &data,
                      message))
            return false;
    } else if (ext == "png") {
        // Unlike the TEA branch, this passes the whole image; encodepng itself limits the output
        // to the first cell's width.
        if (!encodepng(*image, data, message)) return false;
    } else {
        message = "Unknown format";
        return false;
    }
    // The file is written only after encoding succeeded, so a failed encode leaves any existing
    // file alone.
    return ::savefile(name, &data, message);
}

void tbasictea::clearimage() {
    // Counted even without a picture: a folder picture the box could not
    // show is still replaced by the default one.
    image.reset();
    carried1 = 0;
    carried2 = 0;
    ++changecount;
    requestpaint();
}

// ---- commands ------------------------------------------------------------------------

void tbasictea::report(const std::string& message) {
    // The help line is the only channel for reporting, so without a system a failure goes
    // unreported.
    if (system() != nullptr) system()->helpline = message;
}

bool tbasictea::command(const std::string& name) {
    tbasicsystem* s = system();
    // Every command needs the system, for the dialogs or the help line, so none runs without it.
    if (s == nullptr) return false;
    if (name == "tea.open") {
        std::string path;
        // A cancelled dialog returns false without a report.
        if (!openimage(*s, path)) return false;
        std::string message;
        if (!loadfile(path, message)) {
            report(message);
            return false;
        }
        return true;
    }
    if (name == "tea.save") {
        if (image == nullptr) {
            report("No image to save");
            return false;
        }
        std::string path;
        if (!saveimage(*s, path)) return false;
        // A chosen name without an extension is saved as PNG.
        if (extlower(path).empty()) path += ".png";
        std::string message;
        if (!savefile(path, message)) {
            report(message);
            return false;
        }
        return true;
    }
    if (name == "tea.copy" || name == "tea.pastebasic") {
        // The platform clipboard carries text only.
        report("The clipboard cannot hold pictures here");
        return false;
    }
    if (name == "tea.menu") {
        showmenunamed("tea");
        return true;
    }
    if (name == "tea.default") {
        clearimage();
        return true;
    }
    return false;
}

bool tbasictea::toolbarcommand(tbasictoolbar& toolbar) { return command(toolbar.resultcommand); }

void tbasictea::buildmenu(const std::string&, tstr8& menu, std::string& title, int32_t&) {
    title = "tea";
    const int32_t none = menunoshortcut;
    additem(menu, iconopen20, "Open...", true, none, 100, "tea.open", "Open image from file");
    // Save As and Default Image are enabled only while a picture is held, matching the checks in
    // command and savefile.
    additem(menu, iconsaveas20, "Save As...", image != nullptr, none, 100, "tea.save", "Save image to file");
    addseparator(menu);
    // Copy and Paste are always listed disabled. Their commands only report that the clipboard
    // takes no pictures.
    additem(menu, iconcopy20, "Copy", false, none, 100, "tea.copy", "Copy image to clipboard");
    additem(menu, iconpaste20, "Paste", false, none, 100, "tea.pastebasic", "Paste image from clipboard");
    addseparator(menu);
    additem(menu, iconrefresh20, "Default Image", image != nullptr, none, 100, "tea.default", "Restore default image");
}

// Menu choices and toolbar links both end in command, so each name behaves the same from either
// place.
bool tbasictea::menuchosen(const std::string&, int32_t, const std::string& chosen, int32_t) { return command(chosen); }
