/*
 * Exercises the tea picture control's load and save paths against files in a temporary folder.
 * SetUp builds a fresh control on the fixture's base window for each test. Each test loads a
 * picture from disk or from an in-memory buffer, saves it, then reads the written bytes back with
 * the plain file loader and the picture decoder to compare them with what the control holds. The
 * file extension chooses the output format. A failed load leaves the previous picture and change
 * count in place, and a failed save writes no file.
 */
#include "tests/support/testfolder.h"
#include "tests/system/guifixture.h"

#include "fenncore/controls/nav/tbasictea.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/imaging/picturedecoding.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/imaging/teaformat.h"
#include "fenncore/platform/platformpictures.h"

#include <string>
#include <vector>

class teatest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        box = new tbasictea(base, 20, 20);
        box->setbounds(trect{10, 10, 209, 209});
    }
    // A 3 x 2 picture with a different colour in every pixel, as PNG.
    std::string sample() const {
        tplatformpicture picture;
        picture.width = 3;
        picture.height = 2;
        picture.frames = 1;
        for (int32_t i = 0; i < 6; ++i) {
            // Each pixel i gets its bytes in blue, green, red, alpha order, matching the bgra
            // buffer. For i = 1 that is 10, 101, 249, 255, so no two pixels share a colour and a
            // swapped channel or misplaced pixel would show.
            for (const uint8_t v : {static_cast<uint8_t>(10 * i), static_cast<uint8_t>(100 + i), static_cast<uint8_t>(250 - i), uint8_t{255}})
                picture.bgra.push_back(v);
        }
        std::vector<uint8_t> png;
        // EXPECT rather than ASSERT because googletest's ASSERT macros cannot be used in a
        // function that returns a value; on failure the empty result makes the following load
        // fail.
        EXPECT_TRUE(platformencodepng(picture, png));
        return std::string(png.begin(), png.end());
    }
    testfolder tmp;
    tbasictea* box = nullptr;
};

TEST_F(teatest, SavesWhatItLoadedPixelForPixelAsPngOrTea) {
    tmp.write("in.png", sample());
    std::string message;
    ASSERT_TRUE(box->loadfile(tmp.file("in.png"), message)) << message;
    ASSERT_TRUE(box->hasimage());
    ASSERT_TRUE(box->savefile(tmp.file("out.png"), message)) << message;
    tstr8 data;
    ASSERT_TRUE(loadfile(tmp.file("out.png"), &data, message));
    tbasicimage back;
    ASSERT_TRUE(decodepicture(data, back));
    ASSERT_EQ(back.width(), 3);
    ASSERT_EQ(back.height(), 2);
    // The control's own pixels are the reference, so the comparison holds whatever packing
    // currentimage uses.
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(back.pixel(x, y), box->currentimage()->pixel(x, y)) << x << "," << y;
    // Pins the packing of pixel(1, 0). The sample gives it blue 10, green 101 and red 249, and the
    // value keeps red in bits 16 to 23 and blue in the low byte: 0xF9650A.
    EXPECT_EQ(box->currentimage()->pixel(1, 0), (250u - 1) << 16 | 101u << 8 | 10u);

    // A .tea name switches the writer to the tea format, and teainfo reads back its header, which
    // reports version 2 here.
    ASSERT_TRUE(box->savefile(tmp.file("out.tea"), message)) << message;
    ASSERT_TRUE(loadfile(tmp.file("out.tea"), &data, message));
    teaheader header;
    ASSERT_TRUE(teainfo(&data, header));
    EXPECT_EQ(header.version, 2);
    ASSERT_TRUE(decodepicture(data, back));
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(back.pixel(x, y), box->currentimage()->pixel(x, y)) << x << "," << y;

    // An extension with no known writer fails with this message, and no file is created.
    EXPECT_FALSE(box->savefile(tmp.file("out.gif"), message));
    EXPECT_EQ(message, "Unknown format");
    EXPECT_FALSE(tmp.exists("out.gif"));
}

TEST_F(teatest, ATeaPictureSavedAgainKeepsItsFlagsAndCarriedValues) {
    tbasicimage picture(2, 1, 32);
    picture.setpixel(0, 0, 0xFFFFFF);
    tstr8 data;
    std::string message;
    // teawrite gets three flags and the two numbers 1234 and -5; the control is then loaded from
    // the resulting buffer rather than from a file.
    ASSERT_TRUE(teawrite(picture, true, true, true, 1234, -5, &data, message));
    ASSERT_TRUE(box->loadbuffer(data, message)) << message;
    ASSERT_TRUE(box->savefile(tmp.file("again.tea"), message)) << message;
    tstr8 saved;
    ASSERT_TRUE(loadfile(tmp.file("again.tea"), &saved, message));
    // Comparing the whole byte strings means the resave must reproduce the header flags, both
    // numbers and the pixel data exactly.
    EXPECT_EQ(saved.astext(), data.astext());

    // A picture from another format starts without carried values.
    tmp.write("in.png", sample());
    ASSERT_TRUE(box->loadfile(tmp.file("in.png"), message));
    ASSERT_TRUE(box->savefile(tmp.file("png.tea"), message));
    ASSERT_TRUE(loadfile(tmp.file("png.tea"), &saved, message));
    teaheader header;
    ASSERT_TRUE(teainfo(&saved, header));
    // A picture that came from PNG is written with zero carried values and without the transparent
    // flag.
    EXPECT_EQ(header.carried1, 0);
    EXPECT_EQ(header.carried2, 0);
    EXPECT_FALSE(header.transparent);
}

TEST_F(teatest, ABadPictureKeepsTheOldOneAndDefaultClearsIt) {
    tmp.write("in.png", sample());
    tmp.write("bad.png", "not a picture");
    std::string message;
    ASSERT_TRUE(box->loadfile(tmp.file("in.png"), message));
    // Recorded so the failed load can be shown not to count as a change.
    const int32_t changes = box->changes();
    EXPECT_FALSE(box->loadfile(tmp.file("bad.png"), message));
    EXPECT_EQ(message, "Unknown format");
    EXPECT_TRUE(box->hasimage());
    EXPECT_EQ(box->changes(), changes);

    // tea.default empties the control. Copy then fails because the clipboard takes text only, and
    // an unknown command returns false.
    EXPECT_TRUE(box->command("tea.default"));
    EXPECT_FALSE(box->hasimage());
    EXPECT_FALSE(box->command("tea.copy")) << "the clipboard takes text only";
    EXPECT_FALSE(box->command("tea.unknown"));
    std::string saved;
    // With no picture loaded, savefile has nothing to write and fails.
    EXPECT_FALSE(box->savefile(tmp.file("none.png"), saved));
}
