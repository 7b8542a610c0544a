#pragma once

#include "fenncore/controls/menus/menupopup.h"
#include "fenncore/controls/text/ttextdoc.h"

#include <cstdint>
#include <string>

class tbasiccontrol;
class tbasicsystem;
class tstr8;

// The window system's built-in dialogs. Each builds its window from the
// framework's own controls, runs it in the modal loop of its window system
// and frees it before it returns, so dialogs nest freely (an error over an
// input, a query over a file dialog). Each answers whether the user
// confirmed; where it asks for something the answer is in the in-out
// argument, which is left alone when the user did not confirm.

// A yes/no question. OK (the given caption or "OK") answers true; Cancel
// (the given caption or "Cancel") answers false and runs by itself after
// 60 seconds. Enter confirms, Escape cancels.
bool askquery(tbasicsystem& sys, const std::string& message, const std::string& cancelcaption = "",
              bool large = false, const std::string& okcaption = "");

// A message with one button, Close (the given caption or "Close"), which
// also runs by itself after 60 seconds. True when Close ended it.
bool showerror(tbasicsystem& sys, const std::string& message, bool large = false, const std::string& title = "");
// Sizes of 0 or less take 350 x 200.
bool showinformation(tbasicsystem& sys, const std::string& title, const std::string& message, int32_t width = 0,
                     int32_t height = 0, const std::string& closecaption = "");

// One line of text. A title picture of 0 takes the query picture and a width percent of 0
// or less takes 100 (of 550 design pixels). On OK `value` holds the typed
// text. Cancel runs by itself after 120 seconds.
bool askinput(tbasicsystem& sys, std::string& value, int32_t titlepicture = 0, int32_t widthpercent = 0,
              const std::string& okcaption = "", const std::string& cancelcaption = "",
              const std::string& help = "", const std::string& label = "", const std::string& title = "");

// One password, typed into a password box that hides it; `message` says
// what to type (above the box). On OK `value` holds the typed password.
// Cancel runs by itself after 120 seconds. The caption is the title or
// "Password".
bool askpassword(tbasicsystem& sys, std::string& value, const std::string& message, const std::string& title = "");

// How the text dialog's editor behaves.
struct ttexteditoptions {
    twrapstyle wrapstyle = twrapstyle::words;
    bool undo = true;
    int32_t fontmode = 0;    // 0 the default font, 1 and 2 the colour set's fonts
};

// Several lines of text in an editor; Enter breaks the line there rather
// than confirming. On OK `text` holds the edited text with "\r\n" line
// ends. Cancel runs by itself after 300 seconds.
bool edittext(tbasicsystem& sys, std::string& text, const ttexteditoptions& options = {},
              const std::string& okcaption = "", const std::string& cancelcaption = "",
              const std::string& help = "", const std::string& title = "", bool readonly = false,
              bool plain = true);

// A list of the installed font families with `fontname` selected; on OK
// `fontname` is the selected family.
bool choosefont(tbasicsystem& sys, std::string& fontname);

// Asks for a folder name and makes it inside `parent`, asking again after
// an error until a folder exists or the user gives up. On success `path` is
// the new folder with a trailing separator.
bool createfolder(tbasicsystem& sys, const std::string& parent, std::string& path);

// Shows the folder's picture in an image box that can open, save and reset
// it; on OK the picture becomes the folder's picture. True when it was
// stored.
bool changefolderimage(tbasicsystem& sys, const std::string& folder);
// Where a folder keeps its picture.
std::string folderimagefile(const std::string& folder);

// A popup list of a menu buffer, remembered under `name` (see
// showpopupmenu): below `anchor` when it shows, else at the pointer. True
// when an item with a code other than 0 was chosen; `choice` holds the
// item, its index and where the list stood. Nothing shows for a buffer
// without items.
bool showlist(tbasicsystem& sys, const tstr8& menu, const std::string& name, tbasiccontrol* anchor,
              const std::string& title, const tpopupoptions& options, tmenuchoice& choice);

// Gives the window system its dialogs: the query and message hooks, the
// close question, and the default dialogs of every navigator and text
// viewer that has no hook of its own.
void installdialogs(tbasicsystem& sys);
