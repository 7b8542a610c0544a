#pragma once

#include <cstdint>
#include <string>

// Decoding of UTF-8 texts for the text and input services.
//
// A byte that does not begin a well-formed sequence (a stray continuation
// byte, a truncated or overlong sequence, a surrogate, anything above
// U+10FFFF) is taken as a Windows-1252 character on its own (Latin-1 with
// printable characters in 0x80..0x9F) and decoding goes on with the next
// byte. File names written by older systems in those code pages then still
// read as the accented letters they were meant to be, and two names that
// differ only in such bytes stay distinguishable on screen, which a
// replacement character would hide.

// The code point at `pos`, advancing `pos` past it. `pos` must be below the
// length of the text.
uint32_t platformutf8next(const std::string& text, size_t& pos);
