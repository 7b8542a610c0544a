/*
 * Tests pointer schemes on the null driver. A coloured scheme draws a picture for every pointer
 * shape, and the default scheme leaves all pictures empty so the desktop's own pointers show. The
 * size follows the desktop size and the zoom, and a custom cursor file is copied into the
 * program's cursors folder. The fixture points the program root at a test folder, and on tear-down
 * it clears the settings and applies them again, so the driver's pictures are reset before the
 * next test.
 */
#include "guifixture.h"

#include "fenncore/files/fileaccess.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/imaging/pointerimages.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/pointerscheme.h"
#include "fenncore/system/systemsettings.h"
#include "tests/support/pointerfixture.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

class pointertest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        setrootoverride(tmp.file("prog"));
        normalisesettings(*sysvars());
    }
    // Applying the cleared settings puts the default pointers back, and takeapplymark takes any
    // apply mark left pending, so the next test starts without one.
    void TearDown() override {
        sysvars()->clear();
        applysettings(&driver);
        takeapplymark();
        setrootoverride("");
        guifixture::TearDown();
    }
    void usescheme(const std::string& scheme) {
        sysvars()->sets("cursorname", scheme);
        applysettings(&driver);
    }
    const tnulldriver::tpointerpicture& picture(tplatformpointer shape) const { return driver.pointerpicture(shape); }
    // An empty bgra buffer means that shape shows the desktop's pointer, so false means no scheme
    // picture is set.
    bool anypicture() const {
        for (int32_t i = 0; i < pointershapecount; ++i) {
            if (!picture(static_cast<tplatformpointer>(i)).bgra.empty()) return true;
        }
        return false;
    }

    testfolder tmp;
};

} // namespace

TEST_F(pointertest, AColouredSchemeGivesEveryShapeItsPictureAndDefaultGivesThemBack) {
    const int64_t generation = tbasicsystem::pointergeneration();
    usescheme("navy");
    EXPECT_GT(tbasicsystem::pointergeneration(), generation) << "the window systems put the new pointer up";
    uint32_t navy = 0;
    ASSERT_TRUE(pointerschemecolour("navy", navy));
    for (int32_t i = 0; i < pointershapecount; ++i) {
        const auto shape = static_cast<tplatformpointer>(i);
        // 24 is the size the fixture's defaults give, the same width the reload test checks before
        // it changes anything.
        const tpointerimage expected = drawpointer(shape, navy, 24);
        EXPECT_EQ(picture(shape).bgra, expected.bgra) << i;
        EXPECT_EQ(picture(shape).hotx, expected.hotx) << i;
        EXPECT_EQ(picture(shape).hoty, expected.hoty) << i;
    }
    usescheme("default");
    EXPECT_FALSE(anypicture()) << "the desktop's own pointers are back";
}

TEST_F(pointertest, TheSizeFollowsTheDesktopAndTheZoom) {
    struct tcase {
        int32_t base;
        int32_t zoom;
        int32_t size;
    };
    // The desktop's size wins unless the zoom asks for more; a desktop that
    // already scaled its pointers for a large screen is not scaled again.
    const tcase cases[] = {{24, 1, 24}, {32, 1, 32}, {24, 2, 48}, {48, 2, 48}, {64, 2, 64}, {24, 4, 96}, {8, 1, 24},
                           {2000, 1, largestpointersize}};
    // Each expected size is the larger of the desktop size and 24 times the zoom, capped at
    // largestpointersize. For example, 8 at zoom 1 rises to 24, 48 at zoom 2 stays 48, and 24 at
    // zoom 4 becomes 96.
    for (const tcase& c : cases) EXPECT_EQ(pointersizefor(c.base, c.zoom), c.size) << c.base << " x" << c.zoom;

    // A desktop size of 32 at zoom 2 gives the larger of 32 and 48, which is 48.
    driver.basesize = 32;
    sysvars()->seti("zoom", 2);
    usescheme("pink");
    EXPECT_EQ(picture(tplatformpointer::arrow).width, 48);
}

TEST_F(pointertest, TheSchedulerReloadsWhenTheDesktopSizeChanges) {
    usescheme("pink");
    ASSERT_EQ(picture(tplatformpointer::hand).width, 24);
    const int32_t calls = driver.pointerimagecalls();
    const int64_t generation = tbasicsystem::pointergeneration();
    // Each step moves the clock on by pointercheckinterval, so the next scheduler pass is due to
    // check the desktop size again.
    advance(pointercheckinterval);
    schedulerpass();
    EXPECT_EQ(driver.pointerimagecalls(), calls) << "an unchanged size makes nothing again";

    driver.basesize = 40;
    advance(pointercheckinterval);
    schedulerpass();
    // 40 is above 24 at zoom 1, so the new desktop size is used as it is.
    EXPECT_EQ(picture(tplatformpointer::hand).width, 40);
    EXPECT_GT(tbasicsystem::pointergeneration(), generation);

    // The default scheme has nothing to make.
    usescheme("default");
    const int32_t before = driver.pointerimagecalls();
    driver.basesize = 64;
    advance(pointercheckinterval);
    schedulerpass();
    EXPECT_EQ(driver.pointerimagecalls(), before);
}

TEST_F(pointertest, ACustomFileIsKeptInTheCursorsFolderAndShownAsTheArrow) {
    tmp.write("mine.cur", pointerfixture::text(pointerfixture::cursorfile({{32, 6, 8, 0x00FF00}})));
    sysvars()->sets("cursorname", "pink");
    // Clearing the mark first lets applymarked show that usecustompointer itself asked for the
    // settings to be applied.
    takeapplymark();
    std::string message;
    ASSERT_TRUE(usecustompointer(tmp.file("mine.cur"), message)) << message;
    EXPECT_EQ(sysvars()->gets("cursorname"), "custom");
    EXPECT_TRUE(applymarked());
    const std::string kept = subfolderpath("cursors") + "custom.cur";
    EXPECT_EQ(custompointerfile(), kept);
    EXPECT_TRUE(fileexists(kept));

    // The scheme survives the original going away.
    std::filesystem::remove(tmp.file("mine.cur"));
    applysettings(&driver);
    const auto& arrow = picture(tplatformpointer::arrow);
    EXPECT_EQ(arrow.width, 24) << "scaled to the pointer size";
    EXPECT_EQ(arrow.hotx, 4);
    EXPECT_EQ(arrow.hoty, 6);
    EXPECT_TRUE(picture(tplatformpointer::hand).bgra.empty()) << "the other shapes stay the desktop's";

    // A file that is no pointer changes nothing and says why.
    tmp.write("notes.cur", "just some text, not a cursor at all");
    takeapplymark();
    EXPECT_FALSE(usecustompointer(tmp.file("notes.cur"), message));
    EXPECT_NE(message.find("\"notes.cur\""), std::string::npos) << message;
    EXPECT_NE(message.find("not a cursor"), std::string::npos) << message;
    EXPECT_FALSE(applymarked());
    // A refused file leaves in place the copy kept from the earlier success.
    EXPECT_EQ(custompointerfile(), kept);
    EXPECT_FALSE(usecustompointer(tmp.file("missing.cur"), message));

    // A stored name that tries to leave the folder is not followed.
    sysvars()->sets("cursorname.c", "../sys-settings.txt");
    // Setting cursorname.c alone changes what custompointerfile returns, so the kept file's name
    // is read from that setting.
    EXPECT_EQ(custompointerfile(), "");
}
