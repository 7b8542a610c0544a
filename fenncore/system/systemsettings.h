#pragma once

class tvars8;

// The look-and-feel settings of the system settings store: normalising them
// when the store is loaded, applying them to the process-wide values the
// window system and the controls paint from, and the options window's
// resets. (The full implementation is being written; these names are the
// contract other parts of the framework call.)

// Normalises every key in `store` (missing keys take their defaults, values
// are clamped); true when a key was created or changed.
bool normalisesettings(tvars8& store);

// Computes the applied values (zoom, fonts, flags, colour sets, frame style)
// from the system store; does nothing while an application is running.
void applysettings();

// applysettings, then saves the system settings file once the program has
// started.
void reapply();

// Asks the next system timer pass to apply the settings and lay everything
// out again.
void markforapply();

// Asks "Restore default settings?" and, when confirmed, empties the store,
// normalises it and marks the settings for application.
void restoredefaults();
