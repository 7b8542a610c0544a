#pragma once

#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/imaging/tbasicimage.h"
#include "fenncore/system/tsplashview.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class tbasicsystem;
class tbmp;

// The splash panel and the About window: one panel that shows a picture
// generated at its own size from the colour set, with the product name, the
// about lines and the program's logo. In its splash form it floats over the
// program window for two seconds, or until the focus leaves it (a click
// elsewhere, Escape, Enter); in its about form it is a modal window with a
// title bar and an "OK" link. Either way the window system frees it on the
// timer pass after it reports itself finished.
class tbasicsplash : public tbasicscroll, public tsplashview {
public:
    static constexpr int32_t splashform = 0;
    static constexpr int32_t aboutform = 1;
    static constexpr int64_t splashms = 2000;
    // The picture's proportions at most, in design pixels.
    static constexpr int32_t designwidth = 750;
    static constexpr int32_t designheight = 300;

    explicit tbasicsplash(tbasicsystem* owner);
    ~tbasicsplash() override;

    std::string classname() const override { return "tbasicsplash"; }
    // Escape and Enter close the floating splash form as they close a
    // modal window.
    bool input(const tinput& event) override;

    // The splash form: floating, focused, finished after two seconds.
    void showsplash() override;
    // The about form: runs modally and returns when it was closed; the
    // panel is then finished at the next timer pass.
    void showabout() override;
    // The finish time has come, or the focus is no longer on the panel.
    // Never while the about form's modal run is still going.
    bool finished() const override;
    tbasiccontrol& panelcontrol() override { return *this; }

    int32_t form() const { return formnumber; }
    int64_t finishtime() const { return finishat; }
    int32_t reactivatewindow() const { return reactivate; }
    const std::string& picturesignature() const { return signature; }
    const tbasicimage& picture() const { return image; }
    tbasiccontrol* picturecontrol() const { return picturepart; }
    // Makes the picture anew when the form or the picture control's size
    // changed since it was made; the picture control's paint calls it.
    void refreshpicture();

    // The picture size in design pixels for a base window of this many
    // pixels at the zoom: at most 750 wide, 5 pixels narrower than the
    // window, 300 high in proportion, and never taller than the window
    // allows. Without a base window 750 x 300.
    static void panelsize(bool hasbase, int32_t basewidth, int32_t baseheight, int32_t zoom, int32_t& width,
                          int32_t& height);

    // The seven lines under the product name; the first carries the
    // version. The program may put its own in.
    static std::array<std::string, 7>& aboutlines();
    // The program's logo as rows of blue, green, red, alpha bytes. Without
    // one the picture draws a padlock of its own.
    static void setlogo(const std::vector<uint8_t>& bgra, int32_t width, int32_t height);
    // Draws the picture into `bmp` at its size: background darkening
    // towards the bottom, logo, product name and about lines, and in the
    // splash form an outline `zoom` pixels wide in `border`.
    static void drawpicture(tbmp& bmp, int32_t form, int32_t zoom, uint32_t background, uint32_t text,
                            uint32_t border, int32_t feather);

private:
    // Takes the form and remembers whose window and focus to give back;
    // puts the panel on the layer, with no frame on it or its picture, its
    // margin and both roundings as given.
    void prepare(int32_t formvalue, tlayer layer, int32_t margin, int32_t round);
    // The picture for the current base window at the zoom, with the
    // panel's borders around it, in pixels.
    void boxsize(int32_t& width, int32_t& height) const;
    bool focusinside() const;

    int32_t formnumber = splashform;
    tbasiccontrol* picturepart = nullptr;
    tbasicimage image;
    std::string signature;
    int32_t reactivate = -1;
    int32_t focusbefore = -1;
    int64_t finishat = 0;
    bool modalrun = false;
};
