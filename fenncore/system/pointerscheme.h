#pragma once

#include <cstdint>
#include <string>

class tplatformdriver;
struct tpointerimage;

// The pointer scheme: which pictures the host shows for its pointer shapes,
// after the setting "cursorname". "default" leaves every shape to the
// desktop; a coloured scheme draws all of them in its colour; "custom" shows
// the picture of a pointer file the user chose, kept in the "cursors"
// folder, for the arrow and leaves the other shapes to the desktop.

// The size pointers are made at: the desktop's pointer size, and at a zoom
// above 1 at least the usual 24 pixels times the zoom, so that the pointer
// grows with the program on a screen the program zooms for. Within the
// sizes pointer pictures can have.
int32_t pointersizefor(int32_t basesize, int32_t zoom);

// Makes the pictures of the scheme in the system settings store at the size
// for the host's pointer size and the applied zoom and gives them to
// `host` (nothing without one). A custom scheme whose file is missing or no
// longer reads leaves the shapes to the desktop. Applying the settings calls
// it; it also makes sure the scheduler checks the pointer size.
void reloadpointers(tplatformdriver* host);

// The scheduler's pointer check: unless the scheme is "default", reads the
// desktop's pointer size again and, when it changed since the pictures were
// made, makes them again and tells the window systems to show them.
void checkpointersize();

// The options window's "Cursor" selector: stores a new scheme (true when
// the store changed). Its "custom.prompt" lives with the options window
// (pointerprompt.h), since it asks for a file.
bool setpointerscheme(const std::string& scheme);

// Reads the pointer file at `path`, keeps a copy of it in the "cursors"
// folder and makes it the custom scheme, marking the settings for
// application. False with a reason for the user in `message` when the file
// cannot be read, is no pointer picture or cannot be kept; the scheme is
// then left as it was.
bool usecustompointer(const std::string& path, std::string& message);

// The kept copy the custom scheme shows; empty when none was chosen.
std::string custompointerfile();

// Reads a pointer file for the custom scheme, at most largestpointerfile
// bytes of it, taking the image nearest to `size`.
bool loadpointerfile(const std::string& path, int32_t size, tpointerimage& image, std::string& message);
