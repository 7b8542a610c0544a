#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/base/tcontrolguard.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class tbasicscroll;

// Up to ten side-by-side columns (or stacked rows), each a scroll container
// of its own. Sizes are percentages of the panel's length, or, below 0,
// pixels scaled with the interface font; the last column laid out takes
// whatever is left, so sizes that do not add up still fill the panel.
class tbasiccols : public tbasiccontrol {
public:
    static constexpr int32_t maxcolumns = 10;

    explicit tbasiccols(tbasiccontrol* owner, bool ready = true);

    std::string classname() const override { return "tbasiccols"; }
    int32_t heightfor(int32_t width) const override;
    bool wantsfill() const override;
    void timerwork() override;
    void arrange() override;

    // Column `index` (clamped to 0..9), created on first request with this
    // size (at most 100; 0 leaves it out of the layout) and without
    // scrolling when `scrolling` is false. Later calls keep the first size.
    tbasicscroll* column(int32_t index, int32_t size = 20, bool scrolling = true);
    tbasicscroll* existingcolumn(int32_t index) const;
    void showcolumn(int32_t index, bool value);
    // The way the columns run; other numbers are clamped to these.
    static constexpr int32_t lefttoright = 0;
    static constexpr int32_t righttoleft = 1;
    static constexpr int32_t toptobottom = 2;
    static constexpr int32_t bottomtotop = 3;
    void setdirection(int32_t value);
    int32_t direction() const { return flow; }
    // The panel and every column that does not scroll size themselves to
    // their content.
    void setfillcolumns();
    bool fillmode() const { return filling; }
    int32_t sizeat(int32_t index) const;
    // The length column i gets out of `total` by its size alone.
    int32_t columnlength(int32_t index, int32_t total) const;
    int32_t horizontalgap = 5;
    int32_t verticalgap = 5;

private:
    bool takespart(int32_t index) const;
    bool applyfill() const;
    std::string signature() const;

    std::array<tbasicscroll*, maxcolumns> columns{};
    // A column the program freed is no column any more.
    std::array<std::optional<tcontrolguard>, maxcolumns> guards{};
    std::array<int32_t, maxcolumns> sizes{};
    int32_t flow = lefttoright;
    bool filling = false;
    std::string lastsignature;
    int64_t nextcheck = 0;
};
