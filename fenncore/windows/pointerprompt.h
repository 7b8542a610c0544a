#pragma once

#include <string>

class tbasicsystem;

// The options window's "Cursor" commands that talk to the user:
// "custom.prompt" asks for a pointer file and, when one is chosen, uses it
// (usecustompointer), telling the user when it cannot. Any other command is
// left alone.
void pointercommand(tbasicsystem& sys, const std::string& command);
