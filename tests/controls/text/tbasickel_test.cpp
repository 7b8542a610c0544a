#include "tests/system/guifixture.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/bars/tbasicscrollbar.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/tvirtualinfo.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

uint32_t pixelof(uint32_t colour) { return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF); }

std::string logof(int32_t lines) {
    std::string text;
    for (int32_t i = 0; i < lines; ++i) text += "Encrypted: file" + std::to_string(i) + ".txt\r\n";
    return text;
}

class kel : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        guisettings().autoscroll = false;
    }

    // A viewer of 300 x 200 at (10, 10) of the base window holding `text`.
    tbasickel* makeviewer(const std::string& text, int32_t level = 1) {
        auto* v = new tbasickel(base);
        v->setbounds(trect{10, 10, 309, 209});
        v->seteditlevel(level);
        setcontent(*v, text);
        sys->paintcycle(false);
        return v;
    }
    static void setcontent(tbasickel& v, const std::string& text) {
        tstr8 buffer;
        buffer.settext(text);
        v.setcontent(&buffer);
    }
    // The window point of a document position's row, a little into it.
    void pointat(const tbasickel& v, ttextpos pos, int32_t& x, int32_t& y) const {
        v.document().pointof(pos, x, y);
        x += v.bounds().left + v.textarea().left - v.document().hpos();
        y += v.bounds().top + v.textarea().top - v.document().vpos() + v.document().rowheight() / 2;
    }
    void click(int32_t x, int32_t y, int32_t button = 1, uint32_t modifiers = 0) {
        driver.press(x, y, button, modifiers);
        driver.release(x, y, button, modifiers);
        advance(50);
        pump();
    }
    void keys(tplatformkey k, uint32_t modifiers = 0) {
        driver.key(k, modifiers);
        advance(50);
        pump();
    }
    // Captions of the viewer's popup menu, disabled ones marked with "-".
    static std::vector<std::string> menuof(tbasickel& v) {
        tstr8 menu;
        beginmenu(menu);
        std::string title;
        int32_t align = 1;
        v.buildmenu("kel.1", menu, title, align);
        finishmenu(menu);
        std::vector<std::string> out;
        for (int32_t i = 0; i < menucount(menu); ++i) {
            tmenuitem item;
            menuitem(menu, i, item);
            out.push_back((item.enabled || item.heading ? "" : "-") + item.caption);
        }
        return out;
    }
};

} // namespace

TEST_F(kel, NewContentShowsFromTheTopWithNothingSelectedAndReplacesTheOld) {
    tbasickel* v = makeviewer(logof(200));
    const ttextdoc& doc = v->document();
    EXPECT_EQ(doc.linecount(), 201);
    EXPECT_GT(doc.rowheight(), 1);
    // The bar covers the whole text less one view.
    EXPECT_EQ(v->verticalbar()->maximum(), doc.maxvpos());
    EXPECT_EQ(doc.maxvpos(), doc.contentheight() - doc.viewheight());
    EXPECT_TRUE(v->verticalbar()->enabled());
    EXPECT_FALSE(v->horizontalbar()->visible());

    v->setvpos(500);
    v->document().selectall();
    setcontent(*v, "Decrypted: one.txt\r\nDecrypted: two.txt");
    EXPECT_EQ(v->vpos(), 0);
    EXPECT_FALSE(doc.hasselection());
    EXPECT_EQ(doc.linecount(), 2);
    EXPECT_EQ(v->verticalbar()->maximum(), 0);
    EXPECT_FALSE(v->verticalbar()->enabled());
    tstr8 out;
    ASSERT_TRUE(v->getcontent(out, "txt"));
    EXPECT_EQ(out.astext(), "Decrypted: one.txt\r\nDecrypted: two.txt");
    EXPECT_FALSE(v->getcontent(out, "kel"));
    EXPECT_EQ(out.len, 0);
    v->setcontent(nullptr);
    EXPECT_TRUE(doc.isempty());

    // The factory of the control base makes one as the panels do.
    tstr8 log;
    log.settext("Encrypted: a.txt\r\n");
    tbasickel* made = base->addviewer("Log", &log, true, true, twrapstyle::words);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->help, "Log");
    EXPECT_TRUE(made->fill);
    EXPECT_TRUE(made->shadedpage());
    EXPECT_EQ(made->document().wrapstyle(), twrapstyle::words);
    EXPECT_EQ(made->document().line(0), "Encrypted: a.txt");
}

TEST_F(kel, WheelAndBarsScrollTheSameText) {
    tbasickel* v = makeviewer(logof(200));
    const int32_t row = v->document().rowheight();
    click(100, 100);   // the focus goes to the viewer
    driver.wheel(-120);
    pump();
    EXPECT_EQ(v->vpos(), 3 * row);
    EXPECT_EQ(v->verticalbar()->position(), 3 * row);
    driver.wheel(240);
    pump();
    EXPECT_EQ(v->vpos(), 0);

    v->verticalbar()->setposition(10 * row);
    EXPECT_EQ(v->vpos(), 10 * row);
    // The read-only viewer scrolls with the keys it has no cursor for.
    keys(pkpagedown);
    EXPECT_GT(v->vpos(), 10 * row);
    keys(pkend);
    EXPECT_EQ(v->vpos(), v->document().maxvpos());
    keys(pkhome);
    EXPECT_EQ(v->vpos(), 0);

    // Counting rows instead of pixels, the bar moves a row a step.
    v->pixelscrolling = false;
    v->sync();
    EXPECT_EQ(v->verticalbar()->maximum(), (v->document().maxvpos() + row - 1) / row);
    v->verticalbar()->setposition(5);
    EXPECT_EQ(v->vpos(), 5 * row);
    v->pixelscrolling = true;
    v->sync();

    // The painted rows follow the position: the row at the top of the view
    // is the one the position names.
    v->setvpos(50 * row);
    sys->paintcycle(false);
    const ttextrow top = v->document().row(v->vpos() / row);
    EXPECT_EQ(top.line, 50);
}

TEST_F(kel, ALongLineGetsTheHorizontalBarOnlyWithoutWrapping) {
    tbasickel* v = makeviewer("short\r\n" + std::string(200, 'x'));
    v->setwrapstyle(twrapstyle::none);
    EXPECT_TRUE(v->horizontalbar()->visible());
    EXPECT_GT(v->horizontalbar()->maximum(), 0);
    v->horizontalbar()->setposition(40);
    EXPECT_EQ(v->document().hpos(), 40);
    v->setwrapstyle(twrapstyle::words);
    EXPECT_FALSE(v->horizontalbar()->visible());
    EXPECT_GT(v->document().rowcount(), 2);
}

TEST_F(kel, TheVerticalBarShowsOnlyWhileTheTextOverflowsAndOtherwiseLeavesItsRoomToTheText) {
    std::string paragraph;
    for (int32_t i = 0; i < 120; ++i) paragraph += "word" + std::to_string(i) + " ";
    struct tcase {
        const char* name;
        std::string text;
        bool bar;
    };
    const tcase cases[] = {
        {"a one-line message", "Close program?", false},
        {"a long log", logof(200), true},
        {"one line wrapping past the view", paragraph, true},
        {"empty", "", false},
    };
    // Wrapping at words, as the message dialogs show their text.
    tbasickel* v = makeviewer("");
    v->setwrapstyle(twrapstyle::words);
    for (const tcase& c : cases) {
        SCOPED_TRACE(c.name);
        setcontent(*v, c.text);
        sys->paintcycle(false);
        const tbasicscrollbar* bar = v->verticalbar();
        EXPECT_EQ(bar->visible(), c.bar);
        EXPECT_EQ(v->document().maxvpos() > 0, c.bar) << "the bar shows exactly when there is something to scroll";
        const trect b = bar->bounds();
        const int32_t barleft = b.left - v->bounds().left;
        if (c.bar) {
            EXPECT_LT(v->textarea().right, barleft);
            EXPECT_EQ(bar->maximum(), v->document().maxvpos());
        } else {
            // The text runs where the bar would be, and no bar is painted.
            EXPECT_GT(v->textarea().right, barleft);
            EXPECT_EQ(driver.pixel((b.left + b.right) / 2, (b.top + b.bottom) / 2), pixelof(v->paintinfo().background));
        }
    }
}

TEST_F(kel, PointerSelectsCharactersWordsAndExtendsWithShift) {
    tbasickel* v = makeviewer("Encrypted: alpha.txt\r\nEncrypted: beta.txt\r\nDecrypted: gamma.txt");
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pointat(*v, ttextpos{0, 11}, x0, y0);
    pointat(*v, ttextpos{1, 10}, x1, y1);
    driver.press(x0, y0, 1);
    pump();
    driver.move(x1, y1);
    pump();
    driver.release(x1, y1, 1);
    pump();
    EXPECT_EQ(v->document().selectedtext(), "alpha.txt\r\nEncrypted:");

    // Shift and a click move only the selection's end.
    advance(1000);
    int32_t x2 = 0, y2 = 0;
    pointat(*v, ttextpos{2, 9}, x2, y2);
    driver.keydown(pkshift, pmshift);
    click(x2, y2, 1, pmshift);
    driver.keyup(pkshift);
    pump();
    EXPECT_EQ(v->document().anchor(), (ttextpos{0, 11}));
    EXPECT_EQ(v->document().cursor(), (ttextpos{2, 9}));

    // A double click takes the word.
    advance(1000);
    pointat(*v, ttextpos{2, 13}, x2, y2);
    click(x2, y2);
    click(x2, y2);
    EXPECT_EQ(v->document().selectedtext(), "gamma");

    // The selected row is painted in the selection colours, the rest on
    // the page.
    sys->paintcycle(false);
    int32_t sx = 0, sy = 0;
    pointat(*v, ttextpos{2, 11}, sx, sy);
    EXPECT_EQ(driver.pixel(sx, sy - v->document().rowheight() / 2), pixelof(standardset().highlight));
    int32_t px = 0, py = 0;
    pointat(*v, ttextpos{1, 0}, px, py);
    EXPECT_EQ(driver.pixel(v->bounds().right - 30, py), pixelof(standardset().background));
}

TEST_F(kel, KeysSelectInTheViewerAndTypingIsIgnored) {
    tbasickel* v = makeviewer("first\r\nsecond\r\nthird");
    click(v->bounds().left + 5, v->bounds().top + 5);   // the start of the text
    driver.typetext("xyz");
    keys(pkbackspace);
    keys(pkdelete);
    keys(pkenter);
    EXPECT_EQ(v->document().text(), "first\r\nsecond\r\nthird");
    keys(pkdown, pmshift);
    keys(pkend, pmshift);
    EXPECT_EQ(v->document().selectedtext(), "first\r\nsecond");
    // Shortcuts stay with other controls: the viewer takes none.
    EXPECT_FALSE(v->shortcut(keycode::ctrlletter + 'A'));
}

TEST_F(kel, MenuOffersWhatTheLevelAllowsAndCopiesToTheClipboard) {
    tbasickel* v = makeviewer("alpha\r\nbeta");
    v->setfontmode(2, 2);
    v->setundo(false);
    v->enhancedcopyitems = false;
    EXPECT_EQ(menuof(*v), (std::vector<std::string>{"Edit", "-Copy", "-Copy as Plain Text", "Copy All", "Select All"}));

    // A right click opens it; the chosen item runs.
    std::string shown;
    sys->menushower = [&](tbasiccontrol&, const std::string& title, int32_t&, std::string& command, int32_t&) {
        shown = title;
        command = "kel.copyallmulti";
        return true;
    };
    click(100, 100, 3);
    EXPECT_EQ(shown, "kel.1");
    EXPECT_EQ(driver.clipboardtext(), "alpha\nbeta");

    v->document().select(ttextpos{0, 2}, ttextpos{1, 2});
    EXPECT_EQ(menuof(*v)[1], "Copy");
    EXPECT_TRUE(v->command("kel.copytxt"));
    EXPECT_EQ(driver.clipboardtext(), "pha\nbe");
    // A stray byte reaches the clipboard as the character it shows as.
    setcontent(*v, "caf\xE9");
    EXPECT_TRUE(v->command("kel.copyalltxt"));
    EXPECT_EQ(driver.clipboardtext(), "caf\xC3\xA9");
    EXPECT_TRUE(v->command("kel.selectall"));
    EXPECT_EQ(v->document().selectedtext(), "caf\xE9");
    EXPECT_FALSE(v->command("kel.unknown"));
    // Read-only: cut, paste and delete change nothing.
    driver.setclipboardtext("pasted");
    for (const char* c : {"kel.cutmulti", "kel.paste", "kel.pastereplace", "kel.deleteall", "kel.uppercase"}) {
        v->command(c);
    }
    EXPECT_EQ(v->document().text(), "caf\xE9");
    EXPECT_EQ(driver.clipboardtext(), "pasted");

    // The editable level with undo and a kept text shows its full menu.
    v->seteditlevel(0);
    v->setundo(true);
    tstr8 original;
    original.settext("original");
    v->keeporiginal(&original, true);
    v->document().setcursor(v->document().start(), false);
    EXPECT_EQ(menuof(*v), (std::vector<std::string>{"Edit", "Revert...", "-Redo", "-Undo", "-Cut", "-Copy",
                                                   "-Copy as Plain Text", "Copy All", "Paste", "Replace All",
                                                   "Select All", "Delete All", "Adjust", "-Upper Case",
                                                   "-Lower Case"}));
}

TEST_F(kel, TheEditorTypesPastesUndoesAndReverts) {
    tbasickel* v = makeviewer("one", 0);
    click(v->bounds().right - 40, v->bounds().top + 8);   // after "one"
    driver.typetext("\xC3\xA9");   // one character beyond Latin-1's reach too
    driver.typetext("\xE2\x82\xAC");
    pump();
    EXPECT_EQ(v->document().text(), "one\xC3\xA9\xE2\x82\xAC");
    keys(pkbackspace);
    keys(pkbackspace);
    driver.typetext("s");
    keys(pkenter);
    driver.typetext("two");
    pump();
    EXPECT_EQ(v->document().text("|"), "ones|two");
    keys(pkleft);
    keys(pkbackspace);
    keys(pkhome);
    keys(pkdelete);
    EXPECT_EQ(v->document().text("|"), "ones|o");
    keys(pkup);
    keys(pkend);
    EXPECT_EQ(v->document().cursor(), (ttextpos{0, 4}));

    // Paste through the keys, as the desktop does.
    driver.setclipboardtext("A\nB");
    std::string told;
    v->onpaste = [&](tbasickel&, const std::string& command) { told = command; };
    keys(tplatformkey('V'), pmctrl);
    EXPECT_EQ(v->document().text("|"), "onesA|B|o");
    EXPECT_EQ(told, "kel.paste");
    keys(tplatformkey('Z'), pmctrl);
    EXPECT_EQ(v->document().text("|"), "ones|o");
    EXPECT_TRUE(v->command("kel.redo"));
    EXPECT_EQ(v->document().text("|"), "onesA|B|o");

    // Delete all asks first only when nothing could bring the text back.
    int32_t asked = 0;
    v->onquery = [&](tbasickel&, const std::string& question, const std::string&) {
        ++asked;
        EXPECT_EQ(question, "Delete all?");
        return false;
    };
    v->setundo(false);
    v->command("kel.deleteall");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(v->document().isempty());
    v->onquery = nullptr;
    v->command("kel.deleteall");
    EXPECT_TRUE(v->document().isempty());

    tstr8 original;
    original.settext("first draft");
    v->keeporiginal(&original, true);
    v->command("kel.revert");
    EXPECT_EQ(v->document().text(), "first draft");
    EXPECT_TRUE(v->haskepttext());
}

// A question that fails is answered no and reported; a paste hook that
// frees the viewer ends the command there.
TEST_F(kel, FailingQuestionsSayNoAndAPasteHookMayCloseTheViewer) {
    tbasickel* v = makeviewer("keep me", 0);
    v->setundo(false);
    v->onquery = [](tbasickel&, const std::string&, const std::string&) -> bool { throw std::runtime_error("no dialog"); };
    const int64_t before = hookfailures();
    EXPECT_TRUE(v->command("kel.deleteall"));
    EXPECT_EQ(hookfailures(), before + 1);
    EXPECT_EQ(v->document().text(), "keep me");

    driver.setclipboardtext("pasted");
    bool freed = false;
    v->onpaste = [&freed](tbasickel& viewer, const std::string&) {
        delete &viewer;
        freed = true;
    };
    EXPECT_TRUE(v->command("kel.paste"));
    EXPECT_TRUE(freed);
    pump();
}

TEST_F(kel, OnlyVisibleRowsArePaintedForALongLog) {
    tbasickel* v = makeviewer(logof(100000));
    EXPECT_EQ(v->document().linecount(), 100001);
    v->setvpos(v->document().maxvpos());
    sys->refreshall();
    sys->paintcycle(false);
    // The last log line sits at the bottom of the view: its row is inked.
    const int32_t row = v->document().rowheight();
    const int32_t lastrow = v->document().rowcount() - 2;   // the line after the final line end is empty
    const int32_t y = v->bounds().top + v->textarea().top + lastrow * row - v->vpos() + row / 2;
    bool inked = false;
    for (int32_t x = v->bounds().left + v->textarea().left; x < v->bounds().left + 120; ++x) {
        if (driver.pixel(x, y) != pixelof(standardset().background)) inked = true;
    }
    EXPECT_TRUE(inked);
}
