#include "progfolders.h"

#include "fenncore/files/fileaccess.h"
#include "fenncore/files/paths.h"
#include "fenncore/platform/platformshell.h"

namespace {

std::string rootoverride;

std::string lowered(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string settingsname(const char* prefix, const std::string& ext) {
    std::string name = settingsfolder() + prefix + programname();
    if (!ext.empty()) name += "." + lowered(ext);
    return name;
}

}  // namespace

std::string rootfolder() {
    if (!rootoverride.empty()) return rootoverride;
    std::string folder = folderof(platformprogramfile());
    // Without a program path the current folder is the only sensible place;
    // "./" keeps every derived name relative to it.
    if (folder.empty()) return std::string(".") + pathsep;
    return folder;
}

void setrootoverride(const std::string& folder) { rootoverride = folder.empty() ? std::string() : withslash(folder); }

std::string makerfolderpath() { return rootfolder() + makerfoldername + pathsep; }

std::string subfolderpath(const std::string& name) {
    if (name.empty()) return makerfolderpath();
    return withslash(makerfolderpath() + pathsafe(name));
}

std::string makerfolder() {
    std::string folder = makerfolderpath();
    makefolder(folder);
    return folder;
}

std::string subfolder(const std::string& name) {
    std::string folder = subfolderpath(name);
    makefolder(folder);
    return folder;
}

std::string settingsfolder() { return subfolder("settings"); }
std::string portabletempfolder() { return subfolder("temp"); }
std::string imagesfolder() { return subfolder("images"); }
std::string schemesfolder() { return subfolder("schemes"); }

std::string programname() {
    return noext(nameof(platformprogramfile()));
}

std::string sysfile(const std::string& ext) { return settingsname("sys-", ext); }

std::string prgfile(const std::string& ext) { return settingsname("prg-", ext); }
