/*
 * Tests the built-in help panel of the program, starting with how parsehelp turns guide markup
 * into text lines with one style byte each. Most tests set a guide through the static
 * tmainhelp::setdocument, then open and start the program, then read the panel back through
 * rootcontainer()->builtinhelp(). The checks cover topic jumps, the stored help.show, help.bw and
 * help.max settings, text size steps, the panel menu and the pixels the driver paints. TearDown
 * clears the guide so that no test inherits another test's guide.
 */
#include "tests/system/programfixture.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/directive.h"
#include "fenncore/windows/tmainhelp.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Some pages of filler, so that every topic can be scrolled to the top.
std::string filler(int32_t paragraphs) {
    // Each paragraph ends in a blank line, so parsehelp keeps them apart. For example, filler(2)
    // gives "Filler paragraph 0 of the guide.\n\nFiller paragraph 1 of the guide.\n\n", and 40 of
    // them push the next heading well below the first screen.
    std::string text;
    for (int32_t i = 0; i < paragraphs; ++i) text += "Filler paragraph " + std::to_string(i) + " of the guide.\n\n";
    return text;
}

// Computes the relative luminance of a 0xRRGGBB pixel, from 0 for black to 1 for white. Each
// channel is linearised first; a channel of 128 gives c ≈ 0.502, which becomes about 0.216.
double luminance(uint32_t rgb) {
    const auto channel = [](uint32_t v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

// Gives the contrast ratio (lighter + 0.05) / (darker + 0.05), which runs from 1 to 21. White on
// black gives 1.05 / 0.05 = 21.
double contrast(uint32_t a, uint32_t b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class helptest : public programfixture {
protected:
    void TearDown() override {
        // The guide is static state, so it is emptied here before the next test opens a program.
        tmainhelp::setdocument("");
        programfixture::TearDown();
    }
    // The program opened and started with the guide; the help shown.
    tmainhelp* openhelp(const std::string& guide) {
        // The guide is set before open and start, and settle(300) lets the panel appear. The cast
        // yields null if the help part is not a tmainhelp, which is why callers assert on it.
        tmainhelp::setdocument(guide);
        open();
        program->start();
        showbuiltinhelp(true);
        settle(300);
        return dynamic_cast<tmainhelp*>(program->rootcontainer()->builtinhelp());
    }
    bool helpshown() {
        tbasicscroll* root = program->rootcontainer();
        // Hiding keeps the panel in place, so the part existing is not enough; it must also be
        // visible.
        return root->haspart(tscrollpart::sidepanel) && root->sidepanel()->visible();
    }
    std::vector<tmenuitem> items(tstr8& menu) {
        // The menu is finished before menucount is read. The vector is sized from that count and
        // then filled item by item.
        finishmenu(menu);
        std::vector<tmenuitem> out(static_cast<size_t>(menucount(menu)));
        for (int32_t i = 0; i < menucount(menu); ++i) menuitem(menu, i, out[static_cast<size_t>(i)]);
        return out;
    }
};

TEST_F(helptest, MarkupJoinsParagraphsAndMarksHeadings) {
    struct tcase {
        const char* source;
        const char* text;
        std::vector<uint8_t> styles;
    };
    // Each source line maps to an output line with one style entry. A heading of one to five
    // hashes gets that count as its style, while six hashes or no space after the hash leaves a
    // plain line. Lines of a paragraph or list item join with one space. A run of blank lines
    // becomes one empty line, and leading and trailing blank lines, trailing spaces and CRs are
    // dropped.
    const tcase cases[] = {
        {"# Title\nOne line\nand its rest.\n", "Title\nOne line and its rest.", {1, 0}},
        {"##### Deep\n###### Not a heading\n#NoBlank", "Deep\n###### Not a heading #NoBlank", {5, 0}},
        {"- first item\n  goes on\n- second\nafter the list\n", "\xE2\x80\xA2 first item goes on\n\xE2\x80\xA2 second\nafter the list",
         {0, 0, 0}},
        {"1. Step one\n   goes on\n2. Step two\n12.5 is no step\n", "1. Step one goes on\n2. Step two\n12.5 is no step",
         {0, 0, 0}},
        {"\n\npara one\n\n\n\npara two\n\n", "para one\n\npara two", {0, 0, 0}},
        {"## Spaced   \r\nwindows\r\nline ends\r\n", "Spaced\nwindows line ends", {2, 0}},
    };
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.source);
        const thelpdocument doc = parsehelp(c.source);
        EXPECT_EQ(doc.text, c.text);
        EXPECT_EQ(doc.styles, c.styles);
    }
}

TEST_F(helptest, TopicsJumpToTheirHeadings) {
    // Text comes before the first heading, so the menu gets a "Start of Help" item ahead of the
    // three topics, four items in all.
    tmainhelp* help = openhelp("An opening paragraph before any heading.\n\n# First\n" + filler(40) +
                               "## Second Topic\n" + filler(40) + "### Third\nend\n");
    ASSERT_NE(help, nullptr);
    tbasickel* viewer = help->viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->caption(), "Corvane Help");
    EXPECT_EQ(viewer->editlevel(), 1);
    ASSERT_EQ(help->topics().size(), 3u);
    EXPECT_TRUE(help->links()->shownat(help->links()->findcommand("topics")));

    tstr8 menu;
    help->topicmenu(menu);
    const std::vector<tmenuitem> list = items(menu);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].caption, "Start of Help");
    // A menu value is the document offset plus 101, so 101 marks offset 0.
    EXPECT_EQ(list[0].value, 101);
    EXPECT_EQ(list[2].caption, "Second Topic");
    EXPECT_EQ(list[2].command, "help.topic");

    const ttextdoc& doc = viewer->document();
    // The loop starts at 1 because item 0 is the start of the document, not a heading line.
    for (size_t i = 1; i < list.size(); ++i) {
        SCOPED_TRACE(list[i].caption);
        const ttextpos at = doc.fromoffset(list[i].value - 101);
        EXPECT_EQ(doc.line(at.line), list[i].caption);
        EXPECT_EQ(at.column, 0);
        // Resetting to the top first makes every jump a real scroll. The expected position is
        // clamped to maxvpos because the last topic cannot reach the top of the view.
        viewer->setvpos(0);
        EXPECT_TRUE(help->menuchosen("help.viewer", list[i].value, "help.topic", 100));
        EXPECT_EQ(viewer->vpos(), std::min(doc.rowof(at) * doc.rowheight(), doc.maxvpos()));
        EXPECT_TRUE(viewer->isfocus());
    }
    // The second topic lies far down: it really scrolled there.
    help->menuchosen("help.viewer", list[2].value, "help.topic", 100);
    EXPECT_GT(viewer->vpos(), 0);
    // Choosing value 101 returns to offset 0, the top of the document.
    help->menuchosen("help.viewer", 101, "help.topic", 100);
    EXPECT_EQ(viewer->vpos(), 0);
}

TEST_F(helptest, NoStartOfHelpWhenTheFirstHeadingIsOnLineOne) {
    tmainhelp* help = openhelp("# Opening\ntext\n## Next\nmore\n");
    ASSERT_NE(help, nullptr);
    tstr8 menu;
    help->topicmenu(menu);
    const std::vector<tmenuitem> list = items(menu);
    // With the heading on line one there is no start item, and the first heading itself carries
    // value 101.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].caption, "Opening");
    EXPECT_EQ(list[0].value, 101);

    // A guide without headings hides the topics link.
    program.reset();
    // After program.reset(), openhelp sets the new guide and opens a fresh program.
    help = openhelp("just text\n");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->topics().empty());
    EXPECT_FALSE(help->links()->shownat(help->links()->findcommand("topics")));
}

TEST_F(helptest, HideStoresTheSettingAndTheHelpLinkTogglesTheHelp) {
    tmainhelp::setdocument("# Guide\ntext\n");
    open();
    program->start();
    // help.show is unset here, so the help starts hidden.
    EXPECT_FALSE(helpshown());

    // The toolbar's "sys:help" runs the directive, which turns the help over.
    EXPECT_TRUE(sys->systemcommand("sys:help"));
    settle(100);
    EXPECT_TRUE(helpshown());
    EXPECT_TRUE(sysvars()->getbdef("help.show", false));

    auto* help = dynamic_cast<tmainhelp*>(program->rootcontainer()->builtinhelp());
    ASSERT_NE(help, nullptr);
    tbasictoolbar* links = help->links();
    links->runlink(links->findcommand("closehelp"));
    settle(100);
    EXPECT_FALSE(helpshown());
    EXPECT_FALSE(sysvars()->getbdef("help.show", true));
    EXPECT_EQ(program->rootcontainer()->builtinhelp(), help) << "hiding keeps the panel";

    // Each run of the showhelp directive flips the visibility.
    directive("showhelp", "", true);
    EXPECT_TRUE(helpshown());
    directive("showhelp", "", true);
    EXPECT_FALSE(helpshown());

    // At the next start the stored setting decides.
    sysvars()->setb("help.show", true);
    program.reset();
    open();
    program->start();
    EXPECT_TRUE(helpshown());
}

TEST_F(helptest, HighContrastIsBlackOnWhiteAndReadable) {
    tmainhelp* help = openhelp("# Contrast\n" + filler(30));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->command("toggle.helpbw"));
    EXPECT_TRUE(sysvars()->getbdef("help.bw", false));
    settle(300);
    sys->paintcycle(false);

    tbasictoolbar* links = help->links();
    EXPECT_TRUE(links->markedat(links->findcommand("bw")));
    EXPECT_TRUE(links->flashingat(links->findcommand("bw")));

    // The page and the darkest ink of the text as the window shows them.
    const trect area = help->viewer()->textarea();
    const trect b = help->viewer()->bounds();
    // textarea is relative to the viewer, so its bounds are added. The bottom-left corner of the
    // text area is taken as bare page.
    const uint32_t page = driver.pixel(b.left + area.left, b.top + area.bottom);
    EXPECT_EQ(page, 0x00FFFFFFu);
    uint32_t darkest = page;
    // The whole text area is scanned for its darkest pixel by luminance, starting from the page
    // colour.
    for (int32_t y = area.top; y <= area.bottom; ++y) {
        for (int32_t x = area.left; x <= area.right; ++x) {
            const uint32_t p = driver.pixel(b.left + x, b.top + y);
            if (luminance(p) < luminance(darkest)) darkest = p;
        }
    }
    EXPECT_GE(contrast(page, darkest), 7.0);
    EXPECT_EQ(darkest, 0u);

    // Off again: the page follows the colour scheme.
    help->command("toggle.helpbw");
    settle(300);
    sys->paintcycle(false);
    EXPECT_NE(driver.pixel(b.left + area.left, b.top + area.bottom), 0x00FFFFFFu);
    EXPECT_FALSE(links->markedat(links->findcommand("bw")));
}

TEST_F(helptest, TextSizeStepsAndFullHeight) {
    tmainhelp* help = openhelp("# Sizes\n" + filler(5));
    ASSERT_NE(help, nullptr);
    tbasickel* viewer = help->viewer();
    const int32_t rows = viewer->document().rowheight();
    help->links()->runlink(help->links()->findcommand("larger"));
    help->links()->runlink(help->links()->findcommand("larger"));
    // Two "larger" steps from the starting step give step 2.
    EXPECT_EQ(viewer->textstep(), 2);
    EXPECT_GT(viewer->document().rowheight(), rows);
    // Twenty "smaller" commands overshoot, and the step stops at mintextstep.
    for (int32_t i = 0; i < 20; ++i) help->command("smaller");
    EXPECT_EQ(viewer->textstep(), tbasickel::mintextstep);
    EXPECT_LT(viewer->document().rowheight(), rows);

    // Full height: the side panel runs from the top of the window, beside
    // the title bar, instead of below it.
    tbasicscroll* root = program->rootcontainer();
    const int32_t below = root->sidepanel()->bounds().top;
    help->command("helpmax.toggle");
    settle(100);
    sys->paintcycle(false);
    EXPECT_TRUE(sysvars()->getbdef("help.max", false));
    EXPECT_LT(root->sidepanel()->bounds().top, below);
    EXPECT_LE(root->sidepanel()->bounds().top, root->titlebar()->bounds().top);
    // The title bar ends left of the panel, so the two sit side by side.
    EXPECT_LT(root->titlebar()->bounds().right, root->sidepanel()->bounds().left);
}

TEST_F(helptest, PanelMenuCarriesTheViewerItemsAndTheSettings) {
    tmainhelp* help = openhelp("# Menu\ntext\n");
    ASSERT_NE(help, nullptr);
    // help.bw is set before the menu is built so that the toggle item is built with its on-state
    // picture.
    sysvars()->setb("help.bw", true);
    tstr8 menu;
    // beginmenu opens the buffer that buildmenu fills; items() closes it with finishmenu.
    beginmenu(menu);
    std::string title;
    int32_t align = 1;
    help->buildmenu("menu", menu, title, align);
    EXPECT_EQ(title, "mainhelp.1");
    std::vector<std::string> captions;
    int32_t bwpicture = 0;
    for (const tmenuitem& item : items(menu)) {
        captions.push_back(item.caption);
        if (item.command == "toggle.helpbw") bwpicture = item.icon;
    }
    EXPECT_EQ(captions.front(), "Edit Options");
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Edit"), 0);
    EXPECT_NE(std::find(captions.begin(), captions.end(), "Copy All"), captions.end());
    EXPECT_EQ(std::count(captions.begin(), captions.end(), "Paste"), 0) << "the help is read-only";
    EXPECT_EQ(captions.back(), "Hide Help");
    EXPECT_EQ(bwpicture, 61);
    // An unknown command is reported as not handled.
    EXPECT_FALSE(help->command("no.such.command"));
}
