#pragma once

#include <cstdint>
#include <string>

class tbasicsystem;

// Writes where the window's controls, toolbar links and list rows are on the
// screen into a text file, so that a script can drive the program through
// the desktop as a person would, clicking what it sees. The program makes
// one when CORVANE_LAYOUT names the file. Each line is one thing, its fields
// separated by tabs, rectangles as left, top, width and height in screen
// pixels, and any free text last:
//   window  X Y W H
//   control SLOT CLASS X Y W H  CAPTION
//   link    SLOT COMMAND ENABLED X Y W H  CAPTION
//   list    SLOT CURSOR SELECTED COUNT
//   row     SLOT INDEX X Y W H  CAPTION
//   button  SLOT COMMAND X Y W H  HELP        (title bar buttons)
//   cell    SLOT INDEX X Y W H  TEXT          (status line cells)
//   text    SLOT  THE-TEXT-WITH-LINES-JOINED-BY-" | "
// The file is replaced as a whole and only when its content changed, at
// most five times a second.
class tlayoutdump {
public:
    explicit tlayoutdump(std::string path);

    // Called on every tick of the window system.
    void update(tbasicsystem& system);

    // The text of the file for the window as it stands.
    static std::string describe(tbasicsystem& system);

private:
    std::string path;
    std::string written;
    int64_t nextcheck = 0;
};
