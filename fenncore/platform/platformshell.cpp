/*
 * Starts other programs without a shell and without waiting for them, collecting ended children at
 * the next start. It also finds the running program file, writes fatal texts to standard error and
 * adds execute rights to launchers. Spawning and error boxes each go through a function pointer
 * that tests may set; while it is null the real behaviour runs.
 */
#include "platformshell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

extern char** environ;

namespace {

tplatformspawnfn spawnhook = nullptr;
tplatformerrorboxfn errorboxhook = nullptr;

// Children are not waited for when they are started; the ones that have
// ended by the next start are collected then, so they do not linger as
// zombies for the life of the program.
std::vector<pid_t> children;

// Never blocks, because of WNOHANG. A child is dropped once collected, or when waitpid reports
// ECHILD because it is no longer ours; running children stay.
void reapchildren() {
    for (size_t i = 0; i < children.size();) {
        int status = 0;
        pid_t r = waitpid(children[i], &status, WNOHANG);
        if (r == children[i] || (r < 0 && errno == ECHILD)) {
            children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

bool realspawn(const std::vector<std::string>& args, std::string& message) {
    // Set first so that the early return for an empty argument list still carries a reason.
    message = "Task failed";
    if (args.empty() || args[0].empty()) return false;
    reapchildren();

    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // posix_spawnp returns its error number instead of setting errno, hence strerror(rc).
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        message = std::string("Unable to start ") + args[0] + ": " + std::strerror(rc);
        return false;
    }
    children.push_back(pid);
    message.clear();
    return true;
}

}  // namespace

std::string platformprogramfile() {
    // Never freed: the settings are written once more while the process
    // exits, after ordinary statics may already be gone.
    static const std::string* const file = [] {
        std::string buf(PATH_MAX + 1, '\0');
        // readlink writes no terminator and returns -1 on failure, which leaves an empty path.
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
        buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return new std::string(std::move(buf));
    }();
    return *file;
}

bool platformspawn(const std::vector<std::string>& args, std::string& message) {
    if (spawnhook) return spawnhook(args, message);
    return realspawn(args, message);
}

void platformsetspawner(tplatformspawnfn fn) { spawnhook = fn; }

void platformerrorbox(const std::string& text, const std::string& title) {
    if (errorboxhook) {
        errorboxhook(text, title);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
}

void platformseterrorbox(tplatformerrorboxfn fn) { errorboxhook = fn; }

bool platformmarkexecutable(const std::string& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Each read bit gains its execute bit, so 0640 becomes 0750; chmod runs only when the mode
    // changed.
    mode_t mode = st.st_mode & 07777;
    if (mode & S_IRUSR) mode |= S_IXUSR;
    if (mode & S_IRGRP) mode |= S_IXGRP;
    if (mode & S_IROTH) mode |= S_IXOTH;
    if (mode != (st.st_mode & 07777) && chmod(file.c_str(), mode) != 0) return false;
    return (mode & S_IXUSR) != 0;
}
