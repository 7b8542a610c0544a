/*
 * Exercises the color-scheme actions against a temporary program folder: the scheme and frame
 * menus, the size limit on scheme files, filling the open lists, clipboard copy and paste,
 * brighten and darken, and saving to a new file. SetUp points the program root at the temporary
 * folder and replaces the message hook, the scheme question and the save dialog with lambdas that
 * record what they are given and return answer and savepath. TearDown resets each of these and
 * clears the settings store, so one test's state does not reach the next.
 */
#include "tests/system/guifixture.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/settings/schemeactions.h"
#include "fenncore/controls/settings/tbasiccolors.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/text/tlinetext.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/system/colourschemes.h"
#include "fenncore/system/framestyles.h"
#include "tests/support/testfolder.h"

#include <fstream>
#include <string>
#include <vector>

namespace {

// Unpacks a packed menu buffer into a vector of items, indexes 0 up to menucount, so tests can
// check entries by position.
std::vector<tmenuitem> items(const tstr8& menu) {
    std::vector<tmenuitem> out;
    for (int32_t i = 0; i < menucount(menu); ++i) {
        tmenuitem it;
        menuitem(menu, i, it);
        out.push_back(it);
    }
    return out;
}

} // namespace

class schemeactiontest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        setrootoverride(tmp.file("prog") + "/");
        sys->messagehook = [this](const std::string& m) { messages.push_back(m); };
        // Records "question / button" and returns answer, so a test can decline by setting answer
        // to false.
        schemequery() = [this](tbasicsystem&, const std::string& q, const std::string& ok) {
            questions.push_back(q + " / " + ok);
            return answer;
        };
        // Records the path the dialog starts from, hands back savepath, and reports a cancel when
        // savepath is empty.
        schemesavedialog() = [this](tbasicsystem&, std::string& path) {
            startedat = path;
            path = savepath;
            return !savepath.empty();
        };
    }
    void TearDown() override {
        schemeviews() = tschemeviews{};
        schemequery() = nullptr;
        schemesavedialog() = nullptr;
        guifixture::TearDown();
        setrootoverride("");
        sysvars()->clear();
    }
    testfolder tmp;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool answer = true;
    std::string savepath;
    std::string startedat;
};

TEST_F(schemeactiontest, SchemeListHoldsBuiltInsCustomSlotsAndSavedFiles) {
    tstr8 menu;
    schemelistitems(menu);
    std::vector<tmenuitem> list = items(menu);
    // A heading, Default, 179 sorted built-ins, the pasted entry, Custom, ten custom slots, the
    // Saved heading and (none) make 195 entries when no saved files exist.
    ASSERT_EQ(list.size(), 1u + 1u + 179u + 1u + 1u + 10u + 1u + 1u);
    EXPECT_TRUE(list[0].heading);
    EXPECT_EQ(list[0].caption, "Built-In");
    EXPECT_EQ(list[1].caption, "Default");
    EXPECT_EQ(list[1].command, "?Default");
    EXPECT_EQ(list[1].icon, 38);
    EXPECT_EQ(list[1].hint, "Select color scheme");
    EXPECT_EQ(list[2].caption, "Aqua Marine");   // sorted
    EXPECT_EQ(list[2].command, "?Aqua Marine");
    // Built-in captions after Default are in order when compared in lowercase.
    for (size_t i = 3; i < 181; ++i) EXPECT_LE(lowercase(list[i - 1].caption), lowercase(list[i].caption)) << i;
    EXPECT_EQ(list[181].command, "?paste_and_use");
    EXPECT_EQ(list[181].caption, "Pasted from Clipboard");
    EXPECT_EQ(list[182].caption, "Custom");
    EXPECT_EQ(list[183].caption, "Custom 1");
    EXPECT_EQ(list[192].command, "?custom9");
    EXPECT_EQ(list[193].caption, "Saved");
    EXPECT_EQ(list[194].caption, "(none)");
    EXPECT_EQ(list[194].command, "none");

    // Two .kcs files replace (none) with their names, without extension, sorted A before b
    // regardless of case. notes.txt is not listed, so the list grows to 196.
    std::ofstream(schemesfolder() + "b.kcs") << "col2";
    std::ofstream(schemesfolder() + "A.kcs") << "col2";
    std::ofstream(schemesfolder() + "notes.txt") << "col2";
    schemelistitems(menu);
    list = items(menu);
    ASSERT_EQ(list.size(), 196u);
    EXPECT_EQ(list[194].caption, "A");
    EXPECT_EQ(list[195].command, "b");

    tstr8 frames;
    framelistitems(frames);
    const std::vector<tmenuitem> styles = items(frames);
    // One entry more than the frame style names, with Default first.
    ASSERT_EQ(styles.size(), framestylenames().size() + 1);
    EXPECT_EQ(styles[0].command, "Default");
    EXPECT_EQ(styles[1].command, "Antique");
    EXPECT_EQ(styles[0].icon, 85);
    EXPECT_EQ(styles[0].hint, "Select frame");
}

TEST_F(schemeactiontest, ASchemeFileTooLargeIsRefusedWhereItIsPicked) {
    // The file holds the header plus schemefilelimit spaces, which puts it over the limit. Picking
    // it fails with one message, while a small file and a built-in "?" name pass without any
    // message.
    std::ofstream(schemesfolder() + "Huge.kcs") << "col2" << std::string(schemefilelimit, ' ');
    std::ofstream(schemesfolder() + "Fine.kcs") << "col2";
    EXPECT_FALSE(schemepickable(*sys, "Huge"));
    EXPECT_EQ(messages, std::vector<std::string>{"Color scheme file too large"});
    EXPECT_TRUE(schemepickable(*sys, "Fine"));
    EXPECT_TRUE(schemepickable(*sys, "?Default"));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(schemeactiontest, BuildFillsTheOpenListsAndTheFrameListOnlyWhenEmpty) {
    auto* schemes = new tbasicmenu(base);
    auto* frames = new tbasicmenu(base);
    // New menus get all 195 scheme entries. The frame menu is filled only when it is empty, so
    // after it is given one item a rebuild leaves that single item.
    schemeviews() = tschemeviews{schemes, frames, nullptr};
    buildschemelist();
    EXPECT_EQ(schemes->count(), 195);
    const int32_t framecount = frames->count();
    EXPECT_GT(framecount, 40);
    tstr8 one;
    additem(one, 0, "Only", true, menunoshortcut, 1, "only", "");
    finishmenu(one);
    frames->setitems(one);
    buildschemelist();
    EXPECT_EQ(frames->count(), 1);
}

TEST_F(schemeactiontest, CopyThenPasteAndUseGivesTheSameColours) {
    // Copy puts the current scheme on the clipboard as text starting "(col3". pasteuse finds that
    // text inside surrounding words, stores it under ?paste_and_use, and selects it with the same
    // entries as the source.
    sysvars()->sets("colorname", "?Royal Blue 4");
    ASSERT_TRUE(schemeaction(*sys, "copy"));
    const std::string copied = driver.clipboardtext();
    EXPECT_EQ(copied.substr(0, 5), "(col3");
    driver.setclipboardtext("Look at this one: " + copied + " -- nice, isn't it?");
    ASSERT_TRUE(schemeaction(*sys, "pasteuse"));
    EXPECT_EQ(sysvars()->gets("colorname"), "?paste_and_use");
    tscheme original;
    tscheme pasted;
    ASSERT_TRUE(findscheme("?Royal Blue 4", original));
    ASSERT_TRUE(findscheme("?paste_and_use", pasted));
    EXPECT_EQ(pasted.entry, original.entry);
    EXPECT_TRUE(messages.empty());

    // Unreadable text: "Unknown format" and nothing changes.
    const std::string kept = sysvars()->gets("?paste_and_use");
    driver.setclipboardtext("no scheme here");
    EXPECT_FALSE(schemeaction(*sys, "pasteuse"));
    EXPECT_EQ(messages, std::vector<std::string>{"Unknown format"});
    EXPECT_EQ(sysvars()->gets("?paste_and_use"), kept);
}

TEST_F(schemeactiontest, BrightenAndDarkenRewriteThePastedScheme) {
    sysvars()->sets("?paste_and_use", "col2050000250100");
    auto* editor = base->addschemeeditor("");
    // With applyonstore off the editor does not apply what it stores. schemeviews().editor is how
    // the actions reach the editor, whose colour is then checked to follow the rewrite.
    editor->applyonstore = false;
    editor->load("?paste_and_use");
    schemeviews().editor = editor;
    ASSERT_TRUE(schemeaction(*sys, "brighten"));
    tscheme s;
    ASSERT_TRUE(findscheme("?paste_and_use", s));
    EXPECT_EQ(s.entry[50], 0x6EFF01u);   // 0 -> 1, 250 -> 255, 100 -> 110
    EXPECT_EQ(editor->colour(50), 0x6EFF01u);   // the editor showing it follows
    ASSERT_TRUE(schemeaction(*sys, "darken"));
    ASSERT_TRUE(findscheme("?paste_and_use", s));
    EXPECT_EQ(s.entry[50], 0x63E601u);   // 1 -> 1, 255 -> 230 (229.5 up), 110 -> 99
}

TEST_F(schemeactiontest, PasteReplaceWritesOnlyEditableSchemes) {
    driver.setclipboardtext("(col3324C4B4A)");
    // Pasting over the selected built-in ?Red fails and writes no key. Over the custom slot
    // ?custom5 it asks first and then writes entry 50.
    sysvars()->sets("colorname", "?Red");
    EXPECT_FALSE(schemeaction(*sys, "paste"));
    EXPECT_FALSE(sysvars()->has("?Red"));

    sysvars()->sets("colorname", "?custom5");
    ASSERT_TRUE(schemeaction(*sys, "paste"));
    EXPECT_EQ(questions.back(), "Replace current color scheme with clipboard color scheme? / Replace");
    tscheme s;
    ASSERT_TRUE(findscheme("?custom5", s));
    EXPECT_EQ(s.entry[50], 0x4C4B4Au);

    // Declining the question keeps the slot.
    answer = false;
    driver.setclipboardtext("(col3320A0B0C)");
    EXPECT_FALSE(schemeaction(*sys, "paste"));
    ASSERT_TRUE(findscheme("?custom5", s));
    EXPECT_EQ(s.entry[50], 0x4C4B4Au);

    tstr8 menu;
    // The menu has seven entries, and its two flags decide which commands are enabled. With (true,
    // false), entry 2 (paste) is off and entry 1 is on; with (false, true), entries 1 and 3 are
    // off and entry 4 is on.
    schemeoptionsitems(menu, true, false);
    const std::vector<tmenuitem> options = items(menu);
    ASSERT_EQ(options.size(), 7u);
    EXPECT_EQ(options[2].command, "paste");
    EXPECT_FALSE(options[2].enabled);
    EXPECT_TRUE(options[1].enabled);
    schemeoptionsitems(menu, false, true);
    EXPECT_FALSE(items(menu)[1].enabled);
    EXPECT_FALSE(items(menu)[3].enabled);
    EXPECT_TRUE(items(menu)[4].enabled);
}

TEST_F(schemeactiontest, PasteNewSavesAFileAndUsesIt) {
    driver.setclipboardtext("(col3324C4B4A)");
    // pastenew opens the save dialog at Untitled.kcs, saves under the chosen name and makes it the
    // current scheme. The stored name is Fresh, without .kcs.
    savepath = schemesfolder() + "Fresh";
    ASSERT_TRUE(schemeaction(*sys, "pastenew"));
    EXPECT_EQ(startedat, schemesfolder() + "Untitled.kcs");
    EXPECT_EQ(sysvars()->gets("colorname"), "Fresh");
    tscheme s;
    ASSERT_TRUE(findscheme("Fresh", s));
    EXPECT_EQ(s.entry[50], 0x4C4B4Au);

    // The next dialog starts from the name used last; an unreadable
    // clipboard writes nothing.
    driver.setclipboardtext("nothing");
    savepath = schemesfolder() + "Other.kcs";
    EXPECT_FALSE(schemeaction(*sys, "pastenew"));
    EXPECT_EQ(startedat, schemesfolder() + "Fresh.kcs");
    EXPECT_EQ(messages, std::vector<std::string>{"Unknown format"});
    // The failed paste left no file under the name offered in the dialog.
    EXPECT_FALSE(tmp.exists("prog/Tarnwell Works/schemes/Other.kcs"));

    // Saving where no file can be written shows the file layer's message.
    tmp.write("blocker", "a file, not a folder");
    // blocker is a plain file, so no path beneath it can be created. The save fails and adds
    // exactly one message.
    savepath = tmp.file("blocker") + "/x.kcs";
    EXPECT_FALSE(schemeaction(*sys, "save"));
    EXPECT_EQ(messages.size(), 2u);
}
