#pragma once

// The program's entry: the desktop program, or the batch mode when the first
// argument is one of its options.
int corvanemain(int argc, char** argv);
