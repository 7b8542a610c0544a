/*
 * Builds, finishes, sorts and reads a file list packed into one byte buffer. A list starts with
 * init, which writes an unfinished header, and takes entries one by one through add. End finishes
 * it by appending an index table of entry offsets in display order; sort rebuilds that table, and
 * get, details and icon reach entries by display position through it. Each operation re-reads and
 * checks the header from the buffer, so the buffer is the only state between calls. All public
 * calls go through listcall, which holds a lease on the buffer, dispatches on the lowercased
 * operation name and turns a thrown exception into failure.
 */
#include "filelist.h"

#include "fenncore/data/tstr8lease.h"
#include "fenncore/files/paths.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// The magic plus five int32 fields: 4 + 5 * 4 = 24.
constexpr int32_t headersize = 24;
constexpr int32_t entryhead = 29;          // entry bytes before the name
constexpr int32_t growthslack = 500000;    // spare bytes taken whenever the buffer grows
// Keeps two slacks below INT32_MAX, so any needed length that passes this bound still fits an
// int32 after doadd adds growthslack for setcapacity.
constexpr int64_t largestlist = INT32_MAX - 2 * growthslack;

// Field offsets in the header and in an entry.
constexpr int32_t hused = 4, hplaces = 8, hfolders = 12, hfiles = 16, hindex = 20;
// Length 4, kind 1, icon 4, size 8, time 4, date 4 and name length 4 bytes add up to entryhead, so
// the name starts at enamelen + 4 = 29.
constexpr int32_t ekind = 4, eicon = 5, esize = 9, etime = 17, edate = 21, enamelen = 25;

// Narrows a 64-bit value into lo..hi; it bounds decoded fields and also turns int64 totals back
// into int32.
int32_t clampint(int64_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : static_cast<int32_t>(v));
}

// Little-endian; the bytes are joined as unsigned so shifting the top byte cannot overflow a
// signed int. For example, bytes 18 00 00 00 give 24.
int32_t getint4(const uint8_t* p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

int64_t getint8(const uint8_t* p) {
    uint64_t v = 0;
    // Walks from the highest byte down, so p[0] ends up as the lowest byte.
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

void setint4(uint8_t* p, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void setint8(uint8_t* p, int64_t value) {
    const uint64_t v = static_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

char lowerascii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowertext(std::string s) {
    for (char& c : s) c = lowerascii(c);
    return s;
}

// Gives the header field that counts a kind; kind 5 and anything else answer 0, which doadd takes
// as counting nowhere.
int32_t countfield(int32_t kind) {
    switch (kind) {
    case 0: case 4: return hplaces;
    case 1: case 3: return hfolders;
    case 2: return hfiles;
    default: return 0;
    }
}

// The header as read from a buffer, after the checks every operation needs:
// the magic, and a used length inside the buffer.
struct theader {
    bool finished = false;
    int32_t used = 0;
    int32_t places = 0, folders = 0, files = 0;
    int32_t indexat = 0;
};

// The case of the first magic letter tells finished from unfinished. Only the used length is
// checked here; the counts and the index offset are checked by the callers that use them.
bool readheader(const tstr8* list, theader& h) {
    if (!list || !list->memory || list->len < headersize || list->capacity < list->len) return false;
    const uint8_t* m = list->memory;
    if ((m[0] != 'F' && m[0] != 'f') || m[1] != 'l' || m[2] != 't' || m[3] != '1') return false;
    h.finished = m[0] == 'f';
    h.used = getint4(m + hused);
    h.places = getint4(m + hplaces);
    h.folders = getint4(m + hfolders);
    h.files = getint4(m + hfiles);
    h.indexat = getint4(m + hindex);
    return h.used >= headersize && h.used <= list->len;
}

// A decoded entry; `valid` is false when the name length does not fit the
// entry, which listget refuses and sorting treats as an empty name.
struct tentry {
    int32_t offset = 0;
    int32_t kind = 0;
    bool valid = false;
};

// Walks the entries between the header and the used length. A length below
// the fixed part, or one that runs past the used length, ends the walk.
std::vector<tentry> walkentries(const tstr8* list, int32_t used) {
    std::vector<tentry> entries;
    const uint8_t* m = list->memory;
    int64_t pos = headersize;
    // A whole fixed part must fit before the length and name length are read from it.
    while (pos + entryhead <= used) {
        const int32_t length = getint4(m + pos);
        // A length below entryhead would stall the walk or move it backwards; comparing with used
        // - pos keeps pos + length inside the used length without overflow.
        if (length < entryhead || length > used - pos) break;
        const int32_t namelen = getint4(m + pos + enamelen);
        tentry e;
        e.offset = static_cast<int32_t>(pos);
        // A stray kind byte such as 200 clamps to 5 and is then treated as reserved.
        e.kind = clampint(m[pos + ekind], 0, 5);
        e.valid = namelen >= 0 && namelen <= length - entryhead;
        entries.push_back(e);
        pos += length;
    }
    return entries;
}

// Reads the entry at `offset`, which must lie inside the used length with
// its name inside the entry.
bool readentry(const tstr8* list, int64_t offset, int32_t used, tlistitem& item) {
    // The offset comes from the index table, which may hold any value, so every bound is checked
    // before a byte is read.
    if (offset < headersize || offset + entryhead > used) return false;
    const uint8_t* p = list->memory + offset;
    const int32_t length = getint4(p);
    if (length < entryhead || length > used - offset) return false;
    const int32_t namelen = getint4(p + enamelen);
    if (namelen < 0 || namelen > length - entryhead) return false;
    item.kind = clampint(p[ekind], 0, 5);
    item.icon = getint4(p + eicon);
    const int64_t size = getint8(p + esize);
    // A negative stored size reads back as 0.
    item.size = size < 0 ? 0 : size;
    const int32_t t = getint4(p + etime);
    // For example, a stored time of 3723 gives hour 1, minute 2, second 3.
    item.hour = clampint(t / 3600, 0, 23);
    item.minute = clampint((t % 3600) / 60, 0, 59);
    item.second = clampint(t % 60, 0, 59);
    const int32_t d = getint4(p + edate);
    // A real date is never 0 (month and day start at 1), so 0 marks an entry
    // whose size and time were not read.
    item.detailed = d != 0;
    // For example, month 3, day 15, year 2020 is stored as 3 + 195 + 840320 = 840518: 840518 % 13
    // = 3, (840518 / 13) % 32 = 15, and 840518 / 416 = 2020.
    item.month = clampint(d % 13, 1, 12);
    item.day = clampint((d / 13) % 32, 1, 31);
    item.year = clampint(d / 416, 0, 50000);
    const char* text = reinterpret_cast<const char*>(p + entryhead);
    item.name.assign(text, static_cast<size_t>(namelen));
    // The label is whatever follows the name up to the entry's length.
    item.label.assign(text + namelen, static_cast<size_t>(length - entryhead - namelen));
    return true;
}

// A sort key's place in the text of all keys, and its entry.
struct tkeyed {
    // Start and length of this key inside the shared key text.
    size_t at = 0;
    size_t length = 0;
    int32_t offset = 0;
};

void appendlower(std::string_view name, std::string& out) {
    for (char c : name) out += lowerascii(c);
}

// The entry's fields that keys are made of, decoded and clamped as listget
// reads them.
struct tkeyfields {
    int64_t size = 0;
    int32_t second = 0, minute = 0, hour = 0, day = 0, month = 0, year = 0;
    std::string_view name;
};

// Appends the key of `order` (orders 0..3 and 5..8) to `out`; see
// listsortkey for the texts.
void appendkey(int32_t order, const tkeyfields& f, std::string& out) {
    char buffer[64];
    switch (order) {
    case sortname: case sortnamedown:
        break;
    case sortsize: case sortsizedown:
        // Zero-padding to 20 digits makes text comparison follow numeric order: 1500 becomes
        // "00000000000000001500|". The bar ends the key part, so equal sizes fall through to the
        // name.
        out.append(buffer, static_cast<size_t>(std::snprintf(buffer, sizeof buffer, "%020lld|",
                                                             static_cast<long long>(f.size < 0 ? 0 : f.size))));
        break;
    case sortdate: case sortdatedown:
        out.append(buffer, static_cast<size_t>(std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d|", f.year,
                                                             f.month, f.day, f.hour, f.minute, f.second)));
        break;
    case sorttype: case sorttypedown:
        // The extension is uppercased by ASCII only, then closed by a bar.
        for (char c : fileext(std::string(f.name))) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        out += '|';
        break;
    // Orders 4 and 9, and any other value, append nothing, not even the name.
    default:
        return;
    }
    // Every keyed order ends with the lowercase name, so ties on size, date or type are settled by
    // name.
    appendlower(f.name, out);
}

// The key of a well-formed entry, straight from its bytes.
void appendsortkey(int32_t order, const uint8_t* p, std::string& out) {
    tkeyfields f;
    // The name length is used without checks; buildindex calls this only for entries that
    // walkentries marked valid.
    const int32_t namelen = getint4(p + enamelen);
    f.name = std::string_view(reinterpret_cast<const char*>(p + entryhead), static_cast<size_t>(namelen));
    // Name orders need only the name, so the other fields are decoded only for the remaining
    // orders.
    if (order != sortname && order != sortnamedown) {
        const int64_t size = getint8(p + esize);
        f.size = size < 0 ? 0 : size;
        // This decodes and clamps exactly as readentry does, so the order matches the values that
        // listget reports.
        const int32_t t = getint4(p + etime);
        f.hour = clampint(t / 3600, 0, 23);
        f.minute = clampint((t % 3600) / 60, 0, 59);
        f.second = clampint(t % 60, 0, 59);
        const int32_t d = getint4(p + edate);
        f.month = clampint(d % 13, 1, 12);
        f.day = clampint((d / 13) % 32, 1, 31);
        f.year = clampint(d / 416, 0, 50000);
    }
    appendkey(order, f, out);
}

// Display order of the walked entries: entries of kinds 0, 3 and 4 in the
// order of adding, then folders by name, then files by the order's key.
std::vector<int32_t> buildindex(const tstr8* list, int32_t used, int32_t order) {
    const std::vector<tentry> entries = walkentries(list, used);
    std::vector<int32_t> index;
    index.reserve(entries.size());
    // In every keyed order, places come first, in the order they were added.
    auto isplace = [](int32_t kind) { return kind == 0 || kind == 3 || kind == 4; };
    for (const tentry& e : entries)
        if (isplace(e.kind)) index.push_back(e.offset);

    // Sortasis lists every entry except reserved ones in the order of adding, with places mixed
    // in. Sortasisdown keeps places first, then folders and files in reverse order of adding.
    if (order == sortasis || order == sortasisdown) {
        if (order == sortasis) {
            index.clear();
            for (const tentry& e : entries)
                if (e.kind != listkindreserved) index.push_back(e.offset);
        } else {
            for (size_t i = entries.size(); i > 0; --i) {
                const tentry& e = entries[i - 1];
                if (!isplace(e.kind) && e.kind != listkindreserved) index.push_back(e.offset);
            }
        }
        return index;
    }

    // Keys are built once, into one text, and the sort moves only entry
    // numbers. Ties keep the order of adding, in both directions.
    std::string keys;
    keys.reserve(static_cast<size_t>(used) + entries.size() * 24);
    std::vector<tkeyed> folders, files;
    folders.reserve(entries.size());
    files.reserve(entries.size());
    for (const tentry& e : entries) {
        // Places were already indexed, and reserved entries are never indexed.
        if (e.kind != listkindfolder && e.kind != listkindfile) continue;
        const bool isfolder = e.kind == listkindfolder;
        const size_t from = keys.size();
        if (e.valid) {
            // Folders are keyed by name whatever the order, so only files follow size, date or
            // type.
            appendsortkey(isfolder ? sortname : order, list->memory + e.offset, keys);
        } else {
            // A damaged folder gets an empty key and sorts before every other folder going up. A
            // damaged file gets the key of a default item.
            keys += isfolder ? std::string() : listsortkey(order, tlistitem());
        }
        (isfolder ? folders : files).push_back(tkeyed{from, keys.size() - from, e.offset});
    }
    // Sorts entry numbers within one group by comparing slices of the shared key text. When keys
    // are equal, the earlier number wins, so ties keep the order of adding in both directions.
    auto place = [&index, &keys](std::vector<tkeyed>& group, bool down) {
        // Taken only after every key is appended, so the pointer no longer moves.
        const char* text = keys.data();
        std::vector<int32_t> ranks(group.size());
        for (size_t i = 0; i < ranks.size(); ++i) ranks[i] = static_cast<int32_t>(i);
        std::sort(ranks.begin(), ranks.end(), [&group, text, down](int32_t a, int32_t b) {
            const std::string_view ka(text + group[a].at, group[a].length);
            const std::string_view kb(text + group[b].at, group[b].length);
            const int c = ka.compare(kb);
            if (c != 0) return down ? c > 0 : c < 0;
            return a < b;
        });
        for (int32_t r : ranks) index.push_back(group[r].offset);
    };
    // Folders run downward only for sortnamedown.
    place(folders, order == sortnamedown);
    // Files run downward for orders 5 to 8; order 9 returned earlier.
    place(files, order >= sortnamedown);
    return index;
}

// Replaces everything from the used length on by the index table.
bool writeindex(tstr8* list, int32_t used, int32_t order) {
    // An order outside 0..9 falls back to sorting by name.
    if (order < 0 || order >= sortordercount) order = sortname;
    const std::vector<int32_t> index = buildindex(list, used, order);
    // Four bytes per indexed entry: a used length of 1000 with 10 entries gives 1040.
    const int64_t total = used + static_cast<int64_t>(index.size()) * 4;
    if (total > largestlist) return false;
    if (!list->setlen(static_cast<int32_t>(total)) || !list->memory) return false;
    uint8_t* m = list->memory;
    // The table starts exactly at the used length, which is also where the header's index offset
    // points.
    for (size_t i = 0; i < index.size(); ++i) setint4(m + used + 4 * i, index[i]);
    // The list is marked finished only after the table has been written.
    m[0] = 'f';
    setint4(m + hused, used);
    setint4(m + hindex, used);
    return true;
}

bool doinit(tstr8* list) {
    // This leaves "Flt1", a used length of 24, three zero counts and index offset 0.
    if (!list->clear()) return false;
    if (!list->addtext("Flt1")) return false;
    for (int32_t v : {headersize, 0, 0, 0, 0})
        if (!list->addint4(v)) return false;
    return list->len == headersize;
}

// Writes the size, time and date fields of an entry, clamped; an item that
// is not detailed leaves them 0.
void writedetails(uint8_t* p, const tlistitem& item) {
    // The fields are zeroed, and a zero date is what readentry takes as not detailed.
    if (!item.detailed) {
        setint8(p + esize, 0);
        setint4(p + etime, 0);
        setint4(p + edate, 0);
        return;
    }
    const int32_t second = clampint(item.second, 0, 59);
    const int32_t minute = clampint(item.minute, 0, 59);
    const int32_t hour = clampint(item.hour, 0, 23);
    const int32_t day = clampint(item.day, 1, 31);
    const int32_t month = clampint(item.month, 1, 12);
    const int32_t year = clampint(item.year, 0, 50000);
    setint8(p + esize, item.size < 0 ? 0 : item.size);
    // For example, 23:59:59 is stored as 86399.
    setint4(p + etime, hour * 3600 + minute * 60 + second);
    // The largest date, 12 + 31 * 13 + 50000 * 416 = 20800415, still fits an int32.
    setint4(p + edate, month + day * 13 + year * 416);
}

bool doadd(tstr8* list, const tlistitem& item) {
    theader h;
    // A finished list refuses new entries.
    if (!readheader(list, h) || h.finished) return false;
    // Computed in int64 so very long names or labels cannot wrap the length.
    const int64_t length = static_cast<int64_t>(entryhead) + item.name.size() + item.label.size();
    const int64_t needed = h.used + length;
    if (needed > largestlist) return false;

    const int32_t kind = clampint(item.kind, 0, 5);
    uint8_t head[entryhead];
    setint4(head, static_cast<int32_t>(length));
    head[ekind] = static_cast<uint8_t>(kind);
    setint4(head + eicon, item.icon);
    // The offsets are relative to the entry, so the fields can be written into the local head
    // before it is appended.
    writedetails(head, item);
    setint4(head + enamelen, static_cast<int32_t>(item.name.size()));

    // Anything past the used length is not part of the list; the entry goes
    // right after the last one. The buffer grows with plenty of slack, since
    // a listing adds entries one by one.
    if (list->len > h.used && !list->del(h.used, list->len - h.used)) return false;
    // The cast cannot overflow: needed is at most largestlist, so adding growthslack stays within
    // int32.
    if (list->capacity < needed && !list->setcapacity(static_cast<int32_t>(needed + growthslack), false)) return false;
    if (!list->addmem(head, entryhead) ||
        !list->addmem(item.name.data(), static_cast<int32_t>(item.name.size())) ||
        !list->addmem(item.label.data(), static_cast<int32_t>(item.label.size())) || list->len != needed) {
        return false;
    }

    // Memory is fetched again because the appends may have moved the buffer.
    uint8_t* m = list->memory;
    setint4(m + hused, static_cast<int32_t>(needed));
    // Counts are raised only after the entry is fully in place, so a failed add leaves them
    // unchanged.
    if (const int32_t field = countfield(kind)) setint4(m + field, getint4(m + field) + 1);
    return true;
}

bool doend(tstr8* list, int32_t order) {
    theader h;
    if (!readheader(list, h)) return false;
    // An already finished list is kept as it is, index included.
    if (h.finished) return true;
    // This drops anything past the used length before the table is appended.
    if (!list->setlen(h.used)) return false;
    return writeindex(list, h.used, order);
}

bool dosort(tstr8* list, int32_t order) {
    theader h;
    // Only finished lists can be re-sorted; an unfinished one needs listend.
    if (!readheader(list, h) || !h.finished) return false;
    return writeindex(list, h.used, order);
}

int64_t totalof(const theader& h) {
    // Negative counts count as 0, and the sum is taken in int64 so three large counts cannot
    // overflow.
    return static_cast<int64_t>(std::max(h.places, 0)) + std::max(h.folders, 0) + std::max(h.files, 0);
}

bool doget(const tstr8* list, int32_t index, tlistitem& item) {
    theader h;
    if (!readheader(list, h) || !h.finished) return false;
    // The position is checked against the header counts; the slot check below keeps the read
    // inside the buffer.
    if (index < 0 || index >= totalof(h)) return false;
    const int64_t slot = static_cast<int64_t>(h.indexat) + 4 * static_cast<int64_t>(index);
    // An index offset below the header size marks a list without a usable table.
    if (h.indexat < headersize || slot + 4 > list->len) return false;
    // readentry checks whatever offset the table holds.
    return readentry(list, getint4(list->memory + slot), h.used, item);
}

// The entry at display position `index` of a finished list: its offset, or
// -1 for a position outside the list or a damaged entry.
int32_t entryoffset(const tstr8* list, int32_t index) {
    theader h;
    if (!readheader(list, h) || !h.finished) return -1;
    if (index < 0 || index >= totalof(h)) return -1;
    const int64_t slot = static_cast<int64_t>(h.indexat) + 4 * static_cast<int64_t>(index);
    if (h.indexat < headersize || slot + 4 > list->len) return -1;
    const int32_t offset = getint4(list->memory + slot);
    tlistitem current;
    // The entry is decoded only to prove that it is whole before the caller writes into it.
    if (!readentry(list, offset, h.used, current)) return -1;
    return offset;
}

bool dodetails(tstr8* list, int32_t index, const tlistitem& item) {
    const int32_t offset = entryoffset(list, index);
    if (offset < 0) return false;
    tlistitem details = item;
    // Setting detailed makes writedetails store the clamped values instead of zeros; an hour of
    // 30, for example, is stored as 23.
    details.detailed = true;
    writedetails(list->memory + offset, details);
    return true;
}

bool doicon(tstr8* list, int32_t index, int32_t icon) {
    const int32_t offset = entryoffset(list, index);
    if (offset < 0) return false;
    setint4(list->memory + offset + eicon, icon);
    return true;
}

bool doinfo(const tstr8* list, tlistcounts& counts) {
    theader h;
    // This works on unfinished lists as well, since it reads only the counts.
    if (!readheader(list, h)) return false;
    counts.places = std::max(h.places, 0);
    counts.folders = std::max(h.folders, 0);
    counts.files = std::max(h.files, 0);
    // The int64 sum is narrowed back to int32.
    counts.total = clampint(totalof(h), 0, INT32_MAX);
    return true;
}

} // namespace

std::string sortordername(int32_t order) {
    static const char* const names[sortordercount] = {
        "Name (A-Z)", "Size (Small-Large)", "Date (Old-New)", "Type (.AAA-.ZZZ)", "As Is (A-Z)",
        "Name (Z-A)", "Size (Large-Small)", "Date (New-Old)", "Type (.ZZZ-.AAA)", "As Is (Z-A)",
    };
    // Out of range orders get an empty name.
    return (order >= 0 && order < sortordercount) ? names[order] : "";
}

// Unlike stored entries, the item's values are taken unclamped here.
std::string listsortkey(int32_t order, const tlistitem& item) {
    tkeyfields f;
    f.size = item.size;
    f.second = item.second;
    f.minute = item.minute;
    f.hour = item.hour;
    f.day = item.day;
    f.month = item.month;
    f.year = item.year;
    f.name = item.name;
    std::string key;
    appendkey(order, f, key);
    return key;
}

bool listcall(const std::string& operation, tstr8* list, int32_t number, tlistitem& item, tlistcounts& counts) {
    bool ok = false;
    if (list) {
        tstr8lease lease(list);
        try {
            // The name is compared lowercased, so "ADD" and "add" do the same.
            const std::string op = lowertext(operation);
            if (op == "init") ok = doinit(list);
            else if (op == "add") ok = doadd(list, item);
            else if (op == "end") ok = doend(list, number);
            else if (op == "get") ok = doget(list, number, item);
            else if (op == "sort") ok = dosort(list, number);
            else if (op == "info") ok = doinfo(list, counts);
            else if (op == "details") ok = dodetails(list, number, item);
            else if (op == "icon") ok = doicon(list, number, item.icon);
        } catch (...) {
            // Any exception, for example a failed allocation in buildindex, is reported as plain
            // failure.
            ok = false;
        }
    }
    // An unknown operation name also leaves ok false and clears the item.
    if (!ok) item = tlistitem();
    return ok;
}

bool listinit(tstr8* list) {
    tlistitem item;
    tlistcounts counts;
    return listcall("init", list, 0, item, counts);
}

bool listadd(tstr8* list, int32_t kind, int32_t icon, const std::string& label, const std::string& name,
             int32_t second, int32_t minute, int32_t hour, int32_t day, int32_t month, int32_t year, int64_t size) {
    // A fresh item has detailed true, so this overload always stores the clamped size and time.
    tlistitem item;
    item.kind = kind;
    item.icon = icon;
    item.label = label;
    item.name = name;
    item.second = second;
    item.minute = minute;
    item.hour = hour;
    item.day = day;
    item.month = month;
    item.year = year;
    item.size = size;
    tlistcounts counts;
    return listcall("add", list, 0, item, counts);
}

bool listadd(tstr8* list, const tlistitem& item) {
    // The copy is needed because listcall takes the item by reference and clears it on failure.
    tlistitem copy = item;
    tlistcounts counts;
    return listcall("add", list, 0, copy, counts);
}

bool listsetdetails(tstr8* list, int32_t index, const tlistitem& details) {
    tlistitem copy = details;
    tlistcounts counts;
    return listcall("details", list, index, copy, counts);
}

bool listseticon(tstr8* list, int32_t index, int32_t icon) {
    tlistitem item;
    item.icon = icon;
    tlistcounts counts;
    return listcall("icon", list, index, item, counts);
}

bool listend(tstr8* list, int32_t order) {
    tlistitem item;
    tlistcounts counts;
    return listcall("end", list, order, item, counts);
}

bool listsort(tstr8* list, int32_t order) {
    tlistitem item;
    tlistcounts counts;
    return listcall("sort", list, order, item, counts);
}

bool listget(tstr8* list, int32_t index, tlistitem& item) {
    tlistcounts counts;
    return listcall("get", list, index, item, counts);
}

bool listinfo(tstr8* list, tlistcounts& counts) {
    tlistitem item;
    const bool ok = listcall("info", list, 0, item, counts);
    // listcall clears only the item, so the counts are cleared here.
    if (!ok) counts = tlistcounts();
    return ok;
}
