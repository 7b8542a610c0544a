#pragma once

#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/imaging/trect.h"

#include <cstdint>
#include <optional>
#include <string>

class tbasiccontrol;
class tbasichead;
class tbasicmenu;
class tbasicscroll;
class tbasicsystem;
class tbasictoolbar;

// What a dialog button ends its window with.
constexpr int32_t dialogcancelvalue = 0;
constexpr int32_t dialogokvalue = 1;

// A button of a dialog's bottom toolbar: a "dlg:" link that ends the topmost
// modal window with its value as the window's result code. A countdown above
// 0 runs the link by itself when the seconds run out while its window is the
// topmost modal one, so a dialog nobody answers still ends.
struct tdialogbutton {
    std::string caption;
    int32_t picture = 0;
    int32_t countdown = 0;
    std::string hint;
    int32_t value = 0;
};
// The standard buttons; an empty caption takes the default one. The hint is
// always the default caption.
tdialogbutton okbutton(const std::string& caption = "", int32_t countdown = 0);
tdialogbutton cancelbutton(const std::string& caption = "", int32_t countdown = 0);
tdialogbutton closebutton(const std::string& caption = "", int32_t countdown = 0);

// A design size scaled with scalesize and centred in the client area.
trect dialogrect(const tbasicsystem& sys, int32_t width, int32_t height);
// How the query and message dialogs scale a design size: by the zoom and by
// the font scale (no touch factor), whichever is larger, and never below 50
// at either scale.
void messagesize(int32_t& width, int32_t& height);
trect messagerect(const tbasicsystem& sys, int32_t width, int32_t height);

// Leaves a dialog's title bar only its Close button.
void keepclosebutton(tbasichead& head);

// The help text every dialog window carries.
std::string dialoghelp();

// Makes a modal dialog window at `rect`: a scroll container on the modal layer with a
// frame, resizable, ended by Escape (result 0) and Enter (result 1), with a
// title bar showing the caption and title picture (0 keeps the standard
// one). nullptr when it could not be made. The caller frees it.
tbasicscroll* dialogwindow(tbasicsystem& sys, const trect& rect, int32_t titlepicture, const std::string& caption,
                           bool scrollingoff = true);
// Makes an already created window of the system (a container with its own
// content, such as the colour picker panel) into such a dialog window; false
// when it is no window of `sys`.
bool dialogwindow(tbasicsystem& sys, tbasicscroll& window, const trect& rect, int32_t titlepicture,
                  const std::string& caption, bool scrollingoff = true);

// One dialog for the length of one call: builds the window, runs it modally
// and frees it when the holder goes, also after a failure. The window lives
// in the system's registry, so the holder frees it only while the slot still
// holds it.
class tdialogwindow {
public:
    tdialogwindow(tbasicsystem& sys, const trect& rect, int32_t titlepicture, const std::string& caption,
                  bool scrollingoff = true);
    // Takes over a window already made a dialog window by `dialogwindow`;
    // the holder frees it as its own.
    tdialogwindow(tbasicsystem& sys, tbasicscroll* window);
    ~tdialogwindow();
    tdialogwindow(const tdialogwindow&) = delete;
    tdialogwindow& operator=(const tdialogwindow&) = delete;

    bool made() const { return window() != nullptr; }
    tbasicscroll* window() const;
    tbasicsystem& system() const { return sys; }
    // The bottom and top toolbars, created on first use.
    tbasictoolbar* buttons();
    tbasictoolbar* toptoolbar();
    // Adds a button to the bottom toolbar; its link index, -1 when it could
    // not be added.
    int32_t addbutton(const tdialogbutton& button);
    // A cursor list that fills the dialog's body and stays open when an item
    // is chosen (OK reads the choice); nullptr when it could not be made.
    tbasicmenu* addlist(const std::string& help);
    // Gives the focus to this control of the dialog once it runs (unless it
    // was freed by then).
    void focuson(tbasiccontrol* control);
    // Runs the window modally until a button, Enter, Escape or a countdown
    // ends it. The window that was active before is active again afterwards
    // and the focus goes back where it was. True when it ended with a result
    // code above 0.
    bool run();
    int32_t resultcode() const;

private:
    tbasicsystem& sys;
    // The window lives in the system's registry: whoever ends the program
    // may free it before the holder goes.
    tbasicscroll* frame = nullptr;
    std::optional<tcontrolguard> frameguard;
    tbasiccontrol* focus = nullptr;
    std::optional<tcontrolguard> focusguard;
};
