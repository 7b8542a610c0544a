#pragma once

#include "fenncore/system/ttaskview.h"

#include <cstdint>
#include <memory>
#include <string>

class tbasiccontrol;
class tcontrolguard;
class tbasichead;
class tbasicmenu;
class tbasicsystem;
class tbasictoolbar;

// The modal window of the task status service: a compact title bar with the
// task's title, a list of the status lines and a toolbar with one "Cancel"
// link whose background fills with the progress. The service makes it when
// a task first shows progress and frees it at the end of the task; the
// window only shows what the service holds and hands the link's command
// back to it.
class tstatuswindow : public ttaskview {
public:
    // Builds the window in the system, centred, and shows it with the focus
    // on its toolbar; nullptr when the controls could not be made.
    static std::unique_ptr<tstatuswindow> build(tbasicsystem& system, int32_t lines);
    ~tstatuswindow() override;
    tstatuswindow(const tstatuswindow&) = delete;
    tstatuswindow& operator=(const tstatuswindow&) = delete;

    // The list shows `lines` rows, laid out again only when that changed.
    void setlinecount(int32_t lines) override;
    // One frame of the task's progress: the title bar shows `title`, the
    // Cancel link `percent`, and the rows, which read the service's lines
    // when they paint, repaint.
    void refresh(const std::string& title, double percent) override;
    // False once the user closed the window (Escape).
    bool shown() const override;
    // Frees the window and everything in it.
    void close() override;

    tbasiccontrol* window() const { return frame; }
    tbasichead* head() const { return title; }
    tbasicmenu* list() const { return lines; }
    tbasictoolbar* toolbar() const { return bar; }

private:
    tstatuswindow() = default;
    bool alive() const;

    tbasiccontrol* frame = nullptr;
    std::unique_ptr<tcontrolguard> frameguard;   // set with the frame
    tbasichead* title = nullptr;
    tbasicmenu* lines = nullptr;
    tbasictoolbar* bar = nullptr;
};
