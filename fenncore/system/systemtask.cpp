// Section index (tbasicsystem, continued):
//   task state: begin, lines, style, cancel
//   updating and ending a task, the status window
//   the interface slice
//   scalesize
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/callhook.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tguisettings.h"
#include "fenncore/system/ttaskview.h"
#include "fenncore/system/twindowhooks.h"

#include <algorithm>
#include <cmath>
#include <memory>

// ---- task state: begin, lines, style, cancel -----------------------------------

void tbasicsystem::begintask(int32_t lines) {
    taskstate.cancelled = false;
    resetreportlines();
    taskstate.lines = std::clamp(lines, 0, maxstatuslines);
}

void tbasicsystem::setlinestyle(int32_t style) {
    style = std::clamp(style, 0, 9);
    if (style == taskstate.style) return;
    taskstate.style = style;
    taskstate.owed = true;
}

void tbasicsystem::setstatusline(int32_t line, const std::string& text) {
    if (line < 0 || line >= maxstatuslines || taskstate.text[line] == text) return;
    taskstate.text[line] = text;
    taskstate.owed = true;
}

const std::string& tbasicsystem::statusline(int32_t line) const {
    static const std::string none;
    return line >= 0 && line < maxstatuslines ? taskstate.text[line] : none;
}

bool tbasicsystem::taskcommand(const std::string& command) {
    if (command == "status.cancel") taskstate.cancelled = true;
    return true;
}

bool tbasicsystem::taskcancelled() {
    if (taskstate.cancelled) return true;
    // A program asked to end (a signal at logout) stops its work as Cancel
    // would, without a question.
    if (endrequested()) {
        taskstate.cancelled = true;
        return true;
    }
    // Escape hides the window without ending the task; the task hears of it
    // as a cancel the next time it asks.
    if (taskstate.window != nullptr && !taskstate.window->shown()) {
        taskstate.cancelled = true;
        return true;
    }
    return false;
}

bool tbasicsystem::pollcancel() {
    if (taskstate.cancelled) return true;
    if (taskstate.window != nullptr && isready()) {
        // Input routed from inside a task must not end the task: whatever
        // fails while handling it leaves the task to ask again.
        try {
            tplatformevent event;
            for (int32_t i = 0; i < 1000 && hostdriver->pollevent(event); ++i) {
                if (event.kind == tplatformeventkind::quit) {
                    requestclose();
                } else {
                    handleevent(event);
                }
            }
            if (queuecount > 0) runactions();
        } catch (...) {
        }
    }
    return taskcancelled();
}

// ---- updating and ending a task, the status window ----------------------------

void tbasicsystem::updatetask(const std::string& title, double percent) {
    taskstate.percent = percent >= 0 ? std::min(percent, 100.0) : 0.0;
    if (title != "*") taskstate.title = title.empty() ? std::string("Status") : title;
    if (taskstate.window == nullptr && isready()) {
        ++modal;
        beginbusy();
        setcurrentinputsystem(this);
        // A press that was going on belongs to the window the task
        // started from; the status window starts with a clean pointer.
        dropheldpress();
        taskstate.reactivate = activeindex;
        // The task goes on without its window when none can be built.
        taskstate.window = callhookfor("the status window hook", std::unique_ptr<ttaskview>(),
                                       windowhooks().statuswindow, *this, taskstate.lines);
        if (taskstate.window == nullptr) {
            endbusy();
            if (modal > 0) --modal;
        }
    }
    // A new line count lays the window out at once; what it shows waits
    // for its frame (taskframe).
    if (taskstate.window != nullptr) callhook("the status window", &ttaskview::setlinecount, *taskstate.window, taskstate.lines);
    taskstate.owed = true;
    taskslice();
}

void tbasicsystem::refreshtask() {
    if (taskstate.window == nullptr) return;
    taskstate.owed = true;
    // The lower layers report only through here, every 350 ms at most each;
    // the slice lets the window paint and sees a click on Cancel in the
    // middle of one long load or cipher run.
    taskslice();
}

void tbasicsystem::taskframe() {
    if (taskstate.window == nullptr || !taskstate.owed) return;
    const int64_t now = msclock();
    // A new window shows its first frame at once. A change within a frame
    // of the last one waits for the next; it is not lost: the first slice
    // after the frame is due shows it, and the next file or the next
    // report (every 350 ms) brings one.
    if (now < taskstate.nextframe) return;
    taskstate.nextframe = now + taskframeinterval;
    taskstate.owed = false;
    callhook("the status window", &ttaskview::refresh, *taskstate.window, taskstate.title, taskstate.percent);
}

void tbasicsystem::closestatuswindow() {
    if (taskstate.window == nullptr) return;
    callhook("the status window", &ttaskview::close, *taskstate.window);
    taskstate.window.reset();
    taskstate.owed = false;
    taskstate.nextframe = 0;
    setactivewindow(taskstate.reactivate);
    endbusy();
    if (modal > 0) --modal;
}

void tbasicsystem::endtask() {
    closestatuswindow();
    resetreportlines();
    taskslice();
}

void tbasicsystem::finishtasks() {
    if (tasksink() == this) settasksink(nullptr);
    closestatuswindow();
}

// ---- the interface slice ---------------------------------------------------------

void tbasicsystem::taskslice() {
    if (!isready()) return;
    // The slice runs inside the task's own work, which must go on whatever
    // the window system's pass or an event did.
    try {
        taskframe();
        schedulerpass();
        timerpass();
        const int64_t now = msclock();
        if (now - taskstate.lastdispatch < 100) return;
        taskstate.lastdispatch = now;
        // Only what is waiting, and never a sleep when nothing is: the task
        // itself is the work the thread should get on with. Bounded, so
        // that a flood of events cannot hold the task up either.
        tplatformevent event;
        for (int32_t i = 0; i < 1000 && hostdriver->pollevent(event); ++i) {
            if (event.kind == tplatformeventkind::quit) {
                requestclose();
            } else {
                handleevent(event);
            }
        }
    } catch (...) {
    }
}

// ---- scalesize -----------------------------------------------------------------

void tbasicsystem::scalesize(int32_t& width, int32_t& height) {
    const tguisettings& settings = guisettings();
    const double touch = settings.touch ? 1.2 : 1.0;
    const double z = settings.zoom * touch;
    const double f = std::max(settings.fontscale, 1.0) * touch;
    auto scaled = [&](int32_t d) {
        return std::max({static_cast<int32_t>(std::lround(d * z)), static_cast<int32_t>(std::lround(d * f)), d});
    };
    width = scaled(width);
    height = scaled(height);
}
