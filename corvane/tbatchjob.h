#pragma once

#include "fenncore/crypt/contentcheck.h"
#include "fenncore/platform/platformfiles.h"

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
class tbatchjob {
public:
    tbatchjob();
    ~tbatchjob();
    tbatchjob(const tbatchjob&) = delete;
    tbatchjob& operator=(const tbatchjob&) = delete;

    // Runs over all entries and appends the log to `log` (lines ended by
    // "\r\n"). First removes the temporaries of killed saves from the
    // folders of the entries, once per folder. False only when a job is
    // already running; `message` then stays "Task failed", otherwise it
    // holds the last failure text.
    bool run(const std::vector<tjobentry>& entries, const tjobsettings& settings, tstr8* log, std::string& message);

    // What the last run did.
    int32_t donecount = 0;      // "Encrypted" or "Decrypted"; a cancelled entry counts nowhere
    int32_t skippedcount = 0;
    int32_t failedcount = 0;
    int32_t savedcount = 0;     // targets written, so a listing needs a reload
    bool cancelled = false;
    // Warnings of the last run, one line each: a file encrypted under one of
    // several hard links, whose other names still show the plain bytes.
    std::vector<std::string> warnings;

    // The log gets each warning after its entry's line unless this is set.
    bool warningsapart = false;

    // Called with the target's path after it was saved and before it is
    // read back; empty normally. Tests damage the target here to see that
    // the check catches it and both files stay.
    std::function<void(const std::string&)> onsaved;

    // The summary line of the last run.
    std::string summary(bool encrypt) const;

    // Pass keys of "Modern" files derived by the last run; a test counts
    // them. Wiped when a run ends.
    int32_t modernderivations = 0;

private:
    bool busy = false;
    // The run's "Modern" pass keys: one derivation serves every file of the
    // run that shares its salt and costs.
    std::unique_ptr<tmodernkeys> keys;

    enum class toutcome { done, skipped, failed };
    toutcome encryptentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work, std::string& line, std::string& message);
    // Counts the saved target, checks it and the source, and deletes the
    // source: the part both directions share once the target is saved.
    toutcome finishentry(const tjobentry& entry, const tfilestamp& loaded, const std::string& target,
                         const tcontentcheck& expected, bool sealed, const tjobsettings& settings, tstr8* work,
                         std::string& line, std::string& message);
    toutcome decryptentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work, std::string& line, std::string& message);
    toutcome savetarget(const tjobentry& entry, const std::string& target, const tfilestamp& loaded, tstr8* work,
                        std::string& line, std::string& message);
};
