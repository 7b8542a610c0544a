/*
 * Looks up font handles and measures text through the platform font service.
 */
#include "fenncore/imaging/tfont.h"

#include "fenncore/platform/platformfonts.h"

int32_t tfont::handle() const {
    // A size below 1 is asked for as 1.
    return platformfont(name, size < 1 ? 1 : size, style);
}

int32_t textwidth(const tfont& font, const std::string& text) {
    int32_t w = 0;
    int32_t h = 0;
    return !text.empty() && platformtextextent(font.handle(), text, w, h) ? w : 0;
}
