#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class tmodernkeys;
class tstr8;

// Where an entry of the selection lies in a navigator's listing.
enum class tjobregion { place, folder, file };

struct tjobentry {
    std::string path;                     // full name; empty when unknown
    int64_t size = -1;                    // bytes, -1 when the entry has none
    tjobregion region = tjobregion::file;
    bool known = true;                    // false when the listing could not answer for it
    std::string shown;                    // the name its log line shows; empty: the file name
    std::string skip;                     // set when the entry is passed over for this reason
};

// A path the job never works on, with the reason its log line gives. A path
// ending with the separator stands for everything inside that folder.
struct tprotectedpath {
    std::string path;
    std::string reason;
};

// The program's own files: the running program ("the program itself") and
// everything in its maker folder, the settings among them ("a settings file
// of this program"). The window and the command line both hand them to the
// job.
std::vector<tprotectedpath> programpaths();

struct tjobsettings {
    bool encrypt = true;
    bool compress = true;                 // ignored when decrypting
    std::string password;
    int32_t strength = 60;                // key bytes, 2..1,000
    bool modern = false;                  // seal in the "Modern" layout (the strength is then not used)
    uint32_t modernpasses = 0;            // Argon2id costs of the seal; 0 keeps the layout's defaults
    uint32_t modernmemorykib = 0;
    int64_t maxsize = -1;                 // larger files are skipped (-1: no limit), except .vrex when decrypting
    std::vector<tprotectedpath> protectedpaths;  // skipped with their reason, whichever the direction
    // Only reads each .vrex, opens it in memory and checks it ("OK: name");
    // nothing is written or removed. `encrypt` is then ignored.
    bool test = false;
    // A selected folder stands for every file below it (see run).
    bool recursive = false;
};

// The batch job: encrypts each selected file into <name>.vrex and deletes
// the plain file, or the reverse, writing one log line per entry and a
// summary ("2 encrypted, 1 skipped, 0 failed") at the end. Progress and
// cancel go through the task sink (fenncore/system/taskreport.h).
//
// An entry is skipped, with the reason in brackets after its name, when it
// is a folder or a symbolic link, is already encrypted (or, decrypting, is
// not), is larger than the size limit, when its target's name is taken, or
// when another job (another copy of the program) holds it: the source is
// locked while its entry runs. A target never replaces a file the job did
// not make, not even one that appears while the target is written.
//
// Beyond saving the target, the job reads it back before deleting the
// source: an encrypted target must open to the plain bytes, a decrypted
// target must hold the opened bytes, both compared by length, CRC-32 and
// Adler-32 (tcontentcheck). A mismatch logs "Verify failed". Just before the
// source is deleted it must still be the file that was loaded, with the same
// size and modification time; otherwise the entry logs "File changed". When
// an entry fails after its target was saved ("Verify failed", "File
// changed", "Delete failed"), the target, which is the job's own file, is
// removed again and the source stays: a target that does not hold the
// source as it is now must never be left to be opened later over a newer
// file. A target takes the source's permission bits and modification time.
//
// A cancel ends the entry in hand with its own line ("Task cancelled"),
// after which "Cancelled" ends the entries.
//
// Small files are worked on in groups, so that the durability work is
// shared: each target of a group is written to its temporary, the
// temporaries are flushed together (the flushes wait on the disk, not on
// the processor, so several run at once), given their names, their folders
// flushed once, and only then is each target read back and checked and its
// source removed; the folders are flushed once more at the end of the
// group. A source therefore still goes only after its target is complete,
// on the disk and checked, and a kill at any moment leaves at least one of
// the two. The log keeps the order of the selection.
class tbatchjob {
public:
    tbatchjob();
    ~tbatchjob();
    tbatchjob(const tbatchjob&) = delete;
    tbatchjob& operator=(const tbatchjob&) = delete;

    // Runs over all entries and appends the log to `log` (lines ended by
    // "\r\n"). With `recursive`, a selected folder is first replaced by the
    // files below it, depth first in name order, each named in the log by
    // its path below that folder; symbolic links and folders on another
    // file system are not entered. First removes the temporaries of killed
    // saves from the folders of the entries, once per folder. False only when a job is
    // already running; `message` then stays "Task failed", otherwise it
    // holds the last failure text.
    bool run(const std::vector<tjobentry>& entries, const tjobsettings& settings, tstr8* log, std::string& message);

    // What the last run did.
    int32_t donecount = 0;      // "Encrypted", "Decrypted" or "OK"; a cancelled entry counts nowhere
    int32_t skippedcount = 0;
    int32_t failedcount = 0;
    int32_t savedcount = 0;     // targets written, so a listing needs a reload
    bool cancelled = false;
    bool tested = false;        // the last run was a test
    // Warnings of the last run, one line each: a file encrypted under one of
    // several hard links, whose other names still show the plain bytes.
    std::vector<std::string> warnings;

    // The log gets each warning after its entry's line unless this is set.
    bool warningsapart = false;

    // Called with the target's path after it was saved and before it is
    // read back; empty normally. Tests damage the target here to see that
    // the check catches it and both files stay.
    std::function<void(const std::string&)> onsaved;

    // The summary line of the last run ("3 OK, 1 skipped, 0 failed" after a
    // test, whatever `encrypt` says).
    std::string summary(bool encrypt) const;

    // Pass keys of "Modern" files derived by the last run; a test counts
    // them. Wiped when a run ends.
    int32_t modernderivations = 0;
    // The entries a run works on: with `recursive`, each selected folder
    // replaced by what lies below it.
    static std::vector<tjobentry> expand(const std::vector<tjobentry>& entries, bool recursive);

    // One entry in the making, from its checks to its log line.
    struct tpending;

private:
    bool busy = false;
    // The run's "Modern" pass keys: one derivation serves every file of the
    // run that shares its salt and costs.
    std::unique_ptr<tmodernkeys> keys;

    enum class toutcome { done, skipped, failed, staged };
    toutcome prepareentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work, tpending& pending);
    toutcome testentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work, tpending& pending);
    toutcome encryptentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work, tpending& pending);
    toutcome decryptentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work, tpending& pending);
    // Writes the target's temporary; a name that was taken meanwhile skips
    // the entry as the check before the work would have.
    toutcome stagetarget(const tjobentry& entry, const std::string& target, tstr8* work, tpending& pending);
    // Flushes, names and checks the staged targets of a group and removes
    // their sources.
    // `entries` are those of the group, in its order.
    void finishgroup(const tjobentry* entries, std::vector<tpending>& group, const tjobsettings& settings, tstr8* work);
    // Checks a placed target and the source, and deletes the source.
    toutcome finishentry(const tjobentry& entry, tpending& pending, const tjobsettings& settings, tstr8* work);
};
