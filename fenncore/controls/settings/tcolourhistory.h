#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The colours the user chose lately, newest first, at most 100 and each
// once, kept in "colhis.txt" in the settings folder: one colour per line as
// red, green and blue in decimal separated by commas, lines ended by CR LF.
// The file is written with every number padded to three digits and read
// with or without the padding. Colours are 0x00BBGGRR.
class tcolourhistory {
public:
    static constexpr int32_t maxcolours = 100;

    // settingsfolder + "colhis.txt".
    static std::string filename();

    // Enters a colour unless it is already there or the list is full;
    // true when it was entered.
    bool enter(uint32_t colour);
    void clear() { colours.clear(); }
    int32_t count() const { return static_cast<int32_t>(colours.size()); }
    uint32_t colour(int32_t index) const;
    const std::vector<uint32_t>& list() const { return colours; }

    // Reads the colours of a history text after those already entered: a
    // line with at least one comma gives red, green and blue (each clamped
    // to 0..255, missing ones 0, numbers after the third ignored); a line
    // without a comma gives nothing. Reading stops at 100 colours.
    void readtext(const std::string& text);
    // The history as the file holds it.
    std::string text() const;
    // A missing or unreadable file reads as an empty history.
    void load(const std::string& file);
    bool save(const std::string& file, std::string& message) const;

    // The label a picking list shows: "010r, 020g, 255b".
    static std::string label(uint32_t colour);

private:
    std::vector<uint32_t> colours;
};
