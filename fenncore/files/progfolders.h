#pragma once

#include <cstdint>
#include <string>

// The program's own folders and settings file names. Every folder answer
// ends with the path separator. The maker folder and every sub-folder are
// created, with any missing parents, when they are resolved: with
// privatefoldermode, since the settings name the user's folders.

// Modes of what the program makes for itself: its folders, and the files of
// its settings folder (settings, favourites, colour history). Files that
// exist keep working whatever their mode; saving one again gives it these.
inline constexpr int32_t privatefoldermode = 0700;
inline constexpr int32_t privatefilemode = 0600;

// Name of the maker folder inside the program's folder.
inline constexpr const char* makerfoldername = "Tarnwell Works";

// The folder the program's own folders are made in: settingsroot of the
// folder that holds the program file.
std::string rootfolder();
// The folder the maker folder goes in for a program file in `programfolder`:
// that folder itself when this process may write there (a copy run from its
// own folder, the usual way), else the user's configuration folder
// ($XDG_CONFIG_HOME, or ~/.config), so that a copy installed for the whole
// system still keeps its settings. A program under /usr belongs to the
// package manager and never writes beside itself, even when run as root.
// Ends with the path separator.
std::string settingsroot(const std::string& programfolder);
// The folder a program's file lists open at before any is stored: the root
// folder of a portable copy (its files sit beside it), the user's home folder
// for a copy whose settings went to the configuration folder (an installed
// program has nothing of the user's beside it). Ends with the separator.
std::string startfolder();
// The rule behind startfolder, for a program file in `programfolder`, the
// root folder `root` and the home folder `home`.
std::string startfolderfor(const std::string& programfolder, const std::string& root, const std::string& home);
// Tests move the program's folder somewhere harmless, so that the maker
// folder and the settings files are made there; an empty text restores the
// real one.
void setrootoverride(const std::string& folder);
// rootfolder + "Tarnwell Works" + "/".
std::string makerfolder();
// makerfolder + the name in path-safe form + "/"; makerfolder when the name
// is empty.
std::string subfolder(const std::string& name);

// The same answers without creating anything.
std::string makerfolderpath();
std::string subfolderpath(const std::string& name);

// The usual sub-folders of the maker folder.
std::string settingsfolder();
std::string portabletempfolder();
std::string imagesfolder();
std::string schemesfolder();

// Saves a file of the settings folder (savetext) with privatefilemode.
bool savesettingstext(const std::string& name, const std::string& text, std::string& message);

// The program file's name without its folder and its last extension.
std::string programname();
// settingsfolder + "sys-" + programname + "." + ext in lower case; the "."
// and ext are left out when ext is empty.
std::string sysfile(const std::string& ext);
// The same with "prg-".
std::string prgfile(const std::string& ext);
