#pragma once

#include "fenncore/data/tstr8.h"

#include <cstdint>
#include <string>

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
//   maxsize sets no upper limit.
// - A folder that fails unsafefolder is not read.
//
// `owner` identifies the listing control (for its folder pictures). The list
// buffer is lent. Answers false when the folder could not be read or the list
// could not grow; what was listed until then stays, and the list is always
// finished.
bool listfolder(int32_t owner, tstr8* list, int32_t order, const std::string& alwaysmask, int64_t maxsize,
                int64_t minsize, bool files, bool folders, bool pathentries, const std::string& excludemask,
                const std::string& includemask, const std::string& folder);

// Appends the home list to an unfinished list: heading "Drives", the present
// drives, heading "Special Folders" and the special folders that exist on
// this platform, each folder once.
bool listhome(int32_t owner, tstr8* list);
