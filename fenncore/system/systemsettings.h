#pragma once

#include <functional>
#include <string>
#include <string_view>

class tplatformdriver;
class tvars8;

// The look-and-feel settings of the system settings store: normalising them
// when the store is loaded, applying them to the process-wide values the
// window system and the controls paint from (tguisettings.h, the colour
// sets of tvirtualinfo.h), and the options window's resets.

// Normalises every key in `store` (missing keys take their defaults, values
// are clamped, flags become 0 or 1, scheme texts their full decimal form);
// true when a key was created or changed. The zoom is limited by the screen
// of the installed platform driver, when there is one.
bool normalisesettings(tvars8& store);

// Whether a name (any case) is a key of the system store: one that
// normalisesettings gives a value, or the custom pointer file. Loading the
// settings drops every other key, so a key written to the system store
// must be one of these.
bool systemkeyknown(std::string_view name);

// Computes the applied values (zoom, fonts, flags, colour sets, frame style,
// stay-on-top, program launchers, built-in help) from the system store,
// reloads the pointer images, raises the settings generation and calls the
// settings-changed hook. Does nothing while an application is running; a
// failure part-way leaves the values applied before.
void applysettings();
// The same, with the zoom worked out for the screen of `host` (nullptr: the
// program's window, else the installed driver); a window system applies
// the settings for its own host when it is made.
void applysettings(tplatformdriver* host);

// applysettings, then saves the system settings file once the program has
// started (the main loop runs).
void reapply();

// Asks the next system timer pass of every window system to apply the
// settings and lay everything out again.
void markforapply();
// Whether a mark is waiting, and taking it (answers whether there was one).
bool applymarked();
bool takeapplymark();

// Asks "Restore default settings?" and, when confirmed, resets the settings
// (resetsettings). The question is the windows layer's (windowhooks); while
// it has none nothing is asked and nothing reset.
void restoredefaults();
// Without asking: the pointer scheme back to "default", the store emptied
// and normalised so every key holds its default, and marked for
// application.
void resetsettings();

// Called at the end of every application; the program sets it to follow
// changed settings, an empty function clears it.
void setsettingschangedhook(std::function<void()> hook);

