#include "platformterminal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t interruptflag = 0;

void oninterrupt(int) { interruptflag = 1; }

// Reads bytes up to the first line feed; a carriage return just before it is
// part of the line end, not of the line.
bool readline(int fd, size_t limit, std::string& line) {
    line.clear();
    bool any = false;
    char c = 0;
    for (;;) {
        const ssize_t got = read(fd, &c, 1);
        if (got < 0) {
            if (errno == EINTR) continue;
            return any;
        }
        if (got == 0) break;
        any = true;
        if (c == '\n') break;
        if (line.size() >= limit) continue;  // keep draining the line, keep only the limit
        line += c;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

} // namespace

bool platformisatty(int fd) { return isatty(fd) == 1; }

bool platformreadsecret(const std::string& prompt, std::string& secret, std::string& message) {
    secret.clear();
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        message = "No terminal to ask for the password";
        return false;
    }
    termios old{};
    const bool hasterm = tcgetattr(fd, &old) == 0;
    if (hasterm) {
        termios quiet = old;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    if (write(fd, prompt.data(), prompt.size()) < 0) {
        // The prompt is a courtesy; reading can still go on.
    }
    const bool ok = readline(fd, 1 << 20, secret);
    if (hasterm) tcsetattr(fd, TCSAFLUSH, &old);
    close(fd);
    if (!ok) message = "No password was entered";
    return ok;
}

bool platformreadfirstline(int fd, size_t limit, std::string& line, std::string& message) {
    if (!readline(fd, limit, line)) {
        message = "Nothing to read";
        return false;
    }
    return true;
}

bool platformreadfirstlineoffile(const std::string& path, size_t limit, std::string& line, std::string& message) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        message = std::string("Cannot open ") + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = platformreadfirstline(fd, limit, line, message);
    close(fd);
    return ok;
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
    if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
    secret.clear();
}
