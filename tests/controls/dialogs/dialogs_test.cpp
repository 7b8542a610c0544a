/*
 * Tests the modal dialogs by driving them with a tmodalscript: each step runs against the topmost
 * modal window once it has painted, pressing keys, typing text, clicking toolbar links or checking
 * state, and the tests compare the first entry of seen with the dialog's caption. The fixture
 * points the program root at a temporary folder so settings files such as the colour history and
 * the favourites land there, and clears the navigator and viewer hooks on the way out. Each dialog
 * function blocks until its window closes, so a script must be set before the call that opens the
 * dialog. The colour table and colour history tests run without a window system.
 */
#include "tests/support/modalscript.h"
#include "tests/support/testfolder.h"
#include "tests/system/guifixture.h"

#include "fenncore/controls/dialogs/colourdialogs.h"
#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/dialogs/filedialogs.h"
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/bars/tbasicscrollbar.h"
#include "fenncore/controls/settings/tbasicsetcolor.h"
#include "fenncore/controls/nav/tbasictea.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/settings/tcolourhistory.h"
#include "fenncore/controls/dialogs/tdialogwindow.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/imaging/teaformat.h"
#include "fenncore/platform/platformfonts.h"
#include "fenncore/platform/platformpictures.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/ttimerregistry.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Searches depth first, checking each child before descending into it and stopping at the first
// match; the root itself is never tested, and a null root gives null.
template <typename T>
T* findchild(tbasiccontrol* root) {
    if (root == nullptr) return nullptr;
    for (int32_t i = 0; i < root->childcount(); ++i) {
        tbasiccontrol* c = root->child(i);
        if (auto* hit = dynamic_cast<T*>(c)) return hit;
        if (T* deeper = findchild<T>(c)) return deeper;
    }
    return nullptr;
}

} // namespace

// A window system with room for full-size dialogs, a settings folder of its
// own, and a script that plays one step each time the topmost dialog has
// been painted. A dialog the script leaves open is closed with Escape, so
// no test hangs.
class dialogtest : public guifixture {
protected:
    using tstep = tmodalscript::tstep;

    void SetUp() override {
        guifixture::SetUp();
        // Settings files go under the temporary folder, so no test reads or writes the real ones.
        setrootoverride(tmp.file("prog"));
        driver.resize(1000, 700);
        pump();
        // Attached only after the resize has been pumped, so the script starts on a window of full
        // size.
        player.attach(*sys, driver);
    }
    void TearDown() override {
        // Both hooks are reset to null before the root override is cleared, so an installed dialog
        // does not answer in the next test.
        tbasicnav::defaultdialog() = nullptr;
        tbasickel::defaultquery() = nullptr;
        setrootoverride("");
        guifixture::TearDown();
    }

    tbasiccontrol* topwindow() const { return topmodalwindow(*sys); }
    void script(std::vector<tstep> list) { player.start(std::move(list)); }

    // Script steps.
    tstep press(tplatformkey key) {
        // Each helper returns a step that acts when the script reaches it, not when the helper is
        // called.
        return [this, key](tbasiccontrol&) { driver.key(key); };
    }
    tstep type(const std::string& text) {
        return [this, text](tbasiccontrol&) { driver.typetext(text); };
    }
    tstep click(const std::string& caption) {
        return [this, caption](tbasiccontrol& window) {
            int32_t index = -1;
            // Finds the toolbar holding the link with this caption and its index there; the ASSERT
            // only leaves this step, not the test.
            tbasictoolbar* bar = linkbar(&window, caption, index);
            ASSERT_NE(bar, nullptr) << "no link " << caption;
            const trect r = bar->linkrect(index);
            // The link's centre in window points: with a bar at left 40 and a link spanning
            // 10..50, x is 40 + 30 = 70.
            const int32_t x = bar->bounds().left + (r.left + r.right) / 2;
            const int32_t y = bar->bounds().top + (r.top + r.bottom) / 2;
            // The pointer moves onto the link before pressing, as a user would.
            driver.move(x, y);
            driver.press(x, y, 1);
            driver.release(x, y, 1);
        };
    }
    tstep check(std::function<void(tbasiccontrol&)> body) { return body; }
    // Lets time run a second per step, so countdowns pass without sleeping.
    void runclock() {
        steps.clear();
        // 400 one-second steps outlast the longest countdown tested, 300 seconds; next and idle
        // are reset so the new list plays from its start.
        for (int32_t i = 0; i < 400; ++i) steps.push_back([](tbasiccontrol&) { fakeloop::tick += 1000; });
        next = 0;
        idle = 0;
    }

    testfolder tmp;
    tmodalscript player{50};
    // Aliases into the player, so tests read and reset its state directly.
    std::vector<tstep>& steps = player.steps;
    size_t& next = player.next;
    int32_t& idle = player.idle;
    std::vector<std::string>& seen = player.seen;
};

// ---- message dialogs -------------------------------------------------------------------

TEST_F(dialogtest, QueryConfirmsWithEnterOrOkAndCancelsWithEscapeOrCancel) {
    struct tcase {
        const char* name;
        tstep action;
        bool expected;
    };
    const tcase cases[] = {
        {"enter", press(pkenter), true},
        {"escape", press(pkescape), false},
        {"ok link", click("Close Program"), true},
        {"cancel link", click("Keep Open"), false},
    };
    for (const tcase& c : cases) {
        std::string shown;
        // The check reads the shown message before the action step answers; shown stays empty if
        // the dialog never opened.
        script({check([&](tbasiccontrol& w) {
                    auto* viewer = findchild<tbasickel>(&w);
                    ASSERT_NE(viewer, nullptr);
                    EXPECT_EQ(viewer->help, "Query message");
                    tstr8 text;
                    viewer->getcontent(text, "txt");
                    shown = text.astext();
                    EXPECT_EQ(viewer->editlevel(), 1);
                }),
                c.action});
        // The cancel caption comes before the OK caption here, so Keep Open answers false and
        // Close Program true.
        EXPECT_EQ(askquery(*sys, "Close program?", "Keep Open", false, "Close Program"), c.expected) << c.name;
        EXPECT_EQ(shown, "Close program?") << c.name;
        EXPECT_EQ(seen.front(), "Query");
        // After each answer no modal level, busy count or window is left behind.
        EXPECT_EQ(sys->modaldepth(), 0);
        EXPECT_EQ(sys->busycount(), 0);
        EXPECT_EQ(topwindow(), nullptr) << "the dialog is freed";
    }
}

TEST_F(dialogtest, MessageDialogsShowOnlyCloseInTheirTitleAndABarOnlyForALongMessage) {
    installdialogs(*sys);
    sys->confirmclose = true;
    std::string longmessage;
    // Forty lines are more than the dialog shows, so only this message needs a scroll bar.
    for (int32_t i = 0; i < 40; ++i) longmessage += "Line " + std::to_string(i) + "\r\n";
    struct tcase {
        const char* name;
        std::function<void()> open;
        bool bar;
    };
    const tcase cases[] = {
        {"the close prompt", [this] { sys->closeprompt(); }, false},
        {"a long error", [&] { showerror(*sys, longmessage); }, true},
        {"a short information", [this] { showinformation(*sys, "", "Done."); }, false},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> shown;
        // Starts opposite to the expected value, so a check that never ran fails the test.
        bool bar = !c.bar;
        script({check([&](tbasiccontrol& w) {
                    auto* head = findchild<tbasichead>(&w);
                    ASSERT_NE(head, nullptr);
                    for (int32_t slot : {tbasichead::menubutton, tbasichead::minimisebutton, tbasichead::togglebutton,
                                         tbasichead::closebutton}) {
                        // A slot with an empty rectangle is taken as not shown.
                        shown.push_back(!head->buttonrect(slot).isempty());
                    }
                    auto* viewer = findchild<tbasickel>(&w);
                    ASSERT_NE(viewer, nullptr);
                    bar = viewer->verticalbar()->visible();
                }),
                press(pkescape)});
        c.open();
        EXPECT_EQ(shown, (std::vector<bool>{false, false, false, true}));
        EXPECT_EQ(bar, c.bar);
    }
}

TEST_F(dialogtest, UnansweredDialogsEndThemselvesWhenTheirCountdownRunsOut) {
    struct tcase {
        const char* name;
        int32_t seconds;
        bool expected;
        std::function<bool(tbasicsystem&)> open;
    };
    const std::string folder = tmp.path() + "/";
    const tcase cases[] = {
        {"query", 60, false, [](tbasicsystem& s) { return askquery(s, "Go on?"); }},
        {"error", 60, true, [](tbasicsystem& s) { return showerror(s, "Task failed"); }},
        {"information", 60, true, [](tbasicsystem& s) { return showinformation(s, "", "Done"); }},
        {"input", 120, false,
         [](tbasicsystem& s) {
             std::string value = "typed";
             return askinput(s, value);
         }},
        {"text", 300, false,
         [](tbasicsystem& s) {
             std::string text = "line";
             return edittext(s, text);
         }},
        {"folder image", 300, false, [folder](tbasicsystem& s) { return changefolderimage(s, folder); }},
    };
    for (const tcase& c : cases) {
        // The clock script replaces any earlier one; the dialog must end itself, and its default
        // answer is compared.
        runclock();
        const uint32_t start = fakeloop::tick;
        EXPECT_EQ(c.open(*sys), c.expected) << c.name;
        const uint32_t took = fakeloop::tick - start;
        EXPECT_GE(took, static_cast<uint32_t>(c.seconds * 1000)) << c.name;
        // Each scripted second also carries the loop's own few milliseconds.
        EXPECT_LE(took, static_cast<uint32_t>(c.seconds * 1030 + 2000)) << c.name;
    }
}

TEST_F(dialogtest, ErrorAndInformationCarryTheirCaptionsAndEndWithClose) {
    script({click("Close")});
    EXPECT_TRUE(showerror(*sys, "File not found"));
    EXPECT_EQ(seen.front(), "Error");
    script({press(pkescape)});
    EXPECT_FALSE(showerror(*sys, "File not found", false, "Oops"));
    EXPECT_EQ(seen.front(), "Oops");
    script({check([](tbasiccontrol& w) { EXPECT_EQ(findchild<tbasickel>(&w)->help, "Information"); }), click("Got It")});
    EXPECT_TRUE(showinformation(*sys, "", "All done", 0, 0, "Got It"));
    EXPECT_EQ(seen.front(), "Information");
}

TEST_F(dialogtest, MessageDialogsScaleByZoomOrFontButNeverBelowTheFloor) {
    tguisettings& g = guisettings();
    // The settings are shared, so they are saved and restored around the cases.
    const tguisettings saved = g;
    struct tcase {
        int32_t zoom;
        double fontscale;
        int32_t w, h, ew, eh;
    };
    // Zoom 2 doubles 350x200 to 700x400, font scale 1.5 gives 525x300, font scale 0.5 does not
    // shrink, and 20x10 at zoom 2 and scale 1.5 is raised to the 100x100 floor.
    const tcase cases[] = {
        {1, 1.0, 350, 200, 350, 200}, {2, 1.0, 350, 200, 700, 400}, {1, 1.5, 350, 200, 525, 300},
        {2, 1.5, 20, 10, 100, 100},   {1, 0.5, 350, 200, 350, 200},
    };
    for (const tcase& c : cases) {
        g.zoom = c.zoom;
        g.fontscale = c.fontscale;
        g.touch = true;   // the message dialogs ignore it
        int32_t w = c.w;
        int32_t h = c.h;
        messagesize(w, h);
        EXPECT_EQ(w, c.ew) << c.zoom << " " << c.fontscale;
        EXPECT_EQ(h, c.eh) << c.zoom << " " << c.fontscale;
    }
    g = saved;
}

// ---- text dialogs ----------------------------------------------------------------------

TEST_F(dialogtest, InputReturnsTheTypedTextOnlyWhenConfirmed) {
    std::string value = "old";
    int32_t width = 0;
    script({check([&](tbasiccontrol& w) {
                width = w.width();
                auto* edit = findchild<tbasicedit>(&w);
                ASSERT_NE(edit, nullptr);
                EXPECT_TRUE(edit->isfocus());
                EXPECT_EQ(edit->text(), "old");
                // Clearing the box here means the typed text replaces the old value instead of
                // following it.
                edit->settext("");
            }),
            type("Reports"), press(pkenter)});
    EXPECT_TRUE(askinput(*sys, value, 0, 0, "", "", "Type a name", "Name", ""));
    EXPECT_EQ(value, "Reports");
    EXPECT_EQ(seen.front(), "Query");
    EXPECT_EQ(width, dialogrect(*sys, 550, 320).width()) << "width percent 0 means 550";

    script({check([&](tbasiccontrol& w) { width = w.width(); }), type("lost"), press(pkescape)});
    // Escape leaves value as the first call set it.
    EXPECT_FALSE(askinput(*sys, value, 510, 70, "Create Folder", "", "", "", "New Folder"));
    EXPECT_EQ(value, "Reports");
    EXPECT_EQ(seen.front(), "New Folder");
    EXPECT_EQ(width, dialogrect(*sys, 385, 320).width());
}

// The password question hides what is typed, answers it on Enter and keeps
// the value on Escape.
TEST_F(dialogtest, ThePasswordDialogHidesWhatIsTypedAndAnswersIt) {
    std::string value = "kept";
    script({check([](tbasiccontrol& w) {
                auto* box = findchild<tbasicedit>(&w);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->mode(), teditmode::password);
                EXPECT_TRUE(box->isfocus());
            }),
            type("s3cret"), press(pkenter)});
    EXPECT_TRUE(askpassword(*sys, value, "Type the password again to confirm it", "Confirm Password"));
    EXPECT_EQ(value, "s3cret");
    EXPECT_EQ(seen.front(), "Confirm Password");

    value = "kept";
    // Escape must not write what was typed into value.
    script({type("lost"), press(pkescape)});
    EXPECT_FALSE(askpassword(*sys, value, "Type it"));
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(seen.front(), "Password");
}

TEST_F(dialogtest, EnterInTheTextDialogBreaksTheLineInsteadOfConfirming) {
    std::string text = "first";
    script({check([](tbasiccontrol& w) {
                auto* editor = findchild<tbasickel>(&w);
                ASSERT_NE(editor, nullptr);
                EXPECT_TRUE(editor->isfocus());
                // Selecting everything lets the typed text replace the first line.
                editor->document().selectall();
            }),
            type("ab"), press(pkenter), type("cd"),
            check([](tbasiccontrol& w) { EXPECT_TRUE(w.visible()) << "Enter did not end the dialog"; }),
            click("Keep")});
    EXPECT_TRUE(edittext(*sys, text, {}, "Keep", "", "Type text", "Notes"));
    // The text comes back with CRLF line breaks, whatever key made them.
    EXPECT_EQ(text, "ab\r\ncd");
    EXPECT_EQ(seen.front(), "Notes");

    script({type("zz"), press(pkescape)});
    EXPECT_FALSE(edittext(*sys, text));
    EXPECT_EQ(text, "ab\r\ncd");
}

TEST_F(dialogtest, ErrorOpensOverAnOpenInputAndTheInputCarriesOn) {
    std::string value;
    script({check([this](tbasiccontrol& w) {
                auto* edit = findchild<tbasicedit>(&w);
                ASSERT_NE(edit, nullptr);
                tbasicsystem* s = sys.get();
                // Captures the system pointer rather than the fixture, and opens a nested error as
                // soon as the text becomes x.
                edit->ontextchange = [s](tbasicedit& e) {
                    if (e.text() == "x") showerror(*s, "Names cannot be x");
                };
            }),
            type("x"),
            check([this](tbasiccontrol& w) {
                EXPECT_EQ(w.caption(), "Error");
                // Two modal levels: the input and the error over it.
                EXPECT_EQ(sys->modaldepth(), 2);
            }),
            press(pkenter),
            check([](tbasiccontrol& w) { EXPECT_EQ(w.caption(), "Query"); }), type("y"), press(pkenter)});
    EXPECT_TRUE(askinput(*sys, value));
    EXPECT_EQ(value, "xy");
    EXPECT_EQ(sys->modaldepth(), 0);
}

// ---- choosing --------------------------------------------------------------------------

TEST_F(dialogtest, FontChooserStartsAtTheCurrentFontAndReturnsTheSelectedOne) {
    const std::vector<std::string> families = platformfontfamilies();
    if (families.size() < 2) GTEST_SKIP() << "fewer than two font families installed";
    std::string font = families[0];
    int32_t cursor = -1;
    script({check([&](tbasiccontrol& w) {
                auto* list = findchild<tbasicmenu>(&w);
                ASSERT_NE(list, nullptr);
                // The list opens on the current font, the first family.
                cursor = list->cursor();
                EXPECT_EQ(list->count(), static_cast<int32_t>(families.size()));
            }),
            press(pkdown), click("OK")});
    EXPECT_TRUE(choosefont(*sys, font));
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(font, families[1]);

    // Down followed by Escape leaves the font from the first call.
    script({press(pkdown), press(pkescape)});
    EXPECT_FALSE(choosefont(*sys, font));
    EXPECT_EQ(font, families[1]);
}

TEST_F(dialogtest, PopupListRemembersWhereItWasLeftAndShowsNothingWhenEmpty) {
    tstr8 empty;
    tmenuchoice choice;
    const int32_t windows = sys->stackcount();
    // An empty list opens no window and answers false.
    EXPECT_FALSE(showlist(*sys, empty, "popempty", nullptr, "Empty", {}, choice));
    EXPECT_EQ(sys->stackcount(), windows);
    EXPECT_EQ(sys->modaldepth(), 0);

    tstr8 menu;
    for (int32_t i = 0; i < 6; ++i)
        additemvalue(menu, 46, 10 * i, true, menunoshortcut, 1, "Item " + std::to_string(i), "", "pick");
    script({check([](tbasiccontrol& w) { EXPECT_NE(findchild<tbasichead>(&w), nullptr) << "title bar"; }),
            press(pkdown), press(pkdown), press(pkdown), press(pkenter)});
    ASSERT_TRUE(showlist(*sys, menu, "PopTest", nullptr, "Test List", {}, choice));
    // Three Down presses leave the cursor on index 2, whose value is 20.
    EXPECT_EQ(choice.index, 2);
    EXPECT_EQ(choice.value, 20);
    EXPECT_EQ(choice.command, "pick");
    EXPECT_EQ(choice.cursor, 2);

    // The same name in another case opens where the list was left.
    int32_t opened = -1;
    script({check([&](tbasiccontrol& w) { opened = findchild<tbasicmenu>(&w)->cursor(); }), press(pkescape)});
    // The name differs only in case from PopTest, yet the list opens where that one was left.
    EXPECT_FALSE(showlist(*sys, menu, "poptest", nullptr, "Test List", {}, choice));
    EXPECT_EQ(opened, 2);
}

// ---- colours ---------------------------------------------------------------------------

TEST(colourtable, StaticColoursFollowTheirFamiliesAndClamp) {
    const std::vector<tstaticcolour>& table = staticcolours();
    ASSERT_EQ(table.size(), 70u);
    // Packs red in the low byte and blue in bits 16..23, so Blue (0,0,205) is 0xCD0000.
    const auto rgb = [](int r, int g, int b) { return static_cast<uint32_t>(r | g << 8 | b << 16); };
    struct tcase {
        size_t index;
        const char* name;
        uint32_t colour;
    };
    const tcase cases[] = {
        {0, "White", rgb(255, 255, 255)},      {3, "Black", rgb(0, 0, 0)},
        {4, "Pastel Red", rgb(255, 100, 100)}, {9, "Maroon 3", rgb(55, 0, 0)},
        {18, "Blue", rgb(0, 0, 205)},          {40, "Pastel Orange", rgb(255, 228, 100)},
        {47, "Pink 4", rgb(128, 71, 128)},     {69, "Alternative Purple 3", rgb(78, 0, 205)},
    };
    for (const tcase& c : cases) {
        EXPECT_EQ(table[c.index].name, c.name) << c.index;
        EXPECT_EQ(table[c.index].colour, c.colour) << c.name;
    }
}

class colourhistorytest : public ::testing::Test {
protected:
    // Each test gets its own settings root, so histories do not carry across tests.
    void SetUp() override { setrootoverride(tmp.file("prog")); }
    void TearDown() override { setrootoverride(""); }
    std::string file() const { return tcolourhistory::filename(); }
    void write(const std::string& text) {
        std::string message;
        ASSERT_TRUE(savetext(file(), text, message)) << message;
    }
    std::string read() const {
        std::string text, message;
        return loadtext(file(), text, message) ? text : "<missing>";
    }
    testfolder tmp;
};

TEST_F(colourhistorytest, LinesReadAsRedGreenBlueWithTheFileRules) {
    struct tcase {
        const char* text;
        const char* expected;   // as written back
    };
    const tcase cases[] = {
        {"10,20", "010,020,000\r\n"},
        {"10", ""},
        {"300,-5,7,99\n1,2,3", "255,000,007\r\n001,002,003\r\n"},
        {"001,002,003\r\n1,2,3\r\n", "001,002,003\r\n"},
        {" 4 , 5 ,6\r\nfoo,bar\r\n", "004,005,006\r\n000,000,000\r\n"},
    };
    for (const tcase& c : cases) {
        tcolourhistory h;
        h.readtext(c.text);
        EXPECT_EQ(h.text(), c.expected) << c.text;
    }
}

TEST_F(colourhistorytest, AFileOf150LinesKeepsTheFirst100DistinctColours) {
    std::string text = "1,1,1\r\n";   // repeated below
    // Line i holds red i and blue i % 7, and all 150 lines are distinct.
    for (int32_t i = 0; i < 149; ++i) text += std::to_string(i) + ",0," + std::to_string(i % 7) + "\r\n";
    write(text);
    tcolourhistory h;
    h.load(file());
    ASSERT_EQ(h.count(), 100);
    EXPECT_EQ(h.colour(0), 0x010101u);
    EXPECT_EQ(h.colour(1), 0u);
    EXPECT_EQ(h.colour(99), static_cast<uint32_t>(98 | (98 % 7) << 16));
}

TEST_F(colourhistorytest, AddingPutsTheColourFirstWithoutGrowingAndSavesPadded) {
    tcolourhistory missing;
    missing.load(file());
    EXPECT_EQ(missing.count(), 0) << "no file is an empty history";

    // Each added colour goes first, so the file lists newest to oldest.
    EXPECT_TRUE(addtohistory(0x0000FFu));
    EXPECT_TRUE(addtohistory(0x00FF00u));
    EXPECT_TRUE(addtohistory(0x030201u));
    EXPECT_EQ(read(), "001,002,003\r\n000,255,000\r\n255,000,000\r\n");
    // Adding red again moves it to the front instead of adding a second line.
    EXPECT_TRUE(addtohistory(0x0000FFu));
    EXPECT_EQ(read(), "255,000,000\r\n001,002,003\r\n000,255,000\r\n");

    std::string full;
    for (int32_t i = 0; i < 100; ++i) full += "0,0," + std::to_string(i) + "\r\n";
    write(full);
    // 0x000007 is red 7, distinct from every blue line in the file, so it goes first and the last
    // line, blue 99, drops out.
    EXPECT_TRUE(addtohistory(0x000007u));
    tcolourhistory h;
    h.load(file());
    EXPECT_EQ(h.count(), 100);
    EXPECT_EQ(h.colour(0), 0x000007u);
    // Blue 98 is 98 << 16, 0x620000.
    EXPECT_EQ(h.colour(99), 0x620000u) << "the oldest colour falls off the end";
}

TEST_F(dialogtest, ColourListsReturnThePickedColourAndTheHistoryCanBeEdited) {
    int32_t colour = -1;
    script({press(pkdown), press(pkdown), press(pkdown), press(pkdown), press(pkdown), press(pkdown), press(pkenter)});
    ASSERT_TRUE(pickstaticcolour(*sys, colour));
    EXPECT_EQ(colour, 0x0000FF) << "the sixth entry is Red";
    // The static colour list carries no caption.
    EXPECT_EQ(seen.front(), "");

    // Added in this order, 0x405060 is listed first and 0x102030 second.
    ASSERT_TRUE(addtohistory(0x102030u));
    ASSERT_TRUE(addtohistory(0x405060u));
    script({press(pkdown), press(pkdown), press(pkenter)});
    ASSERT_TRUE(pickhistorycolour(*sys, colour));
    EXPECT_EQ(colour, 0x102030);

    // "Edit History..." closes the list, then edits the file as text.
    script({press(pkend), press(pkenter),
            check([](tbasiccontrol& w) {
                EXPECT_EQ(w.caption(), "Edit Color History");
                findchild<tbasickel>(&w)->document().selectall();
            }),
            type("9,8,7"), press(pkenter), type("1,2"), click("OK")});
    EXPECT_FALSE(pickhistorycolour(*sys, colour));
    std::string text, message;
    ASSERT_TRUE(loadtext(tcolourhistory::filename(), text, message));
    EXPECT_EQ(text, "009,008,007\r\n001,002,000\r\n");
}

TEST_F(dialogtest, ColourChooserStartsAtTheGivenColourAndRemembersTheChoice) {
    int32_t colour = 0x123456;
    script({check([](tbasiccontrol& w) {
                auto* panel = dynamic_cast<tbasicsetcolor*>(&w);
                ASSERT_NE(panel, nullptr) << "the chooser is a colour picker panel";
                EXPECT_EQ(w.caption(), "Color");
                // The chooser opens on the given colour.
                EXPECT_EQ(panel->result(), 0x123456u);
            }),
            click("Static"), press(pkdown), press(pkenter), click("OK")});
    ASSERT_TRUE(choosecolour(*sys, colour));
    EXPECT_EQ(colour, 0xFFFFFF) << "the first static colour is White";
    tcolourhistory h;
    h.load(tcolourhistory::filename());
    // Choosing a colour records it in the history file.
    ASSERT_EQ(h.count(), 1);
    EXPECT_EQ(h.colour(0), 0xFFFFFFu);

    // Cancel leaves the colour as it was.
    script({click("Cancel")});
    EXPECT_FALSE(choosecolour(*sys, colour));
    EXPECT_EQ(colour, 0xFFFFFF);
}

// ---- folders ---------------------------------------------------------------------------

TEST_F(dialogtest, CreateFolderMakesTheFolderAndAsksAgainAfterAFailure) {
    const std::string parent = tmp.path();
    std::string path;
    script({type("Reports"), press(pkenter)});
    ASSERT_TRUE(createfolder(*sys, parent, path));
    // The new folder's path comes back with a trailing slash.
    EXPECT_EQ(path, parent + "/Reports/");
    EXPECT_TRUE(fs::is_directory(parent + "/Reports"));
    EXPECT_EQ(seen.front(), "New Folder");

    // A file stands where the folder would go, and ".." names no new folder:
    // each gives the error and the question again.
    tmp.write("taken", "x");
    // Each error is closed with Enter, and the question comes back each time until Escape gives
    // up.
    script({type("taken"), press(pkenter),
            check([](tbasiccontrol& w) { EXPECT_EQ(w.caption(), "Error"); }), press(pkenter),
            type(".."), press(pkenter),
            check([](tbasiccontrol& w) {
                EXPECT_EQ(w.caption(), "Error");
                EXPECT_EQ(findchild<tbasickel>(&w)->document().text("\n"), "Failed to create folder \"..\"");
            }),
            press(pkenter), check([](tbasiccontrol& w) { EXPECT_EQ(w.caption(), "New Folder"); }),
            press(pkescape)});
    path.clear();
    // Giving up leaves path as cleared.
    EXPECT_FALSE(createfolder(*sys, parent, path));
    EXPECT_TRUE(path.empty());

    script({press(pkenter)});
    EXPECT_FALSE(createfolder(*sys, parent, path)) << "an empty name gives up";
    // No script is set for this call: an empty parent asks nothing.
    EXPECT_FALSE(createfolder(*sys, "", path)) << "no parent, no question";
}

TEST_F(dialogtest, FolderImageShowsTheDefaultAndRestoresIt) {
    const std::string folder = tmp.path() + "/";
    // An existing folder picture, which choosing the default image must delete.
    tmp.write(".wz.tea", "an old picture");
    script({check([](tbasiccontrol& w) {
                auto* box = findchild<tbasictea>(&w);
                ASSERT_NE(box, nullptr);
                EXPECT_FALSE(box->hasimage());
                EXPECT_EQ(box->emptytext, "( Default Image In Use )");
            }),
            click("Default Image..."), click("OK")});
    EXPECT_TRUE(changefolderimage(*sys, folder));
    EXPECT_FALSE(tmp.exists(".wz.tea"));
    EXPECT_EQ(seen.front(), "Change Folder Image");
}

TEST_F(dialogtest, FolderImageIsStoredAsTeaAndOneThatCannotBeStoredSaysSo) {
    const std::string folder = tmp.path() + "/";
    // A 2 x 2 PNG, one colour.
    std::string png;
    {
        tplatformpicture picture;
        picture.width = 2;
        picture.height = 2;
        picture.frames = 1;
        // Every byte 200, so all four pixels are one colour.
        picture.bgra.assign(16, 200);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(platformencodepng(picture, bytes));
        png.assign(bytes.begin(), bytes.end());
    }
    tmp.write("pic.png", png);
    const auto load = check([&](tbasiccontrol& w) {
        std::string message;
        ASSERT_TRUE(findchild<tbasictea>(&w)->loadfile(tmp.file("pic.png"), message)) << message;
    });
    script({load, click("OK")});
    EXPECT_TRUE(changefolderimage(*sys, folder));
    tstr8 stored;
    std::string message;
    ASSERT_TRUE(loadfile(tmp.file(".wz.tea"), &stored, message));
    teaheader header;
    ASSERT_TRUE(teainfo(&stored, header));
    EXPECT_EQ(header.version, 2);
    EXPECT_EQ(stored.len, 27 + 4) << "one run of four pixels";
    // The 27-byte header is followed by one 4-byte run; each of its three low bytes is 0xC8, the
    // 200 fill.
    EXPECT_EQ(stored.int4at(27), 0x04C8C8C8);

    // A folder in the picture's place: the error names the file, and the
    // answer is false.
    fs::remove(tmp.file(".wz.tea"));
    // A folder where the picture file goes makes the store fail.
    fs::create_directories(tmp.file(".wz.tea"));
    script({load, click("OK"),
            check([&](tbasiccontrol& w) {
                EXPECT_EQ(w.caption(), "Error");
                const std::string text = findchild<tbasickel>(&w)->document().text("\n");
                EXPECT_NE(text.find("Failed to store the folder image"), std::string::npos) << text;
                EXPECT_NE(text.find(".wz.tea"), std::string::npos) << text;
            }),
            press(pkenter)});
    EXPECT_FALSE(changefolderimage(*sys, folder));
    // The failed store leaves the folder in place.
    EXPECT_TRUE(fs::is_directory(tmp.file(".wz.tea")));
}

// ---- file dialogs ----------------------------------------------------------------------

TEST_F(dialogtest, BrowseSetsTheNavigatorUpByModeAndAnUnknownModeOpens) {
    struct tcase {
        const char* mode;
        const char* caption;
        int32_t style;
    };
    // Each mode gives the dialog caption, the navigator caption and a style; print opens like
    // open.
    const tcase cases[] = {
        {"open", "Open", 6},   {"print", "Open", 6},    {"save", "Save As", 7},
        {"folder", "Select Folder", 5}, {"nav", "Navigate", 3}, {"fav", "Favourites", 1},
    };
    for (const tcase& c : cases) {
        int32_t style = -1;
        std::string navcaption;
        script({check([&](tbasiccontrol& w) {
                    auto* nav = findchild<tbasicnav>(&w);
                    ASSERT_NE(nav, nullptr);
                    style = static_cast<int32_t>(nav->style());
                    navcaption = nav->caption();
                }),
                press(pkescape)});
        std::string path;
        int32_t index = 0;
        // Every case is cancelled with Escape, so browse answers false.
        EXPECT_FALSE(browse(*sys, path, index, false, "", "", c.mode, tmp.path(), "txt;*;")) << c.mode;
        EXPECT_EQ(seen.front(), c.caption) << c.mode;
        EXPECT_EQ(navcaption, c.caption) << c.mode;
        EXPECT_EQ(style, c.style) << c.mode;
    }
}

TEST_F(dialogtest, SaveDialogReturnsTheFolderAndTypedNameOnOk) {
    fs::create_directories(tmp.file("out"));
    std::string path = tmp.file("out") + "/report.png";
    script({check([](tbasiccontrol& w) {
                auto* nav = findchild<tbasicnav>(&w);
                ASSERT_NE(nav, nullptr);
                // The path's extension is left out of the typed name.
                EXPECT_EQ(nav->nametext(), "report") << "the format's extension is not typed";
            }),
            check([](tbasiccontrol&) {}), check([](tbasiccontrol&) {}),
            check([](tbasiccontrol& w) {
                auto* nav = findchild<tbasicnav>(&w);
                nav->setnametext("summary");
                // Setting result code 1 and hiding the window ends the dialog as if confirmed.
                w.resultcode = 1;
                w.setvisible(false);
            })});
    ASSERT_TRUE(saveimage(*sys, path));
    // The folder is kept and the extension is added back to the new name.
    EXPECT_EQ(path, tmp.file("out") + "/summary.png");
    EXPECT_EQ(seen.front(), "Save Image");
}

TEST_F(dialogtest, FavouritesDialogEndsWithTheChosenFavourite) {
    fs::create_directories(tmp.file("one"));
    fs::create_directories(tmp.file("two"));
    std::string message;
    ASSERT_TRUE(savetext(tbasicnav::favouritesfile(), tmp.file("one") + "/\n" + tmp.file("two") + "/\n", message));
    std::string path = "unchanged";
    script({check([this](tbasiccontrol& w) {
        tbasicmenu* list = findchild<tbasicnav>(&w)->favouriteslist();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        // Clicks the centre of row 1, the second favourite, in window points.
        const trect r = list->rowrect(1);
        const int32_t x = list->bounds().left + (r.left + r.right) / 2;
        const int32_t y = list->bounds().top + (r.top + r.bottom) / 2;
        driver.move(x, y);
        driver.press(x, y, 1);
        driver.release(x, y, 1);
    })});
    ASSERT_TRUE(choosefavourite(*sys, path));
    EXPECT_EQ(path, tmp.file("two") + "/");
    EXPECT_EQ(seen.front(), "Favourites");
}

TEST_F(dialogtest, TheArrowKeysWalkTheFavouritesAndEnterTakesOne) {
    for (const char* name : {"one", "two", "three"}) fs::create_directories(tmp.file(name));
    std::string message;
    ASSERT_TRUE(savetext(tbasicnav::favouritesfile(),
                         tmp.file("one") + "/\n" + tmp.file("two") + "/\n" + tmp.file("three") + "/\n", message));
    std::vector<int32_t> cursors;
    const auto cursor = [&](tbasiccontrol& w) { cursors.push_back(findchild<tbasicnav>(&w)->favouriteslist()->cursor()); };
    std::string path = "unchanged";
    // From 0, Down gives 1 and 2, then wraps to 0, and Up wraps back to 2, which Enter takes.
    script({press(pkdown), check(cursor), press(pkdown), check(cursor), press(pkdown), check(cursor), press(pkup),
            check(cursor), press(pkenter)});
    ASSERT_TRUE(choosefavourite(*sys, path));
    // Every step ran in the open dialog: no arrow key ended it.
    EXPECT_EQ(cursors, (std::vector<int32_t>{1, 2, 0, 2}));
    EXPECT_EQ(next, steps.size());
    EXPECT_EQ(path, tmp.file("three") + "/");
}

// ---- installation ----------------------------------------------------------------------

TEST_F(dialogtest, InstalledDialogsAnswerTheSystemTheNavigatorAndTheViewer) {
    installdialogs(*sys);

    // With confirmclose on, the close prompt must carry the Close Program link.
    sys->confirmclose = true;
    script({check([](tbasiccontrol& w) {
                int32_t index = -1;
                EXPECT_NE(linkbar(&w, "Close Program", index), nullptr);
            }),
            press(pkescape)});
    sys->closeprompt();
    EXPECT_EQ(seen.front(), "Query");
    // Escape answers the prompt no, and it is closed afterwards.
    EXPECT_FALSE(sys->promptopen());

    script({press(pkenter)});
    EXPECT_TRUE(sys->queryhook("Clear password?"));
    script({press(pkenter)});
    sys->messagehook("Task failed");
    EXPECT_EQ(seen.front(), "Error");

    // With no window to show it in, a message still reaches the user.
    driver.setvisible(false);
    const int32_t boxes = driver.errorboxes();
    sys->messagehook("Task failed");
    EXPECT_EQ(driver.errorboxes(), boxes + 1);
    driver.setvisible(true);
    pump();

    auto* viewer = base->addviewer("Log", nullptr, false, false, twrapstyle::words);
    viewer->setundo(false);
    viewer->document().insert("keep me");
    // Escape answers the delete-all query no, so the viewer keeps its text.
    script({press(pkescape)});
    viewer->command("kel.deleteall");
    EXPECT_EQ(seen.front(), "Query");
    EXPECT_EQ(viewer->document().text("\n"), "keep me");

    auto* nav = new tbasicnav(base);
    nav->setbrowser();
    nav->gofolder(tmp.path());
    // Lets 300 ms pass and pumps before the command.
    advance(300);
    pump();
    script({type("Made"), press(pkenter)});
    // The navigator's new-folder command asks through the installed New Folder dialog and makes
    // the folder.
    EXPECT_TRUE(nav->command("nav.newfolder"));
    EXPECT_EQ(seen.front(), "New Folder");
    EXPECT_TRUE(fs::is_directory(tmp.path() + "/Made"));
}
