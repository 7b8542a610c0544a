#pragma once

class tbasiccontrol;

// What the window system needs of its splash panel, which is built of
// controls one layer up: the two forms it is shown in, and when it is done
// so that the timer pass can free it.
class tsplashview {
public:
    virtual ~tsplashview() = default;
    // The floating splash form.
    virtual void showsplash() = 0;
    // The modal About form; returns when it was closed.
    virtual void showabout() = 0;
    // Whether the system may free the panel now.
    virtual bool finished() const = 0;
    // The panel as the control the system registered and frees.
    virtual tbasiccontrol& panelcontrol() = 0;
};
