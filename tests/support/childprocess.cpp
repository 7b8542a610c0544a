/*
 * Starts test programs and runs code in forked copies of the test process. start spawns a program
 * whose standard input is a pipe, written once and then closed, and sends its output and errors to
 * files or to /dev/null. pid stays set until wait reaps the child, and the destructor kills and
 * reaps any child still held. runforked hands back the low byte of a forked body's result. The
 * remaining helpers give up root for the "nobody" user and group (65534) and sleep.
 */
#include "childprocess.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A child never waited for is killed and reaped here, so no zombie outlives the object.
childprocess::~childprocess() {
    if (pid > 0) {
        kill();
        wait();
    }
}

bool childprocess::start(const std::vector<std::string>& argv, const std::string& input, const std::string& outpath,
                         const std::string& cwd, const std::string& errpath) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child closes its copy of the write end, so it sees end of input once the parent closes
    // its own.
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, outpath.empty() ? "/dev/null" : outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errpath.empty() ? "/dev/null" : errpath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t child = -1;
    // posix_spawn does not search PATH, so argv[0] must be a full path, as the tests get from
    // onpath.
    const int rc = posix_spawn(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only the write end; once the child exits, a write gets EPIPE instead of
    // blocking.
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return false;
    }
    pid = child;
    // A child that stops before reading its input (a usage error, say)
    // closes the pipe; that must end the write, not the test program.
    std::signal(SIGPIPE, SIG_IGN);
    if (!input.empty() && write(fds[1], input.data(), input.size()) < 0) {
        // The child may already be gone; its exit status tells.
    }
    close(fds[1]);
    return true;
}

void childprocess::kill() {
    if (pid > 0) ::kill(pid, SIGKILL);
}

void childprocess::signal(int number) {
    if (pid > 0) ::kill(pid, number);
}

int childprocess::wait(int limitms) {
    if (pid <= 0) return -1;
    int status = 0;
    bool killed = false;
    if (limitms >= 0) {
        // Polled, so that a program that does not end fails the test
        // instead of holding it.
        for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
            if (waited >= limitms) {
                kill();
                killed = true;
                break;
            }
            usleep(10000);
        }
    }
    if (limitms < 0 || killed) {
        // Repeats while waitpid fails, so the child is always reaped before pid is cleared.
        while (waitpid(pid, &status, 0) < 0) {
        }
    }
    pid = -1;
    if (killed) return -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

int runforked(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) return -1;
    // Only the low 8 bits survive as an exit status, so a result of 256 reads as 0. _exit skips
    // the exit handlers the copy inherited from the test process.
    if (child == 0) _exit(body() & 255);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    // A copy that a signal ended, such as one stopped by its alarm, answers -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool dropprivileges() {
    const gid_t nogroup = 65534;
    const uid_t nobody = 65534;
    // The group is changed first, because once the user is no longer root it can no longer change
    // its group.
    return setgid(nogroup) == 0 && setuid(nobody) == 0 && geteuid() == nobody;
}

bool runningasroot() { return geteuid() == 0; }

void sleepmicroseconds(long us) { usleep(static_cast<useconds_t>(us)); }
