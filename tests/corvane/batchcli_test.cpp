/*
 * Runs the command-line program CORVANE_BINARY as a child process with the password on standard
 * input or in a file. Each test checks the exit status, the exact log on standard output and the
 * files left in a temporary testfolder. Status 0 means every file worked, 1 means some file was
 * skipped or failed, and 2 means a usage error that prints nothing and touches nothing. killruns
 * kills runs at random moments and checks every file afterwards by reading it plain or by opening
 * its sealed bytes in memory with `opened`. Every run and `opened` use the one shared `password`.
 */
#include "fenncore/crypt/sealing.h"
#include "fenncore/data/tstr8.h"
#include "tests/support/childprocess.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same password encrypts, decrypts and opens sealed bytes in `opened`.
const std::string password = "a good long password";

struct runresult {
    // Stays -1 when the child could not be started.
    int status = -1;
    std::string out;
};

// Runs the program with the password (and anything else) on standard input.
runresult runcli(const testfolder& dir, std::vector<std::string> args, const std::string& input, const std::string& cwd = "") {
    // The program path becomes the first argument, ahead of the options.
    args.insert(args.begin(), CORVANE_BINARY);
    childprocess p;
    // Standard output goes to a file inside the test folder and is read back after the child
    // exits.
    const std::string outpath = dir.file(".stdout");
    runresult r;
    if (!p.start(args, input, outpath, cwd)) return r;
    r.status = p.wait();
    r.out = dir.read(".stdout");
    // The capture file is removed so that checks of dir.listing() see only the test's own files.
    std::remove(outpath.c_str());
    return r;
}

TEST(batchcli, EncryptsAndDecryptsWithTheLogOnStandardOutput) {
    testfolder dir;
    dir.write("a.txt", "hello");
    dir.write("b.bin", std::string(300000, '\7'));
    runresult r = runcli(dir, {"--encrypt", "--quiet", "--strength", "extreme", "--password-fd", "0", dir.file("a.txt"),
                               dir.file("b.bin"), dir.path()},
                         password + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "---< Encryption Log >---\nEncrypted: a.txt\nEncrypted: b.bin\nSkipped: " +
                         dir.path().substr(dir.path().rfind('/') + 1) + " (a folder)\n2 encrypted, 1 skipped, 0 failed\n");
    // The extreme level writes sealed files that begin with this 4-byte tag.
    EXPECT_EQ(dir.read("a.txt.vrex").substr(0, 4), "TBT3");

    // The input ends in "\r\n"; the run still succeeds, so the carriage return is not kept as part
    // of the password.
    r = runcli(dir, {"--decrypt", "--password-fd", "0", dir.file("a.txt.vrex"), dir.file("b.bin.vrex")}, password + "\r\n");
    EXPECT_EQ(r.status, 0);
    // Without --quiet the log lines are the same.
    EXPECT_EQ(r.out, "---< Decryption Log >---\nDecrypted: a.txt.vrex\nDecrypted: b.bin.vrex\n2 decrypted, 0 skipped, 0 failed\n");
    EXPECT_EQ(dir.read("a.txt"), "hello");
    EXPECT_EQ(dir.read("b.bin"), std::string(300000, '\7'));

    // A level may be given by its number, "Variable" with its minus sign.
    r = runcli(dir, {"--encrypt", "--quiet", "--strength", "-1", "--password-fd", "0", dir.file("a.txt")}, password);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "---< Encryption Log >---\nEncrypted: a.txt\n1 encrypted, 0 skipped, 0 failed\n");
}

TEST(batchcli, ModernStrengthRoundTripsAtItsDefaultCosts) {
    testfolder dir;
    dir.write("a.txt", "hello");
    dir.write("b.txt", "world");
    runresult r = runcli(dir, {"--encrypt", "--quiet", "--strength", "MODERN", "--password-fd", "0", dir.file("a.txt"),
                               dir.file("b.txt")},
                         password + "\n");
    EXPECT_EQ(r.status, 0);
    const std::string sealed = dir.read("a.txt.vrex");
    // A level name written in capitals is accepted.
    ASSERT_EQ(sealed.substr(0, 5), std::string("CVM1\x02", 5));
    // 3 passes over 256 MiB, written into the header.
    EXPECT_EQ(sealed.substr(5, 8), std::string("\x03\0\0\0\0\0\x04\0", 8));
    // A password with no line end works as well.
    r = runcli(dir, {"--decrypt", "--quiet", "--password-fd", "0", dir.file("a.txt.vrex"), dir.file("b.txt.vrex")}, password);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "---< Decryption Log >---\nDecrypted: a.txt.vrex\nDecrypted: b.txt.vrex\n2 decrypted, 0 skipped, 0 failed\n");
    EXPECT_EQ(dir.read("a.txt"), "hello");
}

TEST(batchcli, RelativePathsWorkFromTheCurrentFolder) {
    testfolder dir;
    // The subfolder becomes the child's working folder, so "./" and "../" resolve from it.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    dir.write("sub/a.txt", "relative");
    dir.write("b.txt", "parent");
    runresult r = runcli(dir, {"--encrypt", "--password-fd", "0", "./a.txt", "../b.txt", "."}, password,
                         dir.file("sub"));
    EXPECT_EQ(r.status, 0);
    // "." is reported by the folder's own name, "sub".
    EXPECT_EQ(r.out, "---< Encryption Log >---\nEncrypted: a.txt\nEncrypted: b.txt\nSkipped: sub (a folder)\n"
                     "2 encrypted, 1 skipped, 0 failed\n");
    EXPECT_TRUE(dir.exists("sub/a.txt.vrex"));
    EXPECT_TRUE(dir.exists("b.txt.vrex"));
}

TEST(batchcli, FailuresAndSizeLimitSetTheExitStatus) {
    testfolder dir;
    // 1024001 bytes is above the 1 Mb limit that --max-size 1 sets.
    dir.write("big.txt", std::string(1024001, 'x'));
    // A password file holding a wrong password and a line end.
    dir.write("pw", "wrong one\n");
    runresult r = runcli(dir, {"--encrypt", "--max-size", "1", "--password-fd", "0", dir.file("big.txt"), dir.file("gone.txt")},
                         password);
    // One skip plus one missing file give status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "---< Encryption Log >---\nSkipped: big.txt (larger than the size limit of 1 Mb)\n"
                     "File not found: gone.txt\n0 encrypted, 1 skipped, 1 failed\n");

    // Without --max-size the same large file encrypts.
    r = runcli(dir, {"--encrypt", "--password-fd", "0", dir.file("big.txt")}, password);
    ASSERT_EQ(r.status, 0);
    // The password comes from the file, so standard input is empty.
    r = runcli(dir, {"--decrypt", "--max-size", "1", "--password-file", dir.file("pw"), dir.file("big.txt.vrex")}, "");
    EXPECT_EQ(r.status, 1);
    // A wrong password is reported as Access Denied and counted as failed.
    EXPECT_EQ(r.out, "---< Decryption Log >---\nAccess Denied: big.txt.vrex\n0 decrypted, 0 skipped, 1 failed\n");
}

// Paths that cannot be worked on say why, in the same words as the window:
// a folder, a link, a pipe, a name too long for the system, a target that is
// there already (never replaced).
TEST(batchcli, PathsThatAreNotWorkedOnSayWhy) {
    testfolder dir;
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink(dir.file("sub").c_str(), dir.file("link").c_str()), 0);
    dir.write("x.txt", "plain");
    dir.write("x.txt.vrex", "another secret");
    std::string deep = dir.path();
    while (deep.size() < 4200) deep += "/" + std::string(200, 'd');
    const runresult r = runcli(dir, {"--encrypt", "--password-fd", "0", dir.file("sub"), dir.file("link"), dir.file("pipe"),
                                     dir.file(std::string(300, 'n')), deep, dir.file("x.txt")},
                               password);
    // The folder, the link and the existing target are skipped (3); the pipe and both long names
    // fail (3).
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "---< Encryption Log >---\nSkipped: sub (a folder)\nSkipped: link (a symbolic link)\n"
                     "Not a regular file: pipe\nName too long: " + std::string(300, 'n') + "\nName too long: " +
                     std::string(200, 'd') + "\nSkipped: x.txt (x.txt.vrex already exists)\n"
                     "0 encrypted, 3 skipped, 3 failed\n");
    // The existing target keeps its content, and its source stays plain.
    EXPECT_EQ(dir.read("x.txt.vrex"), "another secret");
    EXPECT_EQ(dir.read("x.txt"), "plain");
}

TEST(batchcli, UsageErrorsTouchNothing) {
    testfolder dir;
    dir.write("a.txt", "keep");
    const std::string a = dir.file("a.txt");
    // A 1001-byte password is refused, just as the two-byte "ab" is.
    const std::string longpass(1001, 'p');
    // Two password sources, each of which would work alone: neither wins.
    testfolder keys;
    keys.write("pw", password + "\n");
    const std::string pw = keys.file("pw");
    struct {
        std::vector<std::string> args;
        std::string input;
    } cases[] = {
        {{"--encrypt", "--password-fd", "0", a}, "ab\n"},
        {{"--encrypt", "--password-fd", "0", a}, longpass + "\n"},
        {{"--encrypt", "--password-fd", "0"}, password},
        {{"--encrypt", "--bogus", "--password-fd", "0", a}, password},
        {{"--encrypt", "--strength", "mighty", "--password-fd", "0", a}, password},
        {{"--encrypt", "--max-size", "7", "--password-fd", "0", a}, password},
        {{"--encrypt", "--decrypt", "--password-fd", "0", a}, password},
        {{"--test", "--encrypt", "--password-fd", "0", a}, password},
        {{"--password-fd", "0", a}, password},
        {{"--encrypt", "--password-file", dir.file("missing"), a}, ""},
        {{"--encrypt", "--password-file", dir.file("missing"), "--password-file", pw, a}, ""},
        {{"--encrypt", "--password-file", pw, "--password-file", pw, a}, ""},
        {{"--encrypt", "--password-fd", "0", "--password-file", pw, a}, password},
        {{"--encrypt", "--password-fd", "0", "--password-fd", "0", a}, password},
        {{"--encrypt", "--password-file", "", a}, password},
        {{"--encrypt", "--strength", " 2", "--password-fd", "0", a}, password},
        {{"--encrypt", "--strength", "+2", "--password-fd", "0", a}, password},
        {{"--encrypt", "--strength", "2 ", "--password-fd", "0", a}, password},
        {{"--encrypt", "--strength", "--1", "--password-fd", "0", a}, password},
        {{"--encrypt", "--max-size", " 5", "--password-fd", "0", a}, password},
        {{"--encrypt", "--max-size", "+5", "--password-fd", "0", a}, password},
        {{"--encrypt", "--password-fd", " 0", a}, password},
        {{"--encrypt", "--password-fd", "0", ""}, password},
        {{"--encrypt", "--password-fd", "0", a, ""}, password},
    };
    // Each case must exit with 2 and print nothing, not even the log header.
    for (const auto& c : cases) {
        const runresult r = runcli(dir, c.args, c.input);
        EXPECT_EQ(r.status, 2) << c.args.front() << " " << c.args.back();
        EXPECT_EQ(r.out, "");
    }
    // No run left any file behind.
    EXPECT_EQ(dir.listing(), "a.txt");
    EXPECT_EQ(dir.read("a.txt"), "keep");
}

// Opens a sealed file's bytes; "" marks a failure.
std::string opened(const std::string& sealed) {
    // Opens the sealed bytes in memory with the shared password.
    tstr8* b = str8newtext(sealed);
    std::string message;
    const bool ok = openbuffer(b, password, message);
    std::string out = ok ? b->astext() : std::string("\x01") + "failed";
    // The buffer is freed whether opening worked or not.
    str8free(b);
    return out;
}

// Runs the program over the files and kills it at a random moment, again
// and again, until `wanted` runs were killed; after each, every file is
// there whole, plain or sealed.
void killruns(const testfolder& dir, const std::vector<std::string>& names, const std::vector<std::string>& originals,
              long maxdelay, int wanted, std::mt19937& rng) {
    // Delays are microseconds, drawn uniformly from 0 to maxdelay.
    std::uniform_int_distribution<long> delay(0, maxdelay);
    int kills = 0;
    // Rounds are capped at four times `wanted`, so the loop ends even when runs keep finishing
    // before the kill.
    for (int round = 0; kills < wanted && round < wanted * 4; ++round) {
        // Even rounds encrypt and odd rounds decrypt, so files move back and forth between the two
        // forms.
        const bool encrypt = round % 2 == 0;
        std::vector<std::string> args = {CORVANE_BINARY, encrypt ? "--encrypt" : "--decrypt", "--quiet", "--password-fd", "0"};
        for (const auto& n : names) {
            const std::string path = dir.file(encrypt ? n : n + ".vrex");
            // Only files present in the form this round works on are passed.
            if (dir.exists(encrypt ? n : n + ".vrex")) args.push_back(path);
        }
        // Five arguments means no file path was added, so there is nothing to run.
        if (args.size() == 5) continue;
        childprocess p;
        ASSERT_TRUE(p.start(args, password + "\n"));
        sleepmicroseconds(delay(rng));
        p.kill();
        // Only a run that ended by the kill signal counts; one that finished first does not.
        if (p.wait() == 128 + 9) ++kills;

        for (size_t i = 0; i < names.size(); ++i) {
            const bool plain = dir.exists(names[i]);
            const bool sealed = dir.exists(names[i] + ".vrex");
            // Every file must exist in at least one form.
            ASSERT_TRUE(plain || sealed) << names[i] << " lost in round " << round;
            if (plain) {
                ASSERT_TRUE(dir.read(names[i]) == originals[i]) << names[i] << " damaged in round " << round;
            }
            if (sealed) {
                ASSERT_TRUE(opened(dir.read(names[i] + ".vrex")) == originals[i]) << names[i] << ".vrex damaged in round " << round;
            }
            // A run killed between placing a target and deleting its source
            // leaves both, whole; the next run replaces neither, so the user
            // (here the test) keeps one.
            if (plain && sealed) std::remove(dir.file(names[i] + ".vrex").c_str());
        }
    }
    // Too few kills within the round cap fails the test.
    EXPECT_GE(kills, wanted);
}

TEST(batchcli, KilledRunsNeverLoseAFile) {
    testfolder dir;
    // A fixed seed repeats the same contents and delays on every run.
    std::mt19937 rng(20261216);
    const std::vector<std::string> names = {"one.txt", "two.bin", "three.doc", "four.dat"};
    std::vector<std::string> originals;
    for (size_t i = 0; i < names.size(); ++i) {
        // The sizes are 100000 + i × 700000 bytes: 100000, 800000, 1500000 and 2200000.
        std::string content(100000 + i * 700000, '\0');
        // About one byte in seven is random, and the rest is a letter that differs per file.
        for (char& ch : content) ch = static_cast<char>(rng() % 7 == 0 ? rng() : 'a' + i);
        originals.push_back(content);
        dir.write(names[i], content);
    }
    // Delays of up to 60000 µs, until 100 runs were killed.
    killruns(dir, names, originals, 60000, 100, rng);
}

// Many small files are worked on in groups that share their flushes: a kill
// while a group is written, named, checked or its sources removed loses
// nothing either.
TEST(batchcli, KilledRunsOverManySmallFilesNeverLoseAFile) {
    testfolder dir;
    std::mt19937 rng(20261217);
    std::vector<std::string> names;
    std::vector<std::string> originals;
    // 300 files of 1 to 4096 random bytes each.
    for (int i = 0; i < 300; ++i) {
        names.push_back("s" + std::to_string(i));
        std::string content(static_cast<size_t>(1 + rng() % 4096), '\0');
        for (char& ch : content) ch = static_cast<char>(rng());
        originals.push_back(content);
        dir.write(names.back(), content);
    }
    // Longer delays of up to 400000 µs, until 40 runs were killed.
    killruns(dir, names, originals, 400000, 40, rng);
}

// A test reads and checks, and changes nothing; its exit status is 0 only
// when every file tested OK. With --recursive a folder stands for the files
// below it, named by their path below it.
TEST(batchcli, TestAndRecursiveRuns) {
    testfolder dir;
    ASSERT_EQ(mkdir(dir.file("tree").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("tree/sub").c_str(), 0755), 0);
    dir.write("tree/a.txt", "alpha");
    dir.write("tree/sub/b.txt", "bravo");
    // "-r" is the short form of --recursive.
    runresult r = runcli(dir, {"--encrypt", "-r", "--password-fd", "0", dir.file("tree")}, password + "\n");
    EXPECT_EQ(r.status, 0);
    // Files are named by their path below the given folder.
    EXPECT_EQ(r.out, "---< Encryption Log >---\nEncrypted: a.txt\nEncrypted: sub/b.txt\n2 encrypted, 0 skipped, 0 failed\n");

    const std::string sealed = dir.read("tree/sub/b.txt.vrex");
    // A test run reports OK for each sealed file it can open.
    r = runcli(dir, {"--test", "--recursive", "--password-fd", "0", dir.file("tree")}, password + "\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "---< Test Log >---\nOK: a.txt.vrex\nOK: sub/b.txt.vrex\n2 OK, 0 skipped, 0 failed\n");
    // Testing leaves the sealed bytes unchanged.
    EXPECT_EQ(dir.read("tree/sub/b.txt.vrex"), sealed);

    r = runcli(dir, {"--test", "--password-fd", "0", dir.file("tree/a.txt.vrex")}, "wrong password\n");
    // A wrong password fails the test and gives status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "---< Test Log >---\nAccess Denied: a.txt.vrex\n0 OK, 0 skipped, 1 failed\n");

    dir.write("tree/plain.txt", "not sealed");
    r = runcli(dir, {"--test", "--password-fd", "0", dir.file("tree/a.txt.vrex"), dir.file("tree/plain.txt")},
               password + "\n");
    // A skip alone is enough for status 1, because not every file tested OK.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "---< Test Log >---\nOK: a.txt.vrex\nSkipped: plain.txt (not encrypted)\n1 OK, 1 skipped, 0 failed\n");
    // Only "tree" is at the top level: no capture file or other output was left.
    EXPECT_EQ(dir.listing(), "tree");
    EXPECT_TRUE(dir.exists("tree/a.txt.vrex"));
    EXPECT_TRUE(dir.exists("tree/sub/b.txt.vrex"));
}

} // namespace
