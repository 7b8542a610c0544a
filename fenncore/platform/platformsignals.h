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
