#pragma once

#include <cstddef>
#include <string>

// Overwrites secrets with zeros in a way the optimiser cannot drop as a dead
// store, so passwords and keys do not linger in freed memory.
void wipebytes(void* p, size_t n);

// Zeroes every byte the string's block holds (its capacity, not just its
// length) and leaves the string empty.
void wipestring(std::string& s);
