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
// writing it meanwhile.
tfilehandle platformopenread(const std::string& name);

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
// follows a link or opens something that is already there) and stays locked
// while its save runs; a temporary that nobody holds locked is an orphan of a
// save that died and may be removed by the next save of the same target.

// Creates the temporary for `target` and answers it open for writing, with
// its name in `tempname`. Before that, removes the orphaned temporaries of
// the same target. The temporary is created with the permission bits `mode`
// (less the umask), or with 0644 less the umask when mode is below 0, so it
// is never readable by more people than the finished file, not even while
// it is being written.
tfilehandle platformcreatetemp(const std::string& target, std::string& tempname, int32_t mode = -1);

// Sets the size of a file being written to `size` bytes, reserving the disk
// space where the file system can, so that a full disk shows up at once.
bool platformsetsize(tfilehandle file, int64_t size);

// Completes the writing of a temporary: gives it exactly the permission bits
// `mode` (none are changed when it is below 0) and the modification time
// `mtimens` in nanoseconds since 1970 (below 0: left as written), and
// flushes it to the disk. The owner and bits of a file that it is going to
// replace are never taken over: that file may belong to somebody else. The
// file stays open and locked.
bool platformflushtemp(tfilehandle file, int32_t mode = -1, int64_t mtimens = -1);

// Renames a flushed temporary over the target, flushes the folder and closes
// the file, so the target holds either its old or its new content at every
// moment, even across a crash. On failure nothing changes: the caller still
// holds the temporary and discards it.
bool platformrenametemp(tfilehandle& file, const std::string& tempname, const std::string& target);

// Abandons a save: closes the temporary and removes it. Every failure
// between platformcreatetemp and platformrenametemp ends here.
void platformdiscardtemp(tfilehandle& file, const std::string& tempname);

// Whether two names lead to the same file (same device and file number). False
// when either does not exist.
bool platformsamefile(const std::string& a, const std::string& b);

// The name pattern of temporaries, for listings that hide or count them.
bool platformistempname(const std::string& name);
