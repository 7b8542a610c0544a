/*
 * Decides where the program keeps its own files. The root is chosen once per run: the program's
 * folder when it is writable and not under /usr, otherwise XDG_CONFIG_HOME or ~/.config. A maker
 * folder lies under the root, with named subfolders created with private modes whenever their path
 * is asked for, and settings file names are built from a prefix and the program's name. An
 * override set with setrootoverride takes the root's place for every later call, even after the
 * root was computed.
 */
#include "progfolders.h"

#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/platform/platformfiles.h"
#include "fenncore/platform/platformfolders.h"
#include "fenncore/platform/platformshell.h"

namespace {

// Empty means no override; a set value always ends with a separator.
std::string rootoverride;

std::string lowered(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Example: program "fenn", prefix "sys-", ext "INI" gives settingsfolder() + "sys-fenn.ini";
// asking creates the settings folder too.
std::string settingsname(const char* prefix, const std::string& ext) {
    std::string name = settingsfolder() + prefix + programname();
    if (!ext.empty()) name += "." + lowered(ext);
    return name;
}

// /usr holds installed, read-only files (and /bin and /sbin lead there on
// current systems, which /proc/self/exe resolves).
bool underusr(const std::string& folder) { return folder == "/usr" || folder.rfind("/usr/", 0) == 0; }

}  // namespace

// Example: "/usr/bin" is under /usr, so the answer is the config folder; a writable "/opt/x"
// answers "/opt/x/". Without a usable config value or a home folder the program's folder is kept.
std::string settingsroot(const std::string& programfolder) {
    if (programfolder.empty()) return programfolder;
    if (!underusr(programfolder) && platformfolderwritable(programfolder)) return withslash(programfolder);
    std::string config = platformenv("XDG_CONFIG_HOME");
    // XDG says a relative value is to be ignored.
    if (config.empty() || config[0] != '/') {
        const std::string home = platformhomefolder();
        if (home.empty()) return withslash(programfolder);
        config = withslash(home) + ".config";
    }
    return withslash(config);
}

std::string rootfolder() {
    if (!rootoverride.empty()) return rootoverride;
    // Decided once: the program's folder does not move, and a folder that
    // changed mid-run would scatter the settings over two places.
    static const std::string root = [] {
        const std::string folder = folderof(platformprogramfile());
        // Without a program path the current folder is the only sensible
        // place; "./" keeps every derived name relative to it.
        if (folder.empty()) return std::string(".") + pathsep;
        return settingsroot(folder);
    }();
    return root;
}

// The start is the root when there is no program folder, when the root is the program's own
// folder, or when there is no home; otherwise home. So a writable "/opt/x" starts at "/opt/x/" and
// an install under /usr starts at home.
std::string startfolderfor(const std::string& programfolder, const std::string& root, const std::string& home) {
    if (programfolder.empty() || withslash(programfolder) == root || home.empty()) return root;
    return withslash(home);
}

std::string startfolder() {
    if (!rootoverride.empty()) return rootfolder();
    return startfolderfor(folderof(platformprogramfile()), rootfolder(), platformhomefolder());
}

// An empty folder clears the override.
void setrootoverride(const std::string& folder) { rootoverride = folder.empty() ? std::string() : withslash(folder); }

std::string makerfolderpath() { return rootfolder() + makerfoldername + pathsep; }

// The name goes through pathsafe, so separators in it give nested subfolders; an empty name is the
// maker folder itself.
std::string subfolderpath(const std::string& name) {
    if (name.empty()) return makerfolderpath();
    return withslash(makerfolderpath() + pathsafe(name));
}

std::string makerfolder() {
    std::string folder = makerfolderpath();
    // The path is returned whatever makefolder answers.
    makefolder(folder, privatefoldermode);
    return folder;
}

std::string subfolder(const std::string& name) {
    std::string folder = subfolderpath(name);
    makefolder(folder, privatefoldermode);
    return folder;
}

std::string settingsfolder() { return subfolder("settings"); }
std::string portabletempfolder() { return subfolder("temp"); }
std::string imagesfolder() { return subfolder("images"); }
std::string schemesfolder() { return subfolder("schemes"); }

bool savesettingstext(const std::string& name, const std::string& text, std::string& message) {
    tfileoptions options;
    options.mode = privatefilemode;
    return savetext(name, text, message, options);
}

// The program file's name without its last extension.
std::string programname() {
    return noext(nameof(platformprogramfile()));
}

std::string sysfile(const std::string& ext) { return settingsname("sys-", ext); }

std::string prgfile(const std::string& ext) { return settingsname("prg-", ext); }
