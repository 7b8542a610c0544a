#pragma once

#include "fenncore/controls/settings/tbasicgrid.h"

#include <array>
#include <cstdint>
#include <string>

struct tinput;

// An option set: up to 32 on/off options shown as a grid of buttons under
// the caption; the states form one 32-bit value whose bit i is item i.
// Each item may name the flag setting its state is read from.
//
// `changed` (and so `onchange`) runs on the timer step after the value
// changed, never inside a setter.
class tbasicset : public tbasicgrid {
public:
    explicit tbasicset(tbasiccontrol* owner);
    tbasicset(tbasiccontrol* owner, bool ready);

    std::string classname() const override { return "tbasicset"; }
    void timerwork() override;
    void paint() override;
    bool input(const tinput& event) override;

    // Item `index` (0..31): an empty caption removes it. With a key the state
    // is the current flag setting, else `state`.
    void setitem(int32_t index, const std::string& caption, const std::string& key, bool state,
                 const std::string& help, const std::string& name);
    bool itemstate(int32_t index) const;
    void setitemstate(int32_t index, bool state);
    void setoptions(uint32_t value);
    uint32_t options() const { return bits; }
    std::string itemcaption(int32_t index) const;
    std::string itemname(int32_t index) const;
    std::string itemkey(int32_t index) const;

protected:
    bool itemon(int32_t index) const override { return itemstate(index); }

private:
    struct tflag {
        std::string key, name;
    };

    std::array<tflag, maxitems> flags;   // the flag setting and name of each item
    uint32_t bits = 0;
};
