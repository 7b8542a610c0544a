#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class tbasiccols;
class tbasichead;
class tbasichelp;
class tbasicmenu;
class tbasicscrollbar;
class tbasicstatus;
class tbasictoolbar;

// The fixed parts a scroll container can stack around its content area.
enum class tscrollpart : int32_t {
    titlebar,
    helpbar,
    toptoolbar,
    extrabar,
    topbar,
    menu,
    statusline,
    bottomtoolbar,
    bottombar,
    columns,
    sidepanel,
    builtinhelp,
};
constexpr int32_t scrollpartcount = 12;

// The container of the framework and, with a layer above 0, its window:
// fixed parts (title bar, help bar, toolbars, status line, inner bars, column
// panel, side panel) around a content area through which the other children
// flow like words in a paragraph, scrolled vertically by its own scroll bar,
// the wheel, keys, dragging the content and flicks. Children that carry a
// `pagename` are shown only while their page is current.
class tbasicscroll : public tbasiccontrol {
public:
    tbasicscroll(tbasiccontrol* owner, bool ready = true, bool scrollbar = true);
    tbasicscroll(tbasicsystem* owner, bool ready = true, bool scrollbar = true);
    ~tbasicscroll() override;

    std::string classname() const override { return "tbasicscroll"; }
    void freechildren() override;
    int32_t heightfor(int32_t width) const override;
    int32_t contenttop() const override;
    // The title bar part's height while it shows.
    int32_t titlebarheight() const override;
    trect childclip(const tbasiccontrol& child) const override;
    int32_t borderwidth() const override;
    void timerwork() override;
    void arrange() override;
    bool input(const tinput& event) override;
    bool haspages() const override;
    std::string currentpage() const override { return page; }
    void setpage(const std::string& name) override;

    // ---- Scrolling --------------------------------------------------------
    int32_t scrollposition() const;
    int32_t scrollmaximum() const;
    // Sets the position now (clamped to the present range) and once more at
    // the next arrange, so a position set before the content is laid out
    // still arrives.
    void scrollto(int32_t position);
    void scrollby(int32_t amount);
    // Wheel and arrow step and page step in pixels: their percentages of the
    // container's height, at least 1.
    int32_t stepsize() const;
    int32_t pagesize() const;
    void setscrollbar(bool value);
    void setscrollingoff(bool value);
    bool hasscrollbar() const { return withbar; }
    bool scrollingoff() const { return nobarscroll; }
    tbasicscrollbar* scrollbar() const { return bar; }
    // The content area after the last arrange, in window coordinates.
    const trect& contentarea() const { return content; }
    int32_t steppercent = 10;
    int32_t pagepercent = 50;
    int32_t contenttopoffset = 0;

    // ---- Side panel ---------------------------------------------------------
    // Sizes below 0 are percentages of the inner width, others pixels times
    // the zoom; the gap lies between content and side panel.
    void setsidepanel(int32_t contentminimum, int32_t sidewidth, bool shown, bool fullheight, int32_t gap);
    void showsidepanel(bool value);

    // ---- Fixed parts --------------------------------------------------------
    // Each accessor creates its part on first use; none when it cannot be
    // made, or when a control of another class was handed over for it.
    // Parts of control classes this container does not create itself come
    // from the part makers, or are handed over with `setfixedpart`.
    tbasichead* titlebar();
    tbasichelp* helpbar();
    tbasictoolbar* toptoolbar();
    tbasictoolbar* bottomtoolbar();
    tbasictoolbar* extrabar();
    tbasicmenu* menu();
    tbasicstatus* statusline();
    tbasiccontrol* builtinhelp();
    tbasicscroll* topbar();
    tbasicscroll* bottombar();
    tbasicscroll* sidepanel();
    tbasiccols* columns();
    // The column panel, switched to fill mode.
    tbasiccols* fillcolumns();
    tbasiccontrol* part(tscrollpart kind);
    bool haspart(tscrollpart kind) const { return existing(kind) != nullptr; }
    // Takes an already created control (a child of this container) as the
    // part; a part it replaces stays a plain child.
    void setfixedpart(tscrollpart kind, tbasiccontrol* control);
    bool isfixedpart(const tbasiccontrol* control) const;
    // Space left below the bottom toolbar, in pixels times the zoom.
    int32_t bottomtoolbargap = 1;

    // How the parts of other control classes come into being, and what this
    // container asks of them. The title bar, toolbar, status line, help bar,
    // menu and built-in help classes fill these in where they are linked in;
    // an empty maker leaves that part out.
    struct tpartmakers {
        std::function<tbasiccontrol*(tbasicscroll& owner, tscrollpart kind)> create;
        // Adds a link to a toolbar part; `seconds` counts it down (0 none).
        std::function<void(tbasictoolbar& toolbar, const std::string& caption, int32_t icon, const std::string& hint,
                           const std::string& command, int32_t code, int32_t seconds)>
            addlink;
        // Gives a title bar part its picture (0 keeps it) and caption.
        std::function<void(tbasichead& titlebar, int32_t picture, const std::string& caption)> settitle;
    };
    static tpartmakers& partmakers();

    // ---- Pages, windows and dialogs ------------------------------------------
    // A content page: a filling container shown while `name` is the current
    // page, with optional links to it on the top and bottom toolbars.
    tbasicscroll* addpage(const std::string& name, const std::string& topcaption, bool scrollingoff = false,
                          int32_t topoffset = 0, int32_t icon = 0, const std::string& hint = "",
                          const std::string& bottomcaption = "");
    // Sizes the window to its content at its width and centres it.
    void fittocontent();
    // Turns the container into a modal dialog window at `rect`. A countdown
    // of 0 or more adds the "OK" or "Cancel" link (0 = without countdown).
    void makedialog(const trect& rect, int32_t titlepicture, int32_t okcountdown, int32_t cancelcountdown,
                    bool scrollingoff, bool withtitle, const std::string& caption);
    // Runs this window in the window system's modal loop; true when it ended
    // with a `resultcode` above 0.
    bool showmodal();

private:
    void init(bool scrollbar);
    tbasiccontrol* existing(tscrollpart kind) const;
    tbasicscroll* makeinnerbar(tscrollpart kind);
    void freeorder();
    int32_t sidepanelwidth(int32_t innerwidth) const;
    int32_t barwidth() const;
    // Flows the content children at this width; places them when `place` is
    // set, with `origin` the content area's top-left and `shift` the scroll
    // position. Returns the height of the rows.
    int32_t flow(int32_t width, int32_t originx, int32_t originy, int32_t shift, bool place) const;
    // The height of every part stacked above and below the content at
    // width `partw` (0 for a part that is not shown), with the inner height
    // shared out among the toolbars: each one hears its room once.
    using tpartheights = std::array<int32_t, scrollpartcount>;
    tpartheights shareheights(int32_t partw, int32_t innerheight) const;
    // The scrolling itself: the wheel, the keys and dragging the content.
    bool iscontent(const tbasiccontrol* child) const;
    int32_t scrollunit() const;

    tbasicscrollbar* bar = nullptr;
    bool withbar = true;
    bool nobarscroll = false;
    bool sidefullheight = false;
    bool sideshown = false;
    int32_t sidegap = 0;
    int32_t contentminimum = -50;
    int32_t sidewidthvalue = 350;
    int32_t pendingscroll = INT32_MIN;
    std::string page;
    int32_t scrollatpress = 0;
    bool pressedhere = false;
    std::array<tbasiccontrol*, scrollpartcount> parts{};
    std::array<int32_t, scrollpartcount> partslots{};
    trect content{0, 0, -1, -1};
    int32_t lastflowheight = 0;
    int64_t nextcheck = 0;
    std::string paintsignature;
    std::string layoutsignature;
};
