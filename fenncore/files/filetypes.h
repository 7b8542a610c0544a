#pragma once

#include <cstdint>
#include <string>

// Icons and type captions for folders and files. Icon numbers index the
// framework's built-in icon set.

inline constexpr int32_t iconopen = 7;         // "open20": the program's folder
inline constexpr int32_t icondisk = 9;         // "disk20": "/" and fixed drives
inline constexpr int32_t iconsettings = 33;    // "settings20"
inline constexpr int32_t iconmaker = 35;       // "wz20": the maker folder
inline constexpr int32_t iconfolder = 37;      // "folder20"
inline constexpr int32_t icondesktop = 40;     // "desktop20"
inline constexpr int32_t iconprograms = 41;    // "programs20"
inline constexpr int32_t iconcd = 67;          // "cd20"
inline constexpr int32_t iconremovable = 68;   // "removable20"
inline constexpr int32_t iconstartmenu = 70;   // "startmenu20"
inline constexpr int32_t iconschemes = 71;     // "schemes20"
inline constexpr int32_t iconplain = 170;      // "xxx20": any other file
inline constexpr int32_t iconpicture = 171;    // "bmp20"

// The file inside a folder that holds the folder's own picture.
inline constexpr const char* folderpicturename = ".wz.tea";

// Folder pictures are TEA pictures of at most this many pixels a side (the
// icon shows them at 96 at most); larger ones, and files in other formats,
// are passed over, since the header of a TEA tells its size before anything
// is allocated.
inline constexpr int32_t folderpictureside = 1024;

// What folder pictures may still cost: reading and decoding stop once the
// clock (msclock) passes `deadline` or `bytes` (file bytes and decoded pixel
// bytes together) are spent. A picture is loaded whenever the budget is not
// spent before it, so every budget loads at least one.
struct tpicturebudget {
    int64_t deadline = 0;
    int64_t bytes = 0;
    bool spent() const;
};
// A budget of `ms` milliseconds from now and `bytes`.
tpicturebudget picturebudget(int64_t ms, int64_t bytes);

// The icon for a folder (a separator is added when missing). `owner` is the
// control that lists the folder: for an owner above 0, a folder holding a
// folder picture that loads shows that picture, kept in the picture cache
// for the owner (tpicturecache; the icon is its number, 100000 and up);
// otherwise the folder's standard icon. The owner's pictures are dropped
// when it lists again. With a budget that is spent the folder is not looked
// at: the answer is its standard icon negated (iconshown gives it back), to
// be settled later.
int32_t foldericon(int32_t owner, const std::string& folder, tpicturebudget* budget = nullptr);

// The icon to draw for an icon number that may stand for a folder picture
// not looked at yet.
inline int32_t iconshown(int32_t icon) { return icon < 0 ? -icon : icon; }

// Forgets the cached program and special folders and the drives, so the
// next icon looks them up again. Called before every folder listing.
void refreshfoldericons();

// The icon for a file, by its lower-case extension.
int32_t fileicon(const std::string& name);

// A file-type row by key (lower-cased; several extensions may be joined by
// "+"): caption = description + " (" + extensions joined by ";" + ")", and
// filter = each extension as "*.ext" ("*" as itself) joined by ";". False,
// with all three outputs empty, for an unknown key.
bool filetype(const std::string& key, std::string& caption, std::string& keyout, std::string& filter);
