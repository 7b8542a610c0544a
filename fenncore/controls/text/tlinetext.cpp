// Section index:
//   helpers for secret text
//   text helpers and transforms
//   tlinetext: text, caret and selection, editing
#include "fenncore/controls/text/tlinetext.h"

#include "fenncore/platform/platformsecrecy.h"
#include "fenncore/platform/platformutf8.h"

#include <algorithm>
#include <climits>

// ---- helpers for secret text ----------------------------------------------------

void wipetext(std::string& target) {
    // Resizing to the capacity first lets the wipe reach the whole block, including bytes left
    // behind by earlier, longer text past the present size; clear then empties the string but
    // keeps the block.
    target.resize(target.capacity());
    platformwipebytes(target.data(), target.size());
    target.clear();
}

// Assigning a string to itself would wipe the very bytes about to be copied, so that case returns
// with nothing changed.
void replacewiped(std::string& target, const std::string& next) {
    if (&target == &next) return;
    if (next.size() <= target.capacity()) {
        // The block is kept, so only the bytes past the new end can outlive
        // the change; they are zeroed before the new text goes in.
        if (target.size() > next.size()) platformwipebytes(target.data() + next.size(), target.size() - next.size());
        target.assign(next);
        return;
    }
    // The new text does not fit the old block, so a fresh block is filled first and the old one is
    // wiped before the swap. A plain assign would free the old block unwiped. Example: capacity 15
    // and 20 new bytes reserve max(20, 30) = 30.
    std::string grown;
    grown.reserve(std::max(next.size(), 2 * target.capacity()));
    grown.assign(next);
    wipetext(target);
    target.swap(grown);
}

// ---- text helpers and transforms --------------------------------------------------

int32_t charactercount(const std::string& text) {
    // Counts characters, not bytes: each step of platformutf8next adds one, so "hé" (3 bytes)
    // gives 2.
    int32_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) platformutf8next(text, pos);
    return count;
}

std::string firstcharacters(const std::string& text, int32_t characters) {
    // Zero or less means no limit and returns the whole text; tlinetext relies on this when
    // maximumlength is unset. Otherwise the cut falls on a character boundary, so "héllo" with 2
    // gives "hé", which is 3 bytes.
    if (characters <= 0) return text;
    size_t pos = 0;
    for (int32_t i = 0; i < characters && pos < text.size(); ++i) platformutf8next(text, pos);
    return text.substr(0, pos);
}

std::string firstline(const std::string& text) {
    // Empty lines are skipped, so CR LF and LF CR need no pairing: the empty
    // piece between their two bytes is never the first non-empty line.
    const size_t start = text.find_first_not_of("\r\n");
    // Empty text, or text made only of line breaks, gives an empty line.
    if (start == std::string::npos) return {};
    const size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Encodes one code point as UTF-8 in one to four bytes. Example: 0xE9 gives 0xC0|(0xE9>>6) = 0xC3,
// then 0x80|(0xE9&0x3F) = 0xA9. Surrogates and values above 0x10FFFF give an empty string.
std::string utf8of(uint32_t codepoint) {
    std::string out;
    if (codepoint < 0x80) {
        out += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        out += static_cast<char>(0xC0 | (codepoint >> 6));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        if (codepoint >= 0xD800 && codepoint <= 0xDFFF) return out;
        out += static_cast<char>(0xE0 | (codepoint >> 12));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (codepoint >> 18));
        out += static_cast<char>(0x80 | ((codepoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codepoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    return out;
}

namespace {

bool isletter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isdigit(char c) { return c >= '0' && c <= '9'; }
char toupper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char tolower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isspace(char c) { return c == ' ' || c == '\t'; }

} // namespace

std::string uppercase(const std::string& text) {
    std::string out(text);
    for (char& c : out) c = toupper(c);
    return out;
}

std::string lowercase(const std::string& text) {
    std::string out(text);
    for (char& c : out) c = tolower(c);
    return out;
}

// The lengths must match before the ASCII-only, case-blind byte comparison.
bool sametext(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return tolower(x) == tolower(y); });
}

// A letter becomes lowercase after a letter or digit and uppercase otherwise, judged on the
// original previous byte. Example: "mcDONALD o'neil 3RD" gives "Mcdonald O'Neil 3rd". A UTF-8 byte
// counts as no letter, so the letter after it is raised.
std::string namecase(const std::string& text) {
    std::string out(text);
    char before = ' ';
    for (char& c : out) {
        const char original = c;
        if (isletter(c)) c = isletter(before) || isdigit(before) ? tolower(c) : toupper(c);
        before = original;
    }
    return out;
}

// Works byte by byte: every byte that appears anywhere in bytes is dropped.
std::string removebytes(const std::string& text, const std::string& bytes) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (bytes.find(c) == std::string::npos) out += c;
    }
    return out;
}

std::string removecontrols(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // The unsigned cast keeps UTF-8 bytes (0x80 and up) and DEL; only bytes 0 to 31, which
        // include tab, CR and LF, are dropped.
        if (static_cast<unsigned char>(c) >= 32) out += c;
    }
    return out;
}

// ---- tlinetext: text, caret and selection, editing --------------------------------

tlinetext::~tlinetext() { wipetext(content); }

// Length is in characters, while caretat and anchorat are byte offsets into content.
int32_t tlinetext::length() const { return charactercount(content); }

// Every change of content goes through replacewiped, so replaced text is not left in freed or
// unused memory.
void tlinetext::store(const std::string& next) { replacewiped(content, next); }

void tlinetext::setmaximum(int32_t characters) {
    maximumlength = characters;
    // Zero or less sets no limit and leaves the text as it is. Otherwise text that is too long is
    // cut, and the caret and anchor are clamped to the new byte size.
    if (characters <= 0 || length() <= characters) return;
    const tscratchtext cut(firstcharacters(content, characters));
    store(cut.text);
    caretat = std::min(caretat, content.size());
    anchorat = std::min(anchorat, content.size());
}

// Keeps only the first non-empty line, cut to the maximum: "\r\nab\ncd" becomes "ab". It returns
// false when that equals the present text; otherwise the caret sits at the end with nothing
// selected.
bool tlinetext::settext(const std::string& value) {
    const tscratchtext line(firstline(value));
    const tscratchtext cut(firstcharacters(line.text, maximumlength));
    if (cut.text == content) return false;
    store(cut.text);
    caretat = anchorat = content.size();
    return true;
}

void tlinetext::clear() {
    wipetext(content);
    caretat = anchorat = 0;
}

// Steps from offset to the start of the next character; at or past the end it returns the size.
size_t tlinetext::next(size_t offset) const {
    if (offset >= content.size()) return content.size();
    platformutf8next(content, offset);
    return offset;
}

// Gives the last character boundary at or before offset by scanning from the start. In "aéb" (é at
// bytes 1 and 2), snap(2) gives 1.
size_t tlinetext::snap(size_t offset) const {
    if (offset >= content.size()) return content.size();
    size_t pos = 0;
    for (size_t at = 0; at < content.size();) {
        platformutf8next(content, at);
        if (at > offset) break;
        pos = at;
    }
    return pos;
}

// Gives the last boundary strictly before offset, scanning from the start, so each call costs the
// length of the text. In "aéb", previous(3) gives 1.
size_t tlinetext::previous(size_t offset) const {
    if (offset == 0) return 0;
    size_t pos = 0;
    for (size_t at = 0; at < content.size();) {
        platformutf8next(content, at);
        if (at >= offset) break;
        pos = at;
    }
    return pos;
}

// Returns whether the caret or anchor moved, so callers can tell when something changed.
bool tlinetext::place(size_t caretoffset, size_t anchoroffset) {
    if (caretoffset == caretat && anchoroffset == anchorat) return false;
    caretat = caretoffset;
    anchorat = anchoroffset;
    return true;
}

bool tlinetext::setcaret(size_t offset, bool extend) {
    const size_t at = snap(offset);
    return place(at, extend ? anchorat : at);
}

bool tlinetext::selectall() { return place(content.size(), 0); }

bool tlinetext::moveleft(bool extend) {
    // With a selection and no extend, the caret goes to the selection's start without stepping a
    // character further.
    if (!extend && hasselection()) return place(selectionstart(), selectionstart());
    const size_t at = previous(caretat);
    return place(at, extend ? anchorat : at);
}

bool tlinetext::moveright(bool extend) {
    if (!extend && hasselection()) return place(selectionend(), selectionend());
    const size_t at = next(caretat);
    return place(at, extend ? anchorat : at);
}

// Skips the spaces left of the caret, then the word before them, landing on the word's first byte:
// "ab  cd|" moves to just before "c". Spaces are single bytes, so checking one byte is enough.
bool tlinetext::movewordleft(bool extend) {
    size_t at = caretat;
    while (at > 0 && isspace(content[at - 1])) at = previous(at);
    while (at > 0 && !isspace(content[at - 1])) at = previous(at);
    return place(at, extend ? anchorat : at);
}

// Skips the rest of the present word and then the spaces after it, landing on the next word's
// start.
bool tlinetext::movewordright(bool extend) {
    size_t at = caretat;
    while (at < content.size() && !isspace(content[at])) at = next(at);
    while (at < content.size() && isspace(content[at])) at = next(at);
    return place(at, extend ? anchorat : at);
}

bool tlinetext::movehome(bool extend) { return place(0, extend ? anchorat : 0); }

bool tlinetext::moveend(bool extend) { return place(content.size(), extend ? anchorat : content.size()); }

// Counts the characters from the boundary at from up to to, stopping at the end of the text.
int32_t tlinetext::charactersbetween(size_t from, size_t to) const {
    int32_t count = 0;
    for (size_t at = from; at < to && at < content.size(); ++count) platformutf8next(content, at);
    return count;
}

int32_t tlinetext::room() const {
    if (maximumlength <= 0) return INT32_MAX;
    // The selection counts as free because insert replaces it. Example: limit 10, length 8, 3
    // selected gives 10 - 5 = 5.
    const int32_t kept = length() - charactersbetween(selectionstart(), selectionend());
    return std::max(maximumlength - kept, 0);
}

bool tlinetext::hasroom(int32_t characters) const { return characters <= room(); }

bool tlinetext::insert(const std::string& value) {
    const int32_t free = room();
    if (free == 0) return false;
    const tscratchtext line(firstline(value));
    // Without a limit, free is INT32_MAX, so passing 0 keeps the whole line uncut.
    const tscratchtext cut(firstcharacters(line.text, maximumlength > 0 ? free : 0));
    if (cut.text.empty()) return false;
    const size_t start = selectionstart();
    tscratchtext next;
    // The result is the bytes before the selection, then the new text, then the bytes after it;
    // the caret lands just after the inserted text.
    next.text.reserve(content.size() - (selectionend() - start) + cut.text.size());
    next.text.append(content, 0, start);
    next.text.append(cut.text);
    next.text.append(content, selectionend(), std::string::npos);
    store(next.text);
    caretat = anchorat = start + cut.text.size();
    return true;
}

bool tlinetext::deleteselection() {
    if (!hasselection()) return false;
    const size_t start = selectionstart();
    tscratchtext next;
    next.text.reserve(content.size());
    next.text.append(content, 0, start);
    next.text.append(content, selectionend(), std::string::npos);
    store(next.text);
    caretat = anchorat = start;
    return true;
}

bool tlinetext::backspace() {
    if (hasselection()) return deleteselection();
    if (caretat == 0) return false;
    // Backspace selects the one character before the caret and then reuses deleteselection.
    anchorat = previous(caretat);
    return deleteselection();
}

bool tlinetext::deleteforward() {
    if (hasselection()) return deleteselection();
    if (caretat >= content.size()) return false;
    anchorat = next(caretat);
    return deleteselection();
}

int32_t tlinetext::indexof(size_t offset) const { return charactersbetween(0, offset); }

// This is the inverse of indexof. A negative index gives 0, and an index past the end gives the
// byte size.
size_t tlinetext::offsetat(int32_t index) const {
    size_t at = 0;
    for (int32_t i = 0; i < index && at < content.size(); ++i) platformutf8next(content, at);
    return at;
}
