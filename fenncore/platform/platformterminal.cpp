#include "platformterminal.h"

#include "platformsecrecy.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t interruptflag = 0;

void oninterrupt(int) { interruptflag = 1; }

// Reads bytes up to the first line feed; a carriage return just before it is
// part of the line end, not of the line. A read cut short by a signal goes on
// unless the signal was one to end the process. With `waitmask`, the caller
// has blocked the signals that end a prompt, and each wait for input lets
// them through atomically: a signal that comes just before a read cannot
// then be missed by it.
tlineread readline(int fd, size_t limit, std::string& line, const sigset_t* waitmask = nullptr) {
    platformwipe(line);
    line.reserve(limit + 2);
    platformlockmemory(line.data(), line.capacity());
    bool any = false;
    char c = 0;
    for (;;) {
        if (waitmask != nullptr) {
            pollfd wanted{fd, POLLIN, 0};
            if (ppoll(&wanted, 1, nullptr, waitmask) < 0) {
                if (errno != EINTR) break;
                if (interruptflag != 0) return tlineread::interrupted;
                continue;
            }
        }
        const ssize_t got = read(fd, &c, 1);
        if (got < 0) {
            if (errno != EINTR) break;
            if (interruptflag != 0) return tlineread::interrupted;
            continue;
        }
        if (got == 0) break;
        any = true;
        if (c == '\n') break;
        // One byte more than the limit is allowed for the "\r" of a "\r\n".
        if (line.size() > limit || (line.size() == limit && c != '\r')) {
            platformwipe(line);
            return tlineread::toolong;
        }
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any ? tlineread::ok : tlineread::nothing;
}

// The signals that end a prompt. While it waits they only set the flag, and
// the read they interrupt is not restarted.
constexpr int promptsignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

} // namespace

bool platformisatty(int fd) { return isatty(fd) == 1; }

tlineread platformreadsecret(const std::string& prompt, size_t limit, std::string& secret, std::string& message) {
    platformwipe(secret);
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        message = "No terminal to ask for the password";
        return tlineread::nothing;
    }
    // The handlers go in before echo goes off, so no signal can end the
    // process between the two and leave the terminal silent. The signals stay
    // blocked except while the prompt waits for input.
    sigset_t ending;
    sigemptyset(&ending);
    for (const int sig : promptsignals) sigaddset(&ending, sig);
    sigset_t original;
    sigprocmask(SIG_BLOCK, &ending, &original);
    sigset_t waitmask = original;
    for (const int sig : promptsignals) sigdelset(&waitmask, sig);
    struct sigaction catcher {};
    catcher.sa_handler = oninterrupt;
    sigemptyset(&catcher.sa_mask);
    struct sigaction before[std::size(promptsignals)] {};
    for (size_t i = 0; i < std::size(promptsignals); ++i) sigaction(promptsignals[i], &catcher, &before[i]);
    termios old{};
    const bool hasterm = tcgetattr(fd, &old) == 0;
    if (hasterm) {
        termios quiet = old;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    tlineread result = interruptflag != 0 ? tlineread::interrupted : tlineread::nothing;
    if (result != tlineread::interrupted) {
        if (write(fd, prompt.data(), prompt.size()) < 0) {
            // The prompt is a courtesy; reading can still go on.
        }
        result = readline(fd, limit, secret, &waitmask);
    }
    if (hasterm) tcsetattr(fd, TCSAFLUSH, &old);
    // With echo off the line feed that ends an interrupted prompt is missing.
    if (result == tlineread::interrupted && write(fd, "\n", 1) < 0) {
        // Only the look of the terminal suffers.
    }
    close(fd);
    // A signal that came after the wait stays pending; it reaches the
    // handler when the mask goes, and only then are the old handlers back.
    sigprocmask(SIG_SETMASK, &original, nullptr);
    for (size_t i = 0; i < std::size(promptsignals); ++i) sigaction(promptsignals[i], &before[i], nullptr);
    switch (result) {
        case tlineread::ok: break;
        case tlineread::nothing: message = "No password was entered"; break;
        case tlineread::toolong: message = "The password is too long"; break;
        case tlineread::interrupted: message = "Cancelled"; break;
    }
    return result;
}

tlineread platformreadfirstline(int fd, size_t limit, std::string& line) { return readline(fd, limit, line); }

tlineread platformreadfirstlineoffile(const std::string& path, size_t limit, std::string& line, std::string& message) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        message = std::string("Cannot open ") + path + ": " + std::strerror(errno);
        return tlineread::nothing;
    }
    const tlineread result = platformreadfirstline(fd, limit, line);
    close(fd);
    return result;
}

void platformcatchinterrupt() {
    struct sigaction sa{};
    sa.sa_handler = oninterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool platforminterrupted() { return interruptflag != 0; }

void platformclearinterrupt() { interruptflag = 0; }

std::string platformcurrentfolder() {
    std::string buffer(4096, '\0');
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.c_str());
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

void platformwipe(std::string& secret) {
    // The whole block, not just the length: bytes past it may be left from
    // a longer text the block held before.
    secret.resize(secret.capacity());
    platformwipebytes(secret.data(), secret.size());
    secret.clear();
}
