#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"

#include <cstdint>
#include <string>

// How a caption shows: a section heading in the Title colours, or a plain
// label in the Standard colours.
enum class ttitlestyle : int32_t { heading = 0, label = 1 };

// A one-line caption: a section heading (optionally large) or a label such
// as the one above a password box.
class tbasictitle : public tbasiccontrol {
public:
    tbasictitle(tbasiccontrol* owner, const std::string& caption, ttitlestyle style = ttitlestyle::heading,
                bool large = false, bool ready = true);

    std::string classname() const override { return "tbasictitle"; }
    int32_t heightfor(int32_t width) const override;
    int32_t preferredwidth(int32_t available) const override;
    void timerwork() override;
    void paint() override;

    // Stores and repaints when the text differs.
    void settitletext(const std::string& text) { setcaption(text); }
    const std::string& titletext() const { return caption(); }
    void setstyle(ttitlestyle value);
    void setlarge(bool value);
    ttitlestyle style() const { return titlestyle; }
    bool large() const { return islarge; }

private:
    tfont captionfont() const;
    int32_t fontheight() const;
    std::string statesignature() const;

    ttitlestyle titlestyle = ttitlestyle::heading;
    bool islarge = false;
    int64_t nextcheck = 0;
    std::string signature;
};
