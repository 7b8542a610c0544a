#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/imaging/ticon.h"

#include <cstdint>
#include <string>

// The help bar: one line at the foot of a window that shows the hint of the
// control under the pointer. A text too long for the bar scrolls: it rests
// at its start for 2 s, then moves on 3 characters every 350 ms and starts
// over at the end.
class tbasichelp : public tbasiccontrol {
public:
    static constexpr const char* defaulttext = "Hover cursor over program for realtime help";

    explicit tbasichelp(tbasiccontrol* owner);
    std::string classname() const override { return "tbasichelp"; }

    // An empty text shows the default text.
    void sethelptext(const std::string& text);
    const std::string& currenttext() const { return current; }
    // The bar shows while this flag and the realtimehelp setting are on.
    void setshowhelp(bool value);
    bool showhelp() const { return show; }
    // The character (counted from 1) the shown text starts at.
    int32_t scrollstart() const { return start; }
    // The text as drawn, from the scroll start on.
    std::string showntext() const;
    int32_t changes() const { return changecount; }

    int32_t heightfor(int32_t width) const override;
    void timerwork() override;
    void paint() override;

private:
    void updatevisibility();
    int32_t picturesize() const;

    bool show = true;
    static constexpr ticon picture = iconhelphint;
    std::string current = defaulttext;
    int32_t start = 1;
    int64_t nextscroll = 0;
    int32_t changecount = 0;
    std::string seen;
    int64_t nextsignature = 0;
    // The system's help line when this bar last looked at it.
    std::string seenline;
};
