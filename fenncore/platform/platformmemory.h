#pragma once

#include <cstddef>

// Tells the system that a large heap block will be filled soon and in whole:
// on Linux it asks for transparent huge pages, so that first touching a block
// of many megabytes costs a few hundred page faults instead of tens of
// thousands. Harmless where the hint is not supported.
void platformadvisebulk(void* block, size_t size);

// Blocks at least this large get the hint.
constexpr size_t platformbulksize = size_t(4) << 20;

// Memory for one large block that is filled in whole right away, such as a
// bitmap the size of a window. From platformhugesize bytes on, the block is
// rounded up to and aligned on 2 MB and marked for huge pages: first touching
// a window-sized bitmap then costs two or three page faults instead of about
// a thousand, which is most of what a fresh bitmap costs. Smaller blocks come
// from the ordinary heap. Throws std::bad_alloc like operator new; the block
// goes back through platformfreebulk with the same size.
void* platformallocbulk(size_t size);
void platformfreebulk(void* block, size_t size) noexcept;

constexpr size_t platformhugesize = size_t(2) << 20;
