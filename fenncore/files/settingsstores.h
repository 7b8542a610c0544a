#pragma once

#include "tvars8.h"

#include <functional>

// The two process-wide key/value stores: the system store (window system
// and options keys) saved as sysfile("ini"), and the program store (the
// program's own keys) saved as prgfile("ini"). They live from start-up to
// exit; the files are read once at start-up and written on change and once
// more at exit.

// The stores. They exist from the first call on, empty until loadsettings
// has read the files.
tvars8* sysvars();
tvars8* prgvars();

// Start-up: decides store mode, then reads both settings files into their
// stores and normalises the system keys (systemsettings.h). A missing or
// unreadable file leaves its store empty, the system store then holding
// every key at its default.
void loadsettings();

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
