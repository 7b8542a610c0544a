// Feeds arbitrary bytes to the file list readers as a list buffer: listinfo,
// listget at every shown position and at hostile ones, then listsort and
// listget again, and finally listadd and listend on the same bytes. Whatever
// the header and the entries claim, nothing may be read outside the buffer
// (the buffer is sized exactly, so AddressSanitizer sees every stray byte),
// and every entry handed out must fit inside it.
#include "fenncore/files/filelist.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

tstr8* exactbuffer(const uint8_t* data, size_t size) {
    tstr8* b = str8new();
    require(b->setcapacity(static_cast<int32_t>(size), true));
    if (size > 0) std::memcpy(b->memory, data, size);
    return b;
}

void checkitem(const tstr8* list, const tlistitem& item) {
    require(29 + static_cast<int64_t>(item.name.size()) + static_cast<int64_t>(item.label.size()) <= list->len);
    require(item.kind >= 0 && item.kind <= 5);
    require(item.size >= 0);
    require(item.second >= 0 && item.second <= 59 && item.minute >= 0 && item.minute <= 59);
    require(item.hour >= 0 && item.hour <= 23 && item.day >= 1 && item.day <= 31);
    require(item.month >= 1 && item.month <= 12 && item.year >= 0 && item.year <= 50000);
}

void readall(tstr8* list) {
    tlistcounts counts;
    if (listinfo(list, counts)) {
        require(counts.places >= 0 && counts.folders >= 0 && counts.files >= 0 && counts.total >= 0);
    }
    tlistitem item;
    const int32_t shown = counts.total < 256 ? counts.total : 256;
    for (int32_t i = 0; i < shown; ++i)
        if (listget(list, i, item)) checkitem(list, item);
    for (int32_t i : {-1, INT_MIN, INT_MAX, counts.total, counts.total - 1, 1 << 29})
        if (listget(list, i, item)) checkitem(list, item);
}

// Settles icons as the navigator does for folder pictures that waited, at
// shown and hostile positions; what reads afterwards must still check out.
void seticons(tstr8* list) {
    tlistcounts counts;
    listinfo(list, counts);
    for (int32_t i : {0, 1, -1, INT_MIN, INT_MAX, counts.total, counts.total - 1, 1 << 29}) listseticon(list, i, -37);
    readall(list);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const int32_t order = size > 0 ? static_cast<int32_t>(data[size - 1] % 12) - 1 : 0;

    tstr8* list = exactbuffer(data, size);
    readall(list);
    listsort(list, order);
    readall(list);
    seticons(list);
    str8free(list);

    list = exactbuffer(data, size);
    listadd(list, order, 7, "label", "name", 1, 2, 3, 4, 5, 2020, 123);
    listend(list, order);
    readall(list);
    str8free(list);
    return 0;
}
