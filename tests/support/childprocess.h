#pragma once

#include <functional>
#include <string>
#include <vector>

// A program started by a test: its standard input is fed from a text and
// closed, its standard error is thrown away unless a file is named for it.
// Tests use it to kill a run at a random moment.
class childprocess {
public:
    childprocess() = default;
    ~childprocess();
    childprocess(const childprocess&) = delete;
    childprocess& operator=(const childprocess&) = delete;

    // Standard output goes to the file `outpath` and standard error to
    // `errpath` when they are given; the program starts in the folder `cwd`
    // when one is given.
    bool start(const std::vector<std::string>& argv, const std::string& input, const std::string& outpath = "",
               const std::string& cwd = "", const std::string& errpath = "");
    void kill();
    // Sends a signal, as a desktop session does at logout (SIGTERM).
    void signal(int number);
    // The exit status, or 128 + the signal number when a signal ended it.
    // With a limit in ms, a program still running then is killed and the
    // answer is -1.
    int wait(int limitms = -1);

private:
    int pid = -1;
};

// Runs `body` in a forked copy of the test process and answers its result
// (0..255), or -1 when the copy could not be made or died.
int runforked(const std::function<int()>& body);

// In a forked copy running as root: become the unprivileged "nobody" user,
// so that file permissions apply. False when that is not possible.
bool dropprivileges();

// Whether the test runs with root's rights (permission tests then need
// dropprivileges in a forked copy).
bool runningasroot();

// Sleeps this many microseconds.
void sleepmicroseconds(long us);
