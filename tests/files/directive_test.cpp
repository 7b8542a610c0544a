/*
 * Tests `directive`, which turns a name (optionally with a dot subcommand) and a product into an
 * answer string. When told to act, it also opens pages, makes folders, restarts the program or
 * writes launcher files. The fixture swaps the platform spawner and error box for recorders that
 * fill the two file-scope vectors, and points home and the program's folder at temporary folders.
 * Each test then compares what was recorded against exactly what the directive should have done,
 * so answering without acting can be told apart from acting. `launchertext` is checked on its own
 * for the quoting of the program path.
 */
#include "fenncore/files/directive.h"
#include "fenncore/files/drives.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/platformshell.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every argument list handed to the spawner, in call order; tests clear it before each directive
// so comparisons see only that call.
std::vector<std::vector<std::string>> spawned;
std::vector<std::string> errorboxes;

// Always reports success with an empty message, so no directive here ever sees a failed spawn.
bool fakespawn(const std::vector<std::string>& args, std::string& message) {
    spawned.push_back(args);
    message.clear();
    return true;
}

// Title and text joined by "|" so one string compares both, e.g. "Error!|Unknown directive
// \"bogus\" [007]".
void fakeerrorbox(const std::string& text, const std::string& title) { errorboxes.push_back(title + "|" + text); }

// Nothing here may start a browser or touch the real home folder: the
// spawner and error box are caught, and home and the program's folder are
// temporary folders.
class directivetest : public ::testing::Test {
protected:
    testfolder home;  // "class": drives.h has a function of that name
    testfolder root;
    std::string applications;

    // The recorders are emptied before the hooks go in. The home override is set before the
    // start-menu path is built from it.
    void SetUp() override {
        spawned.clear();
        errorboxes.clear();
        platformsetspawner(fakespawn);
        platformseterrorbox(fakeerrorbox);
        sethomeoverride(home.path());
        setrootoverride(root.path());
        applications = home.path() + "/.local/share/applications/";
    }
    // Resets each hook to nullptr and each override to empty, undoing SetUp so later tests do not
    // inherit the recorders or temporary folders.
    void TearDown() override {
        finishsettings();
        setprogramsavehook(nullptr);
        setshowhelphook(nullptr);
        setrootoverride("");
        sethomeoverride("");
        platformseterrorbox(nullptr);
        platformsetspawner(nullptr);
    }
};

using tspawn = std::vector<std::vector<std::string>>;

}  // namespace

TEST_F(directivetest, webpagesansweraddressesandopenonlywhenacting) {
    struct tcase {
        const char* name;
        const char* product;
        const char* want;
    };
    // Mixed letter case in names is accepted. An empty product falls back to Corvane, while
    // "Other:Tool" appears in the address lowercased with the colon turned into a hyphen.
    const tcase cases[] = {
        {"portal", "", "https://tarnwell.example/"},
        {"Software", "", "https://tarnwell.example/software.html"},
        {"program", "", "https://tarnwell.example/programs/corvane.html"},
        {"NPROGRAM", "Other:Tool", "https://tarnwell.example/new/other-tool.html"},
        {"vprogramzip", "", "https://tarnwell.example/vintage/downloads/corvane.zip"},
        {"twitter", "", "https://tarnwell.example/social/twitter.html"},
    };
    // Each case is asked twice: without acting the answer must match and nothing is spawned; with
    // acting exactly one xdg-open of that same address is spawned.
    for (const tcase& c : cases) {
        spawned.clear();
        EXPECT_EQ(directive(c.name, c.product, false), c.want) << c.name;
        EXPECT_TRUE(spawned.empty()) << c.name;
        EXPECT_EQ(directive(c.name, c.product, true), c.want) << c.name;
        EXPECT_EQ(spawned, (tspawn{{"xdg-open", c.want}})) << c.name;
    }
    EXPECT_TRUE(errorboxes.empty());
}

// "folderwz" answers the maker folder under root, and "folder" adds the product, or Corvane when
// the product is empty. Only the acting call creates a folder on disk.
TEST_F(directivetest, folderdirectivescreateonlywhenacting) {
    const std::string maker = root.path() + "/Tarnwell Works/";
    EXPECT_EQ(directive("root", "", true), root.path() + "/");
    EXPECT_EQ(directive("folderwz", "", false), maker);
    EXPECT_FALSE(std::filesystem::exists(maker));
    EXPECT_EQ(directive("Folder", "", false), maker + "Corvane/");
    EXPECT_FALSE(std::filesystem::exists(maker));
    EXPECT_EQ(directive("folder", "Tool", true), maker + "Tool/");
    EXPECT_TRUE(std::filesystem::is_directory(maker + "Tool"));
    EXPECT_TRUE(spawned.empty());

    // Showing the program's folder opens it whether or not the caller acts.
    EXPECT_EQ(directive("showroot", "", false), root.path() + "/");
    EXPECT_EQ(spawned, (tspawn{{"xdg-open", root.path() + "/"}}));
}

// Without acting only the program file is answered. Acting runs the save hook once and spawns the
// program file with no arguments.
TEST_F(directivetest, newinstancesavesthenstartstheprogramagain) {
    int saves = 0;
    setprogramsavehook([&saves] { ++saves; });
    const std::string exe = platformprogramfile();

    EXPECT_EQ(directive("newinstance", "", false), exe);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(spawned.empty());

    EXPECT_EQ(directive("newinstance", "", true), exe);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(spawned, (tspawn{std::vector<std::string>{exe}}));
}

// With no hook set, showhelp still answers empty even when acting. Once a hook is set it runs even
// though act is false.
TEST_F(directivetest, showhelprunsthehookandanswersnothing) {
    EXPECT_EQ(directive("showhelp", "", true), "");
    int toggles = 0;
    setshowhelphook([&toggles] { ++toggles; });
    EXPECT_EQ(directive("showhelp", "", false), "");
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(errorboxes.empty());
}

// The reported name is lowercased. Code 007 marks an unknown base name, while 006 marks a known
// base such as portal, root or desktop with a subcommand it does not take. The answer is empty and
// nothing is spawned.
TEST_F(directivetest, unknowndirectivesandsubcommandsshowanerror) {
    struct tcase {
        const char* name;
        const char* box;
    };
    const tcase cases[] = {
        {"Bogus", "Error!|Unknown directive \"bogus\" [007]"},
        {"bogus.create", "Error!|Unknown directive \"bogus.create\" [007]"},
        {"Desktop.Frob", "Error!|Unknown directive \"desktop.frob\" [006]"},
        {"root.x", "Error!|Unknown directive \"root.x\" [006]"},
        {"portal.open", "Error!|Unknown directive \"portal.open\" [006]"},
    };
    for (const tcase& c : cases) {
        errorboxes.clear();
        EXPECT_EQ(directive(c.name, "", true), "") << c.name;
        EXPECT_EQ(errorboxes, std::vector<std::string>{c.box}) << c.name;
    }
    EXPECT_TRUE(spawned.empty());
}

// "exists" answers "0" or "1" and the bare name answers the link path. "create" writes
// `launchertext` and makes the file executable by its owner. "toggle" removes the file when
// present and makes it when absent. "del" removes only when acting.
TEST_F(directivetest, startmenulauncherfollowsitssubcommands) {
    const std::string link = applications + "Corvane by Tarnwell Works.desktop";
    namespace fs = std::filesystem;

    EXPECT_EQ(directive("startmenu.exists", "", true), "0");
    EXPECT_EQ(directive("startmenu", "", false), link);  // answering does not act
    EXPECT_FALSE(fs::exists(link));

    EXPECT_EQ(directive("startmenu.create", "", true), link);
    ASSERT_TRUE(fs::is_regular_file(link));
    EXPECT_EQ(directive("startmenu.exists", "", false), "1");
    EXPECT_EQ(home.read(".local/share/applications/Corvane by Tarnwell Works.desktop"),
              launchertext("Corvane", platformprogramfile()));
    EXPECT_NE(fs::status(link).permissions() & fs::perms::owner_exec, fs::perms::none);

    EXPECT_EQ(directive("startmenu.toggle", "", true), link);
    EXPECT_FALSE(fs::exists(link));
    directive("startmenu.toggle", "", true);
    EXPECT_TRUE(fs::exists(link));
    directive("startmenu.del", "", false);
    EXPECT_TRUE(fs::exists(link));
    directive("startmenu.del", "", true);
    EXPECT_FALSE(fs::exists(link));
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(errorboxes.empty());
}

// The home override is set again after user-dirs.dirs is written so the desktop folder is read
// anew. The product picks the link name, so an empty product (Corvane) finds no launcher and
// answers "0".
TEST_F(directivetest, desktoplauncherusestheuserdesktopfolder) {
    std::filesystem::create_directories(home.file(".config"));
    home.write(".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    std::filesystem::create_directories(home.file("Schreibtisch"));
    sethomeoverride(home.path());  // read the folders again

    const std::string link = home.path() + "/Schreibtisch/Tool by Tarnwell Works.desktop";
    EXPECT_EQ(directive("desktop.create", "Tool", true), link);
    EXPECT_TRUE(std::filesystem::is_regular_file(link));
    EXPECT_EQ(directive("DESKTOP.EXISTS", "Tool", true), "1");
    EXPECT_EQ(directive("desktop.exists", "", true), "0");
}

TEST(launchertext, quotestheprogrampathforexec) {
    const std::string text = launchertext("Corvane", "/opt/my \"x\" $y\\z 100%/corvane");
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Corvane\n"), std::string::npos);
    // Exec quoting escapes " ` $ \ and doubles %; the string escape then
    // doubles every backslash once more.
    EXPECT_NE(text.find("\nExec=\"/opt/my \\\\\"x\\\\\" \\\\$y\\\\\\\\z 100%%/corvane\"\n"), std::string::npos) << text;
    // Unlike Exec, the Path line keeps quotes, $ and % as they are; it holds the program's folder
    // with a trailing slash and only doubles the one backslash.
    EXPECT_NE(text.find("\nPath=/opt/my \"x\" $y\\\\z 100%/\n"), std::string::npos) << text;
}
