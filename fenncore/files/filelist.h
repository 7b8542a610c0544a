#pragma once

#include "fenncore/data/tstr8.h"

#include <cstdint>
#include <string>

// The file list: folder entries packed into a byte buffer.
//
// Header (little-endian int32 fields): magic "Flt1" while entries are added
// and "flt1" once finished; used length (at least 24); counts of place,
// folder and file entries; offset of the index table (0 until finished).
// Entries follow at offset 24: length (29 + name + label), kind byte, icon,
// 8-byte size, time of day (h*3600 + m*60 + s), date (month + day*13 +
// year*416), name length, name, label. Finishing appends the index table:
// one int32 entry offset per entry, in display order.
//
// Every reader checks the buffer against its own header, so a list with
// arbitrary bytes is refused, never read outside its bounds.

// Entry kinds.
inline constexpr int32_t listkindpath = 0;     // ancestor folder, or the home list (empty name)
inline constexpr int32_t listkindfolder = 1;   // folder inside the listed folder
inline constexpr int32_t listkindfile = 2;     // file inside the listed folder
inline constexpr int32_t listkinddrive = 3;    // drive or special folder of the home list
inline constexpr int32_t listkindheading = 4;  // heading line
inline constexpr int32_t listkindreserved = 5; // counted nowhere, never indexed

// Sort orders 0..9.
inline constexpr int32_t sortname = 0;
inline constexpr int32_t sortsize = 1;
inline constexpr int32_t sortdate = 2;
inline constexpr int32_t sorttype = 3;
inline constexpr int32_t sortasis = 4;
inline constexpr int32_t sortnamedown = 5;
inline constexpr int32_t sortsizedown = 6;
inline constexpr int32_t sortdatedown = 7;
inline constexpr int32_t sorttypedown = 8;
inline constexpr int32_t sortasisdown = 9;
inline constexpr int32_t sortordercount = 10;

// The navigator's name for a sort order ("Name (A-Z)"); "" outside 0..9.
std::string sortordername(int32_t order);

struct tlistitem {
    int32_t kind = 0;
    int32_t icon = 0;
    int64_t size = 0;
    int32_t second = 0;
    int32_t minute = 0;
    int32_t hour = 0;
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;
    std::string name;
    std::string label;
    // False for a folder or file listed by name only: its size and time
    // were not read yet and answer 0 (the date as 1 January of year 0)
    // until listsetdetails fills them in.
    bool detailed = true;
};

struct tlistcounts {
    int32_t places = 0;   // kinds 0 and 4
    int32_t folders = 0;  // kinds 1 and 3
    int32_t files = 0;    // kind 2
    int32_t total = 0;
};

// The one entry point behind the operations below. `operation` is "init",
// "add", "end", "get", "sort", "info", "details" or "icon" (any case);
// `number` is the sort order for "end" and "sort" and the display position
// for "get", "details" and "icon"; "add" reads the entry from `item`, "get"
// writes it there, "details" takes its size and time, "icon" its icon,
// "info" fills `counts`. On failure the
// item is cleared. The list buffer is lent: locked on entry and released on
// every exit.
bool listcall(const std::string& operation, tstr8* list, int32_t number, tlistitem& item, tlistcounts& counts);

// Empties the buffer and writes a fresh "Flt1" header.
bool listinit(tstr8* list);

// Appends an entry to an unfinished list. Values are clamped: second and
// minute 0..59, hour 0..23, day 1..31, month 1..12, year 0..50000, kind
// 0..5, size at least 0.
bool listadd(tstr8* list, int32_t kind, int32_t icon, const std::string& label, const std::string& name,
             int32_t second, int32_t minute, int32_t hour, int32_t day, int32_t month, int32_t year, int64_t size);

// The same, from an item; an item that is not `detailed` is stored as
// unread, which listget reports back.
bool listadd(tstr8* list, const tlistitem& item);

// Finishes an unfinished list: cuts it to its used length, marks it "flt1"
// and appends the index table in the given order. A finished list is left
// as it is (and answers true).
bool listend(tstr8* list, int32_t order);

// Rebuilds the index table of a finished list in another order.
bool listsort(tstr8* list, int32_t order);

// The entry at display position `index` of a finished list.
bool listget(tstr8* list, int32_t index, tlistitem& item);

// Writes the size and time of `details` into the entry at display position
// `index` of a finished list, which then counts as detailed. Clamped as by
// listadd.
bool listsetdetails(tstr8* list, int32_t index, const tlistitem& details);

// Writes the icon of the entry at display position `index` of a finished
// list.
bool listseticon(tstr8* list, int32_t index, int32_t icon);

// The counts of a list, finished or not.
bool listinfo(tstr8* list, tlistcounts& counts);

// The text an entry sorts by among the files in the given order; exposed so
// the orders' keys can be checked on their own. Orders 4 and 9 have no key.
std::string listsortkey(int32_t order, const tlistitem& item);
