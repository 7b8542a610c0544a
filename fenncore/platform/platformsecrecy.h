#pragma once

#include <cstddef>

// Keeping secrets (passwords, keys, plain text) off the disk.

// Turns core dumps off for this process: the system neither writes a core
// file when the process crashes nor lets other processes of the same user
// attach to it and read its memory. Called once at start, before any secret
// is read. True when both took effect.
bool platformnocoredumps();

// Asks the system to keep a block of memory out of the swap area. Best
// effort: a process without the right, or past its limit of locked memory,
// just goes on unlocked. True when the block is locked.
bool platformlockmemory(const void* block, size_t size);
void platformunlockmemory(const void* block, size_t size);

// Overwrites a block with zeros in a way the compiler may not drop, even when
// the block is freed right after. In a large block, the pages that are not in
// memory (never touched, or in the swap area) are given back to the system
// instead, which leaves them reading as zeros without faulting them in.
void platformwipebytes(void* block, size_t size);
