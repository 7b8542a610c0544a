#pragma once

#include <functional>
#include <string>

// Folder directives: named requests that answer a folder, a path or a web
// address and, when `act` is set, also act on it (create the folder, create
// or delete a launcher, open a page, start a second copy of the program).
//
// The name is lower-cased and split at its first ".": the part before is
// the directive, the part after its sub-command. An empty product means
// "Corvane". An unknown directive or sub-command shows an error box and
// answers empty text.
//
// "root", "folder", "folderwz", "showroot", "showhelp", "newinstance",
// "startmenu", "desktop" (sub-commands "create", "del", "exists",
// "toggle"), and the web pages "portal", "software", "vintage", "program",
// "nprogram", "programzip", "nprogramzip", "vprogram", "vprogramzip",
// "instagram", "facebook", "twitter".
std::string directive(const std::string& name, const std::string& product, bool act);

inline constexpr const char* defaultproduct = "Corvane";

// The window system sets this to toggle its built-in help panel; until then
// "showhelp" does nothing.
void setshowhelphook(std::function<void()> hook);

// The content of a freedesktop launcher that starts `programfile` from its
// own folder under the name `product`.
std::string launchertext(const std::string& product, const std::string& programfile);
