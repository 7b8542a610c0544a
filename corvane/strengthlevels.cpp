/*
 * Turns the strength levels -1..5 into names, key sizes and text for the strength menu and
 * password box, and the size choices 0..7 into megabytes. Each function clamps its level or choice
 * first, so a value out of range takes the nearest end instead of reading past a table.
 */
#include "strengthlevels.h"

#include "fenncore/data/textformat.h"

#include <algorithm>
#include <cctype>

namespace {

// Indexed by level + 1: Variable (-1) is entry 0 and Modern (5) is entry 6.
const char* const names[] = {"Variable", "Nominal", "Low", "Medium", "High", "Extreme", "Modern"};

} // namespace

int32_t clamplevel(int32_t level) { return std::clamp(level, levelvariable, levelmodern); }

std::string levelname(int32_t level) { return names[clamplevel(level) + 1]; }

bool parselevel(const std::string& text, int32_t& level) {
    for (int32_t l = levelvariable; l <= levelmodern; ++l) {
        const std::string name = names[l + 1];
        bool same = name.size() == text.size();
        for (size_t i = 0; same && i < text.size(); ++i)
            same = std::tolower(static_cast<unsigned char>(text[i])) == std::tolower(static_cast<unsigned char>(name[i]));
        // A name matches without regard to case only when the lengths agree. Otherwise the level's
        // own number must match exactly, so "5" works but "05" or " 5" do not.
        if (same || text == std::to_string(l)) {
            level = l;
            return true;
        }
    }
    return false;
}

std::string levelmeaning(int32_t level) {
    level = clamplevel(level);
    if (level == levelvariable) return "The key grows with the password: 20 bits for each character, at least 64 bits";
    if (level == levelmodern)
        return "Argon2id and XChaCha20-Poly1305: every byte of the password counts and any change to the file is "
               "found; each run spends about half a second and 256 MB on the key once";
    return "A " + thousands(keybits(level, 0)) + "-bit key: step " + std::to_string(level + 1) +
           " of 5, from Nominal (the smallest) to Extreme (the largest)";
}

int32_t keybits(int32_t level, int32_t passwordchars) {
    // Indexed by levels 0..5. Variable returns before this table is read.
    static const int32_t bits[] = {480, 984, 2072, 4056, 8000, 256};
    level = clamplevel(level);
    if (level == levelvariable) {
        // The product is in 64 bits so a huge count cannot overflow. For example, 10 characters
        // give 200 bits, while 2 give 40, which is raised to 64.
        const int64_t v = 20LL * std::max<int32_t>(passwordchars, 0);
        return static_cast<int32_t>(std::clamp<int64_t>(v, 64, 1000000));
    }
    return bits[level];
}

// For example, 480 bits give 60 bytes, and 8 bits give 1, which is raised to 2.
int32_t keybytes(int32_t bits) { return std::clamp(bits / 8, 2, 1000); }

int32_t sizelimitmb(int32_t choice) {
    static const int32_t mb[] = {1, 5, 10, 20, 35, 50, 75, 100};
    return mb[std::clamp(choice, 0, 7)];
}

int32_t countedpasswordbytes(int32_t bits) { return keybytes(bits) + 2; }

std::string passwordhint(size_t passwordbytes, int32_t level, int32_t bits) {
    std::string hint =
        "Type a password to encrypt/decrypt | A password may be 3 to 1,000 characters in length | Double click to "
        "show/hide password";
    const int32_t counted = countedpasswordbytes(bits);
    // Every byte counts at "Modern": Argon2id takes the whole password in.
    if (clamplevel(level) != levelmodern && passwordbytes > static_cast<size_t>(counted)) {
        // For example, Nominal's 480 bits count 60 + 2 = 62 bytes, so a 70-byte password gets this
        // note.
        hint += " | Only the first " + std::to_string(counted) + " bytes of this password count at strength \"" +
                levelname(level) + "\": choose a higher strength to use all of it";
    }
    return hint;
}

int32_t passwordchars(const std::string& password) {
    int32_t n = 0;
    for (const char c : password)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}
