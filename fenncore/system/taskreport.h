#pragma once

#include <cstdint>
#include <string>

// The task status service as the lower layers see it. The window system's
// status window implements it; a command-line front end can supply its own.
// Without a sink, reports go nowhere and nothing is ever cancelled.
class ttasksink {
public:
    virtual ~ttasksink() = default;
    // Starts a task with that many status lines (clamped to 0..10); clears
    // the cancel flag and resets the report lines.
    virtual void begintask(int32_t lines) { (void)lines; }
    virtual void setlinestyle(int32_t style) { (void)style; }
    // Closes the status display and resets the report lines.
    virtual void endtask() {}
    virtual void updatetask(const std::string& title, double percent) = 0;  // "*" keeps the title
    virtual void setstatusline(int32_t line, const std::string& text) = 0;
    virtual void refreshtask() = 0;
    virtual bool taskcancelled() = 0;
    virtual double taskpercent() const = 0;
    // Takes the input that is waiting (a click on Cancel) without painting
    // anything, and answers taskcancelled. Lower layers ask it between
    // their reports through cancelpolled, so that Cancel is heard long
    // before the next report is due. A sink with no input of its own
    // answers false and hears of a cancel at the reports.
    virtual bool pollcancel() { return false; }
};

void settasksink(ttasksink* sink);
ttasksink* tasksink();

// Status lines into which the loader, the saver and the cipher write their
// progress; -1 means that layer does not report.
struct treportlines {
    int32_t loader = -1;
    int32_t saver = -1;
    int32_t cipher = -1;
    int32_t other = -1;
};
treportlines& reportlines();
void resetreportlines();

// For its lifetime no layer reports: work done on the side while a task runs
// (the program saving its settings on its tick) neither writes into the
// task's status lines nor hears the task's Cancel, and does not let input
// in halfway through. The lines are put back at the end.
class tunreported {
public:
    tunreported() : saved(reportlines()) { resetreportlines(); }
    ~tunreported() { reportlines() = saved; }
    tunreported(const tunreported&) = delete;
    tunreported& operator=(const tunreported&) = delete;

private:
    treportlines saved;
};

// Writes `text` into status line `line` at most every 350 ms per caller
// (`nexttime` is the caller's own next-report time) and answers whether the
// user cancelled. Between reports it does nothing and answers false.
bool reportline(int64_t& nexttime, int32_t line, const std::string& text);

// Whether a reportline call for `line` now would get through, so that a hot
// loop can skip building the text of a report nobody would see.
bool reportdue(int64_t nexttime, int32_t line);

// As reportline, and also sets the percent (negative keeps it) and the title
// (empty keeps it) of the status window.
bool reportstatus(int64_t& nexttime, int32_t line, const std::string& text, double percent, const std::string& title);

// Whether the user asked to stop, looked at between reports: at most every
// `cancelpollinterval` ms per caller (`nextpoll` is the caller's own next-poll
// time) the sink takes its waiting input and is asked. A loop calls it as
// often as it likes; when no poll is due it costs one clock reading. False
// while the line is negative (the layer does not report) or there is no
// sink.
bool cancelpolled(int64_t& nextpoll, int32_t line);

// Milliseconds between two reports that get through.
constexpr int64_t reportinterval = 350;
// Milliseconds between two looks for a cancel; with the work between two
// looks well below that, Cancel takes effect within 100 ms.
constexpr int64_t cancelpollinterval = 40;
