// Section index (trepeater, continued):
//   the selection as job entries
//   running the job
//   confirming a new password
#include "corvane/strengthlevels.h"
#include "corvane/trepeater.h"

#include "fenncore/controls/dialogs/dialogs.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/data/textformat.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/platform/platformterminal.h"
#include "fenncore/system/taskreport.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>
#include <vector>

// ---- the selection as job entries --------------------------------------------------

namespace {

// The selected entries in list order, as the navigator describes them.
std::vector<tjobentry> selectionentries(const tbasicnav& nav) {
    std::vector<tjobentry> entries;
    const tbasicmenu* list = nav.filelist();
    if (list == nullptr) return entries;
    const std::vector<int32_t> selected = list->selection();
    entries.reserve(selected.size());
    for (const int32_t i : selected) {
        tnavinfo info;
        tjobentry entry;
        if (!nav.iteminfo(i, true, info)) {
            entry.known = false;
        } else {
            entry.path = info.fullname;
            entry.size = info.size;
            entry.region = info.inplaces ? tjobregion::place : info.infiles ? tjobregion::file : tjobregion::folder;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Puts a task sink in place for one job and the previous one back after it.
class tsinkscope {
public:
    explicit tsinkscope(ttasksink* sink) : saved(tasksink()) { settasksink(sink); }
    ~tsinkscope() { settasksink(saved); }
    tsinkscope(const tsinkscope&) = delete;
    tsinkscope& operator=(const tsinkscope&) = delete;

private:
    ttasksink* saved;
};

} // namespace

// ---- running the job -------------------------------------------------------------------

bool trepeater::runjob(bool encrypt, bool compressing, std::string& message) {
    tjobsettings settings;
    settings.encrypt = encrypt;
    settings.compress = encrypt && compressing;
    return startjob(settings, message);
}

bool trepeater::runtest(std::string& message) {
    tjobsettings settings;
    settings.encrypt = false;
    settings.compress = false;
    settings.test = true;
    return startjob(settings, message);
}

bool trepeater::startjob(tjobsettings settings, std::string& message) {
    message = "Task failed";
    if (busy) return false;
    busy = true;
    tstr8* log = str8new();
    bool ran = false;
    try {
        tbasicnav* n = currentnav();
        const tbasicedit* box = currentpassbox();
        const int32_t panel = currentpanel();
        // Exactly the bytes typed: the password is UTF-8 as the box holds it.
        settings.password = box != nullptr ? box->text() : std::string();
        settings.strength = keybytes(keybits());
        settings.modern = clamplevel(power[panel]) == levelmodern;
        settings.maxsize = sizelimitmb(sizelimit[panel]) * megabyte;
        settings.protectedpaths = programpaths();
        settings.recursive = subfolders;
        const std::vector<tjobentry> entries = n != nullptr ? selectionentries(*n) : std::vector<tjobentry>{};
        jobverb = settings.test ? "Testing" : settings.encrypt ? "Encrypting" : "Decrypting";
        jobentries = static_cast<int32_t>(entries.size());
        refreshstatus(true);
        paintstatusnow();
        {
            tsinkscope scope(windowsystem.get());
            ran = job.run(entries, settings, log, message);
        }
        // A password that opened or sealed a file is the one the user
        // means; it is not asked again until it changes.
        if (ran && job.donecount > 0) proven.remember(panel, settings.password);
        platformwipe(settings.password);
        // A listing that lost or gained files is read again.
        if (ran && job.savedcount > 0 && n != nullptr && nav(panel) == n) n->refresh();
    } catch (...) {
        ran = false;
    }
    finishjob(log);
    return ran;
}

std::string trepeater::activitytext() const {
    if (!busy || jobentries <= 0 || !windowsystem) return "Ready";
    // The job gives the status window the share of entries done before the
    // one it works on; that share names the entry.
    const double done = windowsystem->taskpercent() * jobentries / 100.0;
    const int32_t at = std::clamp(static_cast<int32_t>(done + 1e-6) + 1, 1, jobentries);
    return jobverb + " " + thousands(at) + " of " + thousands(jobentries);
}

void trepeater::finishjob(tstr8* log) {
    try {
        if (tbasickel* viewer = currentlog()) viewer->setcontent(log);
    } catch (...) {
    }
    str8free(log);
    sizesig.clear();
    jobentries = 0;
    try {
        refreshstatusfull();
        paintstatusnow();
    } catch (...) {
    }
    busy = false;
}

// ---- confirming a new password ----------------------------------------------------------

bool trepeater::passwordconfirmed(std::string& message) {
    message.clear();
    const tbasicedit* box = currentpassbox();
    if (!confirmnew || box == nullptr) return true;
    const std::string password = box->text();
    if (proven.knows(currentpanel(), password)) return true;
    std::string again;
    bool answered = false;
    if (confirmhook) {
        answered = confirmhook(again);
    } else if (windowsystem) {
        answered = askpassword(*windowsystem, again, "Type the password again to confirm it", "Confirm Password");
    }
    const bool same = again == password;
    platformwipe(again);
    if (!answered) return false;
    if (!same) message = "The passwords do not match";
    return same;
}
