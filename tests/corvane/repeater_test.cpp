#include "corvane/trepeater.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/bars/tbasicstatus.h"
#include "fenncore/controls/bars/tbasictitle.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/data/textformat.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/drives.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/platformshell.h"
#include "fenncore/platform/platformsignals.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/tstatuswindow.h"
#include "tests/support/testfolder.h"
#include "tests/system/loopfixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes that do not compress, so a file of this size takes the cipher
// through enough blocks to report its progress (and see a cancel).
std::string noise(size_t size, uint32_t seed) {
    std::string out(size, '\0');
    for (char& c : out) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return out;
}

void writefile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

// The program window on the null driver, with the program's folder and its
// settings moved into a temporary folder. Files to work on live in "work"
// inside it.
class repeatertest : public loopfixture {
protected:
    void SetUp() override {
        loopfixture::SetUp();
        setrootoverride(home.path());
        sysvars()->clear();
        prgvars()->clear();
        setplatformdriver(&driver);
        driver.setscreen(tplatformrect{0, 0, 1920, 1080}, tplatformrect{0, 0, 1920, 1040});
        ASSERT_EQ(mkdir(home.file("work").c_str(), 0755), 0);
        work = home.file("work") + "/";
    }
    void TearDown() override {
        rep.reset();
        setplatformdriver(nullptr);
        setrootoverride("");
        setsettingsreadonly(false);
        platformclearendsignal();
        prgvars()->clear();
        loopfixture::TearDown();
    }

    // Builds the window, shows it and opens `folder` (none: the work folder).
    void open(const std::string& folder = "") {
        rep = std::make_unique<trepeater>(750, 1100, &driver);
        sys = rep->system();
        ASSERT_NE(sys, nullptr);
        sys->messagehook = [this](const std::string& text) { messages.push_back(text); };
        // The second entry of a new password: what `again` holds, or when it
        // is empty the password as typed in the box.
        rep->confirmhook = [this](std::string& answer) {
            ++confirms;
            answer = again.empty() ? rep->currentpassbox()->text() : again;
            return !cancelconfirm;
        };
        driver.setvisible(true);
        sys->paintcycle(false);
        rep->openfile(folder.empty() ? work : folder);
        settle();
    }
    // Time passes: the navigator lists, the tick refreshes the status.
    void settle(int32_t passes = 4) {
        for (int32_t i = 0; i < passes; ++i) {
            fakeloop::tick += 300;
            pump();
        }
    }
    void pump() {
        while (driver.pending() > 0) pumpmessages();
        sys->timerpass();
    }
    void click(int32_t x, int32_t y) {
        driver.press(x, y, 1);
        driver.release(x, y, 1);
        pump();
        // Far enough apart that two clicks never make a double click.
        fakeloop::tick += 400;
    }
    void clickon(const tbasiccontrol& c, const trect& local) {
        click(c.bounds().left + (local.left + local.right) / 2, c.bounds().top + (local.top + local.bottom) / 2);
    }
    void clicklink(const std::string& command) {
        tbasictoolbar* bar = rep->toolbar();
        ASSERT_NE(bar, nullptr);
        const trect r = bar->linkrect(bar->findcommand(command));
        ASSERT_FALSE(r.isempty()) << command;
        clickon(*bar, r);
    }
    int32_t rowof(const std::string& name) {
        tnavinfo info;
        tbasicnav* n = rep->currentnav();
        for (int32_t i = 0; n != nullptr && i < n->total(); ++i)
            if (n->iteminfo(i, false, info) && info.entry.name == name) return i;
        return -1;
    }
    // A click on a row of the current navigator, with Shift to extend or
    // Ctrl to pick.
    void clickrow(const std::string& name, bool shift = false, bool ctrl = false) {
        tbasicmenu* list = rep->currentnav()->filelist();
        const int32_t row = rowof(name);
        ASSERT_GE(row, 0) << name;
        if (shift) driver.keydown(pkshift, pmshift);
        if (ctrl) driver.keydown(pkctrl, pmctrl);
        clickon(*list, list->rowrect(row));
        if (shift || ctrl) driver.keyup(shift ? pkshift : pkctrl);
        pump();
    }
    // Tab (or Shift+Tab) and the control that has the focus after it.
    const tbasiccontrol* tab(bool back = false) {
        driver.key(pktab, back ? uint32_t{pmshift} : 0u);
        if (back) driver.keyup(pkshift);
        pump();
        return sys->focuscontrol();
    }
    void typepassword(const std::string& text) {
        tbasicedit* box = rep->currentpassbox();
        clickon(*box, box->textarea());
        driver.typetext(text);
        pump();
    }
    void selectrows(const std::string& first, int32_t count) {
        rep->currentnav()->filelist()->select(rowof(first), count);
    }
    // The usual set-up of a job: `count` files of noise (a.txt, b.txt, ...)
    // in the work folder, the program open on it with a password typed and
    // all of them selected.
    void readyjob(int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            home.write(std::string("work/") + static_cast<char>('a' + i) + ".txt", noise(20000, static_cast<uint32_t>(i + 1)));
        open();
        rep->currentpassbox()->settext("password");
        selectrows("a.txt", count);
    }
    std::string logtext() {
        tstr8 text;
        rep->currentlog()->getcontent(text, "txt");
        std::string out;
        for (char c : text.astext())
            if (c != '\r') out += c;
        return out;
    }
    std::string cell(int32_t i) { return rep->statusbar()->celltext(i); }
    // Runs `step` after each program tick, also the ticks inside a job.
    void aftertick(std::function<void(tbasicsystem&)> step) {
        std::function<void(tbasicsystem&)> programtick = sys->tickhook;
        sys->tickhook = [programtick, step](tbasicsystem& s) {
            programtick(s);
            step(s);
        };
    }

    testfolder home;
    std::string work;
    tnulldriver driver;
    std::unique_ptr<trepeater> rep;
    tbasicsystem* sys = nullptr;
    std::vector<std::string> messages;
    int32_t confirms = 0;
    std::string again;
    bool cancelconfirm = false;
};

TEST_F(repeatertest, StatusAndLinksFollowThePasswordAndTheSelection) {
    home.write("work/a.txt", std::string(600, 'a'));
    home.write("work/b.txt", std::string(500, 'b'));
    ASSERT_EQ(mkdir(home.file("work/sub").c_str(), 0755), 0);
    open();
    EXPECT_EQ(driver.caption(), "Corvane - work");
    tbasictoolbar* bar = rep->toolbar();

    typepassword("ab");
    clickrow("a.txt");
    rep->refreshstatusfull();
    EXPECT_EQ(rep->passwordtitle()->caption(), "Password 2c");
    EXPECT_FALSE(bar->enabledat(bar->findcommand("encrypt")));
    EXPECT_FALSE(bar->enabledat(bar->findcommand("decrypt")));
    EXPECT_EQ(cell(0), "State: Not encrypted");
    EXPECT_EQ(cell(1), "Size: 600 B");

    typepassword("c");
    rep->refreshstatusfull();
    EXPECT_EQ(rep->passwordtitle()->caption(), "Password 3c");
    EXPECT_TRUE(bar->enabledat(bar->findcommand("encrypt")));
    EXPECT_TRUE(bar->enabledat(bar->findcommand("decrypt")));

    clickrow("sub");
    rep->refreshstatusfull();
    EXPECT_EQ(cell(0), "State: N/A");
    EXPECT_EQ(cell(1), "Size: N/A");

    clickrow("a.txt");
    clickrow("b.txt", true);
    rep->refreshstatusfull();
    EXPECT_EQ(cell(1), "Size: 1.10 KB");
    EXPECT_EQ(cell(2), "Selected: 2");
    EXPECT_EQ(cell(3), "Compress");
    EXPECT_EQ(cell(4), "480 bit");
    EXPECT_EQ(cell(5), "50 Mb");
    EXPECT_EQ(cell(6), "Ready");

    // At "Nominal" a password past 62 bytes is told how much of it counts;
    // "Variable" grows the key with the password and takes it all in.
    const std::string& hint = rep->currentpassbox()->help;
    EXPECT_EQ(hint.find("Only the first"), std::string::npos);
    typepassword(std::string(60, 'x'));
    rep->refreshstatusfull();
    EXPECT_NE(hint.find("Only the first 62 bytes of this password count at strength \"Nominal\""), std::string::npos)
        << hint;
    rep->dispatch(nullptr, "power.-1");
    rep->refreshstatusfull();
    EXPECT_EQ(hint.find("Only the first"), std::string::npos) << hint;
}

// The links follow a change of state as it happens, not on the status
// line's next refresh: a password typed long enough or too short, a
// selection made, a link shown from the settings menu.
TEST_F(repeatertest, LinksFollowAChangeOfStateAtOnce) {
    home.write("work/a.txt", "alpha");
    open();
    tbasictoolbar* bar = rep->toolbar();
    const int32_t encrypt = bar->findcommand("encrypt");
    const int32_t decrypt = bar->findcommand("decrypt");
    rep->currentpassbox()->settext("abc");
    EXPECT_FALSE(bar->enabledat(encrypt));
    selectrows("a.txt", 1);
    // A tick with no time passed: the status line is not due.
    pump();
    EXPECT_TRUE(bar->enabledat(encrypt));
    EXPECT_TRUE(bar->enabledat(decrypt));
    rep->currentpassbox()->settext("ab");
    EXPECT_FALSE(bar->enabledat(encrypt));
    EXPECT_FALSE(bar->enabledat(decrypt));
    EXPECT_EQ(bar->enabledat(bar->findcommand("nav.prev")), rep->currentnav()->hasprev());

    const int32_t selectall = bar->findcommand("nav.selectall");
    EXPECT_FALSE(bar->shownat(selectall));
    rep->dispatch(nullptr, "toggle.selectall");
    EXPECT_TRUE(bar->shownat(selectall));
}

// On Top is one command: the program's link and the framework's name flip
// the same setting, the window follows, and the link is marked and blinks
// while it is on.
TEST_F(repeatertest, OnTopIsOneCommandUnderBothNames) {
    open();
    tbasictoolbar* bar = rep->toolbar();
    const int32_t ontop = bar->findcommand("ontop");
    EXPECT_FALSE(bar->shownat(ontop));
    rep->dispatch(nullptr, "toggle.ontop");
    EXPECT_TRUE(bar->shownat(ontop));
    settle();
    clicklink("ontop");
    EXPECT_TRUE(sysvars()->getbdef("ontop", false));
    EXPECT_TRUE(driver.stayontop());
    EXPECT_TRUE(bar->markedat(ontop));
    EXPECT_TRUE(bar->flashingat(ontop));
    EXPECT_TRUE(rep->dispatch(nullptr, "sys:ontop"));
    EXPECT_FALSE(sysvars()->getbdef("ontop", false));
    EXPECT_FALSE(driver.stayontop());
    EXPECT_FALSE(bar->markedat(ontop));
    EXPECT_FALSE(bar->flashingat(ontop));
    EXPECT_TRUE(messages.empty());
}

TEST_F(repeatertest, CommandsClampTheirNumbers) {
    open();
    struct tcase {
        const char* command;
        int32_t power;
        int32_t size;
    };
    const tcase cases[] = {{"power.9", 5, 5}, {"power.-5", -1, 5}, {"POWER.2", 2, 5},
                           {"setsize.12", 2, 7}, {"setsize.-3", 2, 0}, {"setsize.x", 2, 0}};
    for (const tcase& c : cases) {
        EXPECT_TRUE(rep->dispatch(nullptr, c.command));
        EXPECT_EQ(rep->powerof(0), c.power) << c.command;
        EXPECT_EQ(rep->sizelimitof(0), c.size) << c.command;
    }
    // The other panels keep their own choices.
    EXPECT_EQ(rep->powerof(1), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(repeatertest, MenusAndPasswordBoxesRunTheirCommands) {
    open();
    rep->currentpassbox()->settext("twelve chars");
    std::vector<std::string> titles;
    std::string choice;
    sys->menushower = [&](tbasiccontrol&, const std::string& title, int32_t&, std::string& command, int32_t& code) {
        titles.push_back(title);
        command = choice;
        code = 100;
        return true;
    };
    choice = "power.-1";
    clicklink("power");
    choice = "setsize.2";
    clicklink("settings");
    EXPECT_EQ(titles, (std::vector<std::string>{"program.power", "program.settings"}));
    EXPECT_EQ(rep->powerof(0), -1);
    EXPECT_EQ(rep->sizelimitof(0), 2);
    rep->refreshstatusfull();
    EXPECT_EQ(rep->toolbar()->captionat(rep->toolbar()->findcommand("power")), "Variable");
    EXPECT_EQ(cell(4), "240 bit");
    EXPECT_EQ(cell(5), "10 Mb");

    tstr8 menu;
    rep->buildmenu("power", menu);
    finishmenu(menu);
    // The heading, the six classic levels and "Modern" last.
    EXPECT_EQ(menucount(menu), 8);
    tmenuitem item;
    ASSERT_TRUE(menuitem(menu, 7, item));
    EXPECT_EQ(item.caption, "Modern - Argon2id, authenticated");
    EXPECT_EQ(item.command, "power.5");
    ASSERT_TRUE(menuitem(menu, 1, item));
    EXPECT_EQ(item.caption, "Variable - 240 bit key");
    EXPECT_EQ(item.icon, 61);
    EXPECT_EQ(item.command, "power.-1");
    // "Low" is the second step up from "Nominal", not below it; the hint says
    // where each level stands.
    ASSERT_TRUE(menuitem(menu, 3, item));
    EXPECT_EQ(item.caption, "Low - 984 bit key");
    EXPECT_EQ(item.hint, "Set encryption strength to Low | A 984-bit key: step 2 of 5, from Nominal (the smallest) to "
                         "Extreme (the largest)");

    // The eye of one box changes that box; the box's report carries it to
    // the other panels.
    rep->dispatch(nullptr, "toggle.showpass");
    EXPECT_TRUE(rep->passbox(0)->shown());
    EXPECT_FALSE(rep->passbox(1)->shown());
    rep->dispatch(rep->passbox(0), "");
    EXPECT_TRUE(rep->passbox(6)->shown());
}

// A settings file too large to read is reported once the window is up, the
// program starts with its defaults, and its own file is put aside, not
// written over.
TEST_F(repeatertest, ASettingsFileTooLargeIsReportedOnceAndKeptAside) {
    std::string big = "power: 3\r\n";
    while (big.size() <= static_cast<size_t>(settingsfilelimit)) big += "junk" + std::to_string(big.size()) + ": x\r\n";
    writefile(prgfile("ini"), big);
    loadsettings();
    open();
    EXPECT_EQ(rep->powerof(0), 0);
    const std::string name = "prg-" + programname() + ".ini";
    EXPECT_EQ(messages, std::vector<std::string>{"Settings file too large: " + name + " was kept as " + name +
                                                 ".toolarge; the defaults are used"});
    settle();
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(readfile(prgfile("ini") + ".toolarge"), big);
    rep->dispatch(nullptr, "power.2");
    settle(3);
    EXPECT_NE(readfile(prgfile("ini")).find("power: 2\r\n"), std::string::npos);
}

TEST_F(repeatertest, SettingsAreClampedOnLoadAndWrittenBackClamped) {
    writefile(prgfile("ini"),
               "power3: 7\r\npower4: 5\r\npower5: -2\r\nshowsize: 12\r\npromptclose: 0\r\ncompress2: 0\r\nunknown: 1\r\n");
    loadsettings();
    open();
    // A level this version does not know is the default, not its neighbour.
    EXPECT_EQ(rep->powerof(3), 0);
    EXPECT_EQ(rep->powerof(4), 5);
    EXPECT_EQ(rep->powerof(5), 0);
    EXPECT_EQ(rep->sizelimitof(0), 7);
    EXPECT_FALSE(rep->compressof(2));
    EXPECT_TRUE(rep->compressof(0));
    EXPECT_FALSE(rep->promptsclose());
    EXPECT_FALSE(sys->confirmclose);

    // A change is written within the next settings check.
    rep->dispatch(nullptr, "power.-1");
    settle(3);
    rep.reset();
    const std::string saved = readfile(prgfile("ini"));
    EXPECT_NE(saved.find("power3: 0\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("power4: 5\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("power: -1\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("showsize: 7\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("folder0: " + work + "\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("unknown"), std::string::npos) << saved;
}

TEST_F(repeatertest, DamagedSettingsLoadDefaults) {
    const std::string cases[] = {
        noise(4096, 7),
        "power: 99999999999999999999999\r\nshowsize: -99999999999\r\npromptclose: yes\r\n",
        std::string("power") + std::string(70000, 'x') + ": 3\r\nfolder0: \x01\x02../../..\r\n",
        "nav0.sort: 12345\r\n: \r\n::::\r\npower",
    };
    for (const std::string& text : cases) {
        writefile(prgfile("ini"), text);
        loadsettings();
        open();
        EXPECT_TRUE(rep->settingsloaded());
        for (int32_t panel = 0; panel < panelcount; ++panel) {
            EXPECT_GE(rep->powerof(panel), -1);
            EXPECT_LE(rep->powerof(panel), 4);
            EXPECT_GE(rep->sizelimitof(panel), 0);
            EXPECT_LE(rep->sizelimitof(panel), 7);
        }
        EXPECT_GE(rep->nav(0)->sort(), 0);
        EXPECT_LE(rep->nav(0)->sort(), 9);
        rep.reset();
    }
}

TEST_F(repeatertest, EncryptsAndDecryptsTheSelectionByMouseAndKeys) {
    home.write("work/a.txt", "alpha alpha alpha");
    home.write("work/b.txt", "bravo");
    home.write("work/c.txt", "charlie stays");
    open();
    typepassword("correct horse");
    clickrow("a.txt");
    clickrow("b.txt", true);
    clicklink("encrypt");
    EXPECT_EQ(logtext(), "---< Encryption Log >---\nEncrypted: a.txt\nEncrypted: b.txt\n2 encrypted, 0 skipped, 0 failed\n");
    EXPECT_EQ(home.listing(), "Tarnwell Works work");
    EXPECT_FALSE(home.exists("work/a.txt"));
    EXPECT_TRUE(home.exists("work/a.txt.vrex"));
    EXPECT_TRUE(home.exists("work/b.txt.vrex"));
    EXPECT_EQ(home.read("work/c.txt"), "charlie stays");
    EXPECT_FALSE(rep->isbusy());
    EXPECT_EQ(sys->statuswindow(), nullptr);

    settle();
    // The selection stays on its rows while the folder is listed again; the
    // size then follows the new files, not the ones the job replaced.
    rep->refreshstatusfull();
    EXPECT_EQ(cell(1), "Size: " + sizetext(static_cast<int64_t>(home.read("work/a.txt.vrex").size() +
                                                                 home.read("work/b.txt.vrex").size())));
    clickrow("a.txt.vrex");
    clickrow("b.txt.vrex", true);
    rep->refreshstatusfull();
    EXPECT_EQ(cell(0), "State: Encrypted");
    clicklink("decrypt");
    EXPECT_EQ(logtext(), "---< Decryption Log >---\nDecrypted: a.txt.vrex\nDecrypted: b.txt.vrex\n2 decrypted, 0 skipped, 0 failed\n");
    EXPECT_EQ(home.read("work/a.txt"), "alpha alpha alpha");
    EXPECT_EQ(home.read("work/b.txt"), "bravo");
    EXPECT_FALSE(home.exists("work/a.txt.vrex"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(repeatertest, TheModernLevelSealsFromTheWindowAndSaysArgon2id) {
    home.write("work/a.txt", "alpha");
    open();
    typepassword("correct horse");
    EXPECT_TRUE(rep->dispatch(nullptr, "power.5"));
    rep->refreshstatusfull();
    EXPECT_EQ(cell(4), "Argon2id");
    clickrow("a.txt");
    clicklink("encrypt");
    EXPECT_EQ(logtext(), "---< Encryption Log >---\nEncrypted: a.txt\n1 encrypted, 0 skipped, 0 failed\n");
    EXPECT_EQ(home.read("work/a.txt.vrex").substr(0, 4), "CVM1");
    // Decrypting needs only the password, whatever level the panel shows.
    EXPECT_TRUE(rep->dispatch(nullptr, "power.0"));
    settle();
    clickrow("a.txt.vrex");
    clicklink("decrypt");
    EXPECT_EQ(home.read("work/a.txt"), "alpha");
    EXPECT_TRUE(messages.empty());
}

// Temporaries that saves killed in an earlier run left in a panel's folder
// (a decrypt's hold plain bytes) are gone once the program has started.
TEST_F(repeatertest, TheStartSweepsOrphanedTemporariesFromThePanelsFolders) {
    home.write("work/.photo.jpg.fenn-Orphan", "plain bytes of a killed decrypt");
    home.write("work/photo.jpg.vrex", "sealed");
    prgvars()->sets("folder0", work);
    open();
    EXPECT_EQ(home.listing(), "Tarnwell Works work");
    EXPECT_FALSE(home.exists("work/.photo.jpg.fenn-Orphan"));
    EXPECT_TRUE(home.exists("work/photo.jpg.vrex"));
}

TEST_F(repeatertest, AWrongPasswordLeavesTheFileAlone) {
    home.write("work/a.txt", "alpha");
    open();
    rep->currentpassbox()->settext("right password");
    selectrows("a.txt", 1);
    ASSERT_TRUE(rep->dispatch(nullptr, "encrypt"));
    const std::string sealed = home.read("work/a.txt.vrex");
    settle();
    // The classic layout's check is a plain sum: some wrong passwords pass
    // the header and fail only at the end, now and then as "Corrupted" (1 in
    // 100 for "wrong password" with this one). This one never passes it.
    rep->currentpassbox()->settext("not the password");
    selectrows("a.txt.vrex", 1);
    EXPECT_TRUE(rep->dispatch(nullptr, "decrypt"));
    EXPECT_EQ(logtext(), "---< Decryption Log >---\nAccess Denied: a.txt.vrex\n0 decrypted, 0 skipped, 1 failed\n");
    EXPECT_EQ(home.read("work/a.txt.vrex"), sealed);
    EXPECT_FALSE(home.exists("work/a.txt"));
}

TEST_F(repeatertest, ASecondEncryptDuringAJobFails) {
    readyjob(1);
    bool nested = true;
    std::function<void(tbasicsystem&)> programtick = sys->tickhook;
    sys->tickhook = [&](tbasicsystem& s) {
        programtick(s);
        if (rep->isbusy() && nested) nested = rep->dispatch(nullptr, "encrypt");
    };
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_FALSE(nested);
    EXPECT_EQ(messages, std::vector<std::string>{"Task failed"});
    EXPECT_EQ(logtext(), "---< Encryption Log >---\nEncrypted: a.txt\n1 encrypted, 0 skipped, 0 failed\n");
}

TEST_F(repeatertest, CancelDuringTheSecondOfThreeFiles) {
    readyjob(3);
    // The user clicks Cancel once the status window names the second file.
    bool clicked = false;
    std::function<void(tbasicsystem&)> programtick = sys->tickhook;
    sys->tickhook = [&](tbasicsystem& s) {
        programtick(s);
        auto* status = static_cast<tstatuswindow*>(s.statuswindow());
        if (clicked || status == nullptr || s.statusline(0) != "File\tb.txt") return;
        tbasictoolbar* cancel = status->toolbar();
        const trect r = cancel->linkrect(0);
        if (r.isempty()) return;
        clicked = true;
        const int32_t x = cancel->bounds().left + (r.left + r.right) / 2;
        const int32_t y = cancel->bounds().top + (r.top + r.bottom) / 2;
        driver.press(x, y, 1);
        driver.release(x, y, 1);
        fakeloop::tick += 150;
    };
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_TRUE(clicked);
    const std::string log = logtext();
    // Never "Encrypt failed": the cipher that hears the cancel says so.
    EXPECT_EQ(log, "---< Encryption Log >---\nEncrypted: a.txt\nTask cancelled: b.txt\nCancelled\n"
                   "1 encrypted, 0 skipped, 0 failed\n");
    EXPECT_EQ(home.read("work/b.txt"), noise(20000, 2));
    EXPECT_EQ(home.read("work/c.txt"), noise(20000, 3));
    EXPECT_FALSE(home.exists("work/b.txt.vrex"));
    EXPECT_FALSE(home.exists("work/c.txt.vrex"));
}

TEST_F(repeatertest, TheClosePromptAsksAgainAfterNo) {
    open();
    std::vector<bool> answers{false, true};
    int32_t asked = 0;
    sys->closequery = [&](tbasicsystem&) { return answers[static_cast<size_t>(asked++)]; };
    ASSERT_TRUE(sys->confirmclose);
    driver.close();
    pump();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(closerequested());
    driver.close();
    pump();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(closerequested());
}

TEST_F(repeatertest, APathFromTheCommandLineOrADropOpensItsFolder) {
    home.write("work/a.txt", "alpha");
    ASSERT_EQ(mkdir(home.file("work/sub").c_str(), 0755), 0);
    open(home.file("work/a.txt"));
    EXPECT_EQ(rep->currentnav()->shownfolder(), work);
    EXPECT_EQ(rep->currentnav()->fullname(), work + "a.txt");

    driver.drop({home.file("work/sub")}, 500, 400);
    settle();
    EXPECT_EQ(rep->currentnav()->shownfolder(), work + "sub/");
    EXPECT_EQ(driver.caption(), "Corvane - sub");

    // A folder name that would turn the title round is shown escaped.
    const std::string odd = "gpj\xE2\x80\xAE" "exe.txt\xFF";
    ASSERT_EQ(mkdir(home.file("work/" + odd).c_str(), 0755), 0);
    driver.drop({home.file("work/" + odd)}, 500, 400);
    settle();
    EXPECT_EQ(driver.caption(), "Corvane - gpj\\u202eexe.txt\\xff");
    EXPECT_EQ(rep->titlebar()->extratitle(), " - gpj\\u202eexe.txt\\xff");
}

TEST_F(repeatertest, PanelsFollowTheRootPageAndTheWindowFitsTheWorkArea) {
    open();
    struct tcase {
        const char* page;
        int32_t panel;
    };
    const tcase cases[] = {{"plus~3", 3}, {"PLUS~2", 2}, {"plus~9", 6}, {"plus~123", 6}, {"plus~x", 0}, {"user", 0}};
    for (const tcase& c : cases) {
        rep->rootcontainer()->setpage(c.page);
        EXPECT_EQ(currentpanel(), c.panel) << c.page;
    }
    EXPECT_EQ(panelpage(-4), "plus~0");
    EXPECT_EQ(panelpage(12), "plus~6");

    // A panel link switches every panel control and the current panel.
    clicklink("page:plus~4");
    EXPECT_EQ(currentpanel(), 4);
    EXPECT_TRUE(rep->passbox(4)->visible());
    EXPECT_FALSE(rep->passbox(0)->visible());
    EXPECT_TRUE(rep->nav(4)->visible());
    EXPECT_FALSE(rep->log(0)->visible());
    tbasictoolbar* bar = rep->toolbar();
    EXPECT_TRUE(bar->markedat(bar->findcommand("page:plus~4")));
    EXPECT_FALSE(bar->markedat(bar->findcommand("page:plus~0")));

    int32_t width = 1100, height = 750;
    tbasicprg2::cappedsize(1000, 700, width, height);
    EXPECT_EQ(width, 950);
    EXPECT_EQ(height, 665);
    width = 1100, height = 750;
    tbasicprg2::cappedsize(3000, 2000, width, height);
    EXPECT_EQ(width, 1100);
    EXPECT_EQ(height, 750);
}

// The password box has the focus from the start, so typing goes there; Tab
// never types into it but walks the toolbar, the navigator and the log.
TEST_F(repeatertest, TypingGoesToThePasswordFromTheStartAndTabWalksTheWindow) {
    home.write("work/a.txt", "alpha");
    open();
    tbasicedit* box = rep->currentpassbox();
    tbasictoolbar* bar = rep->toolbar();
    EXPECT_TRUE(box->isfocus());
    driver.typetext("abc");
    pump();
    EXPECT_EQ(box->text(), "abc");
    const char* shots = std::getenv("OPTIONS_SHOTS");
    if (shots != nullptr) {
        sys->paintcycle(false);
        driver.savepng(std::string(shots) + "/focus-password.png");
    }

    EXPECT_EQ(tab(), rep->currentnav()->filelist());
    EXPECT_EQ(box->text(), "abc");
    EXPECT_EQ(tab(), rep->currentlog());
    EXPECT_EQ(tab(), bar);
    EXPECT_EQ(bar->keylink(), bar->findcommand("page:plus~0"));
    driver.key(pkright);
    pump();
    if (shots != nullptr) {
        sys->paintcycle(false);
        driver.savepng(std::string(shots) + "/focus-toolbar.png");
    }
    EXPECT_EQ(tab(), box);
    EXPECT_EQ(tab(true), bar);
    // Enter on the marked panel link switches the panel.
    driver.key(pkenter);
    pump();
    EXPECT_EQ(currentpanel(), 1);
    EXPECT_EQ(tab(), rep->currentpassbox());
    EXPECT_EQ(box->text(), "abc");
}

// Ctrl+click picks the files the job works on, and Select All counts and
// takes only the folder's entries, never the navigation rows above them.
TEST_F(repeatertest, CtrlClickPicksTheFilesOfTheJobAndSelectAllCountsOnlyEntries) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) home.write(std::string("work/") + name, name);
    open();
    typepassword("correct horse");
    clickrow("a.txt");
    clickrow("c.txt", false, true);
    rep->refreshstatusfull();
    EXPECT_EQ(cell(2), "Selected: 2");
    clicklink("encrypt");
    EXPECT_EQ(logtext(), "---< Encryption Log >---\nEncrypted: a.txt\nEncrypted: c.txt\n2 encrypted, 0 skipped, 0 failed\n");
    EXPECT_EQ(home.read("work/b.txt"), "b.txt");
    EXPECT_FALSE(home.exists("work/b.txt.vrex"));

    settle();
    rep->currentnav()->command("nav.selectall");
    rep->refreshstatusfull();
    EXPECT_EQ(cell(2), "Selected: 3");
}

TEST_F(repeatertest, NothingIsSelectedOnEnteringAFolder) {
    // The selection starts on the folder's summary heading, which nothing
    // shows as selected: it is not an entry and must not enable Encrypt.
    home.write("work/a.txt", "alpha");
    open();
    rep->currentpassbox()->settext("password");
    rep->refreshstatusfull();
    EXPECT_EQ(cell(2), "Selected: 0");
    EXPECT_FALSE(rep->toolbar()->enabledat(rep->toolbar()->findcommand("encrypt")));
    clickrow("a.txt");
    rep->refreshstatusfull();
    EXPECT_EQ(cell(2), "Selected: 1");
}

TEST_F(repeatertest, TheStatusLineNamesTheEntryTheJobIsAt) {
    readyjob(3);
    std::vector<std::string> seen;
    aftertick([&](tbasicsystem&) {
        if (!rep->isbusy()) return;
        rep->refreshstatusfull();
        if (seen.empty() || seen.back() != cell(6)) seen.push_back(cell(6));
    });
    ASSERT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(seen, (std::vector<std::string>{"Encrypting 1 of 3", "Encrypting 2 of 3", "Encrypting 3 of 3"}));
    EXPECT_EQ(cell(6), "Ready");
}

TEST_F(repeatertest, ClosingOrASignalDuringAJobStopsItAndEnds) {
    // Closing the window asks first; a signal to end (logout) does not. Both
    // stop the job as Cancel does: the file in hand and the rest untouched.
    for (const bool signalled : {false, true}) {
        SCOPED_TRACE(signalled);
        // The quit posted by the case before is not this case's.
        for (tplatformevent event; driver.pollevent(event);) {
        }
        beginloop();
        readyjob(3);
        int32_t asked = 0;
        bool sent = false;
        sys->stopquery = [&](tbasicsystem&) { return ++asked > 0; };
        aftertick([&](tbasicsystem& s) {
            if (sent || s.statusline(0) != "File\tb.txt") return;
            sent = true;
            if (signalled) {
                platformraiseend(SIGTERM);
            } else {
                driver.close();
            }
            fakeloop::tick += 150;
        });
        EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
        EXPECT_EQ(asked, signalled ? 0 : 1);
        EXPECT_TRUE(closerequested());
        EXPECT_NE(logtext().find("Cancelled"), std::string::npos) << logtext();
        EXPECT_TRUE(home.exists("work/a.txt.vrex"));
        EXPECT_EQ(home.read("work/b.txt"), noise(20000, 2));
        EXPECT_EQ(home.read("work/c.txt"), noise(20000, 3));
        EXPECT_FALSE(home.exists("work/b.txt.vrex"));
        EXPECT_FALSE(home.exists("work/c.txt.vrex"));
        schedulerpass();
        EXPECT_TRUE(quitposted());
        platformclearendsignal();
        rep.reset();
        unlink(home.file("work/a.txt.vrex").c_str());
    }
}

TEST_F(repeatertest, ALostDisplayEndsTheRunWithoutAQuestionAndSavesTheSettings) {
    // Nobody can answer a question on a display that went away, so the
    // program that asks before it closes ends as at the end of a session,
    // through the whole loop, and the change made last is written on the
    // way out.
    open();
    ASSERT_TRUE(sys->confirmclose);
    sys->closequery = [](tbasicsystem&) -> bool {
        ADD_FAILURE() << "the close question was asked";
        return false;
    };
    int32_t ticks = 0;
    aftertick([&](tbasicsystem&) {
        if (++ticks == 2) {
            rep->dispatch(nullptr, "power.2");
            driver.losedisplay();
        }
        // A loop that did not end would run the test forever.
        if (ticks == 400) {
            ADD_FAILURE() << "the program did not end";
            requestend();
        }
    });
    tmainloophost host;
    host.data = &rep;
    host.create = [](void*) { return true; };
    host.destroy = [](void* data) { static_cast<std::unique_ptr<trepeater>*>(data)->reset(); };
    EXPECT_TRUE(mainloop(host));
    EXPECT_LT(ticks, 400);
    EXPECT_EQ(platformendsignal(), SIGHUP);
    EXPECT_EQ(rep, nullptr);
    const std::string saved = readfile(prgfile("ini"));
    EXPECT_NE(saved.find("power: 2\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("promptclose: 1\r\n"), std::string::npos) << saved;
}

TEST_F(repeatertest, ALostDisplayDuringAJobStopsItAsCancelDoes) {
    readyjob(3);
    sys->stopquery = [](tbasicsystem&) -> bool {
        ADD_FAILURE() << "the stop question was asked";
        return false;
    };
    aftertick([&](tbasicsystem& s) {
        if (s.statusline(0) != "File\tb.txt" || driver.displaylost()) return;
        driver.losedisplay();
        fakeloop::tick += 150;
    });
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_TRUE(closerequested());
    EXPECT_NE(logtext().find("Cancelled"), std::string::npos) << logtext();
    EXPECT_TRUE(home.exists("work/a.txt.vrex"));
    EXPECT_EQ(home.read("work/b.txt"), noise(20000, 2));
    EXPECT_FALSE(home.exists("work/b.txt.vrex"));
    EXPECT_FALSE(home.exists("work/c.txt.vrex"));
    schedulerpass();
    EXPECT_TRUE(quitposted());
}

TEST_F(repeatertest, NewPanelsOpenAtHome) {
    ASSERT_EQ(mkdir(home.file("user").c_str(), 0755), 0);
    sethomeoverride(home.file("user"));
    open();
    settle();
    for (int32_t panel = 1; panel < panelcount; ++panel)
        EXPECT_EQ(rep->nav(panel)->currentfolder(), home.file("user") + "/") << panel;
    sethomeoverride("");
}

TEST_F(repeatertest, TheJobLeavesTheProgramsOwnFilesAlone) {
    // Whatever the path, a protected file or anything in a protected folder
    // is skipped with its reason, in both directions; so is another name
    // for it through a link.
    home.write("work/prog", "the program");
    ASSERT_EQ(mkdir(home.file("work/conf").c_str(), 0755), 0);
    home.write("work/conf/prg.ini", "power: 1");
    home.write("work/conf/x.vrex", "sealed");
    ASSERT_EQ(symlink(home.file("work/conf").c_str(), home.file("work/alias").c_str()), 0);
    tjobsettings settings;
    settings.password = "password";
    settings.protectedpaths = {{work + "prog", "the program itself"}, {work + "conf/", "a settings file of this program"}};
    struct tcase {
        const char* path;
        bool encrypt;
        const char* line;
    };
    const tcase cases[] = {
        {"prog", true, "Skipped: prog (the program itself)"},
        {"conf/prg.ini", true, "Skipped: prg.ini (a settings file of this program)"},
        {"alias/prg.ini", true, "Skipped: prg.ini (a settings file of this program)"},
        {"conf/../prog", true, "Skipped: prog (the program itself)"},
        {"conf/x.vrex", false, "Skipped: x.vrex (a settings file of this program)"},
    };
    for (const tcase& c : cases) {
        settings.encrypt = c.encrypt;
        tjobentry entry;
        entry.path = work + c.path;
        entry.size = 10;
        tbatchjob job;
        tstr8 log;
        std::string message;
        ASSERT_TRUE(job.run({entry}, settings, &log, message));
        EXPECT_NE(log.astext().find(std::string(c.line) + "\r\n"), std::string::npos) << log.astext();
        EXPECT_EQ(job.skippedcount, 1) << c.path;
    }
    EXPECT_EQ(home.read("work/prog"), "the program");
    EXPECT_EQ(home.read("work/conf/prg.ini"), "power: 1");
    EXPECT_EQ(home.read("work/conf/x.vrex"), "sealed");

    // The program's list: the running program and its maker folder.
    const std::vector<tprotectedpath> own = programpaths();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].path, platformprogramfile());
    EXPECT_EQ(own[0].reason, "the program itself");
    EXPECT_EQ(own[1].path, makerfolderpath());

    // The window hands the list to its jobs.
    writefile(prgfile("ini"), "power: 1\r\n");
    open(settingsfolder());
    ASSERT_GE(rowof(nameof(prgfile("ini"))), 0);
    rep->currentpassbox()->settext("password");
    selectrows(nameof(prgfile("ini")), 1);
    ASSERT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(logtext(), "---< Encryption Log >---\nSkipped: " + nameof(prgfile("ini")) +
                             " (a settings file of this program)\n0 encrypted, 1 skipped, 0 failed\n");
}

TEST_F(repeatertest, ReadOnlySettingsAreNeverWritten) {
    writefile(prgfile("ini"), "power: 2\r\n");
    loadsettings();
    setsettingsreadonly(true);
    open();
    EXPECT_EQ(rep->powerof(0), 2);
    rep->dispatch(nullptr, "power.-1");
    settle(3);
    rep.reset();
    saveeverything();
    EXPECT_EQ(readfile(prgfile("ini")), "power: 2\r\n");
}

TEST_F(repeatertest, ASettingsSaveDuringAJobIsNotPartOfTheJob) {
    // The tick saves a change made while a job runs; the job's Cancel must
    // not cancel that save, or the change is lost (it is saved only once).
    readyjob(2);
    bool changed = false;
    aftertick([&](tbasicsystem& s) {
        if (changed || !rep->isbusy() || s.statuswindow() == nullptr) return;
        changed = true;
        s.taskcommand("status.cancel");
        rep->dispatch(nullptr, "power.2");
        rep->checksettings();
    });
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    ASSERT_TRUE(changed);
    EXPECT_NE(readfile(prgfile("ini")).find("power: 2\r\n"), std::string::npos) << readfile(prgfile("ini"));
}

// A password the panel has not used with success is typed twice before it
// encrypts; a second entry that differs encrypts nothing, a cancel neither,
// and a password that worked is not asked again until it changes. The tick
// in Settings turns the question off and is kept in the settings.
TEST_F(repeatertest, ANewPasswordIsAskedTwiceBeforeEncrypting) {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) home.write(std::string("work/") + name, name);
    open();
    rep->currentpassbox()->settext("first password");
    selectrows("a.txt", 1);
    again = "first passwrod";
    EXPECT_FALSE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(messages, std::vector<std::string>{"The passwords do not match"});
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(home.read("work/a.txt"), "a.txt");
    EXPECT_FALSE(home.exists("work/a.txt.vrex"));

    again.clear();
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(confirms, 2);
    EXPECT_TRUE(home.exists("work/a.txt.vrex"));
    settle();
    selectrows("b.txt", 1);
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(confirms, 2) << "a password that worked is not asked again";
    EXPECT_TRUE(home.exists("work/b.txt.vrex"));

    settle();
    rep->currentpassbox()->settext("second password");
    selectrows("c.txt", 1);
    cancelconfirm = true;
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(confirms, 3);
    EXPECT_FALSE(home.exists("work/c.txt.vrex"));
    EXPECT_EQ(messages.size(), 1u) << "a cancel is no failure";

    rep->dispatch(nullptr, "toggle.confirmpass");
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(confirms, 3);
    EXPECT_TRUE(home.exists("work/c.txt.vrex"));
    rep->checksettings();
    EXPECT_FALSE(prgvars()->getbdef("confirmpass", true));
    rep->dispatch(nullptr, "toggle.confirmpass");
    settle();
    selectrows("d.txt", 1);
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(confirms, 3) << "the password worked while the question was off";
    rep->checksettings();
    EXPECT_TRUE(prgvars()->getbdef("confirmpass", false));
}

// A link runs its command once, straight from the table, and its failure is
// told once, as the dispatcher's is for the same command.
TEST_F(repeatertest, ALinkRunsItsCommandOnceAndAFailureIsToldOnce) {
    home.write("work/a.txt", "a.txt");
    open();
    rep->currentpassbox()->settext("first password");
    selectrows("a.txt", 1);
    settle();
    const std::string mismatch = "The passwords do not match";
    again = "first passwrod";
    clicklink("encrypt");
    EXPECT_EQ(confirms, 1);
    EXPECT_EQ(messages, std::vector<std::string>{mismatch});
    EXPECT_FALSE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(confirms, 2);
    EXPECT_EQ(messages, (std::vector<std::string>{mismatch, mismatch}));

    again.clear();
    clicklink("encrypt");
    EXPECT_EQ(confirms, 3);
    EXPECT_TRUE(home.exists("work/a.txt.vrex"));
    EXPECT_EQ(messages.size(), 2u);
}

// "Test" below the list menu checks the selected files and writes nothing;
// with "Include subfolders" a selected folder stands for the files below it.
TEST_F(repeatertest, TestFromTheMenuAndSubfoldersFromTheSettings) {
    ASSERT_EQ(mkdir(home.file("work/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(home.file("work/sub/deeper").c_str(), 0755), 0);
    home.write("work/sub/a.txt", "alpha");
    home.write("work/sub/deeper/b.txt", "bravo");
    open();
    rep->currentpassbox()->settext("a password");
    selectrows("sub", 1);
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(logtext(), "---< Encryption Log >---\nSkipped: sub (a folder)\n0 encrypted, 1 skipped, 0 failed\n");
    EXPECT_FALSE(rep->includessubfolders());
    rep->dispatch(nullptr, "toggle.subfolders");
    rep->checksettings();
    EXPECT_TRUE(prgvars()->getbdef("subfolders", false));
    EXPECT_TRUE(rep->dispatch(nullptr, "encrypt"));
    EXPECT_EQ(logtext(), "---< Encryption Log >---\nEncrypted: a.txt\nEncrypted: deeper/b.txt\n"
                         "2 encrypted, 0 skipped, 0 failed\n");

    settle();
    const std::string sealed = home.read("work/sub/deeper/b.txt.vrex");
    selectrows("sub", 1);
    std::string chosen = "test";
    sys->menushower = [&](tbasiccontrol&, const std::string&, int32_t&, std::string& command, int32_t& code) {
        command = chosen;
        code = 100;
        return true;
    };
    clicklink("edit");
    EXPECT_EQ(logtext(), "---< Test Log >---\nOK: a.txt.vrex\nOK: deeper/b.txt.vrex\n2 OK, 0 skipped, 0 failed\n");
    EXPECT_EQ(home.read("work/sub/deeper/b.txt.vrex"), sealed);
    EXPECT_FALSE(home.exists("work/sub/deeper/b.txt"));
    EXPECT_TRUE(messages.empty());
}
