/*
 * Tests the picture control: loading a PNG, saving it back, refusing other formats and bad data,
 * and its commands. sample() builds a 3 x 2 picture whose six pixels all differ and encodes it as
 * PNG. This lets a round trip through loadfile, savefile, loadfile and decodepicture be checked
 * pixel by pixel.
 */
#include "tests/support/testfolder.h"
#include "tests/system/guifixture.h"

#include "fenncore/controls/tbasictea.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/imaging/picturedecoding.h"
#include "fenncore/imaging/tbasicimage.h"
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
            // Each pixel is four bytes in the order B, G, R, A: pixel i has blue 10i, green 100 +
            // i, red 250 - i and alpha 255.
            for (const uint8_t v : {static_cast<uint8_t>(10 * i), static_cast<uint8_t>(100 + i), static_cast<uint8_t>(250 - i), uint8_t{255}})
                picture.bgra.push_back(v);
        }
        std::vector<uint8_t> png;
        EXPECT_TRUE(platformencodepng(picture, png));
        return std::string(png.begin(), png.end());
    }
    testfolder tmp;
    tbasictea* box = nullptr;
};

TEST_F(teatest, SavesWhatItLoadedPixelForPixelAsPngOnly) {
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
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(back.pixel(x, y), box->currentimage()->pixel(x, y)) << x << "," << y;
    // Pixel (1, 0) is i = 1: red 249, green 101 and blue 10, read from currentimage as 0xRRGGBB.
    EXPECT_EQ(box->currentimage()->pixel(1, 0), (250u - 1) << 16 | 101u << 8 | 10u);

    // A .tea name is refused with Unknown format, and no file is created.
    EXPECT_FALSE(box->savefile(tmp.file("out.tea"), message));
    EXPECT_EQ(message, "Unknown format");
    EXPECT_FALSE(tmp.exists("out.tea"));
}

TEST_F(teatest, ABadPictureKeepsTheOldOneAndDefaultClearsIt) {
    tmp.write("in.png", sample());
    tmp.write("bad.png", "not a picture");
    std::string message;
    ASSERT_TRUE(box->loadfile(tmp.file("in.png"), message));
    const int32_t changes = box->changes();
    EXPECT_FALSE(box->loadfile(tmp.file("bad.png"), message));
    EXPECT_EQ(message, "Unknown format");
    EXPECT_TRUE(box->hasimage());
    // A failed load leaves both the image and the change counter as they were.
    EXPECT_EQ(box->changes(), changes);

    EXPECT_TRUE(box->command("tea.default"));
    EXPECT_FALSE(box->hasimage());
    EXPECT_FALSE(box->command("tea.copy")) << "the clipboard takes text only";
    EXPECT_FALSE(box->command("tea.unknown"));
    std::string saved;
    // After tea.default there is no image, so there is nothing to save.
    EXPECT_FALSE(box->savefile(tmp.file("none.png"), saved));
}
