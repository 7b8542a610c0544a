/*
 * Tests the colour scheme code: the built-in list and its tables, which names load, the decimal
 * and hex text forms, brightness adjustment, legibility replacement, and storing to slots and
 * files. Every test runs in schemestest, which clears the system store and points the program root
 * at a fresh temporary folder. Slots and scheme files written by one test are therefore gone
 * before the next. Colours are packed with red in the low byte. Luminance and contrast follow WCAG
 * 2, so the last test can list schemes whose text is hard to read.
 */
#include "fenncore/system/colourschemes.h"
#include "fenncore/system/systemsettings.h"

#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/system/schemetables.h"
#include "fenncore/system/tvirtualinfo.h"
#include "tests/support/testfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// Red in bits 0 to 7, green in 8 to 15, blue in 16 to 23; rgb(1, 2, 3) is 0x030201.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(uint32_t c) {
    double sum = 0;
    const double weights[3] = {0.2126, 0.7152, 0.0722};
    for (int32_t i = 0; i < 3; ++i) {
        // Byte i is channel i, so the weights apply to red, green and blue in turn.
        const double v = static_cast<double>((c >> (8 * i)) & 0xFFu) / 255.0;
        // Small values are scaled linearly, larger ones through the 2.4 power curve; white sums to
        // 1.0 and black to 0.
        sum += weights[i] * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
    }
    return sum;
}

double contrast(uint32_t a, uint32_t b) {
    // Adding 0.05 keeps the ratio finite for black: black on white gives 1.05 / 0.05 = 21.
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    return std::max(la, lb) / std::min(la, lb);
}

void writefile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A store and a settings folder of their own for every test.
class schemestest : public ::testing::Test {
protected:
    void SetUp() override {
        sysvars()->clear();
        // The trailing slash matters: schemesfolder() is expected to be this root followed
        // directly by "Tarnwell Works/schemes/".
        setrootoverride(tmp.file("prog") + "/");
    }
    void TearDown() override {
        // Both the root override and the system store are process-wide, so they are reset to keep
        // them from reaching other tests.
        setrootoverride("");
        sysvars()->clear();
    }
    testfolder tmp;
};

} // namespace

TEST_F(schemestest, BuiltInNamesFollowTheListAndAllLoad) {
    const std::vector<std::string>& names = builtinschemes();
    // The list is fixed at 179 names, with "Army" first and "Soft Green 3" twentieth.
    ASSERT_EQ(names.size(), 179u);
    EXPECT_EQ(names.front(), "Army");
    EXPECT_EQ(names[19], "Soft Green 3");
    EXPECT_EQ(names.back(), "Brown 9");
    std::set<std::string> seen;
    for (const std::string& n : names) {
        // Duplicates are sought among lowered names, because lookup ignores case.
        EXPECT_TRUE(seen.insert(lower(n)).second) << "twice: " << n;
        tscheme s;
        EXPECT_TRUE(builtinscheme(lower(n), s)) << n;   // any case
        EXPECT_TRUE(loadscheme("?" + n)) << n;
    }
    // Every name refers to a table that exists, within the used adjustments.
    const std::set<int32_t> adjustments = {0, -20, -10, -5, 10, 20, 30, 40, 45, 50};
    // Each name's table index must fall within basetables(), and its adjustment must be one of the
    // listed values.
    for (const tbuiltinname& b : builtinnames()) {
        EXPECT_LT(static_cast<size_t>(b.table), basetables().size()) << b.name;
        EXPECT_TRUE(adjustments.count(b.adjustment)) << b.name;
    }
    EXPECT_LE(basetables().size(), 64u);
}

TEST_F(schemestest, FixedTablesAndTheirAdjustments) {
    tvirtualinfo standard;
    tvirtualinfo title;
    // The "?" prefix names a built-in or stored scheme; the result fills both the standard and
    // title sets.
    ASSERT_TRUE(loadscheme("?Default", &standard, &title));
    EXPECT_EQ(standard.frame, rgb(120, 152, 124));
    EXPECT_EQ(title.frame2, rgb(220, 252, 224));
    EXPECT_EQ(standard.background, rgb(255, 255, 250));
    EXPECT_EQ(standard.border, rgb(224, 228, 217));
    EXPECT_EQ(standard.text, rgb(126, 147, 129));
    EXPECT_EQ(standard.disableborder, rgb(202, 206, 195));
    EXPECT_EQ(title.background, rgb(245, 255, 231));
    EXPECT_EQ(title.texthighlight, rgb(102, 129, 105));
    EXPECT_EQ(title.disableborder, rgb(195, 205, 181));

    tscheme third;
    tscheme first;
    ASSERT_TRUE(builtinscheme("Soft Green 3", third));
    ASSERT_TRUE(builtinscheme("Soft Green", first));   // the same table at -10
    EXPECT_EQ(first.entry[1], rgb(108, 137, 112));
    EXPECT_EQ(first.entry[55], rgb(230, 230, 230));

    // An upper-case built-in name loads as well.
    ASSERT_TRUE(loadscheme("?BLACK", &standard, &title));
    EXPECT_EQ(standard.frame, 0u);
    EXPECT_EQ(standard.frame2, rgb(27, 27, 27));
    EXPECT_EQ(standard.highlight, rgb(157, 157, 157));
    EXPECT_EQ(title.text, rgb(147, 147, 147));
    // Black 2 is +20: a 0 component counts as 1 and so becomes 1.
    ASSERT_TRUE(loadscheme("?Black 2", &standard, &title));
    EXPECT_EQ(standard.frame, rgb(1, 1, 1));
    EXPECT_EQ(standard.background, rgb(32, 32, 32));
    EXPECT_EQ(standard.highlight, rgb(188, 188, 188));
}

TEST_F(schemestest, WhichNamesAreLoadable) {
    // Mine.kcs lies in the schemes folder and outside.kcs one level above it, so the cases below
    // can try to reach out of the folder.
    writefile(schemesfolder() + "Mine.kcs", "col2050001002003");
    writefile(tmp.file("prog") + "/Tarnwell Works/outside.kcs", "col2050001002003");
    // One scheme file is read at every start: a huge one (sparse here, so it
    // costs no disk) is refused without being read, one at the limit loads.
    writefile(schemesfolder() + "Edge.kcs", "col2050001002003" + std::string(schemefilelimit - 16, ' '));
    // Written short, then extended by truncate to 2 GiB (2 << 30), so the file is large while
    // using no disk.
    writefile(schemesfolder() + "Huge.kcs", "col2050001002003");
    ASSERT_EQ(truncate((schemesfolder() + "Huge.kcs").c_str(), int64_t{2} << 30), 0);
    struct tcase {
        const char* name;
        bool loadable;
    };
    // Slots ?custom0 to ?custom9 load, but other custom suffixes do not. An unknown "?" name
    // loads. File names must be plain names inside the schemes folder, so "..", "sub/" and "../"
    // forms are refused.
    const tcase cases[] = {
        {"", false},           {"?", false},          {"?Default", true},     {"?soft green 3", true},
        {"?custom0", true},    {"?custom9", true},    {"?Custom5", true},     {"?custom12", false},
        {"?customx", false},   {"?custom", false},    {"?paste_and_use", true}, {"?No Such Scheme", true},
        {"Mine", true},        {"Missing", false},    {"../outside", false},  {"sub/Mine", false},
        {"..", false},           {"../Tarnwell Works/outside", false},
        {"Edge", true},        {"Huge", false},
    };
    for (const tcase& c : cases) EXPECT_EQ(loadscheme(c.name), c.loadable) << '"' << c.name << '"';

    // An unknown "?" name shows Black; a file gives its text.
    tscheme unknown;
    tscheme black;
    ASSERT_TRUE(findscheme("?No Such Scheme", unknown));
    ASSERT_TRUE(builtinscheme("Black", black));
    EXPECT_EQ(unknown.entry, black.entry);
    tscheme mine;
    ASSERT_TRUE(findscheme("Mine", mine));
    EXPECT_EQ(mine.entry[50], rgb(1, 2, 3));
    // Entry 1 is absent from the text, so it takes its missing value, 15.
    EXPECT_EQ(mine.entry[1], 15u);

    std::string message;
    EXPECT_FALSE(findscheme("Huge", mine, &message));
    EXPECT_EQ(message, "Color scheme file too large");
    // Named by the settings, it gives way to the default at start.
    tvars8 store;
    store.sets("colorname", "Huge");
    // normalisesettings replaces a colorname that cannot load with ?Default.
    normalisesettings(store);
    EXPECT_EQ(store.gets("colorname"), "?Default");
}

TEST_F(schemestest, StoredSlotsAndThePastedSchemeReadFromTheSystemStore) {
    sysvars()->sets("?custom3", "col2001010020030");
    sysvars()->sets(pastedschemekey, "(col3324C4B4A)");
    sysvars()->sets("?custom4", "garbage");
    tvirtualinfo standard;
    tvirtualinfo title;
    // Zeroed so that the load's writing of generator entries is visible.
    uint32_t generators[generatorcount] = {};
    ASSERT_TRUE(loadscheme("?custom3", &standard, &title, generators));
    EXPECT_EQ(standard.frame, rgb(10, 20, 30));
    EXPECT_EQ(title.frame, rgb(10, 20, 30));
    // The stored text gives no generator entry, so generator 0 keeps the missing value 0xFFFFFF.
    EXPECT_EQ(generators[0], 0xFFFFFFu);
    ASSERT_TRUE(loadscheme("?paste_and_use", &standard, &title));
    EXPECT_EQ(standard.background, 0x4C4B4Au);
    // An unreadable stored text still loads: every entry at its missing value.
    ASSERT_TRUE(loadscheme("?custom4", &standard, &title));
    // 15 and 21 are the missing values of the frame and border entries.
    EXPECT_EQ(standard.frame, 15u);
    EXPECT_EQ(standard.border, 21u);
}

TEST_F(schemestest, TextFormsRoundTrip) {
    tscheme s;
    ASSERT_TRUE(builtinscheme("Wild Mix 3", s));
    s.entry[203] = rgb(1, 2, 3);
    const std::string decimal = decimalform(s);
    // "col2" followed by 26 groups of 12 digits: a 3-digit entry number, then three 3-digit
    // components; 4 + 312 = 316.
    EXPECT_EQ(decimal.size(), 4u + 12u * 26u);
    tscheme back;
    ASSERT_TRUE(parsescheme(decimal, back));
    EXPECT_EQ(back.entry, s.entry);
    tscheme small;
    small.entry[1] = rgb(10, 20, 30);
    // After "col2" come entry 001 at 010,020,030, then entry 002 at its missing value 255,000,000,
    // then the start of entry 050.
    EXPECT_EQ(decimalform(small).substr(0, 31), "col2001010020030002255000000050");

    const std::string hex = hexform(s);
    // "(col3", then 20 groups of 8 characters, then ")"; 5 + 160 + 1 = 166.
    EXPECT_EQ(hex.size(), 5u + 8u * 20u + 1u);   // colour entries only
    EXPECT_EQ(hex.substr(0, 7), "(col301");
    tscheme fromhex;
    ASSERT_TRUE(readscheme(hex, 0, fromhex));
    // Only colour entries are compared, since the hex form carries no others.
    for (int32_t e = 0; e < schemeentrylimit; ++e) {
        if (schemecolourentry(e)) {
            EXPECT_EQ(fromhex.entry[static_cast<size_t>(e)], s.entry[static_cast<size_t>(e)]) << e;
        }
    }
    EXPECT_EQ(fromhex.entry[203], 0xFFFFFFu);   // generators do not travel in the hex form

    // Normalising the normalised text changes nothing.
    std::string normalised;
    std::string message;
    // Normalising the decimal form again must return it unchanged.
    ASSERT_TRUE(readscheme(decimal, 0, normalised, message));
    EXPECT_EQ(normalised, decimal);
}

TEST_F(schemestest, DecimalReadingFillsMissingEntriesClampsAndSkips) {
    tscheme s;
    ASSERT_TRUE(parsescheme("col2050001002003", s));
    for (int32_t e = 0; e < schemeentrylimit; ++e) {
        if (!schemeentry(e) || e == 50) continue;
        // Missing values: entry 1 is 15, entry 2 is 255, entry 51 is 21, entries 200 and above are
        // 0xFFFFFF, and all others are 0.
        const uint32_t expected = e == 1 ? 15u : e == 2 ? 255u : e == 51 ? 21u : e >= 200 ? 0xFFFFFFu : 0u;
        EXPECT_EQ(s.entry[static_cast<size_t>(e)], expected) << e;
    }
    EXPECT_EQ(s.entry[50], rgb(1, 2, 3));

    // Components above 255 are clamped; entries that are not wanted (3,
    // 999) and a short tail are skipped.
    ASSERT_TRUE(parsescheme("COL2003009009009052999300256999111222333100009008007" "12345", s));
    EXPECT_EQ(s.entry[52], rgb(255, 255, 255));
    EXPECT_EQ(s.entry[100], rgb(9, 8, 7));
    EXPECT_EQ(s.entry[53], 0u);
}

TEST_F(schemestest, PastedTextsAreFoundInsideOtherTextOrRefused) {
    struct tcase {
        const char* text;
        bool accepted;
        uint32_t background;   // entry 50 after reading
    };
    const tcase cases[] = {
        {"Here is my scheme: (col3324C4B4A) enjoy!", true, 0x4C4B4Au},
        {"(col3324c4b4a", true, 0x4C4B4Au},               // no closing bracket: to the end
        {"Scheme col2050010020030", false, 0},             // the first "c" is that of "Scheme"
        {"xcol2050010020030", true, rgb(10, 20, 30)},
        {"Col2050010020030", true, rgb(10, 20, 30)},
        {"hello", false, 0},
        {"", false, 0},
        {"(col4324C4B4A)", false, 0},
        {"(see below) col2050010020030", false, 0},        // a "(" narrows to what it encloses
        {"(col3324C4B4AZZ)", true, 0x4C4B4Au},             // reading stops at the bad group
    };
    for (const tcase& c : cases) {
        // Preset so the test can show that a refused text leaves the output alone.
        std::string normalised = "untouched";
        std::string message;
        const bool accepted = readscheme(c.text, 0, normalised, message);
        EXPECT_EQ(accepted, c.accepted) << c.text;
        if (!accepted) {
            EXPECT_EQ(message, "Unknown format") << c.text;
            EXPECT_EQ(normalised, "untouched");
            continue;
        }
        tscheme s;
        ASSERT_TRUE(parsescheme(normalised, s));
        EXPECT_EQ(s.entry[50], c.background) << c.text;
    }
    // Only the first 5,000 characters are read.
    const std::string far = std::string(5000, ' ') + "(col3324C4B4A)";
    tscheme s;
    EXPECT_FALSE(readscheme(far, 0, s));
}

TEST_F(schemestest, BrightnessAdjustment) {
    struct tcase {
        int32_t component, adjustment, expected;
    };
    // The cases fit multiplying by (100 + adjustment) / 100 and rounding, with a 0 component
    // counted as 1 when the adjustment is not 0. 0 at -10 gives 0.9, rounded to 1. 1 at +50 gives
    // 1.5, rounded to 2. 3 at -20 gives 2.4, rounded to 2. 250 at +10 gives 275, clamped to 255.
    const tcase cases[] = {
        {0, 10, 1},    {250, 10, 255}, {100, -10, 90}, {0, 0, 0},   {128, 0, 128},
        {1, 50, 2},    {255, -100, 0}, {3, -20, 2},    {200, 20, 240}, {0, -10, 1},
    };
    for (const tcase& c : cases)
        EXPECT_EQ(adjustcomponent(c.component, c.adjustment), c.expected) << c.component << " " << c.adjustment;

    std::string brighter;
    std::string message;
    // Adjustment 10 turns entry 50's 0,250,100 into 1,255,110, by the same rule.
    ASSERT_TRUE(readscheme("col2050000250100", 10, brighter, message));
    tscheme s;
    ASSERT_TRUE(parsescheme(brighter, s));
    EXPECT_EQ(s.entry[50], rgb(1, 255, 110));
}

TEST_F(schemestest, LegibilityReplacesColoursThatDoNotStandOut) {
    tvirtualinfo set;
    set.background = rgb(120, 120, 120);
    set.highlight = rgb(125, 128, 111);     // within 10: brightest 128 in 100..156 -> white
    set.text = rgb(150, 100, 91);           // 30 away in red: passes
    set.texthighlight = rgb(250, 250, 250); // within 10 of the new white highlight -> inverse
    checklegibility(set);
    EXPECT_EQ(set.highlight, 0xFFFFFFu);
    EXPECT_EQ(set.text, rgb(150, 100, 91));
    // The inverse of 250 in each channel is 5.
    EXPECT_EQ(set.texthighlight, rgb(5, 5, 5));

    // Background 20 grey; no text channel is 30 away and the brightest is 49, so text becomes 255
    // minus each channel: 225,215,206.
    set.background = rgb(20, 20, 20);
    set.highlight = rgb(200, 200, 200);
    set.text = rgb(30, 40, 49);             // no channel 30 away, brightest 49 -> inverse
    set.texthighlight = rgb(0, 0, 0);
    checklegibility(set);
    EXPECT_EQ(set.text, rgb(225, 215, 206));
    EXPECT_EQ(set.texthighlight, 0u);

    // Applying a scheme checks both sets.
    sysvars()->sets("?custom1", "col2050100100100054110110110100010010010104020020020");
    applyscheme("?custom1");
    EXPECT_EQ(standardset().text, 0xFFFFFFu);
    EXPECT_EQ(titleset().text, rgb(235, 235, 235));
    // Restores the current sets so later tests do not see the custom colours.
    applyscheme("?Default");
}

TEST_F(schemestest, StoringWritesSlotsAndFilesButNeverBuiltIns) {
    const std::string text = "col2050001002003";
    bool changed = false;
    std::string message;
    EXPECT_TRUE(storescheme("?custom2", text, changed, message));
    EXPECT_TRUE(changed);
    EXPECT_EQ(sysvars()->gets("?custom2"), text);
    EXPECT_TRUE(storescheme("?custom2", text, changed, message));
    // changed is false when the stored text already equals the new text.
    EXPECT_FALSE(changed);
    // A slot number above 9 is clamped to ?custom9.
    EXPECT_TRUE(storescheme("?custom15", text, changed, message));   // clamped to the last slot
    EXPECT_EQ(sysvars()->gets("?custom9"), text);
    EXPECT_TRUE(storescheme("?paste_and_use", text, changed, message));
    EXPECT_EQ(sysvars()->gets(pastedschemekey), text);

    // Built-in names are refused without writing, and changed stays false.
    EXPECT_FALSE(storescheme("?Soft Green 3", text, changed, message));
    EXPECT_FALSE(storescheme("?Default", text, changed, message));
    EXPECT_FALSE(changed);

    ASSERT_TRUE(storescheme("Mine", text, changed, message)) << message;
    EXPECT_TRUE(changed);
    // A file name is stored as name.kcs in the schemes folder.
    EXPECT_EQ(tmp.read("prog/Tarnwell Works/schemes/Mine.kcs"), text);
    EXPECT_EQ(schemesfolder(), tmp.file("prog") + "/Tarnwell Works/schemes/");
    EXPECT_TRUE(storescheme("Mine", text, changed, message));
    EXPECT_FALSE(changed);   // the same text is not written again
    // A name leading out of the schemes folder is refused, and nothing is written one level up.
    EXPECT_FALSE(storescheme("../Escape", text, changed, message));
    EXPECT_FALSE(tmp.exists("prog/Tarnwell Works/Escape.kcs"));

    // Slots and files are editable; the pasted slot and the built-ins are not.
    EXPECT_TRUE(editablescheme("?custom0"));
    EXPECT_TRUE(editablescheme("Mine"));
    EXPECT_FALSE(editablescheme("?paste_and_use"));
    EXPECT_FALSE(editablescheme("?Red"));
}

TEST_F(schemestest, TextIsReadableOnItsBackgroundInEveryBuiltInScheme) {
    // Schemes under 4.5:1 are listed; only the two fixed tables may fall
    // under 3:1, since the others were designed for this framework.
    const std::set<std::string> fixed = {"soft green", "black"};
    std::string below;
    for (const tbuiltinname& b : builtinnames()) {
        tscheme s;
        ASSERT_TRUE(builtinscheme(b.name, s));
        // Entries 54 and 50 are the standard text and background; 104 and 100 are the same pair
        // for the title.
        const double standard = contrast(s.entry[54], s.entry[50]);
        const double title = contrast(s.entry[104], s.entry[100]);
        const bool own = fixed.count(basetables()[static_cast<size_t>(b.table)].name) == 0;
        if (standard < 4.5 || title < 4.5) {
            char line[160];
            std::snprintf(line, sizeof line, "  %-20s Standard %5.2f  Title %5.2f\n", b.name, standard, title);
            below += line;
        }
        if (own) {
            EXPECT_GE(standard, 3.0) << b.name;
            EXPECT_GE(title, 3.0) << b.name;
        }
    }
    // The list is only printed; falling under 4.5:1 fails nothing.
    std::cout << "Schemes with text under 4.5:1 on its background:\n" << (below.empty() ? "  none\n" : below);
}
