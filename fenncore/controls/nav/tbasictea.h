#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class tbasicimage;
class tbasictoolbar;

// The image box: shows one picture scaled to fit, or a note that the default
// picture is in use while it holds none. It opens pictures through the open
// image dialog, saves them as TEA or PNG through the save image dialog, and
// runs its commands from its popup menu and from any toolbar that hands it
// their links ("tea.open", "tea.save", "tea.copy", "tea.pastebasic",
// "tea.menu", "tea.default").
class tbasictea : public tbasiccontrol {
public:
    // The size the box asks for, in units of 10 design pixels.
    tbasictea(tbasiccontrol* owner, int32_t widthunits = 20, int32_t heightunits = 20);
    ~tbasictea() override;

    std::string classname() const override { return "tbasictea"; }
    int32_t heightfor(int32_t width) const override;
    int32_t preferredwidth(int32_t available) const override;
    void paint() override;
    void buildmenu(const std::string& name, tstr8& menu, std::string& title, int32_t& iconalign) override;
    bool menuchosen(const std::string& name, int32_t value, const std::string& command, int32_t code) override;
    bool toolbarcommand(tbasictoolbar& toolbar) override;

    // ---- Content ----------------------------------------------------------
    bool hasimage() const { return image != nullptr; }
    const tbasicimage* currentimage() const { return image.get(); }
    // Decodes a picture; one that does not decode leaves the box as it was
    // and answers false with the reason.
    bool loadbuffer(const tstr8& data, std::string& message);
    bool loadfile(const std::string& name, std::string& message);
    // Writes the picture (its first cell when animated) as a TEA version 2
    // file when the name ends ".tea", with the picture's transparent and
    // recolour flags and the carried values of the TEA picture it was loaded
    // from, else as PNG when it ends ".png"; any other name fails with
    // "Unknown format". False without a picture.
    bool savefile(const std::string& name, std::string& message) const;
    // Back to no picture: the default one is in use. Counts as a change
    // even when the box showed none.
    void clearimage();
    // Counts every change of the picture.
    int32_t changes() const { return changecount; }

    // Runs a "tea." command; false for an unknown one or when it did not
    // work (the reason then is in the system's help line).
    bool command(const std::string& name);
    // Shown while the box holds no picture.
    std::string emptytext = "( Default Image In Use )";

private:
    void report(const std::string& message);

    std::unique_ptr<tbasicimage> image;
    int32_t widthunits = 20;
    int32_t heightunits = 20;
    int32_t changecount = 0;
    // The carried values of the TEA header the picture was loaded from.
    int32_t carried1 = 0;
    int32_t carried2 = 0;
};
