/*
 * Tests the scheme colour editor and the derivefromgenerator function behind it. The free test
 * pins, channel by channel, which scheme entries each generator entry from 200 to 205 rewrites
 * from one colour. The fixture tests put the editor and a one-colour patch on the test screen and
 * drive them through the pointer, the chooser hook and direct setcolour calls. The fixture points
 * the program root at a temporary folder. TearDown resets that root and clears the system
 * variables, so schemes stored by one test do not reach the next.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/settings/tbasiccolors.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/imaging/drawing.h"
#include "tests/support/testfolder.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Packs the channels as 0x00BBGGRR with red in the low byte, so rgb(1, 2, 3) is 0x030201; every
// scheme entry below is compared in this layout.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// A child that shows one colour, for the editor to pick from the screen.
class colourpatch : public tbasiccontrol {
public:
    using tbasiccontrol::tbasiccontrol;
    // Fills the whole client area with one colour, so any pixel the pointer reaches inside the
    // patch reads back as that colour.
    void paint() override { fillrect(localrect(), colour); }
    uint32_t colour = 0;
};

} // namespace

TEST(schemegenerators, DeriveFrameAndSetsInTheirTones) {
    const uint32_t g = rgb(100, 120, 140);
    tscheme s;
    // With g = (100, 120, 140), generator 200 writes only the frame entries: entry 1 is 80 below g
    // on each channel, giving (20, 40, 60), and entry 2 is 20 above, giving (120, 140, 160).
    derivefromgenerator(s, 200, g);
    EXPECT_EQ(s.entry[200], g);
    EXPECT_EQ(s.entry[1], rgb(20, 40, 60));     // shade -80
    EXPECT_EQ(s.entry[2], rgb(120, 140, 160));  // shade +20
    EXPECT_EQ(s.entry[50], tscheme().entry[50]); // the sets are left alone

    // Frame is always the darker: from black, shade -80 turns into +80.
    derivefromgenerator(s, 200, 0);
    // Plain shades of black would clip to 0 and 20; instead entry 1 ends at 20 and entry 2 at 80
    // on every channel.
    EXPECT_EQ(s.entry[1], rgb(20, 20, 20));
    EXPECT_EQ(s.entry[2], rgb(80, 80, 80));

    tscheme t;
    // Generator 201 fills the Title set, entries 100 to 108, and leaves the frame and Standard
    // entries at their defaults. Some tones are plain offsets: entry 101 is g minus 30, (70, 90,
    // 110), and entry 105 is g plus 30, (130, 150, 170). Entries 102 and 103 get one colour.
    derivefromgenerator(t, 201, g);   // Title, plain
    EXPECT_EQ(t.entry[100], g);
    EXPECT_EQ(t.entry[101], rgb(70, 90, 110));
    EXPECT_EQ(t.entry[104], rgb(0, 0, 20));
    EXPECT_EQ(t.entry[102], rgb(10, 10, 30));
    EXPECT_EQ(t.entry[103], t.entry[102]);
    EXPECT_EQ(t.entry[105], rgb(130, 150, 170));
    EXPECT_EQ(t.entry[106], rgb(20, 40, 60));
    EXPECT_EQ(t.entry[107], rgb(60, 80, 100));
    EXPECT_EQ(t.entry[108], rgb(50, 70, 90));
    EXPECT_EQ(t.entry[50], tscheme().entry[50]);
    EXPECT_EQ(t.entry[1], tscheme().entry[1]);

    // Each case gives the Background expected in the Title set (entry 100) and in the Standard set
    // (entry 50), and whether frame entry 1 is derived too.
    struct tcase {
        int32_t generator;
        uint32_t title, standard;   // the Background each set gets
        bool frame;
    };
    // Generator 202 sets only Standard, leaving Title and frame entry 1 (15) at their defaults.
    // 203 gives both sets g. 204 and 205 give the two sets the tones 40 below and 30 above g, in
    // opposite order.
    const tcase cases[] = {
        {202, tscheme().entry[100], g, false},
        {203, g, g, true},
        {204, rgb(60, 80, 100), rgb(130, 150, 170), true},   // Title dark, Standard light
        {205, rgb(130, 150, 170), rgb(60, 80, 100), true},
    };
    for (const tcase& c : cases) {
        tscheme d;
        derivefromgenerator(d, c.generator, g);
        EXPECT_EQ(d.entry[100], c.title) << c.generator;
        EXPECT_EQ(d.entry[50], c.standard) << c.generator;
        EXPECT_EQ(d.entry[1], c.frame ? rgb(20, 40, 60) : 15u) << c.generator;
    }
    // The dark tone lifts its highlight and text highlight further.
    tscheme dark;
    // Against generator 201, entry 102 goes from (10, 10, 30) to (20, 20, 40) and entry 105 from
    // (130, 150, 170) to (110, 130, 150).
    derivefromgenerator(dark, 204, g);
    EXPECT_EQ(dark.entry[102], rgb(20, 20, 40));
    EXPECT_EQ(dark.entry[105], rgb(110, 130, 150));
}

class colorstest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        // The file of a named scheme then lands under tmp, where tmp.read can check it.
        setrootoverride(tmp.file("prog") + "/");
        editor = base->addschemeeditor("Scheme colours");
        ASSERT_NE(editor, nullptr);
        editor->applyonstore = false;
        // The editor is 300 pixels wide from x = 10 and as tall as heightfor(300) gives, so its
        // height follows the rows laid out at that width.
        editor->setbounds(trect{10, 10, 309, 10 + editor->heightfor(300) - 1});
        patch = new colourpatch(base);
        patch->colour = rgb(200, 10, 30);
        // The patch lies right of the editor, at x 330 to 389 and y 10 to 69; the drag test's
        // point (360, 40) falls inside it.
        patch->setbounds(trect{330, 10, 389, 69});
        sys->refreshall();
        pump();
    }
    void TearDown() override {
        // Runs after the base teardown, so stored custom schemes do not carry into the next test.
        guifixture::TearDown();
        setrootoverride("");
        sysvars()->clear();
    }
    // The middle of an entry's row on screen.
    void rowpoint(int32_t entry, int32_t& x, int32_t& y) const {
        // rowrect is relative to the editor, so the editor's bounds are added to reach screen
        // coordinates; the midpoint uses integer division.
        const trect r = editor->rowrect(editor->rowof(entry));
        x = editor->bounds().left + (r.left + r.right) / 2;
        y = editor->bounds().top + (r.top + r.bottom) / 2;
    }

    testfolder tmp;
    tbasiccolors* editor = nullptr;
    colourpatch* patch = nullptr;
};

TEST_F(colorstest, RowsAndTheirHelp) {
    // Heading rows carry entry 0 and the others name the entry they edit, such as row 9 for entry
    // 105 and row 28 for generator 204.
    ASSERT_EQ(editor->rowcount(), 30);
    struct tcase {
        int32_t row, entry;
        const char* caption;
        const char* help;
    };
    const tcase cases[] = {
        {0, 0, "Frame Colors", "Window frame colors"},
        {2, 2, "Frame 2", "Frame color 2"},
        {3, 0, "Title Colors", "Title colors"},
        {9, 105, "Text Highlight", "Title text highlight color"},
        {13, 0, "Standard Colors", "Standard colors"},
        {22, 58, "Disable Border", "Standard disable border color"},
        {23, 0, "Special Color Generators", "Color Generators"},
        {28, 204, "Dark + Light",
         "Select a single color and generate all Frame, Title (darker) and Standard (lighter) colors automatically"},
    };
    for (const tcase& c : cases) {
        EXPECT_EQ(editor->row(c.row).entry, c.entry) << c.row;
        EXPECT_EQ(editor->row(c.row).caption, c.caption) << c.row;
        EXPECT_EQ(editor->row(c.row).help, c.help) << c.row;
    }
    // The row under the pointer gives the help.
    EXPECT_EQ(editor->helptext(), "Scheme colours");
    // Until now the pointer is on no row, so the help is the caption given to addschemeeditor.
    int32_t x = 0;
    int32_t y = 0;
    rowpoint(102, x, y);
    driver.move(x, y);
    pump();
    EXPECT_EQ(editor->hoveredrow(), editor->rowof(102));
    EXPECT_EQ(editor->helptext(), "Title highlight color");
}

TEST_F(colorstest, ADescriptionShowsWholeOrNotAtAll) {
    // Hidden so the patch, at x 330 to 389, does not lie over the editor once it is widened to 380
    // pixels.
    patch->setvisible(false);
    // Ink in a stretch of the row of "Title text highlight color".
    const auto inked = [&](int32_t width, int32_t from, int32_t to) {
        editor->setbounds(trect{10, 10, 10 + width - 1, 10 + editor->heightfor(width) - 1});
        sys->refreshall();
        pump();
        sys->paintcycle(false);
        const trect r = editor->rowrect(editor->rowof(105));
        // Two pixels are left out at the top and bottom of the row, keeping its edges out of the
        // count.
        const int32_t y0 = editor->bounds().top + r.top + 2;
        const int32_t y1 = editor->bounds().top + r.bottom - 2;
        EXPECT_LT(y1, 300) << "the row is on the screen";
        // The test takes this spot, near the row's right end, as row background; every pixel in
        // the stretch that differs from it counts as ink.
        const uint32_t back = driver.pixel(editor->bounds().left + r.right - 2, y0);
        int32_t count = 0;
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = editor->bounds().left + from; x <= editor->bounds().left + to; ++x) {
                count += driver.pixel(x, y) != back;
            }
        }
        return count;
    };
    // Too narrow for it: the end of the row stays empty rather than show a
    // cut description.
    EXPECT_EQ(inked(240, 150, 232), 0);
    // At 240 pixels, columns 150 to 232 show no ink at all. At 380 the same row shows some between
    // 150 and 370.
    EXPECT_GT(inked(380, 150, 370), 0);
}

TEST_F(colorstest, ChangesAreStoredWhereTheSchemeLivesButNeverForBuiltIns) {
    // ?custom2 is a custom slot: a change is stored at once, stores() counts the write and
    // findscheme reads the new entry back.
    ASSERT_TRUE(editor->load("?custom2"));
    editor->setcolour(50, rgb(1, 2, 3));
    EXPECT_EQ(editor->stores(), 1);
    tscheme stored;
    ASSERT_TRUE(findscheme("?custom2", stored));
    EXPECT_EQ(stored.entry[50], rgb(1, 2, 3));
    editor->setcolour(50, rgb(1, 2, 3));   // the same colour stores nothing
    EXPECT_EQ(editor->stores(), 1);

    // A dragged generator colour equal to the entry's derives nothing; a
    // chosen one always derives.
    editor->setcolour(202, rgb(100, 120, 140), tbasiccolors::tchange::chosen);
    EXPECT_EQ(editor->colour(50), rgb(100, 120, 140));
    // After choosing 202 has derived entry 50, entry 50 is set by hand. Dragging 202 to the colour
    // it already holds then leaves 50 alone, while choosing that same colour derives again.
    editor->setcolour(50, rgb(9, 9, 9));
    editor->setcolour(202, rgb(100, 120, 140), tbasiccolors::tchange::dragged);
    EXPECT_EQ(editor->colour(50), rgb(9, 9, 9));
    editor->setcolour(202, rgb(100, 120, 140), tbasiccolors::tchange::chosen);
    EXPECT_EQ(editor->colour(50), rgb(100, 120, 140));

    EXPECT_FALSE(editor->load("Saved One"));   // no such file yet
    // A named scheme needs its file, so load fails until storescheme writes it. After that, a
    // change rewrites the file to match editor->text().
    bool changed = false;
    std::string message;
    ASSERT_TRUE(storescheme("Saved One", "col2", changed, message)) << message;
    ASSERT_TRUE(editor->load("Saved One"));
    editor->setcolour(1, rgb(7, 8, 9));
    EXPECT_EQ(tmp.read("prog/Tarnwell Works/schemes/Saved One.kcs"), editor->text());

    const int32_t before = editor->stores();
    // ?Really Red is built in: changing it adds no store and writes nothing to the system
    // variables.
    ASSERT_TRUE(editor->load("?Really Red"));
    editor->setcolour(50, rgb(4, 5, 6));
    EXPECT_EQ(editor->stores(), before);
    EXPECT_FALSE(sysvars()->has("?Really Red"));

    EXPECT_FALSE(editor->settext("not a scheme", message));
    EXPECT_EQ(message, "Unknown format");
}

TEST_F(colorstest, DraggingOutOfARowPicksTheScreenColour) {
    ASSERT_TRUE(editor->load("?custom0"));
    int32_t x = 0;
    int32_t y = 0;
    rowpoint(102, x, y);
    driver.move(x, y);
    // Pressing on row 102 and moving off the row turns the drag into a pick of the screen colour
    // under the pointer.
    driver.press(x, y, 1);
    pump();
    driver.move(360, 40);   // over the patch
    pump();
    EXPECT_EQ(editor->colour(102), rgb(200, 10, 30));
    // The patch is repainted in a new colour and the pointer moves one pixel, which shows the pick
    // is taken again on each move.
    patch->colour = rgb(30, 160, 90);
    sys->refreshall();
    pump();
    driver.move(361, 41);
    pump();
    EXPECT_EQ(editor->colour(102), rgb(30, 160, 90));   // continuously
    driver.release(361, 41, 1);
    pump();
    // A modal depth of 0 after the release means no chooser window was opened.
    EXPECT_EQ(sys->modaldepth(), 0);   // a drag opens no chooser
    tscheme stored;
    ASSERT_TRUE(findscheme("?custom0", stored));
    // By now the picked colour is stored in the ?custom0 slot.
    EXPECT_EQ(stored.entry[102], rgb(30, 160, 90));

    // A disabled editor takes nothing.
    editor->setenabled(false);
    pump();
    driver.move(x, y);
    driver.press(x, y, 1);
    pump();
    driver.move(360, 40);
    pump();
    driver.release(360, 40, 1);
    pump();
    EXPECT_EQ(editor->colour(102), rgb(30, 160, 90));
}

TEST_F(colorstest, AClickOpensTheChooserAndAConfirmedGeneratorAlwaysDerives) {
    // A taller screen and base keep the rows clicked further down, down to the generator rows, on
    // the screen.
    driver.resize(400, 800);
    base->setbounds(trect{0, 0, 399, 799});
    sys->refreshall();
    pump();
    ASSERT_TRUE(editor->load("?custom1"));
    std::vector<int32_t> offered;
    int32_t answer = 0x00FF00;
    bool confirm = true;
    // Logs the colour offered. When confirm is set it writes answer back and returns true; false
    // acts as a cancel.
    editor->choosehook = [&](tbasicsystem&, int32_t& colour) {
        offered.push_back(colour);
        if (confirm) colour = answer;
        return confirm;
    };
    // The advance after each press and release keeps the next click from pairing with this one as
    // a double click.
    const auto click = [this](int32_t entry) {
        int32_t x = 0;
        int32_t y = 0;
        rowpoint(entry, x, y);
        driver.move(x, y);
        driver.press(x, y, 1);
        driver.release(x, y, 1);
        pump();
        advance(400);
    };

    click(101);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], 0);   // an empty slot's Title Border
    EXPECT_EQ(editor->colour(101), 0x00FF00u);

    // Cancelled: nothing changes.
    confirm = false;
    click(50);
    EXPECT_EQ(offered.size(), 2u);
    EXPECT_EQ(editor->colour(50), 0u);

    // The generator keeps its colour (white) but, confirmed, still derives.
    confirm = true;
    answer = 0xFFFFFF;
    // Deriving every entry from the generator must count as exactly one store.
    const int32_t before = editor->stores();
    click(203);
    ASSERT_EQ(offered.size(), 3u);
    EXPECT_EQ(offered[2], 0xFFFFFF);
    tscheme expected;
    // The expected entries come from deriving 203 with white on a fresh scheme. 203 sets the
    // frame, Title and Standard entries, so entries 1, 100 and 58 all follow it.
    derivefromgenerator(expected, 203, 0xFFFFFF);
    EXPECT_EQ(editor->colour(1), expected.entry[1]);
    EXPECT_EQ(editor->colour(100), expected.entry[100]);
    EXPECT_EQ(editor->colour(58), expected.entry[58]);
    EXPECT_EQ(editor->stores(), before + 1);

    // A chooser that fails is reported and counts as cancelled, whatever
    // it left in the colour.
    editor->choosehook = [](tbasicsystem&, int32_t& colour) -> bool {
        colour = 0x0000FF;
        throw std::runtime_error("the chooser failed");
    };
    const int64_t failures = hookfailures();
    const uint32_t kept = editor->colour(101);
    // The hook writes 0x0000FF before throwing, so kept must differ from it for an unchanged entry
    // to show the value was dropped.
    ASSERT_NE(kept, 0x0000FFu);
    click(101);
    EXPECT_EQ(editor->colour(101), kept);
    // hookfailures counts the exception the editor caught and reported.
    EXPECT_EQ(hookfailures(), failures + 1);
}
