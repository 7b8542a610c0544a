#pragma once

#include <string>

// Terminal and process services for the command-line front end.

// Whether the file descriptor is a terminal.
bool platformisatty(int fd);

// Asks for a secret on the controlling terminal with echo switched off.
// False when there is no terminal or reading failed (message says why).
bool platformreadsecret(const std::string& prompt, std::string& secret, std::string& message);

// The first line (without its line end) read from an open file descriptor,
// at most `limit` bytes. False when nothing could be read.
bool platformreadfirstline(int fd, size_t limit, std::string& line, std::string& message);

// The first line of a file, as above.
bool platformreadfirstlineoffile(const std::string& path, size_t limit, std::string& line, std::string& message);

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
