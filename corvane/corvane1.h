#pragma once

#include <cstdint>
#include <memory>
#include <string>

class tbasicsystem;
class tlayoutdump;
class tplatformdriver;
class tplatforminstance;
class trepeater;

// The program's host form: it opens the desktop window through the platform
// driver and creates the program object on it, which builds the window.
class TForm1 {
public:
    // `argument`: the first command-line argument (a file or a folder to
    // open), empty for none. `instance`: the claim on the settings folder,
    // whose requests from later copies the form answers; `readonly`: another
    // copy owns the settings and did not answer, which the user is told.
    explicit TForm1(std::string argument = "", tplatforminstance* instance = nullptr, bool readonly = false);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // False when no window could be opened; the reason goes to stderr.
    bool FormCreate();
    void FormShow();
    void FormDestroy();

    tbasicsystem* system() const;
    trepeater* program() const { return repeater.get(); }

private:
    void tick();
    void writesnapshot();
    void noticefirstframe();
    void takerequests();

    std::unique_ptr<tplatformdriver> driver;
    std::unique_ptr<trepeater> repeater;
    std::string openargument;
    tplatforminstance* instance = nullptr;
    bool readonlysettings = false;
    // A path another copy asked to open, kept while a job runs.
    std::string pendingopen;
    std::string snapshotpath;   // where the first frame is written, when asked
    bool snapshotdone = false;
    int64_t firstframeat = -1;   // ms from main to the first flushed frame
    bool firstframeonly = false; // CORVANE_FIRSTFRAME: report it and close
    // CORVANE_LAYOUT: where the controls are on the screen, for scripts that
    // drive the window through the desktop.
    std::unique_ptr<tlayoutdump> layout;
};

// The program's entry: the desktop program, or the batch mode when the first
// argument is one of its options.
int corvanemain(int argc, char** argv);
