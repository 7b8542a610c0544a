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

// Existence. Both follow symbolic links. A "file" is a regular file only, so
// that nobody opens a pipe or a device by accident and blocks on it.
bool platformfileexists(const std::string& name);
bool platformfolderexists(const std::string& name);

// Whether the name itself is a symbolic link (not followed).
bool platformislink(const std::string& name);

// Creates one folder (its parent must exist), with 0777 less the umask. True
// when the folder exists afterwards, also when it was there already.
bool platformmakefolder(const std::string& name);

// Removes a file name (not a folder). True when it was removed.
bool platformdeletefile(const std::string& name);

// Gives the owner write permission on a regular file that lacks it. Symbolic
// links are left alone, so the file they point at is never changed. True when
// the file is writable by its owner afterwards.
bool platformclearreadonly(const std::string& name);

// Opens a regular file for reading. Other processes may go on reading and
// writing it meanwhile.
tfilehandle platformopenread(const std::string& name);

// The size of an open file in bytes, -1 on failure.
int64_t platformfilesize(tfilehandle file);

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
// the same target.
tfilehandle platformcreatetemp(const std::string& target, std::string& tempname);

// Sets the size of a file being written to `size` bytes, reserving the disk
// space where the file system can, so that a full disk shows up at once.
bool platformsetsize(tfilehandle file, int64_t size);

// Completes the writing of a temporary: gives it the permission bits of the
// file it is going to replace (a new file keeps 0644 less the umask) and
// flushes it to the disk. The file stays open and locked.
bool platformflushtemp(tfilehandle file, const std::string& target);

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
