/*
 * Drives tnulldriver entirely from the test. Scripted calls such as press, key, drop and resize
 * queue events that pollevent hands back in order. present copies a clipped rectangle of a 32-bit
 * bitmap into a frame that pixel reads back. The tests also cover resize keeping overlapping
 * content, losedisplay emptying the queue and raising SIGHUP as the end signal, and savepng
 * writing the frame as RGB.
 */
#include "fenncore/platform/tnulldriver.h"

#include "fenncore/platform/platformsignals.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <png.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kind = tplatformeventkind;

// Records a failure when the queue is empty but still returns the event, so the caller's field
// checks fail too.
tplatformevent next(tnulldriver& driver) {
    tplatformevent event;
    EXPECT_TRUE(driver.pollevent(event));
    return event;
}

// A bitmap whose every pixel is different, with the top byte set so that
// tests see it cleared on the way to the frame.
struct bitmap {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    std::vector<uint32_t> pixels;

    // Fills all stride columns, not only width, so a copy that reads past the width would show in
    // the frame. Example: x=2, y=1 gives 0xFF01025A.
    bitmap(int32_t w, int32_t h, int32_t s) : width(w), height(h), stride(s), pixels(static_cast<size_t>(s * h)) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < s; ++x) pixels[static_cast<size_t>(y * s + x)] = 0xFF000000u | (uint32_t(y) << 16) | (uint32_t(x) << 8) | 0x5Au;
    }
    // Drops the top byte, leaving the value the frame is expected to hold: pixel (2,1) reads
    // 0x01025A.
    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * stride + x)] & 0x00FFFFFFu; }
    void present(tnulldriver& driver, const tplatformrect& rect) const {
        driver.present(pixels.data(), width, height, stride, rect);
    }
};

// The right and bottom edges are exclusive: {2,1,3,2} covers x 2 to 4 and y 1 to 2.
bool inside(const tplatformrect& r, int32_t x, int32_t y) {
    return x >= r.left && y >= r.top && x < r.left + r.width && y < r.top + r.height;
}

} // namespace

TEST(tnulldriver, ScriptedInputComesOutInOrderWithItsFields) {
    tnulldriver driver;
    ASSERT_TRUE(driver.createwindow("host", {100, 50, 640, 480}));
    driver.press(10, 20, 1, pmshift);
    driver.move(15, 25);
    driver.release(16, 26, 1);
    driver.wheel(-240, pmctrl);
    driver.key(pkenter, pmalt);
    driver.typetext("\xE2\x82\xAC!");
    driver.drop({"/a/no.txt"}, 1, 1);   // not accepted yet: lost
    driver.acceptfiles(true);
    driver.drop({"/a/one.txt", "/a/two"}, 30, 40);
    driver.resize(320, 200);
    driver.expose();
    driver.close();
    driver.postquit();
    // 1+1+1+1 for pointer and wheel, 3 for Enter (down, character, up), 2 for the typed text, 0
    // for the first drop, then 1 each for the second drop, resize, expose, close and quit: 14.
    EXPECT_EQ(driver.pending(), 14u);

    tplatformevent e = next(driver);
    EXPECT_EQ(e.kind, kind::pointerdown);
    EXPECT_EQ(e.x, 10);
    EXPECT_EQ(e.y, 20);
    EXPECT_EQ(e.button, 1);
    EXPECT_EQ(e.modifiers, pmshift);
    e = next(driver);
    EXPECT_EQ(e.kind, kind::pointermove);
    EXPECT_EQ(e.x, 15);
    EXPECT_EQ(e.y, 25);
    e = next(driver);
    EXPECT_EQ(e.kind, kind::pointerup);
    EXPECT_EQ(e.button, 1);
    EXPECT_EQ(e.x, 16);
    // The wheel turns where the pointer was left.
    e = next(driver);
    EXPECT_EQ(e.kind, kind::wheel);
    EXPECT_EQ(e.wheel, -240);
    EXPECT_EQ(e.x, 16);
    EXPECT_EQ(e.y, 26);
    EXPECT_EQ(e.modifiers, pmctrl);
    e = next(driver);
    EXPECT_EQ(e.kind, kind::keydown);
    EXPECT_EQ(e.key, pkenter);
    EXPECT_EQ(e.modifiers, pmalt);
    // Enter is also a character, between its key going down and up.
    e = next(driver);
    EXPECT_EQ(e.kind, kind::character);
    EXPECT_EQ(e.character, 13u);
    e = next(driver);
    EXPECT_EQ(e.kind, kind::keyup);
    EXPECT_EQ(e.key, pkenter);
    e = next(driver);
    // typetext decodes UTF-8, so the three bytes E2 82 AC arrive as one character.
    EXPECT_EQ(e.kind, kind::character);
    EXPECT_EQ(e.character, 0x20ACu);
    e = next(driver);
    EXPECT_EQ(e.kind, kind::character);
    EXPECT_EQ(e.character, uint32_t{'!'});
    e = next(driver);
    EXPECT_EQ(e.kind, kind::drop);
    EXPECT_EQ(e.files, (std::vector<std::string>{"/a/one.txt", "/a/two"}));
    EXPECT_EQ(e.x, 30);
    EXPECT_EQ(e.y, 40);
    e = next(driver);
    EXPECT_EQ(e.kind, kind::resize);
    EXPECT_EQ(e.width, 320);
    EXPECT_EQ(e.height, 200);
    EXPECT_EQ(next(driver).kind, kind::expose);
    EXPECT_EQ(next(driver).kind, kind::close);
    EXPECT_EQ(next(driver).kind, kind::quit);

    // An empty queue answers at once, also when asked to wait.
    tplatformevent none;
    EXPECT_FALSE(driver.pollevent(none));
    EXPECT_FALSE(driver.waitevent(none, 60000));

    // The pointer is where the script left it, in both coordinate systems.
    int32_t x = 0;
    int32_t y = 0;
    // The last drop at 30,40 left the pointer there.
    driver.pointerclient(x, y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    // Screen coordinates add the window origin given to createwindow: 30+100=130, 40+50=90.
    driver.pointerscreen(x, y);
    EXPECT_EQ(x, 130);
    EXPECT_EQ(y, 90);
}

TEST(tnulldriver, PresentCopiesOnlyTheRectangleClippedToFrameAndBitmap) {
    tnulldriver driver;
    driver.setclientsize(8, 6);
    const bitmap source(8, 6, 11);   // rows longer than the frame is wide

    const tplatformrect rect{2, 1, 3, 2};
    source.present(driver, rect);
    // Every pixel outside rect must read 0, so the frame starts out zeroed.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(driver.pixel(x, y), inside(rect, x, y) ? source.at(x, y) : 0u) << x << "," << y;

    // Rectangles reaching past the frame are cut to it; one wholly outside
    // counts as a present but paints nothing.
    source.present(driver, {6, 4, 5, 5});
    // Cut to {0,0,1,2}: the right edge is -3+4=1 and the bottom edge is -3+5=2.
    source.present(driver, {-3, -3, 4, 5});
    source.present(driver, {20, 0, 4, 4});
    // presents counts all four calls, while presented lists only the three that painted something.
    EXPECT_EQ(driver.presents(), 4);
    ASSERT_EQ(driver.presented().size(), 3u);
    // {6,4,5,5} is cut to the 8x6 frame: the width becomes 8-6=2 and the height 6-4=2.
    const tplatformrect expected[] = {{2, 1, 3, 2}, {6, 4, 2, 2}, {0, 0, 1, 2}};
    for (size_t i = 0; i < 3; ++i) {
        const tplatformrect& got = driver.presented()[i];
        EXPECT_EQ(got.left, expected[i].left) << i;
        EXPECT_EQ(got.top, expected[i].top) << i;
        EXPECT_EQ(got.width, expected[i].width) << i;
        EXPECT_EQ(got.height, expected[i].height) << i;
    }
    EXPECT_EQ(driver.pixel(7, 5), source.at(7, 5));
    EXPECT_EQ(driver.pixel(0, 1), source.at(0, 1));
    // (1,0) lies in none of the rectangles, because {0,0,1,2} covers only column 0.
    EXPECT_EQ(driver.pixel(1, 0), 0u);

    // A bitmap smaller than the frame covers only itself.
    const bitmap small(3, 3, 3);
    driver.clearpresented();
    // Row 3 is already past the 3-row bitmap, so nothing is left after clipping and nothing is
    // recorded.
    small.present(driver, {0, 3, 8, 3});
    ASSERT_EQ(driver.presented().size(), 0u);
    // Cut to the 3x3 bitmap: 3-1=2 in each direction.
    small.present(driver, {1, 1, 8, 8});
    ASSERT_EQ(driver.presented().size(), 1u);
    EXPECT_EQ(driver.presented()[0].width, 2);
    EXPECT_EQ(driver.presented()[0].height, 2);
}

TEST(tnulldriver, ResizeKeepsTheContentThatStillFits) {
    tnulldriver driver;
    ASSERT_TRUE(driver.createwindow("host", {0, 0, 4, 4}));
    const bitmap source(4, 4, 4);
    source.present(driver, {0, 0, 4, 4});
    // From 4x4 to 6x2: columns 0 to 3 of rows 0 and 1 keep their pixels, and the new columns 4 and
    // 5 are zero.
    driver.resize(6, 2);
    EXPECT_EQ(driver.clientsize().width, 6);
    EXPECT_EQ(driver.clientsize().height, 2);
    EXPECT_EQ(driver.frame().size(), 12u);
    EXPECT_EQ(driver.pixel(3, 1), source.at(3, 1));
    EXPECT_EQ(driver.pixel(4, 1), 0u);
    // A point outside the frame reads 0.
    EXPECT_EQ(driver.pixel(0, 2), 0u);   // outside the frame now
    driver.resize(0, 0);
    EXPECT_TRUE(driver.frame().empty());
    source.present(driver, {0, 0, 4, 4});
    // Only the first rectangle is listed, because the frame is now empty.
    EXPECT_EQ(driver.presented().size(), 1u);   // the later one painted nothing
}

TEST(tnulldriver, ALostDisplayDropsItsInputAsksForTheEndAndShowsNothingMore) {
    // The end signal is shared by the whole process, so it is cleared before the SIGHUP check and
    // again at the end for the tests that follow.
    platformclearendsignal();
    tnulldriver driver;
    ASSERT_TRUE(driver.createwindow("host", {0, 0, 8, 8}));
    const bitmap before(8, 8, 8);
    before.present(driver, {0, 0, 8, 8});
    driver.flush();
    driver.press(1, 1, 1);
    driver.key(pkenter);
    EXPECT_FALSE(driver.displaylost());

    driver.losedisplay();
    EXPECT_TRUE(driver.displaylost());
    // The end comes as at the end of a session, and only once.
    EXPECT_EQ(platformendsignal(), SIGHUP);
    // The press and the Enter key queued before the loss are gone.
    EXPECT_EQ(driver.pending(), 0u);
    driver.losedisplay();
    EXPECT_EQ(driver.pending(), 0u);

    // The frame keeps what was shown last.
    bitmap after(8, 8, 8);
    for (uint32_t& pixel : after.pixels) pixel = 0x00FFFFFFu;
    after.present(driver, {0, 0, 8, 8});
    driver.flush();
    // Both counts cover only the calls made before losedisplay.
    EXPECT_EQ(driver.presents(), 1);
    EXPECT_EQ(driver.flushcount(), 1);
    EXPECT_EQ(driver.pixel(3, 5), before.at(3, 5));

    // The quit that ends the loop still travels.
    driver.postquit();
    tplatformevent event;
    ASSERT_TRUE(driver.pollevent(event));
    EXPECT_EQ(event.kind, kind::quit);
    platformclearendsignal();
}

TEST(tnulldriver, SavepngWritesTheFrameAsRgb) {
    testfolder dir;
    tnulldriver driver;
    driver.setclientsize(5, 3);
    const bitmap source(5, 3, 5);
    // {1,0,4,3} leaves column 0 unpainted, so the file must hold both zero pixels and copied ones.
    source.present(driver, {1, 0, 4, 3});
    const std::string path = dir.file("frame.png");
    std::string message;
    ASSERT_TRUE(driver.savepng(path, message)) << message;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.height, 3u);
    // Stored as 8-bit RGB without alpha.
    EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLOR, 0u);
    // Asking for PNG_FORMAT_RGB makes libpng return three bytes per pixel in R, G, B order, which
    // are then packed into the 0xRRGGBB value that pixel returns.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const size_t i = static_cast<size_t>(y * 5 + x) * 3;
            const uint32_t got = (uint32_t(rgb[i]) << 16) | (uint32_t(rgb[i + 1]) << 8) | rgb[i + 2];
            EXPECT_EQ(got, driver.pixel(x, y)) << x << "," << y;
        }
    EXPECT_EQ(driver.pixel(0, 0), 0u);
    EXPECT_EQ(driver.pixel(4, 2), source.at(4, 2));

    // A directory that does not exist makes the write fail and fills in message.
    EXPECT_FALSE(driver.savepng(dir.file("missing/frame.png"), message));
    EXPECT_FALSE(message.empty());
    // A frame of zero width has no pixels to write, so it is refused.
    driver.setclientsize(0, 3);
    EXPECT_FALSE(driver.savepng(dir.file("empty.png"), message));
}
