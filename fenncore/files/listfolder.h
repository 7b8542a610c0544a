#pragma once

#include "fenncore/data/tstr8.h"
#include "fenncore/files/filetypes.h"

#include <cstdint>
#include <string>

// How much listfolder reads of each folder and file beyond its name and
// kind.
enum class tlistdetails {
    all,     // the size and time of every entry
    needed,  // only where the size window or the sort order needs them; the
             // other entries are stored unread (tlistitem::detailed false)
             // for listreaddetails to fill in when they are asked for
};

// What one listing may spend on folder pictures (filetypes.h).
inline constexpr int64_t listpicturems = 100;
inline constexpr int64_t listpicturebytes = int64_t{32} * 1024 * 1024;

// What listfolder does with a file outside the size window that the
// always-listed mask does not name.
enum class toversize {
    drop,  // leave it out
    keep,  // list it, with its size read, for the caller to show as out of reach
};

// Fills a file list with a folder's contents and finishes it in the given
// sort order.
//
// - Nothing is listed when neither files nor folders are wanted.
// - An empty folder text gives the home list: the drives and the special
//   folders.
// - With path entries wanted, the list starts with the home entry and one
//   entry per ancestor folder (the first labelled with its drive); with
//   files and folders wanted as well, a heading entry comes first.
// - A file whose size lies outside minsize..maxsize is listed only when its
//   name matches `alwaysmask`; every file must match `includemask` (empty
//   means "*") and must not match a non-empty `excludemask`. A negative
//   maxsize sets no upper limit. With toversize::keep such a file is listed
//   anyway, its size read, so that it can be shown as out of reach.
// - The temporaries of unfinished saves (platformistempname) are never
//   listed; other names beginning with "." are, as any other name.
// - A folder that fails unsafefolder is not read.
//
// `owner` identifies the listing control (for its folder pictures). A listing
// spends at most listpicturems and listpicturebytes on folder pictures; the
// folders it had no budget left for are listed with their standard icon
// negated (filetypes.h), for listfolderpictures to settle later. The list
// buffer is lent. Answers false when the folder could not be read or the list
// could not grow; what was listed until then stays, and the list is always
// finished.
bool listfolder(int32_t owner, tstr8* list, int32_t order, const std::string& alwaysmask, int64_t maxsize,
                int64_t minsize, bool files, bool folders, bool pathentries, const std::string& excludemask,
                const std::string& includemask, const std::string& folder,
                tlistdetails details = tlistdetails::all, toversize oversize = toversize::drop);

// Reads the size and time of the unread files (and with `folders` also
// folders) among the display positions first .. first + count - 1 of a
// finished list of `folder`, and writes them into the list. False when the
// folder could not be opened or an entry has gone (it stays unread).
bool listreaddetails(tstr8* list, const std::string& folder, int32_t first, int32_t count, bool folders);

// Looks at the folder pictures a listing of `folder` left waiting among the
// display positions first .. first + count - 1 of a finished list, as far as
// the budget goes, and writes the icons they give into the list. True while
// some are still waiting there.
bool listfolderpictures(int32_t owner, tstr8* list, const std::string& folder, int32_t first, int32_t count,
                        tpicturebudget& budget);

// Appends the home list to an unfinished list: heading "Drives", the present
// drives, heading "Special Folders" and the special folders that exist on
// this platform, each folder once. Folder pictures as far as the budget goes
// (all without one).
bool listhome(int32_t owner, tstr8* list, tpicturebudget* budget = nullptr);
