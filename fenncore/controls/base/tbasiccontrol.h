#pragma once

// Section index (one class, two files):
//   tbasiccontrol.cpp     creation and destruction, ownership, state, bounds,
//                         layers, frame width, requests, layout and paint
//                         passes, timer step, input, frame drag, popup menu
//   controlpaint.cpp      colour helpers, paintinfo, barpaintinfo, base
//                         paint, drawing operations, kinetic scrolling,
//                         picture holder

#include "fenncore/imaging/trect.h"
#include "fenncore/system/tlayer.h"
#include "fenncore/system/tslotlist.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class tbasiccolor;
class tbasiccolors;
class tbasiccolormatrix;
class tbasicedit;
class tbasicint;
class tbasicimage;
class tbasickel;
class tbasicscroll;
class tbasicscrollbar;
class tbasicsel;
class tbasicset;
class tbasicsystem;
class tbasictitle;
class tbasictoolbar;
enum class ttitlestyle : int32_t;
enum class twrapstyle : int32_t;
struct tframegrab;
struct tinput;
class tstr8;
class tvars8;
struct tfont;
struct tvirtualinfo;

// The unset value for colours, values and sizes.
constexpr int32_t unsetvalue = 0x1FFFFFFF;

// What every paint starts from (see tbasiccontrol::paintinfo).
struct tpaintinfo {
    const tvirtualinfo* colours = nullptr;
    trect local;
    trect inner;
    int32_t width = 0;
    int32_t height = 0;
    int32_t borderwidth = 0;
    bool enabled = true;
    bool rounded = false;
    bool standard = true;
    const tfont* font = nullptr;
    int32_t lineheight = 0;
    int32_t feather = 1;
    int32_t textheight = 0;
    uint32_t background = 0;
    uint32_t border = 0;
    uint32_t hover = 0;
    uint32_t text = 0;
    uint32_t disabledtext = 0;
    bool highlighted = false;     // the highlight-name override applied
    // barpaintinfo only.
    uint32_t barbackground = 0;
    uint32_t accent = 0;
};

// The colours of a clickable thing in its state: every control that shows
// hover, press, a checked (marked, down) state or the focus takes them from
// `statecolours`, so that toolbars, title bars, menus and dialogs match.
struct tstatecolours {
    uint32_t background = 0;
    uint32_t text = 0;
    uint32_t border = 0;
};
tstatecolours statecolours(const tpaintinfo& info, bool hovered, bool held, bool checked, bool focused);
// The text colour, moved towards black or white (no further than needed)
// when it would not stand out from the background by 4.5:1.
uint32_t contrasting(uint32_t text, uint32_t background);
// The contrast ratio of two colours as the web's accessibility guidelines
// measure it: 1 for equal colours, 21 for black on white.
double contrastratio(uint32_t first, uint32_t second);

// Colour helpers. Colours are 0x00BBGGRR.
uint32_t shade(uint32_t colour, int32_t amount);
uint32_t mixcolour(int32_t percent, uint32_t first, uint32_t second);
uint32_t namedcolour(const std::string& name);

// The base of every custom-drawn control: a rectangle inside the one host
// window, registered with its window system and owned by its parent (or by
// the system). Windows are controls with a layer above 0.
class tbasiccontrol {
public:
    // Creates the control in its owner. Exactly one of the two owners is
    // given; a control whose creation failed (no system, registry full)
    // has no slot and answers `failed`.
    explicit tbasiccontrol(tbasicsystem* owner, bool ready = true);
    explicit tbasiccontrol(tbasiccontrol* owner, bool ready = true);
    virtual ~tbasiccontrol();
    tbasiccontrol(const tbasiccontrol&) = delete;
    tbasiccontrol& operator=(const tbasiccontrol&) = delete;

    bool failed() const { return slot < 0; }
    tbasicsystem* system() const { return sys; }
    tbasiccontrol* parent() const { return parentcontrol; }
    // The last creation failure message (process-wide, for tests).
    static const std::string& lastcreateerror();
    static int64_t livecount();

    // ---- Virtual operations ---------------------------------------------
    virtual std::string classname() const { return "tbasiccontrol"; }
    virtual std::string helptext() const;
    virtual void freechildren();
    virtual void release() {}
    virtual bool setbounds(trect rect);
    virtual bool fitclient();
    virtual int32_t heightfor(int32_t width) const;
    virtual int32_t preferredwidth(int32_t available) const;
    // Moves or sizes the window by the frame edges a press took hold of.
    virtual void dragframe(const tinput& event, const tframegrab& grab);
    virtual bool wantsfill() const { return fill; }
    virtual void timerstep();
    virtual void changed();
    virtual bool minimalmode() const { return false; }
    virtual bool canmenu() const;
    virtual void showmenu() { showmenunamed(""); }
    virtual void showmenunamed(const std::string& name);
    virtual void buildmenu(const std::string& name, tstr8& menu, std::string& title, int32_t& iconalign);
    virtual bool menuchosen(const std::string& name, int32_t value, const std::string& command, int32_t code);
    virtual int32_t contenttop() const { return 0; }
    // Height of the title bar this window shows, 0 when it shows none; the
    // title control sets it for the window it heads.
    virtual int32_t titlebarheight() const { return 0; }
    virtual trect childclip(const tbasiccontrol& child) const;
    virtual uint32_t framecolour() const;
    virtual int32_t borderwidth() const;
    virtual void timerwork() {}
    virtual void paint();
    virtual void arrange();
    virtual bool shortcut(int32_t code);
    // One routed action (see tinput): true when the control handled it, so
    // that its parents are not asked.
    virtual bool input(const tinput& event);
    // How the window system hands over an action: the base notes the press
    // the control heard (for `pressheld`), then the control's `input` runs.
    bool hear(const tinput& event);
    virtual void focuschanged() {}
    // Keyboard focus. Tab and Shift+Tab move the focus from tab stop to tab
    // stop through a window in the order of its tree; a focused control that
    // types the Tab key itself (`typestab`, with the key's code) keeps it.
    // The paint pass marks a focused tab stop with `paintfocus`: an outline
    // in the focus colour unless the control shows its focus otherwise.
    virtual bool tabstop() const { return false; }
    virtual bool typestab(int32_t) const { return false; }
    virtual void paintfocus();
    virtual int64_t idletime() const;
    // Pages. A container that shows one page of its children at a time
    // answers true from `haspages`, names its current page and switches it;
    // toolbars find such containers above them for their page links.
    virtual bool haspages() const { return false; }
    virtual std::string currentpage() const { return ""; }
    virtual void setpage(const std::string&) {}
    // Settings and toolbar cooperation. A control keeps its own settings in
    // a store under a key prefix; a control that offers commands fills an
    // owner's toolbar with its links, keeps their states current and runs
    // the command a link of that toolbar reported.
    virtual bool loadsettings(tvars8&, const std::string&) { return true; }
    virtual bool savesettings(tvars8&, const std::string&) { return true; }
    virtual bool filltoolbar(tbasictoolbar&) { return false; }
    virtual bool synctoolbar(tbasictoolbar&) { return false; }
    virtual bool toolbarcommand(tbasictoolbar&) { return false; }

    // ---- State ----------------------------------------------------------
    void setready();
    void setvisible(bool value);
    void setenabled(bool value);
    void setcaption(const std::string& text);
    void setlayer(tlayer value);
    void setmargin(int32_t value);
    bool isready() const;
    bool isdisplayed() const;
    bool isfocus() const;
    void takefocus();
    void touch();
    void boost();
    bool visible() const { return isvisible; }
    bool enabled() const { return isenabled; }
    bool ready() const { return isreadyflag; }
    tlayer layer() const { return layerno; }
    int32_t margin() const { return marginunits; }
    const std::string& caption() const { return captiontext; }

    // ---- Geometry -------------------------------------------------------
    bool setrect(int32_t left, int32_t top, int32_t width, int32_t height);
    void setheight(int32_t h);
    const trect& bounds() const { return boundsrect; }
    const trect& cliprect() const { return clip; }
    int32_t width() const { return boundsrect.right - boundsrect.left + 1; }
    int32_t height() const { return boundsrect.bottom - boundsrect.top + 1; }
    int32_t left() const;
    int32_t top() const;
    trect localrect() const { return trect{0, 0, boundsrect.right - boundsrect.left, boundsrect.bottom - boundsrect.top}; }
    int32_t clipleft() const { return clip.left - boundsrect.left; }
    int32_t cliptop() const { return clip.top - boundsrect.top; }
    tbasiccontrol* windowof();
    const tbasiccontrol* windowof() const;
    int32_t windowslot() const;
    int32_t boundschanges = 0;

    // ---- Pointer --------------------------------------------------------
    // Views of the pointer for code that hears no event: timers and paint
    // signatures (hover can change under a still pointer, when a window
    // opens or closes). Input handlers read the event instead.
    trect pressat() const;
    trect pointerat() const;
    bool pointerover() const;
    // The pointer is over this control's window, whichever part of it.
    bool pointerinwindow() const;
    // A right click let go over a control that may show its menu now.
    bool menuallowed(const tinput& event) const;
    // Whether the last press this control heard is still down with `button`
    // (0: any button), and for how long (0 when it is not). A timer that
    // repeats while a button is held asks these: they see a modal loop end
    // the press, which sends the control no release.
    bool pressheld(int32_t button = 1) const;
    int64_t pressheldfor() const;
    // Whether a button is down anywhere in the window: work that would move
    // things under a gesture (a reload, a flick) waits for it to end.
    bool pointerbusy() const;

    // ---- Requests -------------------------------------------------------
    void requestlayout();
    void requestparentlayout();
    void requestpaint();
    void requestparentpaint();
    void requestrelayoutall();
    void requestpaintall();
    void requestupdate(bool layout, bool paint, int32_t width);
    int32_t pendingpaints() const;
    bool relayoutpending() const { return wantslayout; }
    bool repaintpending() const { return wantspaint; }

    // ---- Passes (driven by the window system) ---------------------------
    void layoutpass();
    bool paintpass();

    // ---- Children -------------------------------------------------------
    tbasiccontrol* child(int32_t i) const;
    int32_t childcount() const { return children.count; }
    int32_t childchanges = 0;
    tbasiccontrol* addpanel(const std::string& caption, const std::string& help);
    // A scroll bar and a scroll container owned by this control (defined
    // with their classes).
    tbasicscrollbar* addscrollbar(const std::string& help, bool fullwidth);
    tbasicscroll* addscroll(const std::string& help);
    // A text viewer showing `document` (none: empty), wrapping in the given
    // style (defined with its class).
    tbasickel* addviewer(const std::string& help, const tstr8* document, bool fill, bool shadedpage, twrapstyle wrapstyle);
    // A heading or a label as a child; nullptr when it could not be created.
    tbasictitle* addtitle(ttitlestyle style, const std::string& caption, const std::string& help);
    tbasictitle* addlabel(const std::string& caption, const std::string& help);
    // An edit box and a password box owned by this control (defined with
    // their class); nullptr when they could not be created.
    tbasicedit* addedit(const std::string& cue, const std::string& help, bool fullwidth);
    tbasicedit* addpassword(const std::string& cue, const std::string& help);
    // A colour swatch showing `colour` and a colour matrix owned by this
    // control (defined with their classes); nullptr when they could not be
    // created.
    tbasiccolor* addcolour(const std::string& caption, const std::string& help, uint32_t colour, bool fullwidth);
    tbasiccolormatrix* addcolourmatrix(const std::string& caption, const std::string& help);
    // Setting controls owned by this control (defined with their classes);
    // nullptr when they could not be created. `highlight` names the colour
    // shown while the "specialcolors" setting is on.
    tbasicint* addnumber(const std::string& caption, const std::string& help, const std::string& highlight,
                         int32_t minimum, int32_t maximum, int32_t value, int32_t defaultvalue);
    tbasicint* addnumberkey(const std::string& caption, const std::string& help, const std::string& highlight,
                            int32_t minimum, int32_t maximum, int32_t value, int32_t defaultvalue,
                            const std::string& key);
    tbasicset* addoptions(const std::string& caption, const std::string& help);
    tbasicsel* addchoice(const std::string& caption, const std::string& help, const std::string& key);

    // The colour scheme editor (defined with its class); nullptr when it
    // could not be created.
    tbasiccolors* addschemeeditor(const std::string& help);

    // ---- Colours and paint ----------------------------------------------
    const tvirtualinfo& colourset() const;
    uint32_t framecolour1() const;
    uint32_t framecolour2() const;
    bool isrounded() const;
    tpaintinfo paintinfo() const;
    tpaintinfo barpaintinfo() const;
    int32_t zoom() const;

    // Drawing in control coordinates, clipped to cliprect; nothing outside
    // a paint.
    void fillrect(const trect& rect, uint32_t colour, bool rounded = false, const std::string& effect = "",
                  uint32_t colour2 = unsetvalue);
    void fillandoutline(const trect& rect, uint32_t fillcolour, uint32_t outlinecolour, bool rounded = false,
                        const std::string& effect = "");
    void outline(const trect& rect, uint32_t colour, bool rounded = false);
    void edges(const trect& rect, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, bool rounded = false);
    void hline(int32_t left, int32_t right, int32_t y, uint32_t colour, bool dotted = false);
    void vline(int32_t x, int32_t top, int32_t bottom, uint32_t colour, bool dotted = false);
    void band(const trect& rect, uint32_t colour, bool rounded, int32_t width, uint32_t colour2 = unsetvalue,
              uint32_t colour3 = unsetvalue, int32_t sparkle = 0);
    // Glitter (0..20) over what the rectangle shows, as a frame band's.
    void sparkle(const trect& rect, int32_t level);
    bool drawtext(const trect& rect, int32_t x, int32_t y, const tfont& font, int32_t feather, const std::string& text,
                  uint32_t colour);
    bool drawicon(const trect& rect, int32_t index, uint32_t colour, bool disabled = false);
    void drawimage(const trect& rect, const tbasicimage& image, int32_t cell = -1);
    void windowframe();
    // The focus mark around a rectangle (paintfocus draws it around the
    // control; a control that marks a part of itself draws it there).
    void focusring(const trect& rect);

    // ---- Kinetic scrolling ----------------------------------------------
    void addflick(int32_t amount);
    // Starts a flick after a drag of `distance` pixels, from the pointer's
    // speed and direction as it let go.
    void startflick(int32_t distance, bool vertical, bool reversed);
    bool flickstep(int32_t position, int32_t unit, int32_t& direction, int32_t& newposition);
    bool stopflick();
    void stopflickat(int32_t position, int32_t direction, int32_t maximum, int32_t minimum);

    // ---- Picture holder -------------------------------------------------
    void loadpicture(const std::string& filename, bool animated);
    void setpicture(const tstr8& data, bool animated, bool reset = true);
    const tbasicimage* picture() const { return pictureimage.get(); }
    int32_t currentcell = 0;

    // ---- Public fields --------------------------------------------------
    std::string help, hoverhelp, help2, hoverhelp2;
    int32_t flickspeed = 0;
    int32_t picturemode = 0;
    int32_t serial = 0;
    int32_t parentslot = -1;
    int32_t slot = -1;
    bool menuenabled = false;
    bool bold = false;
    int32_t rounding = 1;
    bool raiseonactivate = true;
    int32_t minheight = 0;
    int32_t minwidth = 0;
    bool fill = false;
    bool closeondeactivate = false;
    std::string pagename;
    int32_t leftgap = 0;
    int32_t bottomgap = 0;
    bool fullwidth = true;
    std::string highlightname;
    uint32_t backcolour = unsetvalue;
    uint32_t textcolour = unsetvalue;
    uint32_t framecolouroverride1 = unsetvalue;
    uint32_t framecolouroverride2 = unsetvalue;
    int32_t sparkleoverride = -1;
    int32_t framestyle = 0;
    bool resizable = false;
    bool standardcolours = true;
    std::string settingskey;
    int32_t resultcode = 0;
    std::string resultcommand;
    int32_t resultvalue = unsetvalue;
    bool closeonescape = false;
    bool closeonenter = false;
    std::string pictureinfo;
    std::string picturerequest;

    // ---- Hooks ----------------------------------------------------------
    std::function<void(tbasiccontrol&)> ontimer;
    std::function<void(tbasiccontrol&)> onchange;
    std::function<void(tbasiccontrol&)> onarrange;
    std::function<bool(tbasicsystem&, const tinput&)> oninput;
    std::function<bool(tbasicsystem&, tbasiccontrol&, const std::string& folder, int32_t count, int32_t index,
                       const std::string& name)>
        ondropfile;
    using tmenuhook = std::function<void(tbasiccontrol&, const std::string& name, std::string& title, int32_t& iconalign,
                                         tstr8& menu)>;
    tmenuhook onmenubuild, onmenuafter, onmenulast;
    using tchosenhook =
        std::function<bool(tbasiccontrol&, const std::string& name, int32_t value, const std::string& command, int32_t code)>;
    tchosenhook onmenuchosen, onmenuchosen2, onmenuchosen3;
    std::function<void(tbasiccontrol&)> onmenuclosed;

protected:
    // Subclasses that passed ready = false call setready themselves.
    bool creatingflag = true;

private:
    void createin(tbasicsystem* system, tbasiccontrol* owner, bool ready);
    bool paintable() const;
    trect computeclip() const;
    static void picturetimer(void* data);
    void picturetick();

    tbasicsystem* sys = nullptr;
    tbasiccontrol* parentcontrol = nullptr;
    bool wantslayout = false;
    bool wantspaint = false;
    bool destroyingflag = false;
    bool arranging = false;
    bool paintingflag = false;
    bool paintguard = false, layoutguard = false, timerguard = false;
    bool isreadyflag = false;
    bool isenabled = false;
    bool isvisible = false;
    trect boundsrect{0, 0, 7, 7};
    trect clip{0, 0, -1, -1};
    std::string captiontext;
    tlayer layerno = layercontrol;
    int32_t marginunits = 1;
    int64_t touchtime = 0;
    int64_t nextflick = 0;
    int64_t heardpress = 0;  // the number of the last press this control heard
    tstr8* menubuffer = nullptr;
    std::unique_ptr<tbasicimage> pictureimage;
    std::string loadedrequest;
    int64_t nextframe = 0;
    bool picturetimeron = false;
    tslotlist children;

    friend class tbasicsystem;
};
