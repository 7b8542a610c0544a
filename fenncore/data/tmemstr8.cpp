#include "tmemstr8.h"

#include "tstr8.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int64_t maxint32 = std::numeric_limits<int32_t>::max();

} // namespace

void tmemstr8::setsize(int64_t n) {
    if (!data) return;
    data->setlen(static_cast<int32_t>(std::clamp<int64_t>(n, 0, maxint32)));
    pos = std::min(pos, data->len);
}

int32_t tmemstr8::read(void* dest, int32_t count) {
    if (!data || !dest) return 0;
    pos = std::clamp(pos, int32_t{0}, data->len);
    const int32_t n = std::min(count, data->len - pos);
    if (n < 1) return 0;
    std::memcpy(dest, data->memory + pos, static_cast<size_t>(n));
    pos += n;
    return n;
}

int32_t tmemstr8::write(const void* src, int32_t count) {
    if (!data || !src || count < 1) return 0;
    const int64_t end = static_cast<int64_t>(pos) + count;
    if (end > maxint32) return 0;
    // minlen rather than setlen keeps a run of small writes from
    // reallocating every time; the visible length is still exactly the end
    // of the written bytes.
    if (!data->minlen(static_cast<int32_t>(end))) return 0;
    std::memcpy(data->memory + pos, src, static_cast<size_t>(count));
    data->len = static_cast<int32_t>(end);
    pos = static_cast<int32_t>(end);
    return count;
}

int64_t tmemstr8::seek(int64_t offset, int32_t origin) {
    if (!data) return 0;
    // Offsets far beyond any buffer are cut down first so the sums below
    // cannot overflow; the result is clamped anyway.
    offset = std::clamp<int64_t>(offset, -4 * maxint32, 4 * maxint32);
    int64_t target = pos;
    switch (origin) {
    case frombeginning: target = offset; break;
    case fromcurrent: target = static_cast<int64_t>(pos) + offset; break;
    case fromend: target = static_cast<int64_t>(data->len) + offset; break;
    default: break;
    }
    pos = static_cast<int32_t>(std::clamp<int64_t>(target, 0, data->len));
    return pos;
}
