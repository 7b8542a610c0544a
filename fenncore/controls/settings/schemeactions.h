#pragma once

#include <functional>
#include <string>

class tbasiccolors;
class tbasiccontrol;
class tbasicmenu;
class tbasicsystem;
class tstr8;

// The colour scheme list, the frame style list and the scheme actions of
// the options window's colour page.

// The options window's scheme controls while it is open; it sets them when
// it builds its colour and frame pages and clears them when it closes.
// Every pointer may be null.
struct tschemeviews {
    tbasicmenu* schemes = nullptr;
    tbasicmenu* frames = nullptr;
    tbasiccolors* editor = nullptr;
};
tschemeviews& schemeviews();

// The scheme list: "Built-In" with "Default" and the built-in names
// sorted, "Pasted from Clipboard", "Custom" with the ten slots, and
// "Saved" with the scheme files (or "(none)"). Each item's command is the
// scheme name it stands for.
void schemelistitems(tstr8& menu);
// The frame list: "Default" and the registered style names sorted.
void framelistitems(tstr8& menu);
// Fills the open window's scheme list, and its frame list when that is
// still empty.
void buildschemelist();

// The scheme options menu ("Color Schemes - Options"): Paste Replace needs
// the current scheme to be a custom slot or a file, the pastes need text
// on the clipboard.
void schemeoptionsitems(tstr8& menu, bool clipboardtext, bool editable);
// Shows that menu below `anchor` and runs the action chosen.
void showschemeoptions(tbasicsystem& sys, tbasiccontrol* anchor);

// Whether a scheme picked in the scheme list can be used; one that cannot
// (a scheme file too large to read) is refused with a message to the user.
bool schemepickable(tbasicsystem& sys, const std::string& name);

// Runs a scheme action: "copy", "pasteuse", "paste", "pastenew", "refresh",
// "save", "folder", "brighten", "darken". Problems are shown to the user
// ("Unknown format", the file layer's messages). False when the action did
// not happen (unknown, cancelled or failed).
bool schemeaction(tbasicsystem& sys, const std::string& action);

// The dialogs the actions use, replaceable for tests: the question before
// Paste Replace (OK caption "Replace") and the file dialog of Save As and
// Paste New (`path` in and out). Messages go to the system's message hook
// when it has one, else to the error dialog.
using tschemequery = std::function<bool(tbasicsystem&, const std::string& question, const std::string& okcaption)>;
using tschemesavedialog = std::function<bool(tbasicsystem&, std::string& path)>;
tschemequery& schemequery();
tschemesavedialog& schemesavedialog();
