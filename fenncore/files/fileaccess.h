#pragma once

#include "fenncore/data/tstr8.h"
#include "fenncore/platform/platformfiles.h"

#include <cstdint>
#include <string>

// Whole files between the disk and tstr8 buffers.
//
// Names are full paths. A name that is empty or begins with "@" is refused
// with "Bad file name", and one that unsafepath refuses with "Task failed",
// before the disk is touched. Each operation that can fail sets `message`
// step by step, so on failure it names the first stage that failed: "Out of
// memory", "Bad file name", "Task failed", "File not found", "File in use /
// access denied", "Out of disk space" or "Task cancelled"; a load also "Not
// a regular file" (a pipe or a device) and both "Name too long".
//
// Buffers are taken under the lending rule. While reportlines().loader or
// .saver points at a status line, loading and saving report "Loading\t" or
// "Saving\t" and a percentage there through reportline, and stop with "Task
// cancelled" when the user cancels; otherwise they neither report nor stop.
// Nothing here pumps messages.

// How the operations below that take it treat a name and a new file.
struct tfileoptions {
    // The name was found on the disk (a folder listing, the command line)
    // rather than typed: the rules for typed names (no < > ? | * and no ":"
    // past the third character) then do not apply, since any name the file
    // system holds must be usable. A "." or ".." step in the path is still
    // refused with "Task failed".
    bool existingname = false;
    int32_t mode = -1;        // save: permission bits of the new file; below 0: 0644 less the umask
    int64_t mtimens = -1;     // save: its modification time, nanoseconds since 1970; below 0: the time of writing
    // save: false never replaces anything of that name. When something has
    // the name already, or gets it while the new content is written, the
    // save fails with fileexiststext, the new content goes and the other
    // file stays as it was.
    bool replace = true;
    // save: removes the orphaned temporaries of the same target first. A
    // caller that sweeps whole folders once (sweeptemporaries) turns it off,
    // since every sweep lists the folder.
    bool sweep = true;
    // load: leaves the file's access time as it was where the system allows
    // it, for reads that must leave no trace (a test of a file).
    bool keepaccesstime = false;
};

// The failure text of a save that would have replaced a file it must not.
inline constexpr const char* fileexiststext = "File exists";

// The file is present: the name is not empty and does not begin with "@",
// its drive answers and it names an existing file.
bool fileexists(const std::string& name);

// The same for a folder.
bool folderexists(const std::string& name);

// Removes the file, read-only or not. True when no file of that name remains,
// also when there was none; false for a name that unsafepath refuses.
bool filedelete(const std::string& name);
bool filedelete(const std::string& name, const tfileoptions& options);

// Removes the temporaries that saves killed before their end left in the
// folder (a temporary of a running save stays). A job calls it once for
// each folder it works in, the program at start for the folders it shows.
void sweeptemporaries(const std::string& folder);

// Creates the folder with any missing parents, each new one with `mode`
// less the umask (folders that exist keep theirs). True when it exists
// afterwards.
bool makefolder(const std::string& name, int32_t mode = 0777);

// The whole file into `buffer`. After a failure the buffer is empty.
bool loadfile(const std::string& name, tstr8* buffer, std::string& message);
// The same with options, answering in `stamp` what the system said about the
// file when it was opened, before any byte was read.
bool loadfile(const std::string& name, tstr8* buffer, std::string& message, const tfileoptions& options,
              tfilestamp& stamp);

// `count` bytes (all when below 0) from offset `from` into `buffer`. `from`
// advances by the bytes read and `size` answers the file's size. An offset
// at or past the end succeeds with an empty buffer. After a failure the
// buffer is empty.
bool loadrange(const std::string& name, tstr8* buffer, std::string& message, int64_t count, int64_t& from,
               int64_t& size);
bool loadrange(const std::string& name, tstr8* buffer, std::string& message, int64_t count, int64_t& from,
               int64_t& size, const tfileoptions& options);

// Writes all of `buffer` as the file, replacing any file of that name and
// creating missing folders. The new content goes to a temporary beside the
// target and replaces the old file only once it is complete and on the disk,
// so a failed or cancelled save, or a crash, leaves the old file as it was.
// The new file gets its permission bits (0644 less the umask unless the
// options say otherwise) only once it is complete, is readable by its owner
// alone until then, and never takes the owner or bits of the file it
// replaces. A name or path longer than the system allows fails with "Name
// too long".
bool savefile(const std::string& name, tstr8* buffer, std::string& message);
bool savefile(const std::string& name, tstr8* buffer, std::string& message, const tfileoptions& options);

// A save in steps, for a caller that saves many files and makes them
// durable together: stagefile writes the temporary (nothing flushed yet),
// flushstaged flushes its content, placestaged gives it the target's name
// (with `flushfolder` false, a save that does not replace leaves the folder
// to the caller: platformflushfolder), and
// discardstaged abandons it. savefile is the three steps in one. Until it
// is placed, a staged save holds its temporary open and locked, so no sweep
// takes it for an orphan.
struct tstagedsave {
    tfilehandle file = nofile;
    std::string tempname;
    std::string target;
    tfileoptions options;
};
bool stagefile(const std::string& name, tstr8* buffer, std::string& message, const tfileoptions& options,
               tstagedsave& staged);
bool flushstaged(tstagedsave& staged, std::string& message);
bool placestaged(tstagedsave& staged, std::string& message, bool flushfolder);
void discardstaged(tstagedsave& staged);

// loadfile and savefile with a string.
bool loadtext(const std::string& name, std::string& text, std::string& message);
bool savetext(const std::string& name, const std::string& text, std::string& message);
bool savetext(const std::string& name, const std::string& text, std::string& message, const tfileoptions& options);
// loadtext for a file that should hold at most `limit` bytes: a larger one
// is not read (at most limit + 1 bytes are) and fails with "File too large",
// `toolarge` then true.
bool loadtext(const std::string& name, std::string& text, std::string& message, int64_t limit, bool& toolarge);

// Loads `from` and saves it as `to`. Copying a file onto itself (the same
// name, or another name that leads to the same file) succeeds and changes
// nothing.
bool filecopy(const std::string& from, const std::string& to, std::string& message);
