// Section index:
//   names, log lines and options
//   progress through a file
//   checking a saved target
//   one entry: the checks before the work
//   folders walked for their files
//   one entry: testing, encrypting and decrypting
//   a group: flushing, naming, checking, removing the sources
//   the run
#include "tbatchjob.h"

#include "strengthlevels.h"

#include "fenncore/crypt/contentcheck.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/crypt/tmodernkeys.h"
#include "fenncore/data/textformat.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/platform/platformshell.h"
#include "fenncore/platform/tplatformfolder.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

// ---- names, log lines and options ----------------------------------------------------

namespace {

const char* const vrexext = "vrex";
const char* const folderpicture = ".wz.tea";

// The last step of a path. Only the system's separator divides it: a "\" is
// an ordinary character in a name here.
std::string filepart(const std::string& path) {
    const size_t at = path.rfind(pathsep);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// A name as a log line shows it. A name may hold any byte but "/" and NUL,
// so it is escaped (escapedname): one entry stays one line, a name cannot
// move the cursor of a terminal that shows the log or turn its own text
// round, and a real newline reads differently from a backslash and an "n".
std::string escaped(const std::string& text) {
    return escapedname(text);
}

// The name a log line shows for a path: its last step (a folder's too), or
// the whole path when it has none ("/").
std::string logname(const std::string& path) {
    // A folder from a listing ends in a separator; it is named by its last
    // step all the same.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == pathsep) trimmed.pop_back();
    const std::string n = filepart(trimmed);
    return escaped(n.empty() ? trimmed : n);
}

// An entry's name in the log: its path below a walked folder, or its file
// name.
std::string logname(const tjobentry& entry) { return entry.shown.empty() ? logname(entry.path) : escaped(entry.shown); }

// A failure line: the failure text ("Error" when there is none), ": " and
// the name.
std::string failline(const std::string& failure, const std::string& name) {
    return (failure.empty() ? std::string("Error") : failure) + ": " + name;
}

// A skipped entry's line: "Skipped: " (which scripts look for), the name and
// why, in brackets.
std::string skipline(const std::string& name, const std::string& why) { return "Skipped: " + name + " (" + why + ")"; }

// The size limit as the panel's size menu shows it ("50 Mb"); a limit that is
// not a whole number of Mb (only tests set one) as a size text.
std::string limittext(int64_t maxsize) {
    if (maxsize > 0 && maxsize % megabyte == 0) return std::to_string(maxsize / megabyte) + " Mb";
    return sizetext(maxsize);
}

// The folder part of a path, up to and including the last separator.
std::string folderpart(const std::string& path) { return path.substr(0, path.size() - filepart(path).size()); }

bool sameignoringcase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The job works on names that came from a listing or the command line, so
// any name the file system holds is taken as it is.
tfileoptions foundname() {
    tfileoptions options;
    options.existingname = true;
    return options;
}

// A target takes the permission bits and the modification time of its
// source, as archivers do: a private file stays private when it is sealed
// and when it is opened again. It never replaces a file of its name: that
// file is not the job's (another secret under another password, or a newer
// plain file), so the entry is skipped instead. The run sweeps each folder
// for orphaned temporaries once, so the saves do not.
tfileoptions targetoptions(const tfilestamp& source) {
    tfileoptions options = foundname();
    options.mode = source.mode;
    options.mtimens = source.mtimens;
    options.replace = false;
    options.sweep = false;
    return options;
}

// Holds the advisory lock on an entry's source while the entry runs, so that
// a job in another copy of the program passes the file over.
class tsourcelock {
public:
    tsourcelock() = default;
    ~tsourcelock() { platformclosefile(file); }
    tsourcelock(const tsourcelock&) = delete;
    tsourcelock& operator=(const tsourcelock&) = delete;

    // False when another job holds the file. A file that cannot be locked
    // (a file system without locks) is worked on without one.
    bool take(const std::string& path) { return platformlockfile(path, file) != tlockresult::busy; }

private:
    tfilehandle file = nofile;
};

// ---- progress through a file ------------------------------------------------------------

// Where each step of an entry lies within the entry's share of the bar, so
// that the bar moves while a large file is worked on (a one-file job would
// otherwise read 0 % until it ends).
struct tstepshare {
    const char* step;
    double from;
    double to;
};
constexpr tstepshare stepshares[] = {
    {"Loading", 0.0, 0.15},  {"Encrypting", 0.15, 0.6}, {"Decrypting", 0.15, 0.6},
    {"Saving", 0.6, 0.75},   {"Verifying", 0.75, 1.0},
};

// Stands between the job and the task sink for one run: passes everything on
// and, from the step texts the loader, cipher and saver report on the state
// line, moves the window's percent to (entries done + share of the current
// entry) / entries. It takes the sink's place while it lives (when there is
// a sink) and gives it back when it goes, also when the run is left by an
// exception.
class tjobprogress : public ttasksink {
public:
    explicit tjobprogress(ttasksink* inner) : inner(inner) {
        if (inner != nullptr) settasksink(this);
    }
    ~tjobprogress() override {
        if (tasksink() == this) settasksink(inner);
    }
    tjobprogress(const tjobprogress&) = delete;
    tjobprogress& operator=(const tjobprogress&) = delete;

    void startentry(size_t index, size_t total) {
        done = static_cast<double>(index);
        count = total == 0 ? 1.0 : static_cast<double>(total);
        shown = done * 100.0 / count;
    }

    void begintask(int32_t lines) override { inner->begintask(lines); }
    void setlinestyle(int32_t style) override { inner->setlinestyle(style); }
    void endtask() override { inner->endtask(); }
    void updatetask(const std::string& title, double percent) override { inner->updatetask(title, percent); }
    void setstatusline(int32_t line, const std::string& text) override {
        if (line == statusstate) {
            const double percent = (done + entryshare(text)) * 100.0 / count;
            // The bar never runs back within an entry: the read-back of a
            // target starts its loader at 0 % again.
            if (percent > shown) {
                shown = percent;
                inner->updatetask("*", shown);
            }
        }
        inner->setstatusline(line, text);
    }
    void refreshtask() override { inner->refreshtask(); }
    bool taskcancelled() override { return inner->taskcancelled(); }
    double taskpercent() const override { return inner->taskpercent(); }
    bool pollcancel() override { return inner->pollcancel(); }

    static constexpr int32_t statusstate = 2;

private:
    // The share of the entry that a state text ("Saving\t45.67%") stands for.
    static double entryshare(const std::string& text) {
        const size_t tab = text.find('\t');
        const std::string step = text.substr(0, tab);
        double part = 0;
        if (tab != std::string::npos) part = std::strtod(text.c_str() + tab + 1, nullptr) / 100.0;
        if (part < 0 || part > 1) part = part < 0 ? 0 : 1;
        for (const tstepshare& s : stepshares)
            if (step == s.step) return s.from + (s.to - s.from) * part;
        return 0;
    }

    ttasksink* inner;
    double done = 0;
    double count = 1;
    double shown = 0;
};

// ---- checking a saved target ---------------------------------------------------------------

// While the job reads a target back to verify it, the loader and the cipher
// neither report nor see a cancel: the target is already complete on disk,
// and a half-done check must not stand in for a finished one.
class tquietreports {
public:
    tquietreports() : saved(reportlines()) {
        reportlines().loader = -1;
        reportlines().cipher = -1;
    }
    ~tquietreports() { reportlines() = saved; }
    tquietreports(const tquietreports&) = delete;
    tquietreports& operator=(const tquietreports&) = delete;

private:
    treportlines saved;
};

// Reads `target` back into `work` (whose bytes are no longer needed: its
// memory is reused, which spares a large file a second round of fresh
// pages), opens it when it is sealed, and checks that the result has
// exactly the fingerprint of the bytes that went in.
bool verifytarget(const std::string& target, const tcontentcheck& expected, bool sealed, const std::string& password,
                  tmodernkeys* keys, tstr8* work) {
    // Said once, before the loader and the cipher fall quiet, so that the
    // state line does not go on showing the last step at 100 %.
    int64_t now = msclock();
    reportline(now, tjobprogress::statusstate, "Verifying\t-");
    tquietreports quiet;
    std::string message;
    tfilestamp stamp;
    bool ok = loadfile(target, work, message, foundname(), stamp);
    if (ok && sealed) ok = openbuffer(work, password, message, expected.len, keys);
    return ok && contentcheck(work) == expected;
}

// Reads just the head of a file named as encrypted and checks it, so that a
// large file that is not one is refused before it is loaded whole.
bool headerfits(const std::string& path, tstr8* work, std::string& message) {
    int64_t from = 0;
    int64_t size = 0;
    const bool ok = loadrange(path, work, message, fileheaderbytes, from, size, foundname()) &&
                    checkfileheader(work->memory, work->len, size, message);
    work->clear();
    return ok;
}

// ---- one entry: the checks before the work ----------------------------------------------

// Why an entry is passed over before anything is read, or empty when it is
// to be worked on. The target must not be there already, and no other job
// may hold the source; the lock is taken last, so that it is held only by an
// entry that is worked on. A test writes nothing, so it needs neither.
std::string skipreason(const tjobentry& entry, const tjobsettings& settings, const std::string& target, tsourcelock& lock) {
    if (!entry.skip.empty()) return entry.skip;
    // Working through a symbolic link would seal or open the bytes it leads
    // to and then delete only the link, leaving the file it leads to in
    // place while the log says "Encrypted".
    if (platformislink(entry.path)) return "a symbolic link";
    if (entry.region != tjobregion::file) return "a folder";
    const bool sealed = extlower(entry.path) == vrexext;
    const bool encrypt = settings.encrypt && !settings.test;
    if (encrypt && sealed) return "already encrypted";
    if (!encrypt && !sealed) return "not encrypted";
    if (settings.test) return std::string();
    if (encrypt && sameignoringcase(filepart(entry.path), folderpicture)) return "a folder picture";
    // An encrypted file is opened whatever its size: the limit guards
    // against sealing a large file by mistake, not against getting one back.
    if (encrypt && settings.maxsize >= 0 && entry.size > settings.maxsize)
        return "larger than the size limit of " + limittext(settings.maxsize);
    if (platformnametaken(target)) return logname(target) + " already exists";
    if (!lock.take(entry.path)) return "in use by another job";
    return std::string();
}

// A path with its links and "." and ".." steps resolved, as far as it
// exists, so that another way of naming a file still names it.
std::string resolvedpath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

// Why the job must leave an entry alone, empty when it may work on it.
std::string protectedreason(const tjobentry& entry, const tjobsettings& settings) {
    if (settings.protectedpaths.empty() || entry.path.empty() || !entry.known || entry.region != tjobregion::file)
        return {};
    const std::string path = resolvedpath(entry.path);
    for (const tprotectedpath& kept : settings.protectedpaths) {
        if (kept.path.empty()) continue;
        const bool folder = kept.path.back() == pathsep;
        const std::string resolved = resolvedpath(kept.path);
        if (folder ? path.rfind(withslash(resolved), 0) == 0 : path == resolved) return kept.reason;
    }
    return {};
}

// ---- folders walked for their files ---------------------------------------------------

// Adds what lies below `folder` to `out`, depth first in name order. `below`
// is the path of `folder` below the selected folder ("" for the selected
// folder itself). A folder on another device is another mount and is not
// entered, nor is one already on the way down (a bind mount of a folder
// above it).
void walkfolder(const std::string& folder, const std::string& below, uint64_t device,
                std::vector<std::pair<uint64_t, uint64_t>>& way, std::vector<tjobentry>& out) {
    tplatformfolder listing;
    std::string message;
    if (!listing.read(folder, message)) {
        tjobentry unreadable;
        unreadable.path = folder;
        unreadable.shown = below.empty() ? logname(folder) : below;
        unreadable.region = tjobregion::folder;
        unreadable.skip = "cannot be read: " + message;
        out.push_back(std::move(unreadable));
        return;
    }
    listing.sortbyname();
    for (int32_t i = 0; i < listing.count(); ++i) {
        const std::string name(listing.name(i));
        // A temporary is a save in progress (or the orphan of a killed one,
        // which the run sweeps), never a file of the user's.
        if (platformistempname(name)) continue;
        tjobentry entry;
        entry.path = folder + pathsep + name;
        entry.shown = below + name;
        tfilestamp stamp;
        const bool stamped = platformstampname(entry.path, stamp);
        if (listing.islink(i)) {
            // Listed as what it leads to; the job itself says why it passes
            // it over.
            entry.size = stamp.size;
        } else if (listing.isfolder(i)) {
            if (!stamped) continue;
            const std::pair<uint64_t, uint64_t> id(stamp.device, stamp.inode);
            if (stamp.device != device || std::find(way.begin(), way.end(), id) != way.end()) {
                entry.region = tjobregion::folder;
                entry.skip = "on another file system";
            } else {
                way.push_back(id);
                walkfolder(entry.path, entry.shown + pathsep, device, way, out);
                way.pop_back();
                continue;
            }
        } else {
            entry.size = stamped ? stamp.size : -1;
        }
        out.push_back(std::move(entry));
    }
}

} // namespace

std::vector<tprotectedpath> programpaths() {
    std::vector<tprotectedpath> paths;
    const std::string program = platformprogramfile();
    if (!program.empty()) paths.push_back({program, "the program itself"});
    paths.push_back({makerfolderpath(), "a settings file of this program"});
    return paths;
}

std::vector<tjobentry> tbatchjob::expand(const std::vector<tjobentry>& entries, bool recursive) {
    if (!recursive) return entries;
    std::vector<tjobentry> out;
    out.reserve(entries.size());
    for (const tjobentry& entry : entries) {
        tfilestamp stamp;
        std::string folder = entry.path;
        while (folder.size() > 1 && folder.back() == pathsep) folder.pop_back();
        if (!entry.known || entry.region != tjobregion::folder || folder.empty() || platformislink(folder) ||
            !platformstampname(folder, stamp)) {
            out.push_back(entry);
            continue;
        }
        std::vector<std::pair<uint64_t, uint64_t>> way{{stamp.device, stamp.inode}};
        walkfolder(folder, std::string(), stamp.device, way, out);
    }
    return out;
}

// ---- one entry: testing, encrypting and decrypting ----------------------------------------

struct tbatchjob::tpending {
    std::string line;                    // the log line, once the entry has ended
    std::string failure;                 // its failure text
    std::string target;
    tstagedsave save;                    // the target's temporary, while staged
    tfilestamp loaded;                   // the source as it was loaded
    tcontentcheck expected;              // what the target must hold once opened (or as it is)
    std::unique_ptr<tsourcelock> lock = std::make_unique<tsourcelock>();
    toutcome outcome = toutcome::skipped;
};

tbatchjob::toutcome tbatchjob::prepareentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work,
                                            tpending& pending) {
    if (settings.test) return testentry(entry, settings, work, pending);
    return settings.encrypt ? encryptentry(entry, settings, work, pending) : decryptentry(entry, settings, work, pending);
}

tbatchjob::toutcome tbatchjob::testentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work,
                                         tpending& pending) {
    const std::string name = logname(entry);
    const std::string why = skipreason(entry, settings, std::string(), *pending.lock);
    if (!why.empty()) {
        pending.line = skipline(name, why);
        return toutcome::skipped;
    }
    // Read as a test must: the file keeps its bytes, its name and its times,
    // the time it was last read included where the system allows it.
    tfileoptions quiet = foundname();
    quiet.keepaccesstime = true;
    int64_t from = 0;
    int64_t size = 0;
    bool ok = loadrange(entry.path, work, pending.failure, fileheaderbytes, from, size, quiet) &&
              checkfileheader(work->memory, work->len, size, pending.failure);
    work->clear();
    ok = ok && loadfile(entry.path, work, pending.failure, quiet, pending.loaded) &&
         openbuffer(work, settings.password, pending.failure, -1, keys.get());
    if (!ok) {
        pending.line = failline(pending.failure, name);
        return toutcome::failed;
    }
    pending.line = "OK: " + name;
    return toutcome::done;
}

tbatchjob::toutcome tbatchjob::stagetarget(const tjobentry& entry, const std::string& target, tstr8* work,
                                           tpending& pending) {
    pending.target = target;
    if (stagefile(target, work, pending.failure, targetoptions(pending.loaded), pending.save)) return toutcome::staged;
    if (pending.failure == fileexiststext) {
        pending.line = skipline(logname(entry), logname(target) + " already exists");
        return toutcome::skipped;
    }
    pending.line = failline(pending.failure, logname(target));
    return toutcome::failed;
}

tbatchjob::toutcome tbatchjob::encryptentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work,
                                            tpending& pending) {
    const std::string name = logname(entry);
    const std::string target = entry.path + "." + vrexext;
    const std::string why = skipreason(entry, settings, target, *pending.lock);
    if (!why.empty()) {
        pending.line = skipline(name, why);
        return toutcome::skipped;
    }
    if (!loadfile(entry.path, work, pending.failure, foundname(), pending.loaded)) {
        pending.line = failline(pending.failure, name);
        return toutcome::failed;
    }
    // The fingerprint of the plain bytes is kept until the saved target has
    // been opened again and checked against it; a second copy of a large
    // file would cost more in fresh memory than the whole cipher run.
    pending.expected = contentcheck(work);
    if (!sealbuffer(work, settings.password, settings.strength, settings.compress, pending.failure,
                    settings.modern ? keys.get() : nullptr)) {
        pending.line = failline(pending.failure, name);
        return toutcome::failed;
    }
    return stagetarget(entry, target, work, pending);
}

tbatchjob::toutcome tbatchjob::decryptentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work,
                                            tpending& pending) {
    const std::string name = logname(entry);
    const std::string target = noext(entry.path);
    const std::string why = skipreason(entry, settings, target, *pending.lock);
    if (!why.empty()) {
        pending.line = skipline(name, why);
        return toutcome::skipped;
    }
    if (!headerfits(entry.path, work, pending.failure) ||
        !loadfile(entry.path, work, pending.failure, foundname(), pending.loaded) ||
        !openbuffer(work, settings.password, pending.failure, -1, keys.get())) {
        pending.line = failline(pending.failure, name);
        return toutcome::failed;
    }
    pending.expected = contentcheck(work);
    return stagetarget(entry, target, work, pending);
}

// ---- a group: flushing, naming, checking, removing the sources ----------------------------

namespace {

// Flushes the staged temporaries, several at once: a flush waits on the
// disk, and the disk takes many at once about as fast as one. Answers per
// temporary whether it is on the disk.
std::vector<uint8_t> flushall(std::vector<tstagedsave*>& saves) {
    std::vector<uint8_t> flushed(saves.size(), 0);
    constexpr size_t flushers = 16;
    std::atomic<size_t> next{0};
    auto flushsome = [&] {
        for (size_t i = next++; i < saves.size(); i = next++) {
            std::string message;
            flushed[i] = flushstaged(*saves[i], message) ? 1 : 0;
        }
    };
    std::vector<std::thread> threads;
    const size_t helpers = std::min(flushers, saves.size()) - (saves.empty() ? 0 : 1);
    try {
        for (size_t t = 0; t < helpers; ++t) threads.emplace_back(flushsome);
    } catch (...) {
        // Fewer helpers: this thread does the rest.
    }
    flushsome();
    for (std::thread& t : threads) t.join();
    return flushed;
}

} // namespace

tbatchjob::toutcome tbatchjob::finishentry(const tjobentry& entry, tpending& pending, const tjobsettings& settings,
                                           tstr8* work) {
    const std::string name = logname(entry);
    const bool sealed = settings.encrypt;
    // Which file the job made, so that it removes no other one that took the
    // name meanwhile.
    tfilestamp made;
    const bool known = platformstampname(pending.target, made);
    if (onsaved) onsaved(pending.target);
    tfilestamp now;
    if (!verifytarget(pending.target, pending.expected, sealed, settings.password, keys.get(), work)) {
        pending.failure = "Verify failed";
    } else if (!platformstampname(entry.path, now) || !now.unchanged(pending.loaded)) {
        // Something wrote to the source while it was being worked on; what it
        // wrote is not in the target, so the source has to stay.
        pending.failure = "File changed";
    } else if (!filedelete(entry.path, foundname())) {
        pending.failure = "Delete failed";
    } else {
        pending.line = (settings.encrypt ? "Encrypted: " : "Decrypted: ") + name;
        return toutcome::done;
    }
    // The target is the job's own and does not hold the source as it is now;
    // left behind, a stale .vrex could later be opened over a newer plain
    // file. It goes, and the source stays as the only copy.
    tfilestamp still;
    if (known && platformstampname(pending.target, still) && still.device == made.device && still.inode == made.inode)
        filedelete(pending.target, foundname());
    pending.line = failline(pending.failure, name);
    return toutcome::failed;
}

void tbatchjob::finishgroup(const tjobentry* entries, std::vector<tpending>& group,
                            const tjobsettings& settings, tstr8* work) {
    std::vector<tstagedsave*> saves;
    for (tpending& p : group)
        if (p.outcome == toutcome::staged) saves.push_back(&p.save);
    if (saves.empty()) return;
    // The slowest step of a small file, so the state line says it.
    int64_t now = msclock();
    reportline(now, tjobprogress::statusstate, "Flushing\t-");
    const std::vector<uint8_t> flushed = flushall(saves);

    // The temporaries take their names; each folder is flushed once for all
    // of them, before any source goes.
    std::set<std::string> folders;
    size_t at = 0;
    for (tpending& p : group) {
        if (p.outcome != toutcome::staged) continue;
        const bool onthedisk = flushed[at++] != 0;
        std::string message = "Out of disk space";
        if (onthedisk && placestaged(p.save, message, false)) {
            folders.insert(folderpart(p.target));
            ++savedcount;
            continue;
        }
        discardstaged(p.save);
        p.failure = message;
        const tjobentry& entry = entries[static_cast<size_t>(&p - group.data())];
        if (message == fileexiststext) {
            p.line = skipline(logname(entry), logname(p.target) + " already exists");
            p.outcome = toutcome::skipped;
        } else {
            p.line = failline(message, logname(p.target));
            p.outcome = toutcome::failed;
        }
    }
    for (const std::string& folder : folders) platformflushfolder(folder);

    for (size_t i = 0; i < group.size(); ++i) {
        tpending& p = group[i];
        if (p.outcome != toutcome::staged) continue;
        p.outcome = finishentry(entries[i], p, settings, work);
        p.lock.reset();
    }
    // The removals are made durable too, so that a crash does not bring
    // back sources whose targets the user has already been told of.
    for (const std::string& folder : folders) platformflushfolder(folder);
}

// ---- the run ----------------------------------------------------------------------------------

std::string tbatchjob::summary(bool encrypt) const {
    const char* const done = tested ? " OK, " : encrypt ? " encrypted, " : " decrypted, ";
    return std::to_string(donecount) + done + std::to_string(skippedcount) + " skipped, " +
           std::to_string(failedcount) + " failed";
}

tbatchjob::tbatchjob() = default;
tbatchjob::~tbatchjob() = default;

namespace {

// A group of small files shares its flushes; it ends at this many files or
// bytes, so that a large file is a group of its own and the memory and open
// files a group holds stay small.
constexpr size_t groupfiles = 128;
constexpr int64_t groupbytes = 8 * 1024 * 1024;

} // namespace

bool tbatchjob::run(const std::vector<tjobentry>& selected, const tjobsettings& settings, tstr8* log, std::string& message) {
    message = "Task failed";
    if (busy || log == nullptr) return false;
    busy = true;
    donecount = skippedcount = failedcount = savedcount = 0;
    cancelled = false;
    tested = settings.test;
    warnings.clear();

    ttasksink* sink = tasksink();
    tjobprogress progress(sink);
    if (sink) sink->begintask(3);
    resetreportlines();
    reportlines().loader = tjobprogress::statusstate;
    reportlines().saver = tjobprogress::statusstate;
    reportlines().cipher = tjobprogress::statusstate;
    if (sink) sink->setlinestyle(1);

    keys = std::make_unique<tmodernkeys>();
    if (settings.modernpasses > 0) keys->passes = settings.modernpasses;
    if (settings.modernmemorykib > 0) keys->memorykib = settings.modernmemorykib;
    tstr8* work = str8new();
    const std::string verb = settings.test ? "Testing" : settings.encrypt ? "Encrypting" : "Decrypting";
    const std::string title = settings.test ? "Test" : settings.encrypt ? "Encryption" : "Decryption";
    log->addtext("---< " + title + " Log >---\r\n");
    int64_t nexttime = msclock();
    reportline(nexttime, tjobprogress::statusstate, "State\t-");

    // Every file is found before the work starts, so that the bar counts
    // them all.
    const std::vector<tjobentry> entries = expand(selected, settings.recursive);

    // Temporaries left by saves that were killed are swept once per folder
    // here: a sweep lists the whole folder, and one per file would make a
    // run over a large folder cost the square of its size.
    std::set<std::string> folders;
    for (const tjobentry& entry : entries)
        if (entry.known && entry.region == tjobregion::file && folders.insert(folderpart(entry.path)).second)
            sweeptemporaries(folderpart(entry.path));

    const size_t total = entries.size();
    size_t shownwarnings = 0;
    size_t first = 0;
    std::vector<tpending> group;
    while (first < total && !cancelled) {
        group.clear();
        group.resize(std::min(groupfiles, total - first));
        int64_t bytes = 0;
        size_t count = 0;
        for (; count < group.size(); ++count) {
            const size_t i = first + count;
            const tjobentry& entry = entries[i];
            if (count > 0 && entry.size > 0 && bytes + entry.size > groupbytes) break;
            progress.startentry(i, total);
            const double percent = static_cast<double>(i) * 100.0 / static_cast<double>(total);
            if (sink) sink->updatetask(verb, percent);
            if (sink && sink->taskcancelled()) {
                cancelled = true;
                break;
            }
            tpending& pending = group[count];
            if (!entry.known) {
                pending.line = entry.path.empty() ? "Skipped" : skipline(logname(entry), "no longer listed");
                continue;
            }
            if (entry.region == tjobregion::place) {
                pending.line.clear();
                continue;
            }
            if (const std::string kept = protectedreason(entry, settings); !kept.empty()) {
                pending.line = skipline(logname(entry), kept);
                continue;
            }
            if (entry.path.empty()) {
                pending.line = "Skipped";
                continue;
            }
            if (sink) {
                sink->setstatusline(0, "File\t" + logname(entry));
                sink->setstatusline(1, "Size\t" + (entry.size >= 0 ? sizetext(entry.size) : std::string("-")));
                sink->updatetask(verb, percent);
            }
            bytes += std::max<int64_t>(entry.size, 0);
            work->clear();
            pending.outcome = prepareentry(entry, settings, work, pending);
            // A cancel ends the entry in hand with its own line, and the run
            // with it; the entry is neither done nor failed.
            if (pending.outcome == toutcome::failed && pending.failure == "Task cancelled") {
                cancelled = true;
                ++count;
                break;
            }
        }
        group.resize(count);
        finishgroup(entries.data() + first, group, settings, work);
        for (size_t k = 0; k < group.size(); ++k) {
            const tpending& p = group[k];
            const tjobentry& entry = entries[first + k];
            if (entry.known && entry.region == tjobregion::place) continue;
            const bool cancelledhere = p.outcome == toutcome::failed && p.failure == "Task cancelled";
            if (p.outcome == toutcome::failed) message = p.failure;
            if (!cancelledhere) {
                switch (p.outcome) {
                    case toutcome::done:
                        ++donecount;
                        // Another name of the same file still shows the plain
                        // bytes; the job cannot reach it, but the user has to
                        // know.
                        if (settings.encrypt && !settings.test && p.loaded.links > 1) {
                            const int64_t others = p.loaded.links - 1;
                            warnings.push_back("Warning: " + logname(entry) + " has " + std::to_string(p.loaded.links) +
                                               " hard links; the plain content stays under the other " +
                                               (others == 1 ? std::string("name") : std::to_string(others) + " names"));
                        }
                        break;
                    case toutcome::skipped: ++skippedcount; break;
                    case toutcome::failed:
                    case toutcome::staged: ++failedcount; break;
                }
            }
            log->addtext(p.line + "\r\n");
            // A warning follows its entry's line, unless the caller shows
            // warnings apart (the command line writes them to standard error).
            if (!warningsapart)
                for (size_t w = shownwarnings; w < warnings.size(); ++w) log->addtext(warnings[w] + "\r\n");
            shownwarnings = warnings.size();
        }
        first += count;
    }
    if (cancelled) log->addtext("Cancelled\r\n");
    log->addtext(summary(settings.encrypt) + "\r\n");

    str8free(work);
    modernderivations = keys->derivations;
    keys.reset();
    settlebackgroundwork(false);
    str8releasespare();
    if (sink) sink->endtask();
    resetreportlines();
    busy = false;
    return true;
}
