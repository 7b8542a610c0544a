#include "tstr8.h"

#include "fenncore/platform/platformmemory.h"
#include "fenncore/platform/platformsecrecy.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

namespace {

constexpr int32_t maxint32 = std::numeric_limits<int32_t>::max();

// Diagnostics only; the framework runs on one thread.
int64_t livebuffers = 0;
int64_t bytesheld = 0;

int32_t clampint32(int64_t v) {
    if (v < 0) return 0;
    if (v > maxint32) return maxint32;
    return static_cast<int32_t>(v);
}

// Little-endian integer access that compiles to a plain load or store on
// little-endian hosts and stays correct elsewhere.
template <typename T>
T loadle(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) {
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        std::make_unsigned_t<T> r = 0;
        for (size_t i = 0; i < sizeof(T); ++i) r = static_cast<std::make_unsigned_t<T>>((r << 8) | ((u >> (8 * i)) & 0xFF));
        v = static_cast<T>(r);
    }
    return v;
}

template <typename T>
void storele(uint8_t* p, T v) {
    if constexpr (std::endian::native == std::endian::big) {
        auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
    } else {
        std::memcpy(p, &v, sizeof(T));
    }
}

// The growth step that minlen adds on top of the requested size.
int64_t growthstep(int32_t n) {
    if (n <= 100) return 100;
    if (n <= 1000) return 1000;
    if (n <= 10000) return 10000;
    if (n <= 100000) return 100000;
    return 1000000;
}

bool fitsint32(size_t n) { return n <= static_cast<size_t>(maxint32); }

// A 1-based position as a 0-based one, without overflowing at the bottom.
int32_t minus1(int32_t pos1) { return pos1 == std::numeric_limits<int32_t>::min() ? pos1 : pos1 - 1; }

// The two most recently freed large blocks are kept for the next large
// buffers. A job moves a file through several buffers of about its size
// (loaded, compressed, sealed, read back, inflated again), and fresh memory
// costs a page fault and the zeroing of every page on first touch, which on
// a virtual machine costs more than the cipher; handing the block of a
// buffer just emptied to the next one saves most of that. A request takes
// the smallest kept block that fits it with at most a quarter to spare.
struct tspareblock {
    void* block = nullptr;
    size_t size = 0;
};
constexpr int sparecount = 2;
tspareblock spares[sparecount];

// Buffers carry file contents, plain text among them, so every block is
// wiped before it goes back to the heap or on to the next buffer: freed
// memory must not keep what a user encrypted.
void releaseblock(void* block, size_t size) {
    if (block == nullptr) return;
    platformwipebytes(block, size);
    if (size < platformbulksize) {
        std::free(block);
        return;
    }
    std::free(spares[sparecount - 1].block);
    for (int i = sparecount - 1; i > 0; --i) spares[i] = spares[i - 1];
    spares[0] = {block, size};
}

void* takeblock(size_t n, size_t& size) {
    int best = -1;
    for (int i = 0; i < sparecount; ++i) {
        const tspareblock& s = spares[i];
        if (s.block == nullptr || s.size < n || s.size - n > n / 4) continue;
        if (best < 0 || s.size < spares[best].size) best = i;
    }
    if (best < 0) return nullptr;
    void* block = spares[best].block;
    size = spares[best].size;
    for (int i = best; i < sparecount - 1; ++i) spares[i] = spares[i + 1];
    spares[sparecount - 1] = {};
    return block;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

tstr8::tstr8() { ++livebuffers; }

tstr8::~tstr8() {
    releaseblock(memory, blockbytes);
    bytesheld -= capacity;
    memory = nullptr;
    capacity = 0;
    len = 0;
    --livebuffers;
}

void tstr8::setviews() {
    pbytes = memory;
    pchars = reinterpret_cast<char*>(memory);
    pint2 = reinterpret_cast<int16_t*>(memory);
    pword = reinterpret_cast<uint16_t*>(memory);
    pint4 = reinterpret_cast<int32_t*>(memory);
    pdword = reinterpret_cast<uint32_t*>(memory);
    pint8 = reinterpret_cast<int64_t*>(memory);
    pdouble = reinterpret_cast<double*>(memory);
}

// ---------------------------------------------------------------------------
// Size

bool tstr8::setcapacity(int32_t n, bool exact) {
    if (n < 0) n = 0;
    if (n != capacity) {
        const auto want = static_cast<size_t>(n);
        if (n == 0) {
            releaseblock(memory, blockbytes);
            memory = nullptr;
            blockbytes = 0;
        } else if (want <= blockbytes && blockbytes >= platformbulksize && want >= blockbytes / 2) {
            // A large block that shrinks by less than half keeps its pages:
            // giving them back and faulting them in again for the next
            // buffer of about the same size costs more than the slack.
        } else if (want >= platformbulksize && n > capacity) {
            // A large block is grown by hand: realloc would copy the old
            // bytes into fresh memory before the huge-page hint can be
            // given, and first-touching a hundred megabytes in small pages
            // costs many times the copy itself. Fresh blocks are whole huge
            // pages, which first touch faults in anyway.
            size_t size = want;
            void* block = takeblock(want, size);
            if (block == nullptr) {
                size = (want + platformhugesize - 1) & ~(platformhugesize - 1);
                block = std::malloc(size);
                if (block) platformadvisebulk(block, size);
            }
            // A failed allocation keeps the old block, capacity and length,
            // so the buffer never claims bytes it does not have.
            if (!block) return false;
            // Like realloc, keep the whole old block: some callers fill the
            // spare capacity before they set the length.
            if (capacity > 0) std::memcpy(block, memory, static_cast<size_t>(capacity));
            releaseblock(memory, blockbytes);
            memory = static_cast<uint8_t*>(block);
            blockbytes = size;
        } else {
            // Large blocks stay whole huge pages when they shrink too, so that
            // the block can later take a buffer a little larger than this one.
            const size_t size = want >= platformbulksize ? (want + platformhugesize - 1) & ~(platformhugesize - 1) : want;
            void* block = nullptr;
            if (size <= blockbytes) {
                // Shrinking: the bytes given up are wiped first, then the
                // block shrinks where it is.
                platformwipebytes(memory + size, blockbytes - size);
                block = std::realloc(memory, size);
                if (!block) return false;
            } else {
                // Growing: realloc could move the bytes and free the old
                // block unwiped, so the move is made by hand.
                block = std::malloc(size);
                if (!block) return false;
                if (capacity > 0) std::memcpy(block, memory, std::min(static_cast<size_t>(capacity), size));
                releaseblock(memory, blockbytes);
            }
            if (size >= platformbulksize) platformadvisebulk(block, size);
            memory = static_cast<uint8_t*>(block);
            blockbytes = size;
        }
        bytesheld += static_cast<int64_t>(n) - capacity;
        capacity = n;
        setviews();
    }
    len = exact ? capacity : std::min(len, capacity);
    return true;
}

bool tstr8::setlen(int32_t n) { return setcapacity(n, true); }

void tstr8::swapcontent(tstr8* other) {
    if (other == nullptr || other == this) return;
    std::swap(memory, other->memory);
    std::swap(capacity, other->capacity);
    std::swap(blockbytes, other->blockbytes);
    std::swap(len, other->len);
    setviews();
    other->setviews();
}

bool tstr8::clear() { return setlen(0); }

bool tstr8::minlen(int32_t n) {
    if (n < 0) n = 0;
    if (capacity >= n) return true;
    int64_t want = static_cast<int64_t>(n) + growthstep(n);
    // A large block with room past its capacity grows into that room before
    // it moves: adding a few bytes to a sealed file must not copy it.
    if (blockbytes >= static_cast<size_t>(n) && static_cast<size_t>(want) > blockbytes) want = static_cast<int64_t>(blockbytes);
    return setcapacity(clampint32(want), false);
}

// ---------------------------------------------------------------------------
// Adding, inserting and overwriting

bool tstr8::insertraw(const uint8_t* src, int32_t count, int32_t at) {
    if (count <= 0 || !src) return true;
    if (static_cast<int64_t>(len) + count > maxint32) return false;
    at = std::clamp(at, int32_t{0}, len);

    // A source inside our own block would move with a reallocation, so it is
    // copied aside first.
    uint8_t* aside = nullptr;
    const auto lo = reinterpret_cast<std::uintptr_t>(memory);
    const auto p = reinterpret_cast<std::uintptr_t>(src);
    if (memory && p >= lo && p < lo + static_cast<std::uintptr_t>(capacity)) {
        aside = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(count)));
        if (!aside) return false;
        std::memcpy(aside, src, static_cast<size_t>(count));
        src = aside;
    }

    bool ok = minlen(len + count);
    if (ok) {
        if (at < len) std::memmove(memory + at + count, memory + at, static_cast<size_t>(len - at));
        std::memcpy(memory + at, src, static_cast<size_t>(count));
        len += count;
    }
    if (aside) platformwipebytes(aside, static_cast<size_t>(count));
    std::free(aside);
    return ok;
}

bool tstr8::insrange(tstr8*& other, int32_t at, int32_t last, int32_t first) {
    str8lock(other);
    bool ok = true;
    if (other && other->len > 0) {
        const int32_t olen = other->len;
        if (first >= olen || last < 0 || last < first) {
            ok = false;
        } else {
            first = std::max(first, int32_t{0});
            last = std::min(last, olen - 1);
            ok = insertraw(other->memory + first, last - first + 1, at);
        }
    }
    str8unlock(other);
    return ok;
}

bool tstr8::add(tstr8*& other) {
    const int32_t olen = other ? other->len : 0;
    return insrange(other, len, olen - 1, 0);
}

bool tstr8::addrange(tstr8*& other, int32_t first1, int32_t count) {
    return addrange0(other, minus1(first1), count);
}

bool tstr8::addrange0(tstr8*& other, int32_t first, int32_t count) {
    if (count < 1) {
        // Nothing is copied, but a temporary source is still used up.
        str8lock(other);
        str8unlock(other);
        return true;
    }
    const int64_t last = static_cast<int64_t>(first) + count - 1;
    return insrange(other, len, static_cast<int32_t>(std::min<int64_t>(last, maxint32)), first);
}

bool tstr8::addupto(tstr8*& other, int32_t first, int32_t last) { return insrange(other, len, last, first); }

bool tstr8::ins(tstr8*& other, int32_t at) {
    const int32_t olen = other ? other->len : 0;
    return insrange(other, at, olen - 1, 0);
}

bool tstr8::over(tstr8*& other, int32_t at) {
    str8lock(other);
    bool ok = true;
    if (other && other->len > 0) {
        if (at < 0) at = 0;
        const int32_t count = other->len;
        const int64_t end = static_cast<int64_t>(at) + count;
        if (end > maxint32 || !minlen(static_cast<int32_t>(end))) {
            ok = false;
        } else {
            // memmove: the source may be this very buffer.
            std::memmove(memory + at, other->memory, static_cast<size_t>(count));
            len = std::max(len, static_cast<int32_t>(end));
        }
    }
    str8unlock(other);
    return ok;
}

bool tstr8::assign(tstr8* other) {
    if (other == this) return true;
    clear();
    return add(other);
}

bool tstr8::addbytes(std::initializer_list<uint8_t> list) {
    return insertraw(list.begin(), static_cast<int32_t>(list.size()), len);
}

bool tstr8::addbytesrange(std::initializer_list<uint8_t> list, int32_t first1, int32_t count) {
    if (count < 1) return true;
    const int64_t n = static_cast<int64_t>(list.size());
    int64_t first = static_cast<int64_t>(first1) - 1;
    int64_t last = first + count - 1;
    if (first >= n || last < 0) return n == 0;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, n - 1);
    return insertraw(list.begin() + first, static_cast<int32_t>(last - first + 1), len);
}

bool tstr8::insbytes(std::initializer_list<uint8_t> list, int32_t at) {
    return insertraw(list.begin(), static_cast<int32_t>(list.size()), at);
}

bool tstr8::addmem(const void* src, int32_t n) {
    if (!src || n < 1) return true;
    // Appending is the cipher's hot path: skip the general insertion logic.
    if (len <= maxint32 - n && n <= capacity - len) {
        std::memcpy(memory + len, src, static_cast<size_t>(n));
        len += n;
        return true;
    }
    return insertraw(static_cast<const uint8_t*>(src), n, len);
}

bool tstr8::addtext(std::string_view s) {
    if (!fitsint32(s.size())) return false;
    return insertraw(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()), len);
}

bool tstr8::addtextrange(std::string_view s, int32_t first, int32_t count) {
    if (count < 1 || s.empty()) return true;
    if (!fitsint32(s.size())) return false;
    const int64_t n = static_cast<int64_t>(s.size());
    int64_t from = first;
    int64_t last = from + count - 1;
    if (from >= n || last < 0) return false;
    from = std::max<int64_t>(from, 0);
    last = std::min<int64_t>(last, n - 1);
    return insertraw(reinterpret_cast<const uint8_t*>(s.data()) + from, static_cast<int32_t>(last - from + 1), len);
}

bool tstr8::instext(std::string_view s, int32_t at) {
    if (!fitsint32(s.size())) return false;
    return insertraw(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()), at);
}

bool tstr8::addint4(int32_t v) {
    if (len > maxint32 - 4 || !minlen(len + 4)) return false;
    storele<int32_t>(memory + len, v);
    len += 4;
    return true;
}

bool tstr8::addint2(int32_t v) {
    if (len > maxint32 - 2 || !minlen(len + 2)) return false;
    storele<int16_t>(memory + len, static_cast<int16_t>(v));
    len += 2;
    return true;
}

bool tstr8::addbyte(int32_t v) {
    if (len < capacity) {
        memory[len++] = static_cast<uint8_t>(v);
        return true;
    }
    if (len == maxint32 || !minlen(len + 1)) return false;
    memory[len++] = static_cast<uint8_t>(v);
    return true;
}

bool tstr8::addbool(bool v) { return addbyte(v ? 1 : 0); }

bool tstr8::addchunk(int32_t tag, tstr8* other) {
    str8lock(other);
    const int32_t n = other ? other->len : 0;
    bool ok = static_cast<int64_t>(len) + 8 + n <= maxint32 && minlen(len + 8 + n);
    if (ok) {
        storele<int32_t>(memory + len, tag);
        storele<int32_t>(memory + len + 4, n);
        if (n > 0) std::memcpy(memory + len + 8, other->memory, static_cast<size_t>(n));
        len += 8 + n;
    }
    str8unlock(other);
    return ok;
}

// ---------------------------------------------------------------------------
// Writing at a position

void tstr8::putbyte(int32_t pos, int32_t v) {
    if (pos < 0) pos = 0;
    if (pos >= capacity) {
        if (pos == maxint32 || !minlen(pos + 1)) return;
    }
    memory[pos] = static_cast<uint8_t>(v);
    if (pos >= len) len = pos + 1;
}

void tstr8::putint4(int32_t pos, int32_t v) {
    if (pos < 0) pos = 0;
    if (pos > maxint32 - 4 || !minlen(pos + 4)) return;
    storele<int32_t>(memory + pos, v);
    len = std::max(len, pos + 4);
}

void tstr8::putint4item(int32_t i, int32_t v) {
    const int64_t pos = static_cast<int64_t>(i) * 4;
    if (pos > maxint32) return;
    putint4(static_cast<int32_t>(std::max<int64_t>(pos, 0)), v);
}

void tstr8::putint4pair(int32_t pos, int32_t a, int32_t b) {
    if (pos < 0) pos = 0;
    if (pos > maxint32 - 8 || !minlen(pos + 8)) return;
    storele<int32_t>(memory + pos, a);
    storele<int32_t>(memory + pos + 4, b);
    len = std::max(len, pos + 8);
}

void tstr8::puttext(int32_t pos, int32_t n, std::string_view s) {
    if (pos < 0) pos = 0;
    if (static_cast<size_t>(std::max(n, 0)) > s.size()) n = static_cast<int32_t>(std::min<size_t>(s.size(), maxint32));
    if (n < 1) return;
    if (pos > maxint32 - n || !minlen(pos + n)) return;
    std::memcpy(memory + pos, s.data(), static_cast<size_t>(n));
    len = std::max(len, pos + n);
}

void tstr8::setbyte(int32_t v) {
    if (!setlen(1)) return;
    memory[0] = static_cast<uint8_t>(v);
}

// ---------------------------------------------------------------------------
// Reading

uint8_t tstr8::byteat(int32_t pos) const { return pos >= 0 && pos < len ? memory[pos] : 0; }

char tstr8::charat(int32_t pos) const { return static_cast<char>(byteat(pos)); }

bool tstr8::bytetrue(int32_t pos) const { return byteat(pos) != 0; }

uint8_t tstr8::byte1(int32_t pos1) const { return pos1 >= 1 && pos1 <= len ? memory[pos1 - 1] : 0; }

void tstr8::setbyte1(int32_t pos1, int32_t v) {
    if (pos1 >= 1 && pos1 <= len) memory[pos1 - 1] = static_cast<uint8_t>(v);
}

int32_t tstr8::int2at(int32_t pos) const {
    return pos >= 0 && pos <= len - 2 ? loadle<int16_t>(memory + pos) : 0;
}

int32_t tstr8::int4at(int32_t pos) const {
    return pos >= 0 && pos <= len - 4 ? loadle<int32_t>(memory + pos) : 0;
}

int32_t tstr8::int4item(int32_t i) const {
    const int64_t pos = static_cast<int64_t>(i) * 4;
    return pos >= 0 && pos <= len - 4 ? loadle<int32_t>(memory + pos) : 0;
}

int64_t tstr8::int8at(int32_t pos) const {
    return pos >= 0 && pos <= len - 8 ? loadle<int64_t>(memory + pos) : 0;
}

uint8_t* tstr8::ptrat(int32_t i) const {
    if (len < 1) return nullptr;
    return memory + std::clamp(i, int32_t{0}, len - 1);
}

std::string tstr8::text(int32_t first, int32_t count) const {
    int64_t from = first;
    int64_t to = from + count;  // one past the last byte wanted
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, len);
    if (count < 1 || to <= from) return {};
    return std::string(pchars + from, static_cast<size_t>(to - from));
}

std::string tstr8::text1(int32_t first1, int32_t count) const {
    return text(minus1(first1), count);
}

std::string tstr8::astext() const {
    if (len < 1) return {};
    return std::string(pchars, static_cast<size_t>(len));
}

bool tstr8::settext(std::string_view s) {
    if (!fitsint32(s.size())) return false;
    if (!setlen(static_cast<int32_t>(s.size()))) return false;
    if (!s.empty()) std::memcpy(memory, s.data(), s.size());
    return true;
}

bool tstr8::readchunk(int32_t& pos, int32_t& tag, tstr8* out) const {
    tag = -1;
    if (pos < 0 || static_cast<int64_t>(pos) + 7 >= len) return false;
    tag = int4at(pos);
    const int32_t size = int4at(pos + 4);
    // A negative size in damaged data must not walk the reader backwards
    // into an endless loop, so it counts as an empty chunk.
    const int32_t advance = std::max(size, int32_t{0});
    // `out` is a destination, so it is not put through the lending rule: a
    // temporary passed here would otherwise be freed with the bytes just
    // read into it.
    if (size > 0 && out) {
        const int64_t avail = static_cast<int64_t>(len) - pos - 8;
        out->addmem(memory + pos + 8, static_cast<int32_t>(std::min<int64_t>(size, avail)));
    }
    pos = clampint32(static_cast<int64_t>(pos) + 8 + advance);
    return true;
}

void tstr8::copyout(void* dest, int32_t destsize, int32_t count, int32_t pos) const {
    if (!dest || destsize < 1) return;
    std::memset(dest, 0, static_cast<size_t>(destsize));
    if (pos < 0 || pos >= len || count < 1) return;
    const int32_t n = std::min({count, destsize, len - pos});
    std::memcpy(dest, memory + pos, static_cast<size_t>(n));
}

// ---------------------------------------------------------------------------
// Comparing and editing

bool tstr8::startswith(const tstr8* other) const { return matchat(0, other); }

bool tstr8::matchat(int32_t at, const tstr8* other) const {
    if (!other || other->len < 1) return true;
    if (at < 0 || static_cast<int64_t>(at) + other->len > len) return false;
    return std::memcmp(memory + at, other->memory, static_cast<size_t>(other->len)) == 0;
}

bool tstr8::samebytes(int32_t at, std::initializer_list<uint8_t> list, bool casesensitive) const {
    const int64_t n = static_cast<int64_t>(list.size());
    if (n == 0) return true;
    if (at < 0 || at + n > len) return false;
    if (casesensitive) return std::memcmp(memory + at, list.begin(), static_cast<size_t>(n)) == 0;
    auto fold = [](uint8_t c) -> uint8_t { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; };
    const uint8_t* p = memory + at;
    for (uint8_t c : list) {
        if (fold(*p++) != fold(c)) return false;
    }
    return true;
}

void tstr8::fillrange(int32_t from, int32_t to, uint8_t v) {
    from = std::max(from, int32_t{0});
    to = std::min(to, len - 1);
    if (from > to) return;
    std::memset(memory + from, v, static_cast<size_t>(to - from + 1));
}

bool tstr8::del(int32_t pos, int32_t count) {
    int64_t from = pos;
    int64_t to = from + count;  // one past the last byte removed
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, len);
    if (count < 1 || to <= from) return true;
    const auto n = static_cast<int32_t>(to - from);
    const auto f = static_cast<int32_t>(from);
    if (f + n < len) std::memmove(memory + f, memory + f + n, static_cast<size_t>(len - f - n));
    // Deletions give the slack back: the block shrinks to the new length.
    // If that reallocation fails the bytes are already in place, so only the
    // length changes.
    const int32_t newlen = len - n;
    if (!setlen(newlen)) len = newlen;
    return true;
}

bool tstr8::delrange(int32_t from, int32_t to) {
    if (to < from) return true;
    return del(from, clampint32(static_cast<int64_t>(to) - from + 1));
}

// ---------------------------------------------------------------------------
// Creation and lending

tstr8* str8new() { return new (std::nothrow) tstr8(); }

tstr8* str8newsize(int32_t n) {
    tstr8* b = str8new();
    if (b) b->setlen(std::max(n, int32_t{0}));
    return b;
}

tstr8* str8newtext(std::string_view s) {
    tstr8* b = str8new();
    if (b) b->settext(s);
    return b;
}

tstr8* str8newtemp() {
    tstr8* b = str8new();
    if (b) b->istemp = true;
    return b;
}

void str8settext(tstr8*& b, std::string_view s) {
    if (!b) b = str8new();
    if (b) b->settext(s);
}

void str8free(tstr8*& b) {
    delete b;
    b = nullptr;
}

bool str8lock(tstr8* b) {
    if (!b) return false;
    ++b->lockcount;
    return true;
}

void str8unlock(tstr8*& b) {
    if (!b) return;
    if (b->lockcount > 0) --b->lockcount;
    str8freetemp(b);
}

void str8freetemp(tstr8*& b) {
    if (b && b->istemp && b->lockcount <= 0) str8free(b);
}

void str8clear(tstr8* b) {
    if (b) b->clear();
}

int32_t str8length(tstr8*& b) {
    const int32_t n = b ? b->len : 0;
    str8freetemp(b);
    return n;
}

tstr8* str8tempbyte(int32_t v) {
    tstr8* b = str8newtemp();
    if (b) b->addbyte(std::clamp(v, int32_t{0}, int32_t{255}));
    return b;
}

tstr8* str8temprange(tstr8* other, int32_t first1, int32_t count) {
    tstr8* b = str8newtemp();
    if (b) {
        b->addrange(other, first1, count);
    } else {
        str8lock(other);
        str8unlock(other);
    }
    return b;
}

tstr8* str8temptextrange(std::string_view s, int32_t first1, int32_t count) {
    tstr8* b = str8newtemp();
    if (b) b->addtextrange(s, minus1(first1), count);
    return b;
}

tstr8* str8temptext(std::string_view s) {
    tstr8* b = str8newtemp();
    if (b) b->addtext(s);
    return b;
}

tstr8* str8tempbytes(std::initializer_list<uint8_t> list) {
    tstr8* b = str8newtemp();
    if (b) b->addbytes(list);
    return b;
}

std::string str8tostring(tstr8*& b) {
    std::string s = b ? b->astext() : std::string();
    str8freetemp(b);
    return s;
}

std::string str8tostringrange(tstr8*& b, int32_t first1, int32_t count) {
    std::string s = b ? b->text1(first1, count) : std::string();
    str8freetemp(b);
    return s;
}

bool str8setlen(tstr8*& b, int32_t n) {
    const bool ok = b ? b->setlen(std::max(n, int32_t{0})) : false;
    str8freetemp(b);
    return ok;
}

bool str8delete(tstr8*& b, int32_t first1, int32_t count) {
    const bool ok = b ? b->del(minus1(first1), count) : false;
    str8freetemp(b);
    return ok;
}

int64_t str8livecount() { return livebuffers; }

int64_t str8bytesinuse() { return bytesheld; }

void str8releasespare() {
    for (tspareblock& s : spares) {
        std::free(s.block);
        s = {};
    }
}

int64_t str8sparebytes() {
    int64_t total = 0;
    for (const tspareblock& s : spares) total += static_cast<int64_t>(s.size);
    return total;
}
