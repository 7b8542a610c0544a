#pragma once

#include <cstdint>
#include <string>

// done / total as a percentage clamped to 0..100 with exactly two decimals,
// cut off rather than rounded, and "%": "45.67%".
std::string percenttext(double done, double total);

// A byte count for people: below 1,000 the count itself ("999 B"), otherwise
// units of 1,000, 1,000,000 or 1,000,000,000, first rounded to 4 decimals and
// then shown with two decimals cut off ("1.10 KB", "45.60 MB"). Thousands are
// separated by ",".
std::string sizetext(int64_t bytes);

// A whole number with "," between each group of three digits.
std::string thousands(int64_t v);

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no
// truncated or overlong sequences, no surrogates, nothing past U+10FFFF.
bool validutf8(const std::string& text);

// A name (of a file, a folder) as one unambiguous line for a log or a
// window title. Printable text stays as it is; everything that could hide,
// reorder or break the line, or that could be told apart from other text
// only by its bytes, becomes an escape that cannot be mistaken for the name
// itself:
//   a backslash                 "\\"
//   LF, CR, tab                 "\n", "\r", "\t"
//   other C0 controls, DEL      "\x1b"-style
//   a byte that is not UTF-8    "\xff"-style
//   C1 controls, the bidirectional controls (U+200E, U+200F, U+202A..U+202E,
//   U+2066..U+2069) and the line and paragraph separators (U+2028, U+2029)
//                               "\u202e"-style
// So a real newline and the two characters "\n" differ ("\n" and "\\n"),
// and a right-to-left override cannot turn "txt.exe" round.
std::string escapedname(const std::string& text);
