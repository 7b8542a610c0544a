#pragma once

#include "tvars8.h"

#include <cstdint>
#include <functional>
#include <string>

// The two process-wide key/value stores: the system store (window system
// and options keys) saved as sysfile("ini"), and the program store (the
// program's own keys) saved as prgfile("ini"). They live from start-up to
// exit; the files are read once at start-up and written on change and once
// more at exit.

// The stores. They exist from the first call on, empty until loadsettings
// has read the files.
tvars8* sysvars();
tvars8* prgvars();

// The largest settings file read; they hold a few kilobytes.
inline constexpr int64_t settingsfilelimit = int64_t{1024} * 1024;

// Start-up: decides store mode, then reads both settings files into their
// stores, normalises the system keys and drops the ones the system does not
// know (systemsettings.h). A missing or unreadable file leaves its store
// empty, the system store then holding every key at its default. A file
// larger than settingsfilelimit is not read either: it is renamed with
// ".toolarge" added, so the defaults can be saved without losing it, or,
// where it cannot be renamed, left alone and its store never saved in this
// run; takesettingsproblem then answers "Settings file too large: ...".
void loadsettings();

// What the last loadsettings found wrong, for the program to show once its
// window is up; empty when nothing was, and after it has been taken.
std::string takesettingsproblem();

// Whether the settings folder held the store-mode marker file
// "sys-" + programname + ".app" when the settings were loaded. The copy was
// then installed through an application store and must not manage its own
// launchers.
bool storemode();

// While set, neither store is written to its file (savesystem and
// saveprogram answer false): another running copy of the program owns the
// settings folder, and what this copy changes must not overwrite its files.
void setsettingsreadonly(bool readonly);
bool settingsreadonly();

// Writes one store to its file; false when the file could not be written.
bool savesystem();
bool saveprogram();

// Saves everything: the program's own save hook when one is set (else the
// program store), then the system store.
void saveeverything();
// The program object sets its save hook while it exists and clears it
// (with an empty function) when it goes.
void setprogramsavehook(std::function<void()> hook);

// Exit: writes both files once more (only when loadsettings ran, so a
// process that never read the files cannot overwrite them with empty
// stores) and frees the stores. Runs by itself at process exit when nobody
// called it earlier; later calls do nothing.
void finishsettings();
