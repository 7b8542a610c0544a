#pragma once

#include <string>

// Path text helpers. They work on text only and never touch the disk. Both
// "\" and "/" count as separators wherever a path is read, so texts written
// with drive letters and backslashes are understood; wherever a helper adds a
// separator it adds the platform's own, `pathsep`.

inline constexpr char pathsep = '/';

// True for "\" and "/".
bool isseparator(char c);

// path + separator unless the path already ends with one.
std::string withslash(const std::string& path);

// withslash(path) for an absolute path (a separator first, or ":\" / ":/" at
// the second character); a relative or empty path is returned unchanged.
std::string asfolder(const std::string& path);

// The text up to and including the last separator; empty when there is none.
std::string folderof(const std::string& path);

// The text after the last separator; the whole text when there is none.
std::string nameof(const std::string& path);

// The last part of a path, ignoring one trailing separator: "/a/b/" -> "b".
// "?" when that part is empty.
std::string lastpart(const std::string& path);

// True when the last character is not a separator (also for empty text).
bool noslash(const std::string& path);

// The text after the last "." unless a separator follows it; empty when none.
std::string fileext(const std::string& name);

// fileext cut before a "?" and lower-cased; every type test uses this.
std::string extlower(const std::string& name);

// The name without its extension (the last "." of the last part and what
// follows it).
std::string noext(const std::string& name);

// Makes a text usable as a single file name: control characters and
// " $ * / : ; < > ? \ | @ become "-".
std::string namesafe(const std::string& text);

// Makes a text usable as a path: after an optional leading "\\", every
// separator becomes the platform's, and control characters and
// " $ * ; < > ? | become "-".
std::string pathsafe(const std::string& text);

// True when the path climbs out of its folder ("..\", "../" and their
// percent-encoded forms), holds a ":" at its third character or later, or
// holds any of < > ? | *. Empty text counts as safe; callers refuse empty
// names themselves.
bool unsafepath(const std::string& path);

// unsafepath without the rule on "*", for folder listings.
bool unsafefolder(const std::string& path);

// The program's drive letter, used by portablepath and localpath. A program
// that does not live on a drive letter (every Linux install) has none: 0.
char programdrive();
// Tests pretend the program lives on a drive; 0 restores the default.
void setprogramdrive(char letter);

// Replaces the drive letter of "X:..." by "?" when it is the program's own
// drive, so a portable install finds its files from any drive letter.
std::string portablepath(const std::string& path);

// The reverse of portablepath: "?:..." gets the program's drive letter back.
std::string localpath(const std::string& path);

// True when the name matches one of the ";"-separated masks. Within a mask
// the text before the first "*" starts the name, the text after the last "*"
// ends it, and the text between them occurs somewhere in between, compared
// literally. ASCII case is ignored. An empty name matches nothing.
bool maskmatch(const std::string& name, const std::string& masks);
