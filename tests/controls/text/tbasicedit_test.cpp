#include "tests/system/guifixture.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/data/tstr8.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<tmenuitem> menuof(tbasicedit& edit) {
    tstr8 menu;
    std::string title;
    int32_t align = 1;
    beginmenu(menu);
    edit.buildmenu("", menu, title, align);
    finishmenu(menu);
    std::vector<tmenuitem> items(static_cast<size_t>(menucount(menu)));
    for (int32_t i = 0; i < menucount(menu); ++i) menuitem(menu, i, items[static_cast<size_t>(i)]);
    return items;
}

std::string captions(const std::vector<tmenuitem>& items) {
    std::string out;
    for (const tmenuitem& it : items) out += it.caption + (it.separator ? "|-" : "") + ";";
    return out;
}

bool enabledin(const std::vector<tmenuitem>& items, const std::string& caption) {
    for (const tmenuitem& it : items) {
        if (it.caption == caption) return it.enabled;
    }
    ADD_FAILURE() << "no item " << caption;
    return false;
}

} // namespace

// An edit box of 200 x 26 pixels at (10, 10) with the focus; another box
// below it can take the focus away.
class edittest : public guifixture {
protected:
    void SetUp() override {
        guifixture::SetUp();
        edit = base->addedit("Type here", "Edit help", true);
        ASSERT_NE(edit, nullptr);
        edit->setbounds(trect{10, 10, 209, 35});
        sys->messagehook = [this](const std::string& message) { messages.push_back(message); };
        pump();
        sys->focusto(edit);
    }
    void type(const std::string& text) {
        driver.typetext(text);
        pump();
    }
    // The key with its modifiers held, then the modifiers let go.
    void key(tplatformkey k, uint32_t modifiers = 0) {
        driver.key(k, modifiers);
        if (modifiers != 0) driver.keyup(pkshift, 0);
        pump();
    }
    void click(int32_t x, int32_t y) {
        driver.press(x, y, 1);
        pump();
        driver.release(x, y, 1);
        pump();
    }
    bool run(tbasicedit& box, const std::string& command) { return box.menuchosen("", unsetvalue, command, 0); }
    // The middle of the text area in client coordinates.
    int32_t textx(const tbasicedit& box) const { return box.bounds().left + (box.textarea().left + box.textarea().right) / 2; }
    int32_t middley(const tbasicedit& box) const { return (box.bounds().top + box.bounds().bottom) / 2; }

    tbasicedit* edit = nullptr;
    std::vector<std::string> messages;
};

TEST_F(edittest, TypingStopsAtTheMaximumLength) {
    int32_t changes = 0;
    edit->ontextchange = [&](tbasicedit&) { ++changes; };
    edit->setmaxlength(5);
    type("ab\xD0\xB6" "cdefg");
    EXPECT_EQ(edit->text(), "ab\xD0\xB6" "cd");
    EXPECT_EQ(changes, 5);
    // Pasting after is cut the same way.
    driver.setclipboardtext("xyz");
    edit->setmaxlength(6);
    run(*edit, "edit.pasteafter");
    EXPECT_EQ(edit->text(), "ab\xD0\xB6" "cdx");
    // A read-only box claims the typing and keeps its text.
    edit->setreadonly(true);
    type("q");
    key(pkbackspace);
    EXPECT_EQ(edit->text(), "ab\xD0\xB6" "cdx");
}

TEST_F(edittest, APasswordOfAThousandUtf8CharactersIsAcceptedWhole) {
    edit->setpasswordmode();
    edit->setmaxlength(1000);
    // One, two, three and four bytes: 2,500 bytes for 1,000 characters, most
    // of them outside the range key codes can carry.
    const std::string unit = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    std::string expected;
    for (int32_t chunk = 0; chunk < 10; ++chunk) {
        std::string part;
        for (int32_t i = 0; i < 25; ++i) part += unit;
        type(part);
        expected += part;
    }
    EXPECT_EQ(edit->text(), expected);
    EXPECT_EQ(charactercount(edit->text()), 1000);
    type("x");
    EXPECT_EQ(edit->text(), expected);
    // The same holds for a password pasted whole, and for one cut short.
    driver.setclipboardtext(expected + "x");
    edit->pastepassword();
    EXPECT_EQ(edit->text(), expected);
    edit->settext("");
    driver.setclipboardtext(expected.substr(0, 40));
    edit->pastepassword();
    EXPECT_EQ(edit->text(), expected.substr(0, 40));
}

TEST_F(edittest, TextTypedWithAltGrArrivesAndCtrlLettersDoNot) {
    driver.keydown(pkalt, pmctrl | pmalt);
    driver.character('@');
    driver.character(0x20AC);
    driver.keyup(pkalt, pmctrl);
    driver.character('x');
    driver.keyup(pkctrl, 0);
    pump();
    EXPECT_EQ(edit->text(), "@\xE2\x82\xAC");
}

TEST_F(edittest, CaretAndSelectionKeysEditInsideTheText) {
    type("hello");
    key(pkleft);
    key(pkleft);
    type("X");
    EXPECT_EQ(edit->text(), "helXlo");
    key(pkhome, pmshift);
    EXPECT_TRUE(edit->hasselection());
    type("Y");
    EXPECT_EQ(edit->text(), "Ylo");
    key(pkend);
    key(pkleft, pmshift);
    key(pkleft, pmshift);
    key(pkbackspace);
    EXPECT_EQ(edit->text(), "Y");
    // Delete at the end takes the last character, at the start the first.
    type("ab");
    key(pkdelete);
    EXPECT_EQ(edit->text(), "Ya");
    key(pkhome);
    key(pkdelete);
    EXPECT_EQ(edit->text(), "a");
    // ctrl with an arrow goes a word at a time.
    edit->settext("one two three");
    key(pkleft, pmctrl);
    key(pkleft, pmctrl);
    key(pkend, pmshift);
    type("!");
    EXPECT_EQ(edit->text(), "one !");
    // The pointer places the caret and a drag selects.
    edit->settext("abcdefgh");
    const int32_t left = edit->bounds().left + edit->textarea().left;
    driver.press(left + 1, middley(*edit), 1);
    pump();
    EXPECT_EQ(edit->caret(), 0u);
    driver.move(left + 200, middley(*edit));
    pump();
    driver.release(left + 200, middley(*edit), 1);
    pump();
    EXPECT_EQ(edit->selectionstart(), 0u);
    EXPECT_EQ(edit->selectionend(), 8u);
}

TEST_F(edittest, UndoRestoresTheTextBeforeEachKindOfChangeAndASecondUndoRedoes) {
    struct tcase {
        const char* name;
        std::function<void(tbasicedit&)> change;
        std::string after;
    };
    const std::vector<tcase> cases = {
        {"typing", [this](tbasicedit&) { type("de"); }, "abcde"},
        {"backspace", [this](tbasicedit&) { key(pkbackspace); }, "ab"},
        {"delete key", [this](tbasicedit&) { key(pkdelete); }, "ab"},
        {"cut", [this](tbasicedit& e) { run(e, "edit.cuttxt"); }, ""},
        {"cut by ctrl+T", [this](tbasicedit&) { key(tplatformkey('T'), pmctrl); }, ""},
        {"replace", [this](tbasicedit& e) {
             driver.setclipboardtext("\r\nxy\r\nsecond");
             run(e, "edit.paste");
         }, "xy"},
        {"paste after", [this](tbasicedit& e) {
             driver.setclipboardtext("de");
             run(e, "edit.pasteafter");
         }, "abcde"},
        {"delete all", [this](tbasicedit& e) { run(e, "edit.clear"); }, ""},
        {"upper then name case, one step", [this](tbasicedit& e) {
             run(e, "edit.upper");
             run(e, "edit.name");
         }, "Abc"},
    };
    for (const tcase& c : cases) {
        auto* box = base->addedit("", "", true);
        box->setbounds(trect{10, 50, 209, 75});
        box->settext("abc");
        pump();
        sys->focusto(box);
        c.change(*box);
        EXPECT_EQ(box->text(), c.after) << c.name;
        ASSERT_TRUE(box->canundo()) << c.name;
        key(tplatformkey('U'), pmctrl);
        EXPECT_EQ(box->text(), "abc") << c.name;
        run(*box, "edit.undo");
        EXPECT_EQ(box->text(), c.after) << c.name;
        delete box;
    }

    // Typing and deleting are two steps: the snapshot is taken when the
    // kind changes.
    sys->focusto(edit);
    type("abc");
    key(pkbackspace);
    key(pkbackspace);
    run(*edit, "edit.undo");
    EXPECT_EQ(edit->text(), "abc");
    run(*edit, "edit.undo");
    EXPECT_EQ(edit->text(), "a");
}

TEST_F(edittest, PasswordMenuEntriesFollowTheirRules) {
    edit->setpasswordmode();
    std::vector<tmenuitem> items = menuof(*edit);
    EXPECT_EQ(captions(items),
              "Undo;Cut;Copy;Replace;Paste After|-;Show Password;Clear Password|-;Upper Case;Lower Case;Name Case;"
              "Remove html brackets;Remove Spaces;Remove Tabs;Remove Binary;");
    EXPECT_FALSE(enabledin(items, "Clear Password"));
    EXPECT_FALSE(enabledin(items, "Cut"));
    EXPECT_FALSE(enabledin(items, "Copy"));
    EXPECT_FALSE(enabledin(items, "Replace"));
    EXPECT_TRUE(enabledin(items, "Show Password"));
    EXPECT_FALSE(edit->canpaste());
    EXPECT_FALSE(edit->canclearpassword());
    EXPECT_EQ(items[5].icon, 4);   // unticked

    driver.setclipboardtext("clip");
    type("pw");
    items = menuof(*edit);
    EXPECT_TRUE(enabledin(items, "Clear Password"));
    EXPECT_TRUE(enabledin(items, "Replace"));
    EXPECT_TRUE(enabledin(items, "Paste After"));
    EXPECT_TRUE(enabledin(items, "Undo"));
    EXPECT_TRUE(edit->canpaste());
    EXPECT_TRUE(edit->canclearpassword());

    // An empty text with an undo snapshot can still be cleared.
    key(pkbackspace);
    key(pkbackspace);
    ASSERT_EQ(edit->text(), "");
    EXPECT_TRUE(enabledin(menuof(*edit), "Clear Password"));

    run(*edit, "edit.showpass");
    items = menuof(*edit);
    EXPECT_EQ(items[5].icon, 5);   // ticked

    // Read-only: only copying and the password entries are left, disabled
    // but for showing.
    edit->setreadonly(true);
    items = menuof(*edit);
    EXPECT_EQ(captions(items), "Copy|-;Show Password;Clear Password;");
    EXPECT_FALSE(edit->canclearpassword());
    EXPECT_FALSE(edit->canpaste());

    // The program's password boxes keep the text tools off; an ordinary box
    // offers "Delete All" in place of the password entries.
    edit->setreadonly(false);
    edit->settexttools(false);
    EXPECT_EQ(captions(menuof(*edit)), "Undo;Cut;Copy;Replace;Paste After|-;Show Password;Clear Password;");
    auto* plain = base->addedit("", "", true);
    EXPECT_EQ(captions(menuof(*plain)).rfind("Undo;Cut;Copy;Replace;Paste After;Delete All|-;Upper Case;", 0), 0u);
}

TEST_F(edittest, ClearPasswordAsksFirstAndFlushDoesNot) {
    edit->setpasswordmode();
    std::vector<std::string> questions;
    bool answer = false;
    sys->queryhook = [&](const std::string& q) {
        questions.push_back(q);
        return answer;
    };
    type("secret");
    run(*edit, "edit.clearpass");
    EXPECT_EQ(questions, std::vector<std::string>{"Clear password?"});
    EXPECT_EQ(edit->text(), "secret");
    answer = true;
    run(*edit, "edit.clearpass");
    EXPECT_EQ(edit->text(), "");
    EXPECT_FALSE(edit->undoavailable());
    EXPECT_FALSE(edit->canclearpassword());

    type("again");
    run(*edit, "edit.flush");
    EXPECT_EQ(edit->text(), "");
    EXPECT_FALSE(edit->undoavailable());
    EXPECT_EQ(questions.size(), 2u);
    // Without a query hook the question is answered yes.
    sys->queryhook = nullptr;
    type("x");
    edit->clearpassword();
    EXPECT_EQ(edit->text(), "");
}

TEST_F(edittest, DoubleClickAndTheEyeShowAndHideThePassword) {
    edit->setpasswordmode();
    type("pw");
    int32_t reports = 0;
    edit->onshowchange = [&](tbasicedit&) { ++reports; };
    const int32_t x = textx(*edit);
    const int32_t y = middley(*edit);
    click(x, y);
    EXPECT_FALSE(edit->shown());
    advance(100);
    click(x, y);
    EXPECT_TRUE(edit->shown());
    EXPECT_EQ(reports, 1);
    advance(400);
    click(x, y);
    EXPECT_TRUE(edit->shown());   // too slow for a double click
    advance(100);
    click(x, y);
    EXPECT_FALSE(edit->shown());
    EXPECT_EQ(reports, 2);

    // One click on the eye flips it, and the pointer over the eye shows its
    // hint.
    const trect eye = edit->righticonrect();
    const int32_t ex = edit->bounds().left + (eye.left + eye.right) / 2;
    advance(400);
    driver.move(ex, y);
    pump();
    EXPECT_EQ(edit->hoverhelp, "Show / hide password");
    click(ex, y);
    EXPECT_TRUE(edit->shown());
    EXPECT_EQ(reports, 3);
    // The owner copying the state to another box does not hear of it again.
    edit->setshown(false);
    EXPECT_EQ(reports, 3);
}

TEST_F(edittest, ClipboardFailureLeavesTheTextAsItWas) {
    edit->setpasswordmode();
    run(*edit, "edit.showpass");   // a hidden password is not copied at all
    type("keep");
    driver.setclipboardtext("on the clipboard");
    driver.clipboardfails = true;
    for (const char* command : {"edit.cuttxt", "edit.copytxt", "edit.paste", "edit.pasteafter"}) {
        messages.clear();
        run(*edit, command);
        EXPECT_EQ(edit->text(), "keep") << command;
        EXPECT_EQ(messages, std::vector<std::string>{"Task failed"}) << command;
    }
    messages.clear();
    edit->pastepassword();
    EXPECT_EQ(edit->text(), "keep");
    EXPECT_EQ(messages, std::vector<std::string>{"Task failed"});
    // Nothing was taken as an undo step either.
    run(*edit, "edit.undo");
    EXPECT_EQ(edit->text(), "");
    driver.clipboardfails = false;
    EXPECT_EQ(driver.clipboardtext(), "on the clipboard");
}

// Tab moves the focus out of a password box (here back to it, the only tab
// stop) and no control character gets into a password: DEL is dropped, a
// paste holding one is refused with a message. An ordinary box types Tab
// (Shift+Tab leaves it alone) and takes such a paste.
TEST_F(edittest, APasswordTakesNoControlCharacterTypedOrPasted) {
    edit->setpasswordmode();
    type("abc");
    key(pktab);
    key(pktab, pmshift);
    driver.character(127);
    pump();
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_TRUE(edit->isfocus());

    struct tcase {
        const char* clipboard;
        const char* kept;
    };
    const tcase cases[] = {
        {"pa\tss", nullptr},
        {"pa\x7fss", nullptr},
        {"pa\x01ss", nullptr},
        {"pa\xC2\x85ss", nullptr},                                   // U+0085, a C1 control
        {"\r\nfirst line\r\nsecond line", "first line"},             // only the first line counts
        {"p\xC3\xA4ss \xE2\x82\xAC", "p\xC3\xA4ss \xE2\x82\xAC"},   // "päss €"
    };
    for (const tcase& c : cases) {
        driver.setclipboardtext(c.clipboard);
        for (const char* command : {"edit.paste", "edit.pasteafter", "pass"}) {
            edit->settext("abc");
            messages.clear();
            if (std::string(command) == "pass") {
                edit->pastepassword();
            } else {
                run(*edit, command);
            }
            const std::string expected = c.kept == nullptr ? "abc"
                                         : std::string(command) == "edit.pasteafter" ? std::string("abc") + c.kept
                                                                                     : std::string(c.kept);
            EXPECT_EQ(edit->text(), expected) << command << " " << c.clipboard;
            EXPECT_EQ(messages.size(), c.kept == nullptr ? 1u : 0u) << command << " " << c.clipboard;
        }
    }

    auto* plain = base->addedit("", "", true);
    plain->setbounds(trect{10, 50, 209, 75});
    pump();
    sys->focusto(plain);
    type("a");
    key(pktab);
    key(pktab, pmshift);
    EXPECT_EQ(plain->text(), "a\t");
    EXPECT_FALSE(plain->isfocus());   // Shift+Tab went on to the password box
    driver.setclipboardtext("x\ty");
    run(*plain, "edit.paste");
    EXPECT_EQ(plain->text(), "x\ty");
}

// A password shown as asterisks never reaches the clipboard, by keys or by
// the menu; shown with the eye it may. Ctrl+A selects the whole text in
// every box, so what is typed next replaces it.
TEST_F(edittest, AHiddenPasswordIsNeverCopiedAndCtrlASelectsAll) {
    edit->setpasswordmode();
    type("secret");
    driver.setclipboardtext("before");
    key(tplatformkey('A'), pmctrl);
    EXPECT_TRUE(edit->hasselection());
    key(tplatformkey('C'), pmctrl);
    key(tplatformkey('T'), pmctrl);
    run(*edit, "edit.copytxt");
    run(*edit, "edit.cuttxt");
    EXPECT_EQ(driver.clipboardtext(), "before");
    EXPECT_EQ(edit->text(), "secret");
    std::vector<tmenuitem> items = menuof(*edit);
    EXPECT_FALSE(enabledin(items, "Copy"));
    EXPECT_FALSE(enabledin(items, "Cut"));

    run(*edit, "edit.showpass");
    items = menuof(*edit);
    EXPECT_TRUE(enabledin(items, "Copy"));
    EXPECT_TRUE(enabledin(items, "Cut"));
    key(tplatformkey('C'), pmctrl);
    EXPECT_EQ(driver.clipboardtext(), "secret");

    for (tbasicedit* box : {edit, base->addedit("", "", true)}) {
        box->setbounds(trect{10, 50, 209, 75});
        pump();
        sys->focusto(box);
        box->settext("old text");
        key(tplatformkey('A'), pmctrl);
        type("new");
        EXPECT_EQ(box->text(), "new");
    }
}

TEST_F(edittest, CtrlDClearsAnEditBoxButIsLeftAloneByAPasswordBox) {
    type("text");
    key(tplatformkey('D'), pmctrl);
    EXPECT_EQ(edit->text(), "");

    auto* pw = base->addpassword("", "");
    pw->setbounds(trect{10, 50, 209, 75});
    pump();
    sys->focusto(pw);
    type("pw");
    EXPECT_FALSE(pw->shortcut(keycode::ctrlletter + 'D'));
    key(tplatformkey('D'), pmctrl);
    EXPECT_EQ(pw->text(), "pw");
    // Shortcuts act only on the box that has the focus.
    edit->settext("other");
    key(tplatformkey('U'), pmctrl);
    EXPECT_EQ(edit->text(), "other");
}

TEST_F(edittest, ListModeIsAReadOnlyFieldThatReportsClicks) {
    edit->settext("Documents");
    edit->setlistmode();
    int32_t clicks = 0;
    edit->onrighticon = [&](tbasicedit&) { ++clicks; };
    EXPECT_TRUE(menuof(*edit).size() == 1u && !edit->canmenu());
    click(textx(*edit), middley(*edit));
    const trect arrow = edit->righticonrect();
    click(edit->bounds().left + (arrow.left + arrow.right) / 2, middley(*edit));
    EXPECT_EQ(clicks, 2);
    type("x");
    EXPECT_EQ(edit->text(), "Documents");
}

// A hidden password paints exactly what a plain box showing as many
// asterisks paints; shown, it paints its own text.
TEST_F(edittest, AHiddenPasswordPaintsAsterisks) {
    auto* pw = base->addpassword("", "");
    pw->setbounds(trect{10, 50, 209, 75});
    auto* plain = base->addedit("", "", true);
    plain->setbounds(trect{10, 90, 209, 115});
    pw->settext("d\xC3\xA9" "f");
    plain->settext("***");
    sys->focusto(nullptr);
    advance(1000);
    pump();
    sys->paintcycle(false);
    const trect area = pw->textarea();
    auto region = [&](const tbasicedit& box) {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < box.height(); ++y) {
            for (int32_t x = area.left; x < area.left + 60; ++x) out.push_back(driver.pixel(box.bounds().left + x, box.bounds().top + y));
        }
        return out;
    };
    const std::vector<uint32_t> hidden = region(*pw);
    EXPECT_EQ(hidden, region(*plain));

    pw->setshown(true);
    pump();
    sys->paintcycle(false);
    EXPECT_NE(region(*pw), hidden);
    plain->settext("d\xC3\xA9" "f");
    pump();
    sys->paintcycle(false);
    EXPECT_EQ(region(*pw), region(*plain));
    driver.savepng(::testing::TempDir() + "tbasicedit.png");
}

// The left button places the caret where it goes down and a drag from there
// selects up to the pointer; other buttons and presses on an icon leave the
// caret where it is.
TEST_F(edittest, PressPlacesTheCaretAndADragSelects) {
    type("hello world");
    const size_t end = edit->text().size();
    const int32_t left = edit->bounds().left + edit->textarea().left;
    const int32_t right = edit->bounds().left + edit->textarea().right;
    const int32_t y = middley(*edit);

    click(left, y);
    EXPECT_EQ(edit->caret(), 0u);
    EXPECT_FALSE(edit->hasselection());

    advance(1000);
    driver.press(left, y, 1);
    pump();
    driver.move(right, y);
    pump();
    // The selection follows the pointer while the button is held.
    EXPECT_EQ(edit->selectionstart(), 0u);
    EXPECT_EQ(edit->selectionend(), end);
    driver.release(right, y, 1);
    pump();
    driver.move(left, y);
    pump();
    EXPECT_EQ(edit->selectionstart(), 0u);
    EXPECT_EQ(edit->caret(), end);

    // Shift and a press extend the selection from the caret there is.
    advance(1000);
    click(left, y);
    advance(1000);
    driver.keydown(pkshift, pmshift);
    driver.press(right, y, 1, pmshift);
    driver.release(right, y, 1, pmshift);
    driver.keyup(pkshift);
    pump();
    EXPECT_EQ(edit->selectionstart(), 0u);
    EXPECT_EQ(edit->selectionend(), end);

    advance(1000);
    click(right, y);
    advance(1000);
    driver.press(left, y, 2);
    driver.move(left + 5, y);
    driver.release(left + 5, y, 2);
    pump();
    EXPECT_EQ(edit->caret(), end);
    EXPECT_FALSE(edit->hasselection());

    edit->setpasswordmode();
    advance(1000);
    click(left, y);
    ASSERT_EQ(edit->caret(), 0u);
    const trect eye = edit->righticonrect();
    advance(1000);
    click(edit->bounds().left + (eye.left + eye.right) / 2, y);
    EXPECT_TRUE(edit->shown());
    EXPECT_EQ(edit->caret(), 0u);
}

// A hook that throws is reported and leaves the box working; a hook that
// frees the box ends the click quietly.
TEST_F(edittest, AFailingOrFreeingIconHookEndsTheClickSafely) {
    edit->settext("Documents");
    edit->setlistmode();
    const trect arrow = edit->righticonrect();
    const int32_t x = edit->bounds().left + (arrow.left + arrow.right) / 2;
    const int32_t y = middley(*edit);
    edit->onrighticon = [](tbasicedit&) { throw std::runtime_error("no list"); };
    const int64_t before = hookfailures();
    click(x, y);
    EXPECT_EQ(hookfailures(), before + 1);
    int32_t clicks = 0;
    edit->onrighticon = [&](tbasicedit&) { ++clicks; };
    advance(1000);
    click(x, y);
    EXPECT_EQ(clicks, 1);

    bool changed = false;
    edit->ontextchange = [&](tbasicedit&) { changed = true; };
    edit->onrighticon = [&](tbasicedit& box) { delete &box; };
    advance(1000);
    click(x, y);
    EXPECT_FALSE(changed);
    // What follows reaches whatever is left, not the freed box.
    driver.move(x - 20, y);
    type("x");
    EXPECT_FALSE(changed);
}
