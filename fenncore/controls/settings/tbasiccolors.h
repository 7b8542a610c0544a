#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tpress.h"
#include "fenncore/system/colourschemes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct tinput;

// The colour scheme editor: one row per scheme entry (a swatch of the
// entry's colour, its caption and its help) under four headings, Frame,
// Title, Standard and the colour generators. Rows are parts of this one
// control.
//
// Pointer on a row:
//
//   press on a row, drag out of it    the row takes the colour of the screen
//                                     pixel under the pointer, continuously
//   press and release on the row      the colour chooser opens with the
//   (without leaving it)              row's colour; OK gives it to the row
//
// Every change rebuilds the scheme text and stores it where the scheme
// lives (a custom slot, the pasted scheme or a scheme file; built-ins are
// never written), then asks for the settings to be applied again.
// A disabled editor shows the scheme and takes no input.
class tbasiccolors : public tbasiccontrol {
public:
    static constexpr int32_t maxrows = 300;

    // How a colour reached an entry.
    enum class tchange : int32_t {
        program = 0,   // set by code: stored, a generator derives
        dragged = 1,   // picked from the screen: a generator derives only when the colour differs
        chosen = 2,    // confirmed in the colour chooser: a generator always derives
    };

    struct trow {
        std::string caption;
        std::string help;
        int32_t entry = 0;   // 0 for a heading
        tpress press;
    };

    explicit tbasiccolors(tbasiccontrol* owner, bool ready = true);

    std::string classname() const override { return "tbasiccolors"; }
    std::string helptext() const override;
    int32_t heightfor(int32_t width) const override;
    int32_t preferredwidth(int32_t available) const override;
    void paint() override;
    bool input(const tinput& event) override;

    // ---- The scheme shown -----------------------------------------------
    // Shows the named scheme; false (nothing changes) when the name is not
    // loadable.
    bool load(const std::string& name);
    const std::string& schemename() const { return name; }
    const tscheme& scheme() const { return colours; }
    uint32_t colour(int32_t entry) const;
    // Gives an entry a colour as the user would (see tchange), then stores.
    void setcolour(int32_t entry, uint32_t colour, tchange how = tchange::program);
    // Reads a pasted scheme text into the editor and stores it; false with
    // "Unknown format" when the text is neither form.
    bool settext(const std::string& text, std::string& message);
    // The text of the scheme shown.
    std::string text() const { return decimalform(colours); }
    // Counts stores that wrote something, for tests.
    int32_t stores() const { return storecount; }
    // Whether storing a change asks for the settings to be applied again.
    bool applyonstore = true;
    // Called after a change was stored.
    std::function<void(tbasiccolors&)> onstored;
    // The colour chooser a click opens (`colour` in and out, true when
    // confirmed); the window system's colour dialog while it is empty.
    std::function<bool(tbasicsystem&, int32_t& colour)> choosehook;

    // ---- Rows -------------------------------------------------------------
    int32_t rowcount() const { return static_cast<int32_t>(rows.size()); }
    const trow& row(int32_t index) const { return rows[static_cast<size_t>(index)]; }
    int32_t rowheight() const;
    trect rowrect(int32_t index) const;
    // The row under a point of the control, -1 for none.
    int32_t rowat(int32_t x, int32_t y) const;
    // The row of an entry, -1 for none.
    int32_t rowof(int32_t entry) const;
    int32_t hoveredrow() const;

private:
    void addrow(const std::string& caption, int32_t entry, const std::string& help);
    void store();
    // The chooser for a row; false when the row went away meanwhile.
    void choose(int32_t index);

    std::vector<trow> rows;
    tscheme colours;
    std::string name;
    int32_t storecount = 0;
    int32_t draggedrow = -1;   // the row whose press left it
};

// Derives the colour entries a generator (200..205) makes from `colour`:
// the frame colours, the Title set, the Standard set, or all of them in
// one of the tones plain, light and dark. Also sets the generator entry.
void derivefromgenerator(tscheme& scheme, int32_t generator, uint32_t colour);
