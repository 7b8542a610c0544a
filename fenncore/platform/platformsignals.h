#pragma once

// Signals that ask the desktop program to end: SIGTERM (logout, shutdown,
// a service manager), SIGHUP (the terminal or the session that started it
// went away) and SIGINT (Ctrl+C in that terminal). Each only records its
// number; the main loop sees it within one pass, stops a running job at a
// safe point as its Cancel would, saves the settings and leaves, so a signal
// never ends the process in the middle of writing a file.

// Installs the handlers. Calling it again changes nothing.
void platformcatchendsignals();
// The first signal that asked to end since the last clear, 0 while none came.
int platformendsignal();
// Forgets the signal seen.
void platformclearendsignal();
// Records `signal` as if it had arrived (tests, and a host with its own
// source of end requests).
void platformraiseend(int signal);
// The display the program's window was on went away: its X server or
// Wayland compositor ended, which happens when the desktop session does.
// Recorded as SIGHUP, the signal of a session that went away, so that the
// program ends as it ends at logout: no question is asked, since nobody can
// see one, a job stops as Cancel stops it and the settings are saved.
void platformdisplaylost();
