/*
 * Table-driven tests for the path helpers. Each test fills an array of rows, each with an input
 * and the expected result of every function under test, then loops over the rows and streams the
 * input into each failure message so a failing row can be identified. Windows backslash paths,
 * forward-slash paths, drive letters and empty input sit side by side because the helpers accept
 * both separator styles. The portable-path test changes a global program drive and sets it back to
 * 0 at its end.
 */
#include "fenncore/files/paths.h"

#include <gtest/gtest.h>

namespace {

// Dots count as traversal only when they touch a separator, whether literal or percent-encoded in
// either letter case; "..hidden" and a trailing "a.." pass. The two checks agree on every row
// except the star, which only unsafepath rejects.
TEST(paths, UnsafePathTable) {
    struct {
        const char* path;
        bool unsafe;
        bool unsafefolder;
    } cases[] = {
        {"C:\\a\\..\\b", true, true},
        {"C:\\a/../b", true, true},
        {"C:\\a..%2fb", true, true},
        {"C:\\a..%2Fb", true, true},
        {"C:\\a..%5cb", true, true},
        {"C:\\a..%5Cb", true, true},
        {"/home/me/../root", true, true},
        {"C:\\a:b", true, true},
        {"/home/me:x/", true, true},
        {"C:\\a|b", true, true},
        {"/a<b", true, true},
        {"/a>b", true, true},
        {"/a?b", true, true},
        {"C:\\a*b", true, false},
        {"C:\\a\\b\\", false, false},
        {"C:\\a.b\\", false, false},
        {"/home/me/..hidden/x..y", false, false},  // dots not followed by a separator stay
        {"/home/me/a..", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        // The loop hides the row index, so streaming the path after each expectation is what
        // labels the row that failed.
        EXPECT_EQ(unsafepath(c.path), c.unsafe) << c.path;
        EXPECT_EQ(unsafefolder(c.path), c.unsafefolder) << c.path;
    }
}

// folderof keeps everything up to and including the last separator of either kind, and nameof
// keeps the rest, so "C:\a/b" splits into "C:\a/" and "b". lastpart still names "me" when the path
// ends in a separator, and gives "?" when there is no part. withslash turns "" into "/". asfolder
// leaves "home" and "" unchanged.
TEST(paths, SplittingAndJoining) {
    struct {
        const char* path;
        const char* folder;
        const char* name;
        const char* last;
        const char* withslashed;
        const char* asfoldered;
        // This is true when the path does not end in a separator, and the empty path counts as
        // true.
        bool noslashed;
    } cases[] = {
        {"/home/me/file.txt", "/home/me/", "file.txt", "file.txt", "/home/me/file.txt/", "/home/me/file.txt/", true},
        {"/home/me/", "/home/me/", "", "me", "/home/me/", "/home/me/", false},
        {"C:\\Users\\me\\", "C:\\Users\\me\\", "", "me", "C:\\Users\\me\\", "C:\\Users\\me\\", false},
        {"C:\\a/b", "C:\\a/", "b", "b", "C:\\a/b/", "C:\\a/b/", true},
        {"D:/x", "D:/", "x", "x", "D:/x/", "D:/x/", true},
        {"home", "", "home", "home", "home/", "home", true},
        {"/", "/", "", "?", "/", "/", false},
        {"", "", "", "?", "/", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folderof(c.path), c.folder) << c.path;
        EXPECT_EQ(nameof(c.path), c.name) << c.path;
        EXPECT_EQ(lastpart(c.path), c.last) << c.path;
        EXPECT_EQ(withslash(c.path), c.withslashed) << c.path;
        EXPECT_EQ(asfolder(c.path), c.asfoldered) << c.path;
        EXPECT_EQ(noslash(c.path), c.noslashed) << c.path;
    }
}

// The extension is only looked for in the name after the last separator, so "/dir.v1/readme" has
// none. fileext keeps a "?x=1" tail, while extlower keeps only the part before '?', lowercased.
// noext drops the dot as well, so ".hidden" becomes "".
TEST(paths, Extensions) {
    struct {
        const char* name;
        const char* ext;
        const char* lower;
        const char* without;
    } cases[] = {
        {"Report.TXT", "TXT", "txt", "Report"},
        {"archive.tar.GZ", "GZ", "gz", "archive.tar"},
        {"/dir.v1/readme", "", "", "/dir.v1/readme"},
        {"C:\\dir.v1\\readme", "", "", "C:\\dir.v1\\readme"},
        {"page.HTML?x=1", "HTML?x=1", "html", "page"},
        {"noext", "", "", "noext"},
        {".hidden", "hidden", "hidden", ""},
        {"trailing.", "", "", "trailing"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileext(c.name), c.ext) << c.name;
        EXPECT_EQ(extlower(c.name), c.lower) << c.name;
        EXPECT_EQ(noext(c.name), c.without) << c.name;
    }
}

TEST(paths, SafeTexts) {
    // Each listed character, the tab included, becomes one '-', so the length is kept.
    EXPECT_EQ(namesafe("a\"b$c*d/e:f;g<h>i?j\\k|l@m\tn"), "a-b-c-d-e-f-g-h-i-j-k-l-m-n");
    EXPECT_EQ(namesafe("plain name.txt"), "plain name.txt");
    // Separators become the platform's; ":" and "@" survive in a path.
    EXPECT_EQ(pathsafe("C:\\a/b\\c"), "C:/a/b/c");
    // The seven characters "*;<>?|" plus the control byte give seven dashes, while '@' and ':'
    // stay.
    EXPECT_EQ(pathsafe("/x\"y$z*;<>?|\x01@:"), "/x-y-z-------@:");
    // The leading pair of backslashes is kept, and only the later backslash becomes '/'.
    EXPECT_EQ(pathsafe("\\\\server\\share"), "\\\\server/share");
}

// portablepath swaps the drive letter for '?' only when it equals the program drive, ignoring case
// on both sides. Another drive, a colon out of place, a POSIX path or drive 0 leave the path as it
// was. localpath puts the current drive back.
TEST(paths, PortableAndLocalPaths) {
    struct {
        char programdrive;
        const char* path;
        const char* portable;
    } cases[] = {
        {'D', "D:\\data\\", "?:\\data\\"},
        {'D', "d:\\data\\", "?:\\data\\"},
        {'d', "D:\\data\\", "?:\\data\\"},
        {'C', "D:\\data\\", "D:\\data\\"},
        {'D', "\\:data", "\\:data"},
        {'D', "/home/me/", "/home/me/"},
        {0, "D:\\data\\", "D:\\data\\"},
    };
    for (const auto& c : cases) {
        // The drive is global state, so it is set for each row before converting, and the order of
        // the calls decides the results below.
        setprogramdrive(c.programdrive);
        EXPECT_EQ(portablepath(c.path), c.portable) << c.programdrive << " " << c.path;
    }
    setprogramdrive('E');
    EXPECT_EQ(localpath("?:\\data\\"), "E:\\data\\");
    EXPECT_EQ(localpath("/home/me/"), "/home/me/");
    // Drive 0 is restored so that later tests start without a program drive.
    setprogramdrive(0);
    // Without a program drive (a normal Linux install) nothing changes.
    EXPECT_EQ(localpath("?:\\data\\"), "?:\\data\\");
}

// Masks are split at ';' with empty pieces skipped, and letters match without regard to case.
// Judging by the rows, a mask split at its first and last star needs its start at the front and
// its end at the back without overlap, and the text between those stars, stars included, somewhere
// in between. For example, "a*c*c" fails on "ac" but matches "acc".
TEST(paths, MaskMatching) {
    struct {
        const char* name;
        const char* masks;
        bool match;
    } cases[] = {
        {"Report.TXT", "*.txt", true},
        {"Report.TXT", "*.doc", false},
        {"abc", "a*b*c", true},
        {"ac", "a*c*c", false},
        {"acc", "a*c*c", true},
        {"abc", "ABC", true},
        {"abcd", "abc", false},
        {"xabc", "abc", false},
        {"ab", "a*b", true},
        {"a", "a*a", false},   // start and end may not overlap
        {"aa", "a*a", true},
        {"a*b", "a*b", true},
        {"a1*2b", "a*1*2*b", true},  // inner stars are literal
        {"a12b", "a*1*2*b", false},
        {"notes.md", "*.txt;*.md", true},
        {"notes.md", ";;*.md;", true},
        {"notes.md", "", false},
        {"notes.md", ";", false},
        {"", "*", false},
        {"anything", "*", true},
        {"\xC3\xA9t\xC3\xA9.TXT", "*.txt", true},
    };
    for (const auto& c : cases) EXPECT_EQ(maskmatch(c.name, c.masks), c.match) << c.name << " vs " << c.masks;
}

} // namespace
