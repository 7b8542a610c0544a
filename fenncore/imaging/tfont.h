#pragma once

#include <cstdint>
#include <string>

// A font as the framework names it: a family matched by the system's font
// service, a size in pixels (the em height; a line of text is somewhat
// taller), the style bits of platformfonts.h (fsbold, fsitalic, ...) and a
// text colour 0x00BBGGRR.
struct tfont {
    std::string name = "Arial";
    int32_t size = 13;
    uint32_t style = 0;
    uint32_t colour = 0;

    // The font service's handle for this font; 0 when no font at all could
    // be found. Handles are cached by the service, so this is cheap.
    int32_t handle() const;
};

// The width in pixels of a line of text in the font; 0 for no text or when
// the font service cannot measure it.
int32_t textwidth(const tfont& font, const std::string& text);
