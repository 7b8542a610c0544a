/*
 * Tests how folders, drives and file types are found. It covers parsing of user-dirs text and the
 * mount table, file-system kinds, drive checks and labels, and the icons chosen for folders and
 * file names. The specialfolders fixture moves home, the program folder and $TMPDIR into one
 * temporary folder and refreshes the cached folder icons both before and after. That way the
 * special folders and icon lookups see only the test's folders, and the real environment comes
 * back once each test ends.
 */
#include "fenncore/files/drives.h"
#include "fenncore/files/filetypes.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/platform/platformfolders.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Points the home, the program folder and $TMPDIR into a temporary folder
// and puts everything back afterwards.
class specialfolders : public ::testing::Test {
protected:
    // Both whether TMPDIR was set and its value are kept, since an unset variable is restored
    // differently from an empty one. The scratch folder is left uncreated so a test can see
    // `tempfolder` make it.
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        hadtmpdir = tmp != nullptr;
        if (tmp) oldtmpdir = tmp;
        std::filesystem::create_directories(tmp_.file("home"));
        sethomeoverride(tmp_.file("home"));
        setrootoverride(tmp_.file("prog"));
        ::setenv("TMPDIR", tmp_.file("scratch").c_str(), 1);
        refreshfoldericons();
    }
    // TMPDIR is removed again when it was absent before, rather than set to empty.
    void TearDown() override {
        if (hadtmpdir)
            ::setenv("TMPDIR", oldtmpdir.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        sethomeoverride("");
        setrootoverride("");
        refreshfoldericons();
    }
    // Trailing slash added to match the form the folder functions answer in.
    std::string home() const { return tmp_.file("home") + "/"; }

    testfolder tmp_;  // "class": drives.h has a function of that name
    bool hadtmpdir = false;
    std::string oldtmpdir;
};

// "$HOME" is replaced by the given home, while "$HOMEWORK" is not taken as $HOME plus text and
// gives "". Leading spaces, CRLF, escaped quotes and unquoted values are accepted, and relative or
// missing keys give "". Each found folder ends in "/".
TEST(drives, XdgUserDirValues) {
    const std::string dirs =
        "# written by xdg-user-dirs-update\n"
        "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
        "  XDG_DESKTOP_DIR=\"$HOME/Bureau\"\r\n"
        "XDG_MUSIC_DIR=\"/srv/music\"\n"
        "XDG_VIDEOS_DIR=\"$HOME\"\n"
        "XDG_PICTURES_DIR=\"Pictures\"\n"
        "XDG_TEMPLATES_DIR=\"$HOME/My \\\"Templates\\\"\"\n"
        "XDG_PUBLICSHARE_DIR=$HOME/Public\n"
        "XDG_DOCUMENTS_DIR=\"$HOMEWORK\"\n";
    struct {
        const char* key;
        const char* want;
    } cases[] = {
        {"DESKTOP", "/home/me/Bureau/"},
        {"DOWNLOAD", "/home/me/Downloads/"},
        {"MUSIC", "/srv/music/"},
        {"VIDEOS", "/home/me/"},
        {"PICTURES", ""},  // relative values are not usable
        {"TEMPLATES", "/home/me/My \"Templates\"/"},
        {"PUBLICSHARE", "/home/me/Public/"},
        {"DOCUMENTS", ""},
        {"NOSUCH", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(xdguserdir(dirs, c.key, "/home/me"), c.want) << c.key;
    // A repeated key takes its later value, and the home "/h/" is not used because the value is
    // absolute.
    EXPECT_EQ(xdguserdir("XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/b\"\n", "DESKTOP", "/h/"), "/b/");
}

// The octal escapes \040 and \134 become a space and a backslash. The line without enough fields,
// the empty line and the mount point not starting with "/" are dropped, so 7 lines give 4 entries;
// the last line counts without a newline.
TEST(drives, MountTableParsing) {
    const auto mounts = platformparsemounts(
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sdb1 /media/me/MY\\040STICK vfat rw 0 0\n"
        "server:/x /mnt/back\\134slash nfs4 rw 0 0\n"
        "broken-line\n"
        "\n"
        "none relative tmpfs rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0");
    ASSERT_EQ(mounts.size(), 4u);
    EXPECT_EQ(mounts[0].folder, "/");
    EXPECT_EQ(mounts[1].folder, "/media/me/MY STICK");
    EXPECT_EQ(mounts[1].type, "vfat");
    EXPECT_EQ(mounts[2].folder, "/mnt/back\\slash");
    EXPECT_EQ(mounts[2].device, "server:/x");
    EXPECT_EQ(mounts[3].folder, "/run");
}

// Network kinds come from the type (nfs4, cifs, fuse.sshfs), cd from iso9660 or udf, and ram from
// tmpfs. ext4 on a device that does not exist still counts as fixed.
TEST(drives, KindsAndAnswers) {
    struct {
        const char* type;
        const char* device;
        const char* kind;
    } kinds[] = {
        {"nfs4", "server:/x", "network"}, {"cifs", "//server/share", "network"},
        {"fuse.sshfs", "me@host:", "network"}, {"iso9660", "/dev/loop0", "cd"},
        {"udf", "/dev/sr0", "cd"}, {"tmpfs", "tmpfs", "ram"},
        {"ext4", "/dev/no-such-disk", "fixed"},
    };
    for (const auto& k : kinds) EXPECT_EQ(filesystemkind(k.type, k.device), k.kind) << k.type;

    struct {
        const char* path;
        bool ok;
    } answers[] = {
        {"/", true},
        {"/no/such/folder/or/file.txt", true},  // the file system holding it answers
        {"", false},
        {"relative/path", false},
        {"C:\\Windows\\", false},
        {"/tmp/../etc", false},
        {"/a|b", false},
    };
    // A path need not exist to pass, but empty, relative, drive-letter, ".." and "|" paths fail.
    for (const auto& a : answers) EXPECT_EQ(driveok(a.path), a.ok) << a.path;

    // The same drive-letter path gives "C:" with true and "" with false; the label of "/" is
    // either "/" itself or ends with " (/)".
    EXPECT_EQ(drivelabel("C:\\data", true), "C:");
    EXPECT_EQ(drivelabel("C:\\data", false), "");
    const std::string root = drivelabel("/", true);
    EXPECT_TRUE(root == "/" || root.ends_with(" (/)")) << root;

    // The first present drive is "/", and every folder ends with "/" and lies at / or under /mnt/,
    // /media/ or /run/media/.
    ASSERT_FALSE(presentdrives().empty());
    EXPECT_EQ(presentdrives()[0].folder, "/");
    for (const tdriveinfo& d : presentdrives()) {
        EXPECT_EQ(d.folder.back(), '/') << d.folder;
        EXPECT_TRUE(d.folder == "/" || d.folder.starts_with("/mnt/") || d.folder.starts_with("/media/") ||
                    d.folder.starts_with("/run/media/"))
            << d.folder;
    }
}

// Without user-dirs.dirs the desktop is home's Desktop folder. The folders are cached, so a change
// shows only after `refreshspecialfolders`; the programs folder is the start-menu folder.
TEST_F(specialfolders, FollowTheHomeAndTheEnvironment) {
    EXPECT_EQ(homefolder(), home());
    EXPECT_EQ(desktopfolder(), home() + "Desktop/");  // no user-dirs.dirs yet
    EXPECT_EQ(startmenufolder(), home() + ".local/share/applications/");
    EXPECT_EQ(programsfolder(), startmenufolder());
    EXPECT_EQ(tempfolder(), tmp_.file("scratch") + "/");
    EXPECT_TRUE(tmp_.exists("scratch"));  // the temporary folder is made when missing

    std::filesystem::create_directories(home() + ".config");
    tmp_.write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    EXPECT_EQ(desktopfolder(), home() + "Desktop/");  // cached until refreshed
    refreshspecialfolders();
    EXPECT_EQ(desktopfolder(), home() + "Schreibtisch/");
    EXPECT_EQ(specialfolder(tspecial::desktop), home() + "Schreibtisch/");
}

TEST_F(specialfolders, FolderAndFileIcons) {
    struct {
        std::string folder;
        int32_t icon;
    } folders[] = {
        {"/", icondisk},
        {"\\", icondisk},
        {rootfolder(), iconopen},
        {makerfolder(), iconmaker},
        {settingsfolder(), iconsettings},
        {schemesfolder(), iconschemes},
        {desktopfolder(), icondesktop},
        {startmenufolder(), iconstartmenu},  // also the programs folder here
        {home(), iconfolder},
        {"/usr/share", iconfolder},
        {"C:\\", iconfolder},  // no drive letters on this platform
    };
    // Both "/" and "\\" count as the disk, and a drive letter gets the plain folder icon.
    for (const auto& f : folders) EXPECT_EQ(foldericon(1, f.folder), f.icon) << f.folder;
    // Without the separator the folder is still recognised.
    EXPECT_EQ(foldericon(0, desktopfolder().substr(0, desktopfolder().size() - 1)), icondesktop);

    struct {
        const char* name;
        int32_t icon;
    } files[] = {
        {"photo.JPG", 171}, {"pic.tea", 171}, {"arrow.ani", 187}, {"song.mp3", 172}, {"tune.midi", 177},
        {"list.m3u", 95}, {"notes.txt", 173}, {"setup.ini", 173}, {"doc.rtf", 188}, {"page.htm", 181},
        {"data.xml", 180}, {"tool.exe", 174}, {"run.bat", 170}, {"pack.zip", 184}, {"pack.7z", 185},
        {"secret.VREX", 189}, {"README", 170}, {"archive.tar.gz", 170},
    };
    // Extensions match regardless of letter case (JPG, VREX). A name with no extension, and
    // "archive.tar.gz", both give 170, the same as .bat.
    for (const auto& f : files) EXPECT_EQ(fileicon(f.name), f.icon) << f.name;
}

// Keys match regardless of case. The caption lists the extensions joined by ";", and the filter
// gives each one a "*." prefix. A "+" combination is known only in the listed order: "gif+png"
// returns false and empties all three outputs.
TEST(drives, FileTypes) {
    struct {
        const char* key;
        const char* caption;
        const char* filter;
    } cases[] = {
        {"*", "All Files (*)", "*"},
        {"TXT", "Text Document (txt)", "*.txt"},
        {"vrex", "Corvane File (vrex)", "*.vrex"},
        {"jpeg", "JPEG Picture (jpeg)", "*.jpeg"},
        {"au44", "Raw Audio - 44,100 Hz (au44)", "*.au44"},
        {"cur+ani", "All Cursors (cur;ani)", "*.cur;*.ani"},
        {"png+gif+jpg+jif+jpeg+bmp+tea", "All Images (png;gif;jpg;jif;jpeg;bmp;tea)",
         "*.png;*.gif;*.jpg;*.jif;*.jpeg;*.bmp;*.tea"},
    };
    for (const auto& c : cases) {
        std::string caption, key, filter;
        EXPECT_TRUE(filetype(c.key, caption, key, filter)) << c.key;
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(filter, c.filter);
    }
    std::string caption = "x", key = "x", filter = "x";
    EXPECT_FALSE(filetype("gif+png", caption, key, filter));  // only the listed combinations are known
    EXPECT_EQ(caption + key + filter, "");
}

} // namespace
