#pragma once

#include <string_view>

// The user guide as the program carries it (generated from
// corvane/help/guide.txt at build time).
std::string_view helpguide();

// Hands the program's own parts to the framework's furniture: the user
// guide to the built-in help, the icon as the splash and About logo and the
// program's version to the about lines.
void installprogramhelp();
