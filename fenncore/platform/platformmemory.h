#pragma once

#include <cstddef>

// Tells the system that a large heap block will be filled soon and in whole:
// on Linux it asks for transparent huge pages, so that first touching a block
// of many megabytes costs a few hundred page faults instead of tens of
// thousands. Harmless where the hint is not supported.
void platformadvisebulk(void* block, size_t size);

// Blocks at least this large get the hint.
constexpr size_t platformbulksize = size_t(4) << 20;
