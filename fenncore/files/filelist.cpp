#include "filelist.h"

#include "fenncore/data/tstr8lease.h"
#include "fenncore/files/paths.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace {

constexpr int32_t headersize = 24;
constexpr int32_t entryhead = 29;          // entry bytes before the name
constexpr int32_t growthslack = 500000;    // spare bytes taken whenever the buffer grows
constexpr int64_t largestlist = INT32_MAX - 2 * growthslack;

// Field offsets in the header and in an entry.
constexpr int32_t hused = 4, hplaces = 8, hfolders = 12, hfiles = 16, hindex = 20;
constexpr int32_t ekind = 4, eicon = 5, esize = 9, etime = 17, edate = 21, enamelen = 25;

int32_t clampint(int64_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : (v > hi ? hi : static_cast<int32_t>(v));
}

int32_t getint4(const uint8_t* p) {
    const uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                       (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

int64_t getint8(const uint8_t* p) {
    uint64_t v = 0;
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

std::string uppertext(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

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
    while (pos + entryhead <= used) {
        const int32_t length = getint4(m + pos);
        if (length < entryhead || length > used - pos) break;
        const int32_t namelen = getint4(m + pos + enamelen);
        tentry e;
        e.offset = static_cast<int32_t>(pos);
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
    if (offset < headersize || offset + entryhead > used) return false;
    const uint8_t* p = list->memory + offset;
    const int32_t length = getint4(p);
    if (length < entryhead || length > used - offset) return false;
    const int32_t namelen = getint4(p + enamelen);
    if (namelen < 0 || namelen > length - entryhead) return false;
    item.kind = clampint(p[ekind], 0, 5);
    item.icon = getint4(p + eicon);
    const int64_t size = getint8(p + esize);
    item.size = size < 0 ? 0 : size;
    const int32_t t = getint4(p + etime);
    item.hour = clampint(t / 3600, 0, 23);
    item.minute = clampint((t % 3600) / 60, 0, 59);
    item.second = clampint(t % 60, 0, 59);
    const int32_t d = getint4(p + edate);
    item.month = clampint(d % 13, 1, 12);
    item.day = clampint((d / 13) % 32, 1, 31);
    item.year = clampint(d / 416, 0, 50000);
    const char* text = reinterpret_cast<const char*>(p + entryhead);
    item.name.assign(text, static_cast<size_t>(namelen));
    item.label.assign(text + namelen, static_cast<size_t>(length - entryhead - namelen));
    return true;
}

// Display order of the walked entries: entries of kinds 0, 3 and 4 in the
// order of adding, then folders by name, then files by the order's key.
std::vector<int32_t> buildindex(const tstr8* list, int32_t used, int32_t order) {
    const std::vector<tentry> entries = walkentries(list, used);
    std::vector<int32_t> index;
    index.reserve(entries.size());
    auto isplace = [](int32_t kind) { return kind == 0 || kind == 3 || kind == 4; };
    for (const tentry& e : entries)
        if (isplace(e.kind)) index.push_back(e.offset);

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

    // Keys are built once; the sort moves only entry numbers. Ties keep the
    // order of adding, in both directions.
    std::vector<std::string> folderkeys, filekeys;
    std::vector<int32_t> folderat, fileat;
    folderkeys.reserve(entries.size());
    filekeys.reserve(entries.size());
    tlistitem item;
    for (const tentry& e : entries) {
        if (e.kind != listkindfolder && e.kind != listkindfile) continue;
        item = tlistitem();
        if (e.valid) readentry(list, e.offset, used, item);
        if (e.kind == listkindfolder) {
            folderkeys.push_back(lowertext(item.name));
            folderat.push_back(e.offset);
        } else {
            filekeys.push_back(listsortkey(order, item));
            fileat.push_back(e.offset);
        }
    }
    auto place = [&index](const std::vector<std::string>& keys, const std::vector<int32_t>& at, bool down) {
        std::vector<int32_t> ranks(keys.size());
        for (size_t i = 0; i < ranks.size(); ++i) ranks[i] = static_cast<int32_t>(i);
        std::sort(ranks.begin(), ranks.end(), [&keys, down](int32_t a, int32_t b) {
            const int c = keys[a].compare(keys[b]);
            if (c != 0) return down ? c > 0 : c < 0;
            return a < b;
        });
        for (int32_t r : ranks) index.push_back(at[r]);
    };
    place(folderkeys, folderat, order == sortnamedown);
    place(filekeys, fileat, order >= sortnamedown);
    return index;
}

// Replaces everything from the used length on by the index table.
bool writeindex(tstr8* list, int32_t used, int32_t order) {
    if (order < 0 || order >= sortordercount) order = sortname;
    const std::vector<int32_t> index = buildindex(list, used, order);
    const int64_t total = used + static_cast<int64_t>(index.size()) * 4;
    if (total > largestlist) return false;
    if (!list->setlen(static_cast<int32_t>(total)) || !list->memory) return false;
    uint8_t* m = list->memory;
    for (size_t i = 0; i < index.size(); ++i) setint4(m + used + 4 * i, index[i]);
    m[0] = 'f';
    setint4(m + hused, used);
    setint4(m + hindex, used);
    return true;
}

bool doinit(tstr8* list) {
    if (!list->clear()) return false;
    if (!list->addtext("Flt1")) return false;
    for (int32_t v : {headersize, 0, 0, 0, 0})
        if (!list->addint4(v)) return false;
    return list->len == headersize;
}

bool doadd(tstr8* list, const tlistitem& item) {
    theader h;
    if (!readheader(list, h) || h.finished) return false;
    const int64_t length = static_cast<int64_t>(entryhead) + item.name.size() + item.label.size();
    const int64_t needed = h.used + length;
    if (needed > largestlist) return false;

    const int32_t kind = clampint(item.kind, 0, 5);
    const int32_t second = clampint(item.second, 0, 59);
    const int32_t minute = clampint(item.minute, 0, 59);
    const int32_t hour = clampint(item.hour, 0, 23);
    const int32_t day = clampint(item.day, 1, 31);
    const int32_t month = clampint(item.month, 1, 12);
    const int32_t year = clampint(item.year, 0, 50000);

    std::vector<uint8_t> entry(static_cast<size_t>(length));
    uint8_t* p = entry.data();
    setint4(p, static_cast<int32_t>(length));
    p[ekind] = static_cast<uint8_t>(kind);
    setint4(p + eicon, item.icon);
    setint8(p + esize, item.size < 0 ? 0 : item.size);
    setint4(p + etime, hour * 3600 + minute * 60 + second);
    setint4(p + edate, month + day * 13 + year * 416);
    setint4(p + enamelen, static_cast<int32_t>(item.name.size()));
    std::copy(item.name.begin(), item.name.end(), p + entryhead);
    std::copy(item.label.begin(), item.label.end(), p + entryhead + item.name.size());

    // Anything past the used length is not part of the list; the entry goes
    // right after the last one. The buffer grows with plenty of slack, since
    // a listing adds entries one by one.
    if (list->len > h.used && !list->del(h.used, list->len - h.used)) return false;
    if (list->capacity < needed && !list->setcapacity(static_cast<int32_t>(needed + growthslack), false)) return false;
    if (!list->addmem(entry.data(), static_cast<int32_t>(length)) || list->len != needed) return false;

    uint8_t* m = list->memory;
    setint4(m + hused, static_cast<int32_t>(needed));
    if (const int32_t field = countfield(kind)) setint4(m + field, getint4(m + field) + 1);
    return true;
}

bool doend(tstr8* list, int32_t order) {
    theader h;
    if (!readheader(list, h)) return false;
    if (h.finished) return true;
    if (!list->setlen(h.used)) return false;
    return writeindex(list, h.used, order);
}

bool dosort(tstr8* list, int32_t order) {
    theader h;
    if (!readheader(list, h) || !h.finished) return false;
    return writeindex(list, h.used, order);
}

int64_t totalof(const theader& h) {
    return static_cast<int64_t>(std::max(h.places, 0)) + std::max(h.folders, 0) + std::max(h.files, 0);
}

bool doget(const tstr8* list, int32_t index, tlistitem& item) {
    theader h;
    if (!readheader(list, h) || !h.finished) return false;
    if (index < 0 || index >= totalof(h)) return false;
    const int64_t slot = static_cast<int64_t>(h.indexat) + 4 * static_cast<int64_t>(index);
    if (h.indexat < headersize || slot + 4 > list->len) return false;
    return readentry(list, getint4(list->memory + slot), h.used, item);
}

bool doinfo(const tstr8* list, tlistcounts& counts) {
    theader h;
    if (!readheader(list, h)) return false;
    counts.places = std::max(h.places, 0);
    counts.folders = std::max(h.folders, 0);
    counts.files = std::max(h.files, 0);
    counts.total = clampint(totalof(h), 0, INT32_MAX);
    return true;
}

} // namespace

std::string sortordername(int32_t order) {
    static const char* const names[sortordercount] = {
        "Name (A-Z)", "Size (Small-Large)", "Date (Old-New)", "Type (.AAA-.ZZZ)", "As Is (A-Z)",
        "Name (Z-A)", "Size (Large-Small)", "Date (New-Old)", "Type (.ZZZ-.AAA)", "As Is (Z-A)",
    };
    return (order >= 0 && order < sortordercount) ? names[order] : "";
}

std::string listsortkey(int32_t order, const tlistitem& item) {
    const std::string name = lowertext(item.name);
    char buffer[64];
    switch (order) {
    case sortname: case sortnamedown:
        return name;
    case sortsize: case sortsizedown:
        std::snprintf(buffer, sizeof buffer, "%020lld|", static_cast<long long>(item.size < 0 ? 0 : item.size));
        return buffer + name;
    case sortdate: case sortdatedown:
        std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d|", item.year, item.month, item.day, item.hour,
                      item.minute, item.second);
        return buffer + name;
    case sorttype: case sorttypedown:
        return uppertext(fileext(item.name)) + "|" + name;
    default:
        return std::string();
    }
}

bool listcall(const std::string& operation, tstr8* list, int32_t number, tlistitem& item, tlistcounts& counts) {
    bool ok = false;
    if (list) {
        tstr8lease lease(list);
        try {
            const std::string op = lowertext(operation);
            if (op == "init") ok = doinit(list);
            else if (op == "add") ok = doadd(list, item);
            else if (op == "end") ok = doend(list, number);
            else if (op == "get") ok = doget(list, number, item);
            else if (op == "sort") ok = dosort(list, number);
            else if (op == "info") ok = doinfo(list, counts);
        } catch (...) {
            ok = false;
        }
    }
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
    if (!ok) counts = tlistcounts();
    return ok;
}
