#pragma once

#include <string>

class tbasicscroll;
class tbasicsystem;

// Builds the gallery window in a window system: every control the framework
// has, in its states (enabled, disabled, hovered, focused, marked, ticked,
// with progress), laid out as a person would look through them.
class tgallery {
public:
    explicit tgallery(tbasicsystem& system);

    tbasicscroll* window() const { return base; }

    // Headless pictures of the gallery: the window as built, then the same
    // with a popup menu open, with a task's status window running, with the
    // colour controls in a window of their own (and their swatch menu
    // open), and with a query, an input, a file dialog, the folder image
    // dialog and the colour chooser open. The extra pictures go beside
    // `path` as "<name>-menu.png", "<name>-status.png", "<name>-picker.png",
    // "<name>-colourmenu.png", "<name>-query.png", "<name>-input.png",
    // "<name>-file.png", "<name>-folderimage.png" and "<name>-colours.png".
    // The options window follows as "<name>-options-*.png" (optionsshots.h).
    // False (with `message`) when one could not be written.
    bool shoot(const std::string& path, std::string& message);

private:
    void build();
    void settle();

    tbasicsystem& sys;
    tbasicscroll* base = nullptr;
};
