#pragma once

#include <string>

// The program's own folders and settings file names. Every folder answer
// ends with the path separator. The maker folder and every sub-folder are
// created, with any missing parents, when they are resolved.

// Name of the maker folder inside the program's folder.
inline constexpr const char* makerfoldername = "Tarnwell Works";

// The folder that holds the program file.
std::string rootfolder();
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

// The program file's name without its folder and its last extension.
std::string programname();
// settingsfolder + "sys-" + programname + "." + ext in lower case; the "."
// and ext are left out when ext is empty.
std::string sysfile(const std::string& ext);
// The same with "prg-".
std::string prgfile(const std::string& ext);
