#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

bool isfolder(const std::string& path) { return std::filesystem::is_directory(path); }

// Moves the program's folder into a temporary folder, so nothing lands
// beside the test program, and writes the settings out before the folder
// goes so that no exit-time save can recreate it.
class progfolderstest : public ::testing::Test {
protected:
    testfolder root;
    std::string maker;
    std::string settings;

    void SetUp() override {
        setrootoverride(root.path());
        maker = root.path() + "/Tarnwell Works/";
        settings = maker + "settings/";
    }
    void TearDown() override {
        finishsettings();
        setprogramsavehook(nullptr);
        setrootoverride("");
    }
    std::string settingsfile(const std::string& prefix, const std::string& ext) const {
        return "Tarnwell Works/settings/" + prefix + programname() + ext;
    }
};

}  // namespace

TEST(progfolders, programfileisthetestprogram) {
    EXPECT_EQ(programname(), "tests_files");
    const std::string root = rootfolder();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), '/');
    EXPECT_TRUE(std::filesystem::is_regular_file(root + programname()));
}

TEST_F(progfolderstest, foldersareresolvedandcreatedbesidetheprogram) {
    EXPECT_EQ(rootfolder(), root.path() + "/");
    EXPECT_EQ(makerfolderpath(), maker);
    EXPECT_FALSE(isfolder(maker));  // working out the path creates nothing

    EXPECT_EQ(makerfolder(), maker);
    EXPECT_TRUE(isfolder(maker));
    EXPECT_EQ(subfolder(""), maker);

    EXPECT_EQ(subfolderpath("deep/er"), maker + "deep/er/");
    EXPECT_FALSE(isfolder(maker + "deep"));
    EXPECT_EQ(subfolder("deep/er"), maker + "deep/er/");
    EXPECT_TRUE(isfolder(maker + "deep/er"));

    EXPECT_EQ(subfolder("a?b|c"), maker + "a-b-c/");
    EXPECT_EQ(settingsfolder(), settings);
    EXPECT_EQ(schemesfolder(), maker + "schemes/");
    EXPECT_EQ(portabletempfolder(), maker + "temp/");
    EXPECT_EQ(imagesfolder(), maker + "images/");
    EXPECT_TRUE(isfolder(maker + "schemes"));
}

TEST_F(progfolderstest, settingsfilenames) {
    EXPECT_EQ(sysfile("INI"), settings + "sys-tests_files.ini");
    EXPECT_EQ(prgfile("Txt"), settings + "prg-tests_files.txt");
    EXPECT_EQ(sysfile(""), settings + "sys-tests_files");
    EXPECT_TRUE(isfolder(settings));
}

TEST_F(progfolderstest, storesloadfromandsavetotheirfiles) {
    std::filesystem::create_directories(settings);
    root.write(settingsfile("sys-", ".ini"), "fontname: Sans\r\nzoom: 2\r\nfont: Sans\r\n?custom7: col2\r\n");
    root.write(settingsfile("prg-", ".ini"), "power: 3");

    loadsettings();
    EXPECT_FALSE(storemode());
    EXPECT_EQ(sysvars()->geti("ZOOM"), 2);
    EXPECT_EQ(sysvars()->gets("fontname"), "Sans");
    EXPECT_TRUE(sysvars()->has("?custom7"));
    // A key the system does not know is dropped, so it is not saved again.
    EXPECT_FALSE(sysvars()->has("font"));
    EXPECT_EQ(prgvars()->geti("power"), 3);
    EXPECT_FALSE(prgvars()->has("zoom"));
    EXPECT_EQ(takesettingsproblem(), "");

    sysvars()->seti("zoom", 4);
    EXPECT_TRUE(savesystem());
    // Loading gave every system key its value; the records read and the
    // one written last are there as the store holds them.
    const std::string written = root.read(settingsfile("sys-", ".ini"));
    EXPECT_EQ(written.rfind("fontname: Sans\r\n", 0), 0u) << written;
    EXPECT_EQ(written.find("font: "), std::string::npos) << written;
    EXPECT_EQ(written.substr(written.size() - 9), "zoom: 4\r\n");
    EXPECT_EQ(root.read(settingsfile("prg-", ".ini")), "power: 3");

    // Exit writes both files once more, and only once.
    prgvars()->seti("power", 5);
    finishsettings();
    EXPECT_EQ(root.read(settingsfile("prg-", ".ini")), "power: 5\r\n");
    std::filesystem::remove(root.file(settingsfile("prg-", ".ini")));
    finishsettings();
    EXPECT_FALSE(root.exists(settingsfile("prg-", ".ini")));

    // A missing file leaves its store empty.
    loadsettings();
    EXPECT_FALSE(prgvars()->has("power"));
    EXPECT_EQ(sysvars()->geti("zoom"), 4);
}

// A settings file over the limit is not read (a 3 MB file of keys used to
// hold the start for minutes): the defaults are used, the user is told, and
// the file is kept aside rather than written over by the defaults.
TEST_F(progfolderstest, asettingsfiletoolargeiskeptasideandthedefaultsused) {
    std::filesystem::create_directories(settings);
    std::string big = "zoom: 2\r\n";
    while (big.size() <= static_cast<size_t>(settingsfilelimit)) big += "junk" + std::to_string(big.size()) + ": x\r\n";
    root.write(settingsfile("sys-", ".ini"), big);
    root.write(settingsfile("prg-", ".ini"), big);

    loadsettings();
    EXPECT_EQ(sysvars()->geti("zoom"), 0);
    EXPECT_FALSE(prgvars()->has("zoom"));
    const std::string name = "sys-" + programname() + ".ini";
    EXPECT_EQ(takesettingsproblem(), "Settings file too large: " + name + " was kept as " + name +
                                         ".toolarge; the defaults are used\nSettings file too large: prg-" +
                                         programname() + ".ini was kept as prg-" + programname() +
                                         ".ini.toolarge; the defaults are used");
    EXPECT_EQ(takesettingsproblem(), "");
    EXPECT_EQ(root.read(settingsfile("sys-", ".ini.toolarge")), big);
    EXPECT_EQ(root.read(settingsfile("prg-", ".ini.toolarge")), big);
    EXPECT_TRUE(savesystem());
    EXPECT_NE(root.read(settingsfile("sys-", ".ini")).find("zoom: 0\r\n"), std::string::npos);

    // With a file kept aside already, the new one cannot be put there: it
    // stays as it is and is not written over.
    root.write(settingsfile("sys-", ".ini"), big);
    loadsettings();
    EXPECT_EQ(takesettingsproblem(), "Settings file too large: " + name + " is left as it is and not saved; the defaults are used");
    EXPECT_FALSE(savesystem());
    finishsettings();
    EXPECT_EQ(root.read(settingsfile("sys-", ".ini")), big);
    EXPECT_EQ(root.read(settingsfile("sys-", ".ini.toolarge")), big);
}

// The settings name the user's folders: what the program makes there is
// for the user alone, and a file saved again is tightened.
TEST_F(progfolderstest, settingsfoldersandfilesareprivate) {
    namespace fs = std::filesystem;
    const mode_t oldmask = umask(022);
    std::filesystem::create_directories(root.path() + "/Tarnwell Works");
    fs::permissions(maker, fs::perms(0755));
    loadsettings();
    const auto mode = [](const std::string& path) { return static_cast<int>(fs::status(path).permissions()) & 0777; };
    EXPECT_EQ(mode(maker), 0755) << "a folder that was there keeps its mode";
    EXPECT_EQ(mode(settings), 0700);
    EXPECT_EQ(mode(schemesfolder()), 0700);
    root.write(settingsfile("prg-", ".ini"), "power: 3\r\n");
    fs::permissions(root.file(settingsfile("prg-", ".ini")), fs::perms(0644));
    EXPECT_TRUE(savesystem());
    EXPECT_TRUE(saveprogram());
    EXPECT_EQ(mode(sysfile("ini")), 0600);
    EXPECT_EQ(mode(prgfile("ini")), 0600);
    std::string message;
    EXPECT_TRUE(savesettingstext(settings + "fav.txt", "/home/\r\n", message));
    EXPECT_EQ(mode(settings + "fav.txt"), 0600);
    umask(oldmask);
}

TEST_F(progfolderstest, storemodefollowsthemarkerfile) {
    std::filesystem::create_directories(settings);
    root.write(settingsfile("sys-", ".app"), "");
    loadsettings();
    EXPECT_TRUE(storemode());
    std::filesystem::remove(root.file(settingsfile("sys-", ".app")));
    loadsettings();
    EXPECT_FALSE(storemode());
}

TEST_F(progfolderstest, saveeverythingprefersprogramhook) {
    loadsettings();
    prgvars()->sets("k", "v");
    sysvars()->sets("s", "1");

    int calls = 0;
    setprogramsavehook([&calls] { ++calls; });
    saveeverything();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(root.exists(settingsfile("prg-", ".ini")));
    const std::string system = root.read(settingsfile("sys-", ".ini"));
    EXPECT_EQ(system.substr(system.size() - 8), "\r\ns: 1\r\n");

    setprogramsavehook(nullptr);
    saveeverything();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(root.read(settingsfile("prg-", ".ini")), "k: v\r\n");
}

TEST_F(progfolderstest, processexitwritesthefileswhennobodyfinished) {
    EXPECT_EXIT(
        {
            loadsettings();
            prgvars()->sets("k", "v");
            sysvars()->sets("s", "w");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(root.read(settingsfile("prg-", ".ini")), "k: v\r\n");
    const std::string system = root.read(settingsfile("sys-", ".ini"));
    EXPECT_EQ(system.substr(system.size() - 8), "\r\ns: w\r\n");
}

// A copy run from its own folder keeps its settings there; a copy installed
// where the user may not write (a missing folder stands in for one owned by
// root, since tests may run as root) keeps them in the user's configuration
// folder, and a relative XDG_CONFIG_HOME is ignored as the base directory
// rules say.
TEST(progfolders, settingsgotheuserconfigurationwhentheprogramfolderisnotwritable) {
    testfolder writable;
    const std::string home = writable.path() + "/home";
    const char* oldhome = std::getenv("HOME");
    const char* oldconfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedhome = oldhome ? oldhome : "";
    const std::string savedconfig = oldconfig ? oldconfig : "";
    setenv("HOME", home.c_str(), 1);

    EXPECT_EQ(settingsroot(writable.path()), writable.path() + "/");
    const std::string installed = writable.path() + "/missing/bin";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(settingsroot(installed), "/somewhere/config/");
    // A packaged program writes nothing under /usr, not even for root, who
    // may write there.
    for (const char* system : {"/usr/bin", "/usr/local/bin", "/usr"}) {
        EXPECT_EQ(settingsroot(system), "/somewhere/config/") << system;
    }
    setenv("XDG_CONFIG_HOME", "relative/config", 1);
    EXPECT_EQ(settingsroot(installed), home + "/.config/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settingsroot(installed), home + "/.config/");

    if (oldhome) setenv("HOME", savedhome.c_str(), 1); else unsetenv("HOME");
    if (oldconfig) setenv("XDG_CONFIG_HOME", savedconfig.c_str(), 1);

    // File lists open beside a portable copy, and at home for an installed
    // one (not in the configuration folder its settings went to).
    EXPECT_EQ(startfolderfor("/media/stick/corvane", "/media/stick/corvane/", "/home/ann"), "/media/stick/corvane/");
    EXPECT_EQ(startfolderfor("/usr/bin", "/home/ann/.config/", "/home/ann"), "/home/ann/");
    EXPECT_EQ(startfolderfor("/usr/bin", "/home/ann/.config/", ""), "/home/ann/.config/");
}
