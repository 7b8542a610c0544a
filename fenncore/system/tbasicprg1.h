#pragma once

class tbasicsystem;

// The base of every program object. Creating one registers it as the
// process's current program (the first one wins) and names the product; the
// framework's save-everything operation calls its `programsave` instead of
// writing the program settings file itself.
class tbasicprg1 {
public:
    tbasicprg1();
    virtual ~tbasicprg1();
    tbasicprg1(const tbasicprg1&) = delete;
    tbasicprg1& operator=(const tbasicprg1&) = delete;

    // Runs once the program object is complete; the host calls it.
    virtual void start() {}
    // The window system of a program with a window; a program without one
    // says so in an error box and answers none.
    virtual tbasicsystem* system() const;
    // Kept for programs that need one more hook; nothing calls it.
    virtual void reserved() {}
    // Called by the framework's save-everything operation just before it
    // writes the system settings file.
    virtual void programsave() {}
};

// The registered program object, or none.
tbasicprg1* currentprogram();
