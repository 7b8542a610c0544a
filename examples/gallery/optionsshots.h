#pragma once

#include <string>

class tbasicsystem;

// Pictures of the options window: on its colour and settings pages as the
// defaults show it, and on its colour and font pages at the extremes (400 %
// zoom, a 72 point font and touch sizes on a 1,280 x 800 work area). They
// go to `path` with "-color", "-settings", "-extreme-color" and
// "-extreme-font" before ".png". The settings, the screen and the client
// size are put back afterwards. Headless driver only; false (with
// `message`) on failure.
bool shootoptions(tbasicsystem& sys, const std::string& path, std::string& message);
