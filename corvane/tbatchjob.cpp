#include "tbatchjob.h"

#include "fenncore/crypt/contentcheck.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/data/textformat.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"


namespace {

const char* const vrexext = "vrex";
const char* const folderpicture = ".wz.tea";

// The name a log line shows: the file name, or the whole path when the path
// ends in a separator.
std::string logname(const std::string& path) {
    const std::string n = nameof(path);
    return n.empty() ? path : n;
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
    bool ok = loadfile(target, work, message);
    if (ok && sealed) ok = openbuffer(work, password, message, expected.len);
    return ok && contentcheck(work) == expected;
}

} // namespace

tbatchjob::toutcome tbatchjob::encryptentry(const tjobentry& entry, const tjobsettings& settings, tstr8* work, std::string& line, std::string& message) {
    const std::string name = logname(entry.path);
    // Encrypting through a symbolic link would seal the bytes it leads to
    // and then delete only the link, leaving the plain file in place while
    // the log says "Encrypted"; links are therefore passed over.
    if (extlower(entry.path) == vrexext || sameignoringcase(nameof(entry.path), folderpicture) ||
        platformislink(entry.path)) {
        line = "Skipped: " + name;
        return toutcome::skipped;
    }
    const std::string target = entry.path + "." + vrexext;
    if (!loadfile(entry.path, work, message)) {
        line = failline(message, name);
        return toutcome::failed;
    }
    // The fingerprint of the plain bytes is kept until the saved target has
    // been opened again and checked against it; a second copy of a large
    // file would cost more in fresh memory than the whole cipher run.
    const tcontentcheck plain = contentcheck(work);
    toutcome outcome = toutcome::failed;
    if (!sealbuffer(work, settings.password, settings.strength, settings.compress, message)) {
        line = failline(message, name);
    } else if (!savefile(target, work, message)) {
        line = failline(message, logname(target));
    } else {
        ++savedcount;
        if (onsaved) onsaved(target);
        if (!verifytarget(target, plain, true, settings.password, work)) {
            message = "Verify failed";
            line = failline(message, name);
        } else if (!filedelete(entry.path)) {
            message = "Delete failed";
            line = failline(message, name);
        } else {
            line = "Encrypted: " + name;
            outcome = toutcome::done;
        }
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
    if (!loadfile(entry.path, work, message)) {
        line = failline(message, name);
        return toutcome::failed;
    }
    if (!openbuffer(work, settings.password, message)) {
        line = failline(message, name);
        return toutcome::failed;
    }
    if (!savefile(target, work, message)) {
        line = failline(message, logname(target));
        return toutcome::failed;
    }
    ++savedcount;
    if (onsaved) onsaved(target);
    const tcontentcheck opened = contentcheck(work);
    if (!verifytarget(target, opened, false, settings.password, work)) {
        message = "Verify failed";
        line = failline(message, name);
        return toutcome::failed;
    }
    if (!filedelete(entry.path)) {
        message = "Delete failed";
        line = failline(message, name);
        return toutcome::failed;
    }
    line = "Decrypted: " + name;
    return toutcome::done;
}

bool tbatchjob::run(const std::vector<tjobentry>& entries, const tjobsettings& settings, tstr8* log, std::string& message) {
    message = "Task failed";
    if (busy || log == nullptr) return false;
    busy = true;
    donecount = skippedcount = failedcount = savedcount = 0;
    cancelled = false;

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
    }

    str8free(work);
    str8releasespare();
    if (sink) sink->endtask();
    resetreportlines();
    busy = false;
    return true;
}
