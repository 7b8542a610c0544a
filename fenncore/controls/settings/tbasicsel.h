#pragma once

#include "fenncore/controls/settings/tbasicgrid.h"
#include "fenncore/imaging/ticon.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct tinput;

// A choice control: one of up to 32 items, shown as a grid of buttons under
// the caption (and an optional icon). Each item has a caption, a value text
// (what a setting stores) and a help text. Wheel, arrow, Home/End and page
// keys move the choice too.
//
// `changed` (and so `onchange`) runs on the timer step after the choice
// changed, or at once after a click when immediate reporting is on.
class tbasicsel : public tbasicgrid {
public:
    explicit tbasicsel(tbasiccontrol* owner);
    tbasicsel(tbasiccontrol* owner, bool ready);

    std::string classname() const override { return "tbasicsel"; }
    void timerwork() override;
    void paint() override;
    bool input(const tinput& event) override;

    // Fills the first slot without caption; false when all 32 are taken.
    bool addchoiceitem(const std::string& caption, const std::string& value, const std::string& help);
    // Index clamped to 0..last index.
    void setchoice(int32_t index);
    int32_t choice() const { return chosen; }
    // Stores the key and chooses the first item whose value text equals
    // the setting's text, ignoring case; without a match the choice stays.
    void setchoicefromkey(const std::string& key, int32_t columns);
    void reloadchoice();
    const std::string& key() const { return keyname; }
    void seticon(int32_t index);
    int32_t icon() const { return iconindex; }
    // The highest index with a caption, -1 without items.
    int32_t lastindex() const;
    // Caption and value text of an item; false (both empty) for no item.
    bool choiceitem(int32_t index, std::string& caption, std::string& value) const;

    // Report a click through `changed` at once instead of on the next
    // timer step.
    void setimmediate(bool value) { immediate = value; }
    bool immediatereport() const { return immediate; }

    // True when the last click landed on the item that was already chosen
    // (the options window opens a chooser on a second pick of "Custom").
    bool repicked = false;
    // Called after every click on an item.
    std::function<void(tbasicsel&)> onpick;

protected:
    bool itemon(int32_t index) const override { return index == chosen; }

private:
    void choose(int32_t index);

    std::array<std::string, maxitems> values;   // what a setting stores, by item
    int32_t chosen = 0;
    int32_t iconindex = iconnone;
    std::string keyname;
    bool immediate = false;
};
