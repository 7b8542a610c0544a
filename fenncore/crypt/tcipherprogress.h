#pragma once

#include <cstdint>
#include <string>

// Progress and yielding for the cipher loops: at most every `yieldms` the
// window system gets to handle input, Cancel is looked for often enough to
// be heard within 100 ms, and the cipher's status line gets the percentage
// (throttled by reportline).
class tcipherprogress {
public:
    tcipherprogress(bool yieldcpu, int64_t yieldms, const char* verb);

    // False when the user cancelled.
    bool report(double done, double total);

private:
    bool yield;
    int64_t yieldinterval;
    std::string prefix;
    int64_t yielddeadline = 0;
    int64_t nextreport = 0;
    int64_t nextpoll = 0;
};
