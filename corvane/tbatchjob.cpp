#include "tbatchjob.h"

#include "fenncore/crypt/contentcheck.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/crypt/ttbt.h"
#include "fenncore/data/textformat.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"
#include "fenncore/platform/platformshell.h"

#include <filesystem>

namespace {

const char* const vrexext = "vrex";
const char* const folderpicture = ".wz.tea";

// The last step of a path. Only the system's separator divides it: a "\" is
// an ordinary character in a name here.
std::string filepart(const std::string& path) {
    const size_t at = path.rfind(pathsep);
    return at == std::string::npos ? path : path.substr(at + 1);
}

// The name a log line shows: the file name, or the whole path when the path
// ends in a separator. A name may hold any byte but "/" and NUL, so control
// characters are shown as escapes ("\n", "\x1b"): one entry stays one line,
// and a name cannot move the cursor of a terminal that shows the log.
std::string logname(const std::string& path) {
    const std::string n = filepart(path);
    static const char hex[] = "0123456789abcdef";
    std::string shown;
    for (const char c : n.empty() ? path : n) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 32 && u != 127) {
            shown += c;
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else {
            shown += "\\x";
            shown += hex[u >> 4];
            shown += hex[u & 15];
        }
    }
    return shown;
}

// A failure line: the failure text ("Error" when there is none), ": " and
// the name.
std::string failline(const std::string& failure, const std::string& name) {
    return (failure.empty() ? std::string("Error") : failure) + ": " + name;
}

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
// and when it is opened again.
tfileoptions keepingstamp(const tfilestamp& source) {
    tfileoptions options = foundname();
    options.mode = source.mode;
    options.mtimens = source.mtimens;
    return options;
}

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
bool verifytarget(const std::string& target, const tcontentcheck& expected, bool sealed, const std::string& password, tstr8* work) {
    tquietreports quiet;
    std::string message;
    tfilestamp stamp;
    bool ok = loadfile(target, work, message, foundname(), stamp);
    if (ok && sealed) ok = openbuffer(work, password, message, expected.len);
    return ok && contentcheck(work) == expected;
}

// Reads just the head of a file named as encrypted and checks it, so that a
// large file that is not one is refused before it is loaded whole.
bool headerfits(const std::string& path, tstr8* work, std::string& message) {
    int64_t from = 0;
    int64_t size = 0;
    const bool ok = loadrange(path, work, message, ttbt::headerbytes, from, size, foundname()) &&
                    ttbt::checkheader(work->memory, work->len, size, message);
    work->clear();
    return ok;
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

} // namespace

std::vector<tprotectedpath> programpaths() {
    std::vector<tprotectedpath> paths;
    const std::string program = platformprogramfile();
    if (!program.empty()) paths.push_back({program, "the program itself"});
    paths.push_back({makerfolderpath(), "a settings file of this program"});
    return paths;
}

tbatchjob::toutcome tbatchjob::finishentry(const tjobentry& entry, const tfilestamp& loaded, const std::string& target,
                                           const tcontentcheck& expected, bool sealed, const tjobsettings& settings,
                                           tstr8* work, std::string& line, std::string& message) {
    const std::string name = logname(entry.path);
    ++savedcount;
    if (onsaved) onsaved(target);
    tfilestamp now;
    if (!verifytarget(target, expected, sealed, settings.password, work)) {
        message = "Verify failed";
    } else if (!platformstampname(entry.path, now) || !now.unchanged(loaded)) {
        // Something wrote to the source while it was being worked on; what it
        // wrote is not in the target, so the source has to stay.
        message = "File changed";
    } else if (!filedelete(entry.path, foundname())) {
        message = "Delete failed";
    } else {
        line = (settings.encrypt ? "Encrypted: " : "Decrypted: ") + name;
        return toutcome::done;
    }
    line = failline(message, name);
    return toutcome::failed;
}

tbatchjob::toutcome tbatchjob::encryptentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work, std::string& line, std::string& message) {
    const std::string name = logname(entry.path);
    // Encrypting through a symbolic link would seal the bytes it leads to
    // and then delete only the link, leaving the plain file in place while
    // the log says "Encrypted"; links are therefore passed over.
    if (extlower(entry.path) == vrexext || sameignoringcase(filepart(entry.path), folderpicture) ||
        platformislink(entry.path)) {
        line = "Skipped: " + name;
        return toutcome::skipped;
    }
    const std::string target = entry.path + "." + vrexext;
    tfilestamp loaded;
    if (!loadfile(entry.path, work, message, foundname(), loaded)) {
        line = failline(message, name);
        return toutcome::failed;
    }
    // The fingerprint of the plain bytes is kept until the saved target has
    // been opened again and checked against it; a second copy of a large
    // file would cost more in fresh memory than the whole cipher run.
    const tcontentcheck plain = contentcheck(work);
    if (!sealbuffer(work, settings.password, settings.strength, settings.compress, message)) {
        line = failline(message, name);
        return toutcome::failed;
    }
    if (!savefile(target, work, message, keepingstamp(loaded))) {
        line = failline(message, logname(target));
        return toutcome::failed;
    }
    const toutcome outcome = finishentry(entry, loaded, target, plain, true, settings, work, line, message);
    // Another name of the same file still shows the plain bytes; the job
    // cannot reach it, but the user has to know.
    if (outcome == toutcome::done && loaded.links > 1) {
        const int64_t others = loaded.links - 1;
        warnings.push_back("Warning: " + name + " has " + std::to_string(loaded.links) +
                           " hard links; the plain content stays under the other " +
                           (others == 1 ? std::string("name") : std::to_string(others) + " names"));
    }
    return outcome;
}

tbatchjob::toutcome tbatchjob::decryptentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work, std::string& line, std::string& message) {
    const std::string name = logname(entry.path);
    if (extlower(entry.path) != vrexext) {
        line = "Skipped: " + name;
        return toutcome::skipped;
    }
    const std::string target = noext(entry.path);
    tfilestamp loaded;
    if (!headerfits(entry.path, work, message) || !loadfile(entry.path, work, message, foundname(), loaded) ||
        !openbuffer(work, settings.password, message)) {
        line = failline(message, name);
        return toutcome::failed;
    }
    if (!savefile(target, work, message, keepingstamp(loaded))) {
        line = failline(message, logname(target));
        return toutcome::failed;
    }
    const tcontentcheck opened = contentcheck(work);
    return finishentry(entry, loaded, target, opened, false, settings, work, line, message);
}

bool tbatchjob::run(const std::vector<tjobentry>& entries, const tjobsettings& settings, tstr8* log, std::string& message) {
    message = "Task failed";
    if (busy || log == nullptr) return false;
    busy = true;
    donecount = skippedcount = failedcount = savedcount = 0;
    cancelled = false;
    warnings.clear();

    ttasksink* sink = tasksink();
    if (sink) sink->begintask(3);
    resetreportlines();
    reportlines().loader = 2;
    reportlines().saver = 2;
    reportlines().cipher = 2;
    if (sink) sink->setlinestyle(1);

    tstr8* work = str8new();
    const std::string verb = settings.encrypt ? "Encrypting" : "Decrypting";
    log->addtext(std::string("---< ") + (settings.encrypt ? "Encryption" : "Decryption") + " Log >---\r\n");
    int64_t nexttime = msclock();
    reportline(nexttime, 2, "State\t-");

    const size_t total = entries.size();
    size_t shownwarnings = 0;
    for (size_t i = 0; i < total; ++i) {
        const double percent = static_cast<double>(i) * 100.0 / static_cast<double>(total);
        if (sink) sink->updatetask(verb, percent);
        if (sink && sink->taskcancelled()) {
            log->addtext("Cancelled\r\n");
            cancelled = true;
            break;
        }
        work->clear();
        const tjobentry& entry = entries[i];
        if (const std::string kept = protectedreason(entry, settings); !kept.empty()) {
            ++skippedcount;
            log->addtext("Skipped: " + logname(entry.path) + " (" + kept + ")\r\n");
            continue;
        }
        std::string line;
        toutcome outcome = toutcome::skipped;
        if (!entry.known) {
            line = entry.path.empty() ? "Skipped" : "Skipped: " + logname(entry.path);
        } else if (entry.region == tjobregion::place) {
            continue;
        } else if (entry.path.empty() || entry.region != tjobregion::file) {
            line = entry.path.empty() ? "Skipped" : "Skipped: " + logname(entry.path);
        } else {
            if (sink) {
                sink->setstatusline(0, "File\t" + logname(entry.path));
                sink->setstatusline(1, "Size\t" + (entry.size >= 0 ? sizetext(entry.size) : std::string("-")));
                sink->updatetask(verb, percent);
            }
            const bool toolarge = settings.maxsize >= 0 && entry.size > settings.maxsize &&
                                  !(!settings.encrypt && extlower(entry.path) == vrexext);
            if (toolarge) {
                line = "Skipped: " + logname(entry.path);
            } else {
                std::string failure;
                outcome = settings.encrypt ? encryptentry(entry, settings, work, line, failure)
                                           : decryptentry(entry, settings, work, line, failure);
                if (outcome == toutcome::failed) message = failure;
            }
        }
        switch (outcome) {
            case toutcome::done: ++donecount; break;
            case toutcome::skipped: ++skippedcount; break;
            case toutcome::failed: ++failedcount; break;
        }
        log->addtext(line + "\r\n");
        // A warning follows its entry's line, unless the caller shows
        // warnings apart (the command line writes them to standard error).
        if (!warningsapart)
            for (size_t w = shownwarnings; w < warnings.size(); ++w) log->addtext(warnings[w] + "\r\n");
        shownwarnings = warnings.size();
    }

    str8free(work);
    settlebackgroundwork(false);
    str8releasespare();
    if (sink) sink->endtask();
    resetreportlines();
    busy = false;
    return true;
}
