/*
 * Hands the framework the help text, the icon as splash logo, and the version line.
 */
#include "corvane/programhelp.h"

#include "corvane/appicon.h"
#include "fenncore/windows/tbasicsplash.h"
#include "fenncore/windows/tmainhelp.h"

#include <cstdint>
#include <string>
#include <vector>

void installprogramhelp() {
    tmainhelp::setdocument(std::string(helpguide()));
    std::vector<uint8_t> icon;
    int32_t width = 0;
    int32_t height = 0;
    // The logo is set only when the built-in icon decodes; otherwise setlogo is not called.
    if (appiconpixels(icon, width, height)) tbasicsplash::setlogo(icon, width, height);
    tbasicsplash::aboutlines()[0] = std::string("Version ") + CORVANE_VERSION;
}
