/*
 * Implements the in-memory host. Scripted input methods build tplatformevent records and append
 * them to one deque, which pollevent drains from the front. present copies rectangles of the
 * caller's block into a frame kept at the client size. Every size change goes through setbounds
 * and resizeframe, so the frame matches windowbounds. losedisplay sets a flag that stops present
 * and flush, and counters and last-seen values record the program's requests for tests.
 */
#include "fenncore/platform/tnulldriver.h"

#include "fenncore/data/fennassert.h"
#include "fenncore/platform/platformsignals.h"
#include "fenncore/platform/platformutf8.h"

#include <png.h>

#include <algorithm>
#include <utility>

namespace {

// The part of `rect` inside a width x height area; empty when none.
tplatformrect clip(const tplatformrect& rect, int32_t width, int32_t height) {
    // 64-bit sums keep left + width from overflowing. {-10, 5, 30, 20} clipped to 100 x 50 gives
    // left 0, top 5, right 20, bottom 25, which is {0, 5, 20, 20}.
    const int64_t left = std::max<int64_t>(rect.left, 0);
    const int64_t top = std::max<int64_t>(rect.top, 0);
    const int64_t right = std::min<int64_t>(int64_t{rect.left} + rect.width, width);
    const int64_t bottom = std::min<int64_t>(int64_t{rect.top} + rect.height, height);
    // The default rectangle has width 0, which present takes as nothing to copy.
    if (right <= left || bottom <= top) return {};
    return {static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right - left),
            static_cast<int32_t>(bottom - top)};
}

} // namespace

// Gives the frame the default 800 x 600 size before any window exists.
tnulldriver::tnulldriver() { resizeframe(windowbounds.width, windowbounds.height); }

bool tnulldriver::createwindow(const std::string& caption, const tplatformrect& bounds) {
    windowexists = true;
    windowcaption = caption;
    hostvisible = false;
    // The window starts hidden, as the interface asks, and setbounds sizes the frame to the new
    // bounds.
    setbounds(bounds);
    return true;
}

void tnulldriver::destroywindow() {
    windowexists = false;
    hostvisible = false;
    hostcaptured = false;
}

void tnulldriver::setbounds(const tplatformrect& bounds) {
    windowbounds = bounds;
    // Negative sizes become 0, which gives an empty frame in which pixel answers 0 everywhere.
    windowbounds.width = std::max(bounds.width, 0);
    windowbounds.height = std::max(bounds.height, 0);
    resizeframe(windowbounds.width, windowbounds.height);
}

tplatformrect tnulldriver::clientsize() const { return {0, 0, windowbounds.width, windowbounds.height}; }

bool tnulldriver::pollevent(tplatformevent& event) {
    if (queue.empty()) return false;
    // Events leave in the order they were queued, so scripted input reaches the program in script
    // order.
    event = std::move(queue.front());
    queue.pop_front();
    return true;
}

bool tnulldriver::waitevent(tplatformevent& event, int32_t) {
    // Scripted input never arrives while waiting, so there is nothing to
    // wait for; tests move their clock themselves.
    return pollevent(event);
}

void tnulldriver::postquit() {
    tplatformevent event;
    event.kind = tplatformeventkind::quit;
    // The quit event goes behind any events still queued.
    queueevent(std::move(event));
}

void tnulldriver::setpointerimage(tplatformpointer shape, const uint8_t* bgra, int32_t width, int32_t height,
                                  int32_t hotx, int32_t hoty) {
    const size_t index = static_cast<size_t>(shape);
    // A shape outside the array is ignored and is not counted as a call.
    if (index >= pointerpictures.size()) return;
    ++pointerimagecount;
    tpointerpicture& picture = pointerpictures[index];
    picture = tpointerpicture{};
    // The picture is reset before this check, so no pixels leaves the shape empty, meaning the
    // desktop's own, and the call still counts.
    if (bgra == nullptr || width <= 0 || height <= 0) return;
    picture.width = width;
    picture.height = height;
    picture.hotx = hotx;
    picture.hoty = hoty;
    // The products are taken in size_t, so width * height * 4 cannot overflow int32.
    picture.bgra.assign(bgra, bgra + static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
}

const tnulldriver::tpointerpicture& tnulldriver::pointerpicture(tplatformpointer shape) const {
    // A shape out of range gets this static empty picture, so the returned reference is always
    // valid.
    static const tpointerpicture none;
    const size_t index = static_cast<size_t>(shape);
    return index < pointerpictures.size() ? pointerpictures[index] : none;
}

void tnulldriver::pointerscreen(int32_t& x, int32_t& y) const {
    // The client area is taken to start at the window's top-left corner.
    x = windowbounds.left + pointerx;
    y = windowbounds.top + pointery;
}

void tnulldriver::pointerclient(int32_t& x, int32_t& y) const {
    x = pointerx;
    y = pointery;
}

bool tnulldriver::setclipboardtext(const std::string& text) {
    if (clipboardfails) return false;
    clipboard = text;
    return true;
}

void tnulldriver::present(const uint32_t* pixels, int32_t width, int32_t height, int32_t stride, const tplatformrect& rect) {
    FENN_ASSERT(width >= 0 && height >= 0 && stride >= width);
    FENN_ASSERT(pixels != nullptr || width == 0 || height == 0);
    // After the display is lost, nothing is drawn or counted.
    if (lost) return;
    ++presentcount;
    // What the block does not cover, or the window does not show, is lost,
    // as it would be on a real window.
    tplatformrect part = clip(rect, std::min(width, windowbounds.width), std::min(height, windowbounds.height));
    // clip returns a nonzero width only together with a nonzero height.
    if (part.width == 0) return;
    rects.push_back(part);
    for (int32_t y = part.top; y < part.top + part.height; ++y) {
        // Rows are read at the caller's stride and written at the frame's width, at the same
        // coordinates on both sides.
        const uint32_t* from = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride) + part.left;
        uint32_t* to = framepixels.data() + static_cast<size_t>(y) * static_cast<size_t>(windowbounds.width) + part.left;
        // The mask drops the top byte, so the frame holds 0x00RRGGBB and tests compare colours
        // without alpha.
        for (int32_t x = 0; x < part.width; ++x) to[x] = from[x] & 0x00FFFFFFu;
    }
}

void tnulldriver::errorbox(const std::string& text, const std::string& title) {
    ++errorcount;
    errortext = text;
    errortitle = title;
}

void tnulldriver::press(int32_t x, int32_t y, int32_t button, uint32_t modifiers) {
    tplatformevent event = pointerevent(tplatformeventkind::pointerdown, x, y, modifiers);
    event.button = button;
    queueevent(std::move(event));
}

void tnulldriver::release(int32_t x, int32_t y, int32_t button, uint32_t modifiers) {
    tplatformevent event = pointerevent(tplatformeventkind::pointerup, x, y, modifiers);
    event.button = button;
    queueevent(std::move(event));
}

void tnulldriver::move(int32_t x, int32_t y, uint32_t modifiers) {
    queueevent(pointerevent(tplatformeventkind::pointermove, x, y, modifiers));
}

void tnulldriver::wheel(int32_t delta, uint32_t modifiers) {
    // The wheel turns at the current pointer, so pointerevent keeps the pointer where it is.
    tplatformevent event = pointerevent(tplatformeventkind::wheel, pointerx, pointery, modifiers);
    event.wheel = delta;
    queueevent(std::move(event));
}

void tnulldriver::keydown(tplatformkey key, uint32_t modifiers) {
    tplatformevent event;
    event.kind = tplatformeventkind::keydown;
    event.key = key;
    event.modifiers = modifiers;
    queueevent(std::move(event));
    // Only Enter produces a character here, so text must be scripted through character or
    // typetext.
    if (key == pkenter) {
        tplatformevent enter;
        enter.kind = tplatformeventkind::character;
        enter.character = 13;
        enter.modifiers = modifiers;
        queueevent(std::move(enter));
    }
}

void tnulldriver::keyup(tplatformkey key, uint32_t modifiers) {
    tplatformevent event;
    event.kind = tplatformeventkind::keyup;
    event.key = key;
    event.modifiers = modifiers;
    queueevent(std::move(event));
}

void tnulldriver::key(tplatformkey key, uint32_t modifiers) {
    keydown(key, modifiers);
    keyup(key, modifiers);
}

void tnulldriver::character(uint32_t codepoint) {
    tplatformevent event;
    event.kind = tplatformeventkind::character;
    event.character = codepoint;
    queueevent(std::move(event));
}

void tnulldriver::typetext(const std::string& text) {
    // platformutf8next always advances pos by 1 to 4 bytes, so the loop ends, and invalid bytes
    // become single characters.
    for (size_t pos = 0; pos < text.size();) character(platformutf8next(text, pos));
}

void tnulldriver::drop(const std::vector<std::string>& files, int32_t x, int32_t y) {
    // An empty list also queues nothing.
    if (!acceptsfiles || files.empty()) return;
    tplatformevent event = pointerevent(tplatformeventkind::drop, x, y, 0);
    event.files = files;
    queueevent(std::move(event));
}

void tnulldriver::close() {
    tplatformevent event;
    event.kind = tplatformeventkind::close;
    queueevent(std::move(event));
}

void tnulldriver::losedisplay() {
    // Repeated calls do nothing, so platformdisplaylost runs only once, and the cleared queue
    // drops unread input.
    if (lost) return;
    lost = true;
    queue.clear();
    platformdisplaylost();
}

void tnulldriver::resize(int32_t width, int32_t height) {
    setclientsize(width, height);
    tplatformevent event;
    event.kind = tplatformeventkind::resize;
    // The event reports the clamped size, so resize(-5, 10) reports width 0.
    event.width = windowbounds.width;
    event.height = windowbounds.height;
    queueevent(std::move(event));
}

void tnulldriver::expose() {
    tplatformevent event;
    event.kind = tplatformeventkind::expose;
    queueevent(std::move(event));
}

void tnulldriver::setclientsize(int32_t width, int32_t height) {
    setbounds({windowbounds.left, windowbounds.top, width, height});
}

void tnulldriver::setscreen(const tplatformrect& screenarea, const tplatformrect& workingarea) {
    screen = screenarea;
    work = workingarea;
}

void tnulldriver::setpointer(int32_t x, int32_t y) {
    pointerx = x;
    pointery = y;
}

uint32_t tnulldriver::pixel(int32_t x, int32_t y) const {
    // windowbounds matches the frame's size because setbounds always resizes the frame.
    if (x < 0 || y < 0 || x >= windowbounds.width || y >= windowbounds.height) return 0;
    return framepixels[static_cast<size_t>(y) * static_cast<size_t>(windowbounds.width) + static_cast<size_t>(x)];
}

void tnulldriver::clearpresented() {
    rects.clear();
    presentcount = 0;
    flushes = 0;
}

bool tnulldriver::savepng(const std::string& path, std::string& message) const {
    message = "Task failed";
    const int32_t width = windowbounds.width;
    const int32_t height = windowbounds.height;
    if (width <= 0 || height <= 0) {
        message = "Empty frame";
        return false;
    }
    // framepixels has exactly width * height entries here, so the loop fills every RGB triple,
    // taking red from bits 16..23 and blue from the low byte.
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3u);
    for (size_t i = 0; i < framepixels.size(); ++i) {
        const uint32_t value = framepixels[i];
        rgb[i * 3] = static_cast<uint8_t>(value >> 16);
        rgb[i * 3 + 1] = static_cast<uint8_t>(value >> 8);
        rgb[i * 3 + 2] = static_cast<uint8_t>(value);
    }
    // libpng's simplified interface reports failures in the image record
    // instead of jumping out of the caller, which keeps C++ frames intact.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // The row stride is width * 3 bytes, and a return of 0 means the write failed.
    if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), width * 3, nullptr) == 0) {
        // libpng's own message is used when it has one, so a missing directory reads as libpng
        // reports it.
        message = image.message[0] != '\0' ? image.message : "Unexpected error";
        png_image_free(&image);
        return false;
    }
    message.clear();
    return true;
}

bool tnulldriver::savepng(const std::string& path) const {
    std::string message;
    return savepng(path, message);
}

void tnulldriver::queueevent(tplatformevent event) { queue.push_back(std::move(event)); }

// The pointer moves before the event is built, so pointerclient agrees with the last scripted
// pointer event.
tplatformevent tnulldriver::pointerevent(tplatformeventkind kind, int32_t x, int32_t y, uint32_t modifiers) {
    pointerx = x;
    pointery = y;
    tplatformevent event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    event.modifiers = modifiers;
    return event;
}

void tnulldriver::resizeframe(int32_t width, int32_t height) {
    // Keeps what overlaps the old frame, as a window that grows keeps its
    // content until the next paint.
    const size_t newwidth = static_cast<size_t>(std::max(width, 0));
    const size_t newheight = static_cast<size_t>(std::max(height, 0));
    // The height is not stored, so it is checked through the total size, and an unchanged size
    // keeps the frame untouched.
    if (newwidth == framewidth && newwidth * newheight == framepixels.size()) return;
    std::vector<uint32_t> resized(newwidth * newheight, 0u);
    if (!framepixels.empty()) {
        const size_t oldwidth = framewidth;
        // The old height is derived as size / width, and the max guards against a width of 0.
        // Going from 4 x 3 to 2 x 5 copies 3 rows of 2 pixels, and rows 3 and 4 stay 0.
        const size_t rows = std::min(newheight, framepixels.size() / std::max<size_t>(oldwidth, 1));
        const size_t columns = std::min(newwidth, oldwidth);
        for (size_t y = 0; y < rows; ++y)
            std::copy_n(framepixels.begin() + static_cast<ptrdiff_t>(y * oldwidth), columns,
                        resized.begin() + static_cast<ptrdiff_t>(y * newwidth));
    }
    framepixels = std::move(resized);
    framewidth = newwidth;
}
