#pragma once

#include <cstdint>
#include <string>

// What the task status service needs of the window that shows a task's
// progress. The window itself is built of controls one layer up; the
// service holds it through this view from the moment it is made until the
// task ends, and reads the user's Escape back from it.
class ttaskview {
public:
    virtual ~ttaskview() = default;
    // The view shows `lines` rows.
    virtual void setlinecount(int32_t lines) = 0;
    // One frame of the task's progress: the title and the percent done; the
    // rows read the service's lines when they paint.
    virtual void refresh(const std::string& title, double percent) = 0;
    // False once the user closed the view.
    virtual bool shown() const = 0;
    // Frees everything the view made.
    virtual void close() = 0;
};
