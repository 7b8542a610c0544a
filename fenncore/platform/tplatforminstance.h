#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One running copy of the desktop program per settings folder. The first
// copy holds an exclusive lock on a file in that folder for as long as it
// runs and listens on a Unix socket beside it; a later copy finds the lock
// taken and hands its request (bring the window to the front, open a path)
// to the first one over the socket instead of opening a second window on the
// same settings. Both files are private to the user (0600) and only a
// process of the same user is listened to.
class tplatforminstance {
public:
    tplatforminstance() = default;
    ~tplatforminstance();
    tplatforminstance(const tplatforminstance&) = delete;
    tplatforminstance& operator=(const tplatforminstance&) = delete;

    enum class tclaim {
        first,     // this copy holds the lock and listens
        second,    // another copy holds the lock
        unguarded  // the lock file could not be made (a read-only folder): run alone
    };
    // Takes the lock "<folder><name>.lock" and listens on "<folder><name>.sock";
    // `folder` ends with the separator.
    tclaim claim(const std::string& folder, const std::string& name);

    // A second copy: sends `message` (one line of at most 8,000 bytes) to the
    // first and waits up to `ms` for its answer. True when the first copy
    // took it.
    bool tellfirst(const std::string& message, int32_t ms);

    // The first copy: every message that arrived since the last call, each
    // answered as taken. Never waits for a sender that has not written yet
    // for longer than a few milliseconds.
    std::vector<std::string> receive();

    bool listening() const { return listener >= 0; }

private:
    int lockfd = -1;
    int listener = -1;
    std::string folder;
    std::string socketname;
};
