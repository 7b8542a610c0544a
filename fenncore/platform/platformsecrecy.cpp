#include "platformsecrecy.h"

#include <cstdint>
#include <cstring>
#include <vector>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

bool platformnocoredumps() {
    const rlimit none{0, 0};
    const bool limited = setrlimit(RLIMIT_CORE, &none) == 0;
    const bool hidden = prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && hidden;
}

bool platformlockmemory(const void* block, size_t size) {
    return block != nullptr && size > 0 && mlock(block, size) == 0;
}

void platformunlockmemory(const void* block, size_t size) {
    if (block != nullptr && size > 0) munlock(block, size);
}

namespace {

// Blocks from this size on are wiped page by page as described below.
constexpr size_t pagewisefrom = size_t(1) << 20;

// Wipes the whole pages [from, to) of a large block. A large block often has
// many pages that were never touched (room reserved for a result that came
// out smaller); writing zeros into them would fault in fresh memory that
// held nothing, which costs more than the whole job. So the pages in memory
// are zeroed, and the others (never touched, or moved to the swap area) are
// given back, which leaves zeros behind them as well and drops a swapped
// copy.
bool wipepages(uint8_t* from, uint8_t* to, size_t page) {
    const size_t pages = static_cast<size_t>(to - from) / page;
    std::vector<unsigned char> resident(pages);
    if (mincore(from, static_cast<size_t>(to - from), resident.data()) != 0) return false;
    size_t i = 0;
    while (i < pages) {
        const bool inmemory = (resident[i] & 1) != 0;
        size_t j = i + 1;
        while (j < pages && ((resident[j] & 1) != 0) == inmemory) ++j;
        uint8_t* at = from + i * page;
        const size_t bytes = (j - i) * page;
        if (inmemory || madvise(at, bytes, MADV_DONTNEED) != 0) explicit_bzero(at, bytes);
        i = j;
    }
    return true;
}

} // namespace

void platformwipebytes(void* block, size_t size) {
    if (block == nullptr || size == 0) return;
    auto* p = static_cast<uint8_t*>(block);
    const long pagesize = sysconf(_SC_PAGESIZE);
    const size_t page = pagesize > 0 ? static_cast<size_t>(pagesize) : 4096;
    const auto start = reinterpret_cast<uintptr_t>(p);
    uint8_t* first = p + (page - start % page) % page;
    uint8_t* last = p + size - (start + size) % page;
    if (size < pagewisefrom || first >= last || !wipepages(first, last, page)) {
        explicit_bzero(p, size);
        return;
    }
    explicit_bzero(p, static_cast<size_t>(first - p));
    explicit_bzero(last, static_cast<size_t>(p + size - last));
}
