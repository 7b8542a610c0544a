/*
 * Handles the one Cursor command that needs the user: picks a pointer file, applies it and shows
 * any error.
 */
#include "fenncore/windows/pointerprompt.h"

#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/dialogs/filedialogs.h"
#include "fenncore/system/pointerscheme.h"

void pointercommand(tbasicsystem& sys, const std::string& command) {
    if (command != "custom.prompt") return;
    std::string path;
    // A cancelled dialog or an empty path ends quietly, with no error shown.
    if (!opencursor(sys, path, true) || path.empty()) return;
    std::string message;
    if (!usecustompointer(path, message)) showerror(sys, message);
}
