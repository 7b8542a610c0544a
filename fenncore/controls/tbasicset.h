#pragma once

#include "fenncore/controls/tbasiccontrol.h"
#include "fenncore/controls/tpress.h"

#include <array>
#include <cstdint>
#include <string>

// An option set: up to 32 on/off options shown as a grid of buttons under
// the caption; the states form one 32-bit value whose bit i is item i.
// Each item may name the flag setting its state is read from.
//
// `changed` (and so `onchange`) runs on the timer step after the value
// changed, never inside a setter.
class tbasicset : public tbasiccontrol {
public:
    static constexpr int32_t maxitems = 32;

    explicit tbasicset(tbasiccontrol* owner);
    tbasicset(tbasiccontrol* owner, bool ready);

    std::string classname() const override { return "tbasicset"; }
    int32_t heightfor(int32_t width) const override;
    void timerwork() override;
    void paint() override;
    bool input() override;

    // Item `index` (0..31): an empty caption removes it. With a key the state
    // is the current flag setting, else `state`.
    void setitem(int32_t index, const std::string& caption, const std::string& key, bool state,
                 const std::string& help, const std::string& name);
    bool itemstate(int32_t index) const;
    void setitemstate(int32_t index, bool state);
    void setoptions(uint32_t value);
    uint32_t options() const { return bits; }
    void setcolumns(int32_t n);
    int32_t columns() const { return cols; }
    int32_t itemcount() const { return count; }
    std::string itemcaption(int32_t index) const;
    std::string itemname(int32_t index) const;
    std::string itemkey(int32_t index) const;
    std::string itemhelp(int32_t index) const;

    void setfollowsettings(bool value) { follow = value; }
    bool followsettings() const { return follow; }

    // The item a held button went down on, -1 none.
    int32_t presseditem() const { return pressed; }
    // Rows of the grid, and where item `index` lies in control coordinates
    // (empty for an index without item).
    int32_t rows() const;
    trect itemrect(int32_t index) const;

private:
    struct titem {
        std::string caption, key, help, name;
    };
    int32_t itemat(int32_t x, int32_t y) const;

    std::array<titem, maxitems> items;
    std::array<tpress, maxitems> presses;
    uint32_t bits = 0;
    int32_t cols = 0;
    int32_t count = 0;
    bool follow = false;
    int32_t pressed = -1;
    int32_t changecount = 0;
    int32_t seenchanges = 0;
    int32_t lookcount = 0;
    int32_t seenlook = 0;
    int32_t seencount = 0;
    int32_t seencols = 0;
    int64_t seengeneration = -1;
};
