#pragma once

#include <string>
#include <vector>

// The program file and starting other programs.

// Full path of the running program file, resolved once from the kernel's
// link to the executable. Empty when it cannot be found.
std::string platformprogramfile();

// Starts args[0] (looked up on the search path when it holds no "/") with
// the whole vector as its argument list. No shell is involved, so a path is
// always one argument and is never parsed again. Does not wait for the
// program; returns whether it was started, with a reason in `message`.
bool platformspawn(const std::vector<std::string>& args, std::string& message);

// Tests replace the spawner so that nothing is started for real. Passing
// nullptr restores the real one.
using tplatformspawnfn = bool (*)(const std::vector<std::string>& args, std::string& message);
void platformsetspawner(tplatformspawnfn fn);

// A plain error box for fatal texts. Until the window system exists this
// writes "title: text" to standard error.
void platformerrorbox(const std::string& text, const std::string& title);

// Tests catch error boxes through this hook. Passing nullptr restores the
// standard-error output.
using tplatformerrorboxfn = void (*)(const std::string& text, const std::string& title);
void platformseterrorbox(tplatformerrorboxfn fn);

// Adds the execute permission wherever the file already has read permission,
// as desktop environments ask of a launcher before they run it. True when
// the owner may execute the file afterwards.
bool platformmarkexecutable(const std::string& file);
