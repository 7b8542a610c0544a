#include "tests/support/childprocess.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// The command line where a careless or hostile input meets it: password
// sources that never end or are not text, Ctrl+C at the prompt, and the
// warning for a file with other names.

namespace {

const std::string password = "a good long password";

struct runresult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program under `timeout`, so a run that hangs ends as status 124
// instead of holding the test.
runresult runcli(const testfolder& dir, std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), {"/usr/bin/timeout", "-s", "KILL", "60", CORVANE_BINARY});
    childprocess p;
    runresult r;
    if (!p.start(args, input, dir.file(".stdout"), "", dir.file(".stderr"))) return r;
    r.status = p.wait();
    r.out = dir.read(".stdout");
    r.err = dir.read(".stderr");
    std::remove(dir.file(".stdout").c_str());
    std::remove(dir.file(".stderr").c_str());
    return r;
}

TEST(batchclisafety, PasswordSourcesAreReadNoFurtherThanTheLongestPassword) {
    testfolder dir;
    dir.write("a.txt", "keep");
    std::string widest;
    for (int i = 0; i < 1000; ++i) widest += "\xF0\x9F\x94\x91";  // U+1F511, four bytes
    dir.write("widest", widest + "\r\n");
    dir.write("toolong", widest + "\xF0\x9F\x94\x91\n");
    dir.write("latin1", "caf\xE9 au lait\n");
    dir.write("overlong", "\xC0\xAF\xC0\xAF\xC0\xAF\n");
    const auto start = std::chrono::steady_clock::now();
    struct {
        std::string file;
        int status;
        const char* error;
    } cases[] = {
        {"/dev/zero", 2, "corvane: The password must have 3 to 1,000 characters\n"},
        {dir.file("toolong"), 2, "corvane: The password must have 3 to 1,000 characters\n"},
        {dir.file("latin1"), 2, "corvane: The password is not valid UTF-8\n"},
        {dir.file("overlong"), 2, "corvane: The password is not valid UTF-8\n"},
    };
    for (const auto& c : cases) {
        const runresult r = runcli(dir, {"--encrypt", "--quiet", "--password-file", c.file, dir.file("a.txt")}, "");
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_EQ(r.err, c.error) << c.file;
        EXPECT_EQ(dir.listing(), "a.txt latin1 overlong toolong widest");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

    // The longest valid password still goes through, from a file and from a
    // descriptor.
    runresult r = runcli(dir, {"--encrypt", "--quiet", "--password-file", dir.file("widest"), dir.file("a.txt")}, "");
    EXPECT_EQ(r.status, 0) << r.err;
    r = runcli(dir, {"--decrypt", "--quiet", "--password-fd", "0", dir.file("a.txt.vrex")}, widest + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.read("a.txt"), "keep");
}

TEST(batchclisafety, HardLinksAreWarnedAboutOnStandardError) {
    testfolder dir;
    dir.write("a.txt", "shared");
    ASSERT_EQ(link(dir.file("a.txt").c_str(), dir.file("b.txt").c_str()), 0);
    const runresult r = runcli(dir, {"--encrypt", "--quiet", "--password-fd", "0", dir.file("a.txt")}, password);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "---< Encryption Log >---\nEncrypted: a.txt\n1 encrypted, 0 skipped, 0 failed\n");
    EXPECT_EQ(r.err, "corvane: Warning: a.txt has 2 hard links; the plain content stays under the other name\n");
}

// Reads what the program writes to the terminal until `text` has come, for
// at most ten seconds.
bool waitfor(int master, const std::string& text, std::string& seen) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > until) return false;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<size_t>(n));
    }
    return true;
}

std::string readall(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "";
    std::string out;
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
    return out;
}

// The password prompt on a real terminal: Ctrl+C while it waits ends the
// program with the echo switched back on. The running program has core
// dumps switched off by then.
// Starts the program with a new terminal as its controlling terminal,
// standard input and standard error (standard output goes nowhere); answers
// its process and the terminal's master side in `master`.
pid_t startonterminal(const std::vector<std::string>& args, int& master) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    const std::string slavename = ptsname(master);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(CORVANE_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        setsid();
        const int slave = open(slavename.c_str(), O_RDWR);  // becomes the controlling terminal
        if (slave < 0) _exit(126);
        dup2(slave, 0);
        dup2(slave, 2);
        const int out = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        execv(CORVANE_BINARY, argv.data());
        _exit(127);
    }
    return pid;
}

// A password from a file or a descriptor is taken as it is, also when a
// person sits at the terminal: only a password typed there is asked twice.
TEST(batchclisafety, APasswordFromAFileOrADescriptorIsNeverAskedAgain) {
    testfolder dir;
    dir.write("pw", password + "\n");
    dir.write("a.txt", "by file");
    dir.write("b.txt", "by descriptor");
    const int fd = open(dir.file("pw").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const std::vector<std::vector<std::string>> runs = {
        {"--encrypt", "--quiet", "--password-file", dir.file("pw"), dir.file("a.txt")},
        {"--encrypt", "--quiet", "--password-fd", std::to_string(fd), dir.file("b.txt")},
    };
    for (const auto& args : runs) {
        int master = -1;
        const pid_t pid = startonterminal(args, master);
        ASSERT_GT(pid, 0);
        std::string seen;
        // Whatever the program says on the terminal until it ends.
        waitfor(master, "\x01never", seen);
        int status = 0;
        // A program that still waits for a second entry is ended here.
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        close(master);
        EXPECT_EQ(seen.find("assword"), std::string::npos) << seen;
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << args[2];
    }
    close(fd);
    EXPECT_EQ(dir.listing(), "a.txt.vrex b.txt.vrex pw");
}

TEST(batchclisafety, CtrlCAtThePromptGivesTheTerminalItsEchoBack) {
    testfolder dir;
    dir.write("a.txt", "keep");
    int master = -1;
    const pid_t pid = startonterminal({"--encrypt", "--quiet", dir.file("a.txt")}, master);
    ASSERT_GT(pid, 0);
    std::string seen;
    const bool prompted = waitfor(master, "Password: ", seen);
    termios during{};
    ASSERT_EQ(tcgetattr(master, &during), 0);
    const std::string limits = readall("/proc/" + std::to_string(pid) + "/limits");
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    close(master);

    ASSERT_TRUE(prompted) << seen;
    EXPECT_EQ(during.c_lflag & ECHO, 0u);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    // "Max core file size  0  0  bytes": both limits are 0.
    const size_t line = limits.find("Max core file size");
    ASSERT_NE(line, std::string::npos) << limits;
    std::istringstream fields(limits.substr(line + 18, limits.find('\n', line) - line - 18));
    std::string soft, hard;
    fields >> soft >> hard;
    EXPECT_EQ(soft + " " + hard, "0 0");
    EXPECT_EQ(dir.listing(), "a.txt");
}

} // namespace
