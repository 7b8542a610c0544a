// Section index:
//   addresses and credentials
//   claiming the settings folder
//   the second copy: telling the first
//   the first copy: receiving
#include "tplatforminstance.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// ---- addresses and credentials -------------------------------------------------------

namespace {

// Messages end with a NUL byte: a path may hold any other byte, line ends
// among them.
constexpr char endofmessage = '\0';
constexpr size_t longestmessage = 8000;

// Real time, whatever clock the program's loop runs on: the other copy
// answers in real time.
int64_t realms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A socket address holds about a hundred bytes, far less than a settings
// folder may need. The folder is therefore reached through the process's own
// open descriptor of it, "/proc/self/fd/N/", when the whole path is too long.
bool socketaddress(const std::string& path, int folderfd, const std::string& name, sockaddr_un& address) {
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    std::string text = path;
    if (text.size() >= sizeof(address.sun_path)) {
        if (folderfd < 0) return false;
        text = "/proc/self/fd/" + std::to_string(folderfd) + "/" + name;
        if (text.size() >= sizeof(address.sun_path)) return false;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

// Only a process of this user may ask the program anything, and only a
// listener of this user is told anything.
bool sameuser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Waits until `fd` is readable or writable, at most until `deadline` (msclock).
bool waitfor(int fd, short events, int64_t deadline) {
    for (;;) {
        const int64_t left = deadline - realms();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = poll(&p, 1, static_cast<int>(left));
        if (r > 0) return true;
        if (r < 0 && errno != EINTR) return false;
    }
}

bool sendall(int fd, const std::string& bytes, int64_t deadline) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return false;
        } else if (n < 0 && errno != EINTR && !waitfor(fd, POLLOUT, deadline)) {
            return false;
        }
    }
    return true;
}

// Reads up to the end mark; false when it did not come before the deadline.
bool readmessage(int fd, std::string& message, int64_t deadline) {
    message.clear();
    char block[512];
    for (;;) {
        const ssize_t n = recv(fd, block, sizeof(block), 0);
        if (n > 0) {
            message.append(block, static_cast<size_t>(n));
            const size_t end = message.find(endofmessage);
            if (end != std::string::npos) {
                message.resize(end);
                return true;
            }
            if (message.size() > longestmessage) return false;
        } else if (n == 0) {
            return false;
        } else if (errno != EINTR && (errno != EAGAIN && errno != EWOULDBLOCK)) {
            return false;
        } else if (errno != EINTR && !waitfor(fd, POLLIN, deadline)) {
            return false;
        }
    }
}

} // namespace

// ---- claiming the settings folder --------------------------------------------------------

tplatforminstance::~tplatforminstance() {
    if (listener >= 0) {
        close(listener);
        // Only the copy that holds the lock made the socket; the lock file
        // itself stays, since removing a lock file races with its next taker.
        unlink(socketname.c_str());
    }
    if (lockfd >= 0) close(lockfd);
}

tplatforminstance::tclaim tplatforminstance::claim(const std::string& where, const std::string& name) {
    folder = where;
    socketname = folder + name + ".sock";
    // The folder holds the settings and the socket: the user's alone.
    struct stat st{};
    if (stat(folder.c_str(), &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) != 0)
        chmod(folder.c_str(), st.st_mode & 0700);
    const std::string lockname = folder + name + ".lock";
    lockfd = open(lockname.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockfd < 0) return tclaim::unguarded;
    if (flock(lockfd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(lockfd);
        lockfd = -1;
        return error == EWOULDBLOCK ? tclaim::second : tclaim::unguarded;
    }
    // A socket left by a copy that did not end cleanly is in the way.
    unlink(socketname.c_str());
    const int folderfd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    sockaddr_un address{};
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && socketaddress(socketname, folderfd, name + ".sock", address)) {
        // Made private from the start: no moment in which another user
        // could connect.
        const mode_t before = umask(0177);
        const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        umask(before);
        if (bound && listen(fd, 8) == 0) listener = fd;
    }
    if (listener < 0 && fd >= 0) close(fd);
    if (folderfd >= 0) close(folderfd);
    return tclaim::first;
}

// ---- the second copy: telling the first ----------------------------------------------------

bool tplatforminstance::tellfirst(const std::string& message, int32_t ms) {
    if (message.size() > longestmessage) return false;
    const int64_t deadline = realms() + ms;
    const int folderfd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    sockaddr_un address{};
    const std::string name = socketname.substr(folder.size());
    bool taken = false;
    if (socketaddress(socketname, folderfd, name, address)) {
        // The first copy may hold the lock a moment before it listens.
        while (!taken && realms() < deadline) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) break;
            if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
                // From here every wait is bounded by the deadline.
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
                std::string answer;
                taken = sameuser(fd) && sendall(fd, message + endofmessage, deadline) &&
                        readmessage(fd, answer, deadline) && answer == "ok";
                close(fd);
                if (!taken) break;
            } else {
                close(fd);
                usleep(20000);
            }
        }
    }
    if (folderfd >= 0) close(folderfd);
    return taken;
}

// ---- the first copy: receiving ------------------------------------------------------------

std::vector<std::string> tplatforminstance::receive() {
    std::vector<std::string> messages;
    if (listener < 0) return messages;
    // A few per call, so a flood of senders cannot hold the window up.
    for (int i = 0; i < 8; ++i) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) break;
        std::string message;
        // A second copy writes as soon as it connects; one that does not is
        // not waited for.
        if (sameuser(fd) && readmessage(fd, message, realms() + 100) &&
            sendall(fd, std::string("ok") + endofmessage, realms() + 100))
            messages.push_back(std::move(message));
        close(fd);
    }
    return messages;
}
