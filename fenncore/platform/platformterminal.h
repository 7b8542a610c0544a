#pragma once

#include <string>

// Terminal and process services for the command-line front end.

// Whether the file descriptor is a terminal.
bool platformisatty(int fd);

// How reading a line ended.
enum class tlineread {
    ok,          // a line (possibly empty) was read
    nothing,     // nothing could be read, or the source could not be opened
    toolong,     // `limit` bytes came without a line end; reading stopped there
    interrupted  // Ctrl+C or a signal to end came while waiting
};

// Asks for a secret on the controlling terminal with echo switched off, at
// most `limit` bytes. Ctrl+C, SIGTERM, SIGHUP and SIGQUIT during the prompt
// end the wait (interrupted, with the interrupt flag set) instead of the
// process, so echo is switched on again on every way out. `message` says why
// when the answer is not ok.
tlineread platformreadsecret(const std::string& prompt, size_t limit, std::string& secret, std::string& message);

// The first line (without its line end) read from an open file descriptor.
// Reading stops after `limit` bytes without a line end, so a source that
// never ends (a device, a pipe fed forever) cannot hold the caller. The line
// is built in a block reserved up front and locked in memory where that is
// allowed, since it is usually a password.
tlineread platformreadfirstline(int fd, size_t limit, std::string& line);

// The first line of a file, as above; `message` says why it could not be
// opened.
tlineread platformreadfirstlineoffile(const std::string& path, size_t limit, std::string& line, std::string& message);

// Ctrl+C (SIGINT) and SIGTERM set a flag instead of ending the process, so
// long work can stop at a safe point and leave no partial file behind.
void platformcatchinterrupt();
bool platforminterrupted();
void platformclearinterrupt();

// The process's current folder, without a trailing separator; empty when
// it cannot be read.
std::string platformcurrentfolder();

// Overwrites a secret in place before its memory is given back, in a way
// the compiler may not drop.
void platformwipe(std::string& secret);
