#pragma once

// Section index (one class, four files):
//   trepeater.cpp         building the window, the tick, accessors, opening
//                         a path, dropped files
//   repeatercommands.cpp  the command table and the dispatcher, the
//                         "settings" and "power" menus, the queries behind
//                         the links, the status refresh
//   repeatersettings.cpp  reading, writing and checking the program settings
//   repeaterjob.cpp       the batch job in the window

#include "corvane/tbatchjob.h"
#include "corvane/tpasswordmemo.h"
#include "fenncore/controls/base/tcommand.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/windows/tbasicprg2.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class tbasiccontrol;
class tbasicedit;
class tbasichead;
class tbasickel;
class tbasicnav;
class tbasicstatus;
class tbasictitle;
class tbasictoolbar;
class tplatformdriver;
class tstr8;

// The program object of the encrypter. It builds the window (title bar,
// toolbar, password area, navigator and log columns, status line) with one
// password box, navigator and log viewer for each of the seven panels, keeps
// the status line and the links current on its tick, saves changed settings
// and runs every command the links, menus and password boxes report.
class trepeater : public tbasicprg2 {
public:
    static constexpr int32_t minimumframework = 10020420;

    // Builds the window on the host; a non-empty `firstargument` (a file or
    // a folder) is opened in the first panel once the window stands.
    trepeater(int32_t height, int32_t width, tplatformdriver* host, const std::string& firstargument = "");
    ~trepeater() override;

    // The window system's per-tick hook: the status every 250 ms and the
    // settings and navigator check every 500 ms.
    void tick() override;
    // The framework's save-everything asks for the program settings too:
    // whatever changed since the last check is written at once.
    void programsave() override { checksettings(); }

    // ---- The current panel's controls (none when missing) -----------------
    tbasicedit* currentpassbox() const;
    tbasicnav* currentnav() const;
    tbasickel* currentlog() const;
    tbasicedit* passbox(int32_t panel) const;
    tbasicnav* nav(int32_t panel) const;
    tbasickel* log(int32_t panel) const;
    tbasictoolbar* toolbar() const;
    tbasicstatus* statusbar() const;
    tbasichead* titlebar() const;
    tbasictitle* passwordtitle() const { return passtitle; }

    // Opens a path handed over by the command line or a drop: a folder in
    // the current navigator, a file as its folder with the file selected.
    // Answers false, so a drop of several paths takes the first one only.
    bool openfile(const std::string& path);

    // ---- Commands (repeatercommands.cpp) ------------------------------------
    // Runs a command reported by a toolbar or a password box (the sender,
    // the command then comes from it) or given directly: one lookup in the
    // command table. False when it failed; the user was then shown why. A
    // name no command answers does nothing and is no failure. The toolbar's
    // command links do not come here: the bar runs them from the table.
    bool dispatch(tbasiccontrol* sender, const std::string& command);
    // Every command of the program: the toolbar links, the menu rows and
    // the dispatcher take their names, captions, icons and states from it.
    const tcommandtable& commandtable() const { return commands; }
    // Evaluates the commands' states again; the toolbar shows a change at
    // once. Every change of state that moves them calls it (a password
    // typed, a job run, a command run, a selection or folder seen to change).
    void refreshcommands();
    // The root's menu builder for "settings" and "power"; answers the menu's
    // title.
    std::string buildmenu(const std::string& name, tstr8& menu);

    // ---- What the links and the status line show ---------------------------
    bool passwordtooshort() const;
    int32_t selectedcount() const;
    bool canrun() const;
    bool currentisfile() const;
    bool currentisencrypted() const;
    // Key size in bits of the current panel's level ("Variable" from the
    // current password).
    int32_t keybits() const;
    // Total bytes of the selected files, -1 when none; cached until the
    // selection, its folder or the current panel changes.
    int64_t selectionsize();
    void refreshstatus(bool quick);
    void refreshstatusfull() { refreshstatus(false); }

    // ---- Settings (repeatersettings.cpp) -----------------------------------
    void readsettings();
    void writesettings();
    void checksettings();
    bool settingsloaded() const { return loaded; }

    // ---- The job (repeaterjob.cpp) --------------------------------------------
    // Encrypts or decrypts the current navigator's selection with the current
    // panel's password, strength and size limit and puts the log into the
    // panel's log viewer. False (message "Task failed") while a job runs.
    bool runjob(bool encrypt, bool compress, std::string& message);
    // Tests the selected .vrex files with the current password: each is
    // opened in memory and checked, nothing is written ("OK: name").
    bool runtest(std::string& message);
    bool isbusy() const { return busy; }
    // What the status line says the program does: "Ready", or while a job
    // runs the file it is at, "Encrypting 3 of 10".
    std::string activitytext() const;
    // Asks for the password a second time before an encrypt with a password
    // the panel has not used with success; false when the user cancelled.
    // Empty: the password dialog. Tests answer here.
    std::function<bool(std::string& again)> confirmhook;
    const tbatchjob& lastjob() const { return job; }

    // ---- Panel options, for the menus and for tests ----------------------------
    int32_t powerof(int32_t panel) const;
    bool compressof(int32_t panel) const;
    int32_t sizelimitof(int32_t panel) const;
    bool promptsclose() const { return promptclose; }
    bool showsselectall() const { return showselectall; }
    bool showsontop() const { return showontop; }
    bool confirmsnewpasswords() const { return confirmnew; }
    bool includessubfolders() const { return subfolders; }

private:
    // A control the window system may free on its own terms, kept with a
    // guard that tells it from a newcomer in its slot.
    template <typename T>
    struct tkept {
        T* control = nullptr;
        std::optional<tcontrolguard> guard;
        void keep(T* c) {
            control = c;
            guard.reset();
            if (c != nullptr) guard.emplace(*c);
        }
        T* get() const { return control != nullptr && guard && guard->alive() ? control : nullptr; }
    };

    // trepeater.cpp
    void buildwindow();
    void addlinks();
    void addpasswordarea();
    void addcolumns();
    void paintstatusnow();
    void keepminimumsize();
    // repeatercommands.cpp
    void addcommands();
    // The command's menu row with the program's item code.
    void addrow(tstr8& menu, const std::string& name) const;
    // Calls the command refresh when the selection, the folder or the panel
    // moved since the last look (the navigator has no hook for them).
    void watchselection();
    // Shows a message to the user: through the window system's message hook
    // when one is set, else in the platform's error box.
    void tell(const std::string& message);
    // What follows every command the user ran: the status refreshed, then
    // a failure told.
    void finishcommand(bool ok, const std::string& message);
    void powermenu(tstr8& menu);
    void settingsmenu(tstr8& menu);
    void setwindowtitle();
    void addtestitem(tstr8& menu);
    // repeaterjob.cpp
    bool startjob(tjobsettings settings, std::string& message);
    void finishjob(tstr8* log);
    // Whether an encrypt may go ahead: the password is one the panel has
    // used with success, or the user typed it again alike (else `message`
    // says they differ), or confirming is off. False also when the user
    // cancelled the question; `message` is then empty.
    bool passwordconfirmed(std::string& message);

    bool quickstatus = false;
    bool building = false;
    bool loaded = false;
    int64_t sizecache = -1;
    int64_t nextstatus = 0;
    int64_t nextsave = 0;
    std::string sizesig;
    std::string openpath;
    std::string settingssig;
    std::string navsig;
    std::string minimumsig;
    std::string selectionsig;
    std::array<tkept<tbasicnav>, panelcount> navs{};
    std::array<tkept<tbasickel>, panelcount> logs{};
    std::array<tkept<tbasicedit>, panelcount> passboxes{};
    std::array<int32_t, panelcount> power{};
    std::array<bool, panelcount> compress{};
    std::array<int32_t, panelcount> sizelimit{};
    tbasictitle* passtitle = nullptr;
    bool busy = false;
    // The running job's direction and number of entries, for the status line.
    std::string jobverb = "Encrypting";  // what the status line says the running job does
    int32_t jobentries = 0;
    bool promptclose = false;
    bool showselectall = false;
    bool showontop = false;
    bool confirmnew = true;       // ask a new password twice before encrypting
    bool subfolders = false;      // a selected folder stands for the files below it
    tpasswordmemo proven;         // the password each panel last used with success

    // The one batch job core, shared with the command line.
    tbatchjob job;
    tcommandtable commands;
    // Whether the password was too short for a job at the last refresh.
    bool passwordwasshort = true;
    // What the title shows after the product name, so the host caption is
    // only set when it changed.
    std::string shownextra;
};
