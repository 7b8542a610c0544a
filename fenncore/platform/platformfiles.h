#pragma once

#include <cstdint>
#include <string>

// File services of the operating system. Names are passed to the system as
// they stand: "/" is the only separator here, and a "\" is an ordinary name
// character. Every call retries on EINTR and never raises an error; a failed
// call answers false, -1 or an empty result.

// An open file as the platform layer hands it out; nofile when none.
using tfilehandle = int;
inline constexpr tfilehandle nofile = -1;

// What the system says about a file at one moment: which file it is, its
// size and modification time, its permission bits and how many names it has.
struct tfilestamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = -1;
    int64_t mtimens = 0;     // modification time, nanoseconds since 1970
    int32_t mode = 0;        // permission bits (0777 at most)
    int64_t links = 0;       // hard links to the file

    // The same file with the same size and modification time: nothing was
    // written to it in between, as far as the system can tell.
    bool unchanged(const tfilestamp& other) const {
        return device == other.device && inode == other.inode && size == other.size && mtimens == other.mtimens;
    }
};

// The stamp of an open file, or of the file a name leads to (links followed).
bool platformstampfile(tfilehandle file, tfilestamp& stamp);
bool platformstampname(const std::string& name, tfilestamp& stamp);

// The longest file name (one step of a path, in bytes) that the file system
// holding `folder` takes; 255 when the system cannot say.
int64_t platformnamemax(const std::string& folder);

// Existence. Both follow symbolic links. A "file" is a regular file only, so
// that nobody opens a pipe or a device by accident and blocks on it.
bool platformfileexists(const std::string& name);
bool platformfolderexists(const std::string& name);

// What a name leads to (links followed), for telling a user why it cannot be
// loaded: nothing, a regular file, a folder, something else (a pipe, a
// device, a socket), a name longer than the system takes, or no answer
// (no permission to look).
enum class tnamekind { none, file, folder, other, toolong, unknown };
tnamekind platformnamekind(const std::string& name);

// Whether the name itself is taken by anything: a file, a folder, a link
// (even one that leads nowhere). False when the system cannot say.
bool platformnametaken(const std::string& name);

// The longest path, in bytes, that the system takes in one call.
int64_t platformpathmax();

// Whether the folder exists and this process may create files in it.
bool platformfolderwritable(const std::string& name);

// Whether the name itself is a symbolic link (not followed).
bool platformislink(const std::string& name);

// Creates one folder (its parent must exist), with `mode` (0777 unless
// given) less the umask. True when the folder exists afterwards, also when it
// was there already (its mode then stays as it is).
bool platformmakefolder(const std::string& name, int32_t mode = 0777);

// Gives a file a new name that no file has yet: false, and the file keeps
// its old name, when `to` exists or the rename fails. Where the file system
// has no hard links (FAT) the name is looked at first, then renamed.
bool platformrenamefresh(const std::string& from, const std::string& to);

// Removes a file name (not a folder). True when it was removed.
bool platformdeletefile(const std::string& name);

// Gives the owner write permission on a regular file that lacks it. Symbolic
// links are left alone, so the file they point at is never changed. True when
// the file is writable by its owner afterwards.
bool platformclearreadonly(const std::string& name);

// Opens a regular file for reading. Other processes may go on reading and
// writing it meanwhile. With `keepaccesstime` the read leaves the file's
// access time as it was where the system allows it (the owner's files).
tfilehandle platformopenread(const std::string& name, bool keepaccesstime = false);

// An advisory lock on a file that a job works on, so that a job in another
// process passes the file over. `locked`: the answered handle holds the lock
// until it is closed. `busy`: another open file holds it. `unavailable`: the
// name is not a regular file, cannot be opened, or its file system has no
// locks; the caller goes on without one.
enum class tlockresult { locked, busy, unavailable };
tlockresult platformlockfile(const std::string& name, tfilehandle& file);

// Moves the read position to `pos` bytes from the start.
bool platformseek(tfilehandle file, int64_t pos);

// Reads up to `count` bytes; answers the number read, 0 at the end of the
// file and -1 on failure.
int64_t platformread(tfilehandle file, void* dest, int64_t count);

// Writes all `count` bytes; false when the system stored fewer (a full disk).
bool platformwriteall(tfilehandle file, const void* src, int64_t count);

// Closes the file and sets the variable to nofile; nothing for nofile.
void platformclosefile(tfilehandle& file);

// Replacing a file safely. A save goes to a temporary file beside the target,
// named "." + the target's name + ".fenn-" + six random characters, so it is
// hidden and recognisable. The temporary is created exclusively (it never
// follows a link or opens something that is already there), readable by its
// owner alone until its final bits are set, and stays locked while its save
// runs; a temporary that nobody holds locked is an orphan of a save that
// died, and is removed by the next save of the same target or by a sweep of
// its folder.

// Creates the temporary for `target` and answers it open for writing, with
// its name in `tempname`. With `sweep`, first removes the orphaned
// temporaries of the same target (a caller that sweeps whole folders itself
// passes false: listing the folder for every file would make a run over a
// folder cost the square of its size). The temporary has mode 0600, so the
// bytes of a save that dies never become readable by others, whatever the
// finished file's bits were to be.
tfilehandle platformcreatetemp(const std::string& target, std::string& tempname, bool sweep = true);

// Removes every orphaned temporary in the folder: names of the pattern,
// regular files that belong to this user and that no running save holds
// locked. Live temporaries of this or another process stay.
void platformsweeptemps(const std::string& folder);

// Sets the size of a file being written to `size` bytes, reserving the disk
// space where the file system can, so that a full disk shows up at once.
bool platformsetsize(tfilehandle file, int64_t size);

// Completes the writing of a temporary: gives it the permission bits `mode`
// (below 0: 0644 less the umask) and the modification time `mtimens` in
// nanoseconds since 1970 (below 0: left as written), and flushes it to the
// disk. The owner and bits of a file that it is going to replace are never
// taken over: that file may belong to somebody else. The file stays open and
// locked.
bool platformflushtemp(tfilehandle file, int32_t mode = -1, int64_t mtimens = -1);

// Renames a flushed temporary over the target, flushes the folder and closes
// the file, so the target holds either its old or its new content at every
// moment, even across a crash. On failure nothing changes: the caller still
// holds the temporary and discards it.
bool platformrenametemp(tfilehandle& file, const std::string& tempname, const std::string& target);

// Flushes a folder's list of names to the disk, so that names made or
// removed in it survive a crash.
void platformflushfolder(const std::string& folder);

// Gives a flushed temporary the target's name only when nothing has that
// name, in one step that no other process can come between where the file
// system allows it: `placed` (the folder flushed and the file closed, as
// above), `exists` (the other file stays as it is) or `failed`; on the last
// two the caller still holds the temporary and discards it.
// A caller that places many files in one folder passes `flushfolder` false
// and flushes the folder once (platformflushfolder) when all are placed.
enum class tplaceresult { placed, exists, failed };
tplaceresult platformplacetemp(tfilehandle& file, const std::string& tempname, const std::string& target,
                               bool flushfolder = true);

// The ways platformplacetemp can keep an existing target, best first:
// renameat2 with RENAME_NOREPLACE; a hard link under the target's name and
// the removal of the temporary's name, for file systems without the first;
// and for file systems with neither (FAT, some network shares), a look at
// the target's name followed by a rename, which a file created in between
// can still lose to. `best` starts at the first and falls back as the file
// system answers; the others start lower, so that tests reach every way.
enum class tnoreplace { best, link, lookthenrename };
void platformsetnoreplace(tnoreplace start);

// Abandons a save: closes the temporary and removes it. Every failure
// between platformcreatetemp and placing the temporary ends here.
void platformdiscardtemp(tfilehandle& file, const std::string& tempname);

// Whether two names lead to the same file (same device and file number). False
// when either does not exist.
bool platformsamefile(const std::string& a, const std::string& b);

// The name pattern of temporaries, for listings that hide or count them.
bool platformistempname(const std::string& name);
