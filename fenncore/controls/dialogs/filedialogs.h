#pragma once

#include <cstdint>
#include <string>

class tbasicsystem;

// The file dialogs: a navigator filling a dialog window, in one of five
// modes. "open" (also any mode not known), "save", "folder", "nav" and
// "fav". An empty title or settings prefix takes the mode's own; the filter
// list holds file-type keys each ended by ";" (several extensions joined
// with "+", "*" for all files). On OK `path` is the chosen file or folder;
// `filterindex` is the navigator's format afterwards in every case.
bool browse(tbasicsystem& sys, std::string& path, int32_t& filterindex, bool preview, const std::string& title,
            const std::string& prefix, const std::string& mode, const std::string& startfolder,
            const std::string& filters);

// The wrappers. An empty start folder takes the images folder (for the
// cursor dialog the "cursors" folder).
bool openimage(tbasicsystem& sys, std::string& path, const std::string& startfolder = "");
bool saveimage(tbasicsystem& sys, std::string& path, const std::string& suffix = "",
               const std::string& startfolder = "");
bool opencursor(tbasicsystem& sys, std::string& path, bool allowimages = false, const std::string& startfolder = "");
// "Save" or "Save " + what is saved, with the caller's filter list.
bool saveas(tbasicsystem& sys, std::string& path, const std::string& what, const std::string& filters,
            const std::string& startfolder = "");
bool choosefavourite(tbasicsystem& sys, std::string& path);

// The settings of a mode's navigator and the caption of its dialog.
std::string browsemode(const std::string& mode);
