/*
 * Holds the one process-wide task sink and report lines, and throttles lower-layer reports: each
 * caller keeps its own next-time, and a call gets through only once that time is reached, then
 * hands text, percent and title to the sink and answers its cancel flag.
 */
#include "taskreport.h"

#include "msclock.h"

namespace {

ttasksink* currentsink = nullptr;
treportlines lines;

} // namespace

void settasksink(ttasksink* sink) { currentsink = sink; }

ttasksink* tasksink() { return currentsink; }

treportlines& reportlines() { return lines; }

void resetreportlines() { lines = {}; }

bool reportline(int64_t& nexttime, int32_t line, const std::string& text) {
    return reportstatus(nexttime, line, text, -1.0, std::string());
}

bool reportdue(int64_t nexttime, int32_t line) { return line >= 0 && currentsink != nullptr && msclock() >= nexttime; }

bool cancelpolled(int64_t& nextpoll, int32_t line) {
    if (line < 0 || currentsink == nullptr) return false;
    const int64_t now = msclock();
    if (now < nextpoll) return false;
    nextpoll = now + cancelpollinterval;
    return currentsink->pollcancel();
}

bool reportstatus(int64_t& nexttime, int32_t line, const std::string& text, double percent, const std::string& title) {
    if (line < 0 || currentsink == nullptr) return false;
    const int64_t now = msclock();
    if (now < nexttime) return false;
    // The status window is updated only when a title or percent comes: an empty title with percent
    // 50 calls updatetask("*", 50), which keeps the title.
    if (!title.empty() || percent >= 0.0) {
        currentsink->updatetask(title.empty() ? std::string("*") : title,
                                percent >= 0.0 ? percent : currentsink->taskpercent());
    }
    currentsink->setstatusline(line, text);
    currentsink->refreshtask();
    const bool cancelled = currentsink->taskcancelled();
    // Set only after a report got through, so a call that was too early leaves the caller's time
    // as it was.
    nexttime = now + reportinterval;
    return cancelled;
}
