#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// One line of editable UTF-8 text with a caret and a selection, kept apart
// from any window so that it can be tested on its own. The edit box and the
// password box keep their text here.
//
// Positions (caret, anchor) are byte offsets that always stand on character
// boundaries; lengths and the maximum are counted in characters, as the
// platform's UTF-8 decoding counts them (a stray byte is one character).
//
// The text may be a password, so no byte of it is left behind in memory the
// model lets go of: every change keeps the block when the new text fits and
// zeroes the bytes the old text held past the new end, a text that does not
// fit moves to a larger block and the old block is zeroed before it is
// freed, and the destructor zeroes the block.
class tlinetext {
public:
    tlinetext() = default;
    ~tlinetext();
    tlinetext(const tlinetext&) = delete;
    tlinetext& operator=(const tlinetext&) = delete;

    const std::string& text() const { return content; }
    bool empty() const { return content.empty(); }
    // Characters in the text.
    int32_t length() const;

    // The most characters the text may hold; 0 or less means no limit. A
    // lower maximum cuts the text at once.
    void setmaximum(int32_t characters);
    int32_t maximum() const { return maximumlength; }

    // Replaces the whole text by the first non-empty line of `value`, cut to
    // the maximum. The caret goes to the end and the selection is dropped.
    // True when the text changed.
    bool settext(const std::string& value);
    // Empties the text, zeroing its block.
    void clear();

    // ---- Caret and selection --------------------------------------------
    size_t caret() const { return caretat; }
    size_t anchor() const { return anchorat; }
    bool hasselection() const { return caretat != anchorat; }
    size_t selectionstart() const { return caretat < anchorat ? caretat : anchorat; }
    size_t selectionend() const { return caretat < anchorat ? anchorat : caretat; }
    // Moves the caret to `offset` (snapped back to a character boundary and
    // kept inside the text); with `extend` the anchor stays, else it
    // follows. True when caret or anchor moved.
    bool setcaret(size_t offset, bool extend);
    bool selectall();
    // One character, one word (a run of characters between spaces and
    // tabs), or to the start or end. Without `extend` a selection collapses
    // to its start (leftwards) or its end (rightwards) first.
    bool moveleft(bool extend);
    bool moveright(bool extend);
    bool movewordleft(bool extend);
    bool movewordright(bool extend);
    bool movehome(bool extend);
    bool moveend(bool extend);

    // ---- Editing at the caret -------------------------------------------
    // How many characters fit in place of the selection (INT32_MAX without
    // a maximum), and whether `characters` of them do.
    int32_t room() const;
    bool hasroom(int32_t characters) const;
    // Puts the first line of `value` in place of the selection (or at the
    // caret), cut to the room the maximum leaves; the caret ends after it.
    // True when the text changed.
    bool insert(const std::string& value);
    // Removes the selection; true when there was one.
    bool deleteselection();
    // The selection, else the character before (backspace) or after
    // (deleteforward) the caret.
    bool backspace();
    bool deleteforward();

    // ---- Character positions --------------------------------------------
    // The character index of a byte offset, and the offset of an index.
    int32_t indexof(size_t offset) const;
    size_t offsetat(int32_t index) const;

private:
    bool place(size_t caretoffset, size_t anchoroffset);
    size_t previous(size_t offset) const;
    size_t next(size_t offset) const;
    size_t snap(size_t offset) const;
    int32_t charactersbetween(size_t from, size_t to) const;
    void store(const std::string& next);

    std::string content;
    size_t caretat = 0;
    size_t anchorat = 0;
    int32_t maximumlength = 0;
};

// ---- Helpers for secret text ------------------------------------------------

// Replaces `target` by `next` without leaving the old bytes in memory (see
// tlinetext).
void replacewiped(std::string& target, const std::string& next);
// Zeroes every byte of the string's block and empties it.
void wipetext(std::string& target);

// A scratch copy of secret text, zeroed when it goes out of scope.
struct tscratchtext {
    std::string text;
    tscratchtext() = default;
    // A short text moves by copying, so the source's bytes are zeroed too.
    explicit tscratchtext(std::string value) : text(std::move(value)) { wipetext(value); }
    ~tscratchtext() { wipetext(text); }
    tscratchtext(const tscratchtext&) = delete;
    tscratchtext& operator=(const tscratchtext&) = delete;
};

// ---- Text helpers -------------------------------------------------------------

// The number of characters in a UTF-8 text.
int32_t charactercount(const std::string& text);
// The first `characters` characters of a text (all of it when the count is
// 0 or less).
std::string firstcharacters(const std::string& text, int32_t characters);
// The first line that is not empty; lines end at CR, LF, CR LF or LF CR.
std::string firstline(const std::string& text);
// The UTF-8 bytes of a code point; empty for a surrogate or a value past
// U+10FFFF.
std::string utf8of(uint32_t codepoint);

// Whole-text transforms of the edit box's menu. Case changes touch ASCII
// letters only, so other scripts pass unchanged.
std::string uppercase(const std::string& text);
std::string lowercase(const std::string& text);
// True when the texts differ at most in the case of ASCII letters.
bool sametext(const std::string& a, const std::string& b);
// A letter that follows a letter or digit becomes lower case, any other
// letter upper case ("hELLO wORLD-x2y" gives "Hello World-X2y").
std::string namecase(const std::string& text);
// The text without any byte of `bytes`.
std::string removebytes(const std::string& text, const std::string& bytes);
// The text without control characters (bytes 0..31).
std::string removecontrols(const std::string& text);
