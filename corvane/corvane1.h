#pragma once

#include <cstdint>
#include <memory>
#include <string>

class tbasiccontrol;
class tbasicsystem;
class tplatformdriver;

// The program's host form: it opens the desktop window through the platform
// driver, creates the window system on it with the program's window size,
// and gives the window system its base window.
class TForm1 {
public:
    TForm1();
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // False when no window could be opened; the reason goes to stderr.
    bool FormCreate();
    void FormShow();
    void FormDestroy();

    // The window size the program asks for: 1,100 x 750, each side capped at
    // 95 % of the work area.
    static void windowsize(int32_t workwidth, int32_t workheight, int32_t& width, int32_t& height);

    tbasicsystem* system() const { return windowsystem.get(); }

private:
    void tick();
    void writesnapshot();
    void noticefirstframe();

    std::unique_ptr<tplatformdriver> driver;
    std::unique_ptr<tbasicsystem> windowsystem;
    tbasiccontrol* basewindow = nullptr;
    std::string snapshotpath;   // where the first frame is written, when asked
    bool snapshotdone = false;
    int64_t firstframeat = -1;   // ms from main to the first flushed frame
    bool firstframeonly = false; // CORVANE_FIRSTFRAME: report it and close
};

// The program's entry: the desktop program, or the batch mode when the first
// argument is one of its options.
int corvanemain(int argc, char** argv);
