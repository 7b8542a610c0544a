#pragma once

// Section index (one class, several files):
//   tbasicsystem.cpp  creation and destruction, registry, owned list, stack,
//                     window states and placement, keep on screen, modal
//                     loop, popup, busy count, close prompt, system timer
//   systeminput.cpp   input capture, action queue, runactions, hit tests,
//                     routing, focus, hover, drop target, pointer speed
//   systempaint.cpp   paint levels, dirty rectangles, level mask, drag
//                     frames, buffer sizing, ecomode throttle, present
//   systemtask.cpp    task status service, status window, scalesize

#include "fenncore/imaging/tbmp.h"
#include "fenncore/imaging/trect.h"
#include "fenncore/system/keycodes.h"
#include "fenncore/system/tframegrab.h"
#include "fenncore/system/taskreport.h"
#include "fenncore/system/tinput.h"
#include "fenncore/system/tlivesystem.h"
#include "fenncore/system/tmenumemory.h"
#include "fenncore/system/tslotlist.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class tbasiccontrol;
class tcontrolguard;
class tplatformdriver;
class tsplashview;
class ttaskview;
struct tplatformevent;

// Where a control index is expected: no control, and outside the client.
constexpr int32_t notarget = INT32_MIN;
constexpr int32_t outsidetarget = -2;

// The window system of one program window. It drives a borderless host
// window through the platform driver, keeps the registry of the controls
// painted into it, stacks the windows among them, queues and routes input,
// and paints everything into an off-screen bitmap that it copies to the host.
class tbasicsystem : public tlivesystem, public ttasksink {
public:
    static constexpr int32_t frameworkversion = 40030275;
    static constexpr int32_t maxcontrols = 1000;
    static constexpr int32_t maxstack = 255;
    static constexpr int32_t maxactions = 1000;
    static constexpr int64_t timerinterval = 50;
    static constexpr int64_t doubleclickms = 350;
    // Shown in the host caption; the program sets its own name.
    inline static std::string productname = "Corvane";

    // Creates the system on a host window of the driver. A required version
    // above the framework's, or no driver, shows an error box and halts the
    // program; `created` then answers false.
    tbasicsystem(int32_t requiredversion, int32_t height, int32_t width, tplatformdriver* host);
    ~tbasicsystem() override;
    tbasicsystem(const tbasicsystem&) = delete;
    tbasicsystem& operator=(const tbasicsystem&) = delete;

    bool created() const { return hostdriver != nullptr && !creating; }
    // Host, buffer present and neither creating nor destroying.
    bool isready() const;
    bool isdestroying() const { return destroying; }
    bool iscreating() const { return creating; }
    tplatformdriver* host() const { return hostdriver; }

    // ---- Registry and ownership -------------------------------------------
    // The control's existing slot, else the lowest empty one; -1 when full.
    int32_t registercontrol(tbasiccontrol* control);
    void unregistercontrol(int32_t index, bool freeit);
    tbasiccontrol* controlat(int32_t index) const;
    bool isregistered(int32_t index) const { return controlat(index) != nullptr; }
    bool isshown(int32_t index) const;
    int32_t controlcount() const { return count; }
    // Lists the control with its owner (nullptr: the system itself).
    bool addowned(tbasiccontrol* owner, tbasiccontrol* control);
    const tslotlist& owned() const { return ownedlist; }
    // Counts of structure changes, for tests and signatures.
    int64_t structurechanges() const { return structurecount; }

    // ---- Stacking ---------------------------------------------------------
    void restack(tbasiccontrol* window, char mode);
    void bringtofront(tbasiccontrol* window) { restack(window, 't'); }
    void insertwindow(tbasiccontrol* window) { restack(window, 'n'); }
    int32_t stackcount() const { return stacksize; }
    int32_t stackentry(int32_t position) const;
    int32_t stackposition(int32_t index) const;

    // ---- Window state and placement --------------------------------------
    void requeststate(int32_t state);
    int32_t windowstate() const;
    bool ismaximised() const;
    bool isnormal() const;
    void togglemaximise(bool wanted);
    void setposition(int32_t left, int32_t top, int32_t height, int32_t width);
    // The smallest size the host window may take, from the program's own
    // sizing and from the desktop's (cut to the work area): a smaller
    // window is grown to it at once.
    void setminimumsize(int32_t width, int32_t height);
    void positioncommand(const std::string& command);
    void centrewindow(tbasiccontrol* window);
    void keeponscreen();
    bool ownmaximisemode() const;

    // ---- Modal windows, busy count, closing -------------------------------
    bool runmodal(tbasiccontrol* window, tbasiccontrol* reactivate, bool show, int64_t timeout);
    bool showmodal(tbasiccontrol* window) { return runmodal(window, nullptr, true, 0); }
    bool popup(tbasiccontrol* window, tbasiccontrol* anchor, bool centred, int32_t height, int32_t width,
               tbasiccontrol* reactivate);
    int32_t modaldepth() const { return modal; }
    // The part of a control whose click or key is being run (a toolbar link,
    // a title-bar button), in window coordinates, and the modal depth it was
    // run at. A popup opened by that run without an anchor control opens
    // below the part, or above it, rather than over it at the pointer.
    // Whoever sets it puts the previous one back when the run ends.
    struct tpartanchor {
        trect rect;
        int32_t depth = -1;
    };
    tpartanchor partanchor;
    void beginbusy() { ++busy; }
    void endbusy() { if (busy > 0) --busy; }
    int32_t busycount() const override { return busy; }
    using tsafecall = void (*)(tbasiccontrol* control, void* data);
    void callsafely(tbasiccontrol* control, tsafecall callback, void* data);
    void closeprompt();
    // Set by the program when a close must be confirmed; the question itself
    // is asked through the query hook (false keeps the program open). Without
    // a hook nothing is asked.
    bool confirmclose = false;
    std::function<bool(tbasicsystem&)> closequery;
    // Asked instead while a task shows its progress, whatever the
    // confirmation flag says: true stops the task and closes. Without a hook
    // the task is stopped.
    std::function<bool(tbasicsystem&)> stopquery;
    // Whether a task shows its progress now.
    bool taskrunning() const { return taskstate.window != nullptr; }
    bool promptopen() const { return closepromptopen; }
    // Yes/no questions for the user, such as "Clear password?". The query
    // dialog installs itself here; while no hook is set every question is
    // answered yes.
    std::function<bool(const std::string& question)> queryhook;
    // Messages for the user, such as "Task failed"; while no hook is set they
    // go to the platform error box.
    std::function<void(const std::string& message)> messagehook;

    // ---- Splash, about panel and system commands ---------------------------
    // The splash panel in its splash form (floating for two seconds, or until
    // the focus leaves it) or its about form (the modal About window). Both
    // do nothing while a panel exists; the timer pass frees a finished one.
    // The panel comes from the windows layer (windowhooks); without it
    // neither shows anything.
    void showsplash();
    void showabout();
    tsplashview* splashpanel() const;
    // The program calls this once it stands; the first housekeeping step
    // after it, with the host shown, shows the splash when the "splash"
    // setting is on.
    void markstarted() { programstarted = true; }
    bool started() const { return programstarted; }
    // Runs a "sys:" command of a link or a menu: "sys:splash", "sys:about"
    // and "sys:help" here, any other through `onsystemcommand`; what that
    // leaves of "sys:options" (the options window) and "sys:defaults"
    // (restoring the default settings) runs here too. True when run.
    bool systemcommand(const std::string& command);

    // ---- System timer -----------------------------------------------------
    // One pass of the system timer; the modal loop calls it directly.
    void timerpass();
    // The program object's per-tick hook.
    std::function<void(tbasicsystem&)> tickhook;
    // The control under which the base window lives; set by the program.
    tbasiccontrol* basewindow() const;
    // The process-wide blink phase, flipped every 700 ms by the system timer;
    // carets, flashing links and flashing status cells follow it.
    static bool blinkphase();
    // Counts reloads of the pointer images; every system puts the new
    // pointer on its host at its next housekeeping step.
    static int64_t pointergeneration();
    static void pointersreloaded();

    // ---- Input (systeminput.cpp) -----------------------------------------
    // Pointer actions carry the client position (data = x, value = y) and
    // the screen position at the moment of the notification.
    struct taction {
        char style = 0;
        uint8_t subcode = 0;
        int32_t value = 0;
        int32_t data = 0;
        int32_t screenx = 0;
        int32_t screeny = 0;
    };
    bool queueaction(char style, uint8_t subcode, int32_t data, int32_t value, int32_t screenx = 0,
                     int32_t screeny = 0);
    int32_t queuedactions() const { return queuecount; }
    void runactions();
    void setfocus(int32_t index);
    void focusto(tbasiccontrol* control);
    // Moves the focus to the next (or previous) tab stop of the window that
    // holds it, in the order of the window's tree and wrapping at its ends;
    // the topmost modal window keeps it inside. False when there is none.
    bool tabfocus(bool forward);
    // True while tabfocus hands the focus over, so that a control can tell
    // a focus that came by the keyboard (a toolbar then marks a link).
    bool tabbing() const { return tabbingnow; }
    void setactivewindow(int32_t index);
    int32_t focus() const { return focusindex; }
    int32_t hover() const { return hoverindex; }
    int32_t activewindow() const { return activeindex; }
    int32_t windowunderpointer() const { return pointerwindow; }
    tbasiccontrol* focuscontrol() const { return controlat(focusindex); }
    trect pointerinclient() const { return trect{curx, cury, curx, cury}; }
    // The window under a point (hit test) and the control that takes files
    // dropped there; -1 / nullptr for none.
    int32_t hittest(int32_t x, int32_t y) const;
    tbasiccontrol* droptarget(int32_t x, int32_t y) const;
    void dropfiles(const std::vector<std::string>& paths, int32_t x, int32_t y);
    // The deepest visible control and the deepest enabled one under a point.
    void controlsat(int32_t x, int32_t y, int32_t& deepest, int32_t& enabled) const;
    // Handles one platform event (the dispatcher of the main loop).
    void handleevent(const tplatformevent& event);
    // Help text of the control the last event chain started at.
    std::string helpline;
    // The host's own close handling; the program's host form replaces it.
    std::function<void(tbasicsystem&)> onhostclose;
    // "sys:" commands of links and menus that the system does not run itself
    // (options, help, about, splash, mixer) are offered here; true when run.
    std::function<bool(tbasicsystem&, const std::string& command)> onsystemcommand;

    // Pointer queries for controls.
    bool leftheld() const { return held && button == 1; }
    bool rightheld() const { return held && button == 3; }
    bool pressing() const { return held && !pressdispatched; }
    bool releasedafterpress() const { return !held && pressdispatched; }
    int64_t heldtime() const;
    // Whether a button is down anywhere in the window, and whether the press
    // numbered `press` (a tinput's `press`) is still down with `button` (0:
    // any). A modal loop lets go of a press without a release, so a control
    // that repeats while its press is held asks here rather than trusting
    // the release to reach it.
    bool anyheld() const { return held || button != 0; }
    bool isheld(int64_t press, int32_t withbutton) const {
        return held && press == pressnumber && (withbutton == 0 || withbutton == button);
    }
    bool dragstarted() const { return dragstart; }
    bool draghorizontal() const { return dragh; }
    bool dragvertical() const { return dragv; }
    bool moved() const { return movestart; }
    bool doubleclick() const { return isdouble; }
    bool shiftheld() const { return shift; }
    bool ctrlheld() const { return ctrl; }
    bool altheld() const { return alt; }
    int32_t keycodenow() const { return currentkey; }
    // The code point of the typed character being routed (with a printable
    // key code or keycode::typed), 0 while no character is routed.
    int32_t characternow() const { return currentchar; }
    int32_t wheelnow() const { return currentwheel; }
    int32_t buttonnow() const { return button; }
    bool lefttarget = false;   // a held pointer left the pressed control
    int32_t pressx() const { return pressposx; }
    int32_t pressy() const { return pressposy; }
    int32_t pointerx() const { return curx; }
    int32_t pointery() const { return cury; }
    int32_t pressscreenx() const { return pressscrx; }
    int32_t pressscreeny() const { return pressscry; }
    int32_t screenx() const { return curscrx; }
    int32_t screeny() const { return curscry; }
    // Frame edges grabbed at the press: 0 none, 1 left, 2 right; 0, 3 top, 4 bottom.
    int32_t edgeh() const { return frameedgeh; }
    int32_t edgev() const { return frameedgev; }
    trect pressrect() const { return focusrectatpress; }
    trect presshostrect() const { return hostrectatpress; }
    // Pointer speed per axis 0..100 percent, and its last direction.
    int32_t speedpercent(bool vertical) const;
    int32_t speeddirection(bool vertical) const;
    int32_t speedraw(bool vertical) const { return vertical ? speedy : speedx; }
    void feedspeed(int32_t x, int32_t y);
    // Whether the user did anything for this many ms (ecomode).
    int64_t idlems() const;
    // Last completed pointer action was a click (press and release) of this
    // button; controls use it to open menus.
    int32_t lastclickbutton() const { return clickbutton; }
    bool lastclickdragged() const { return clickdragged; }
    // Window being moved or sized by its frame, -1 none.
    int32_t draggedwindow() const { return dragwindow; }
    void setdragwindow(int32_t index);

    // ---- Painting (systempaint.cpp) --------------------------------------
    void invalidate() { repaintlevel = 2; }
    void invalidatesoft() { if (repaintlevel < 1) repaintlevel = 1; }
    void relayout() { relayoutlevel = 2; }
    void relayoutsoft() { if (relayoutlevel < 1) relayoutlevel = 1; }
    void refreshall() { repaintlevel = 2; relayoutlevel = 2; }
    void adddirty(const trect& rect);
    // `partial`: the system timer allows a partial paint; the platform's own
    // requests (expose) always paint in full.
    void paintcycle(bool partial);
    bool inpaint() const { return painting; }
    bool partialpaint() const { return collecting; }
    tbmp& buffer() { return paintbuffer; }
    int32_t repaintlevelnow() const { return repaintlevel; }
    int32_t relayoutlevelnow() const { return relayoutlevel; }
    // Mask mode: the window at this stack position paints; pixels another
    // window owns are restored after it.
    int32_t paintposition() const { return paintpos; }
    bool maskmode() const { return maskon; }
    uint8_t masklevel(int32_t x, int32_t y) const;
    // Around one control's paint in a masked partial paint: keeps what lies
    // under `rect`, then puts back every pixel another window owns.
    void masksave(const trect& rect);
    void maskrestore(const trect& rect);
    int32_t maskstride() const { return maskrowbytes; }
    int64_t fullpaints = 0;
    int64_t partialpaints = 0;
    int64_t dragframes = 0;
    int64_t throttledpaints = 0;
    int32_t clientwidth() const;
    int32_t clientheight() const;
    // The part of the client area that lies on the screen's work area, in
    // client coordinates: popups stay inside it. The whole client when the
    // window lies entirely off the work area (nothing better to offer).
    trect visiblearea() const;
    // Colour behind all windows.
    uint32_t backgroundcolour() const;

    // Where each popup menu title was left (see showpopupmenu).
    tmenumemory menumemory;
    // When set, a control's popup menu is offered to this hook instead of
    // being shown, and the hook answers the chosen item; tests script menus
    // through it.
    std::function<bool(tbasiccontrol& owner, const std::string& title, int32_t& value, std::string& command,
                       int32_t& code)>
        menushower;

    static int64_t livecontrols();

    // ---- Task status (systemtask.cpp) ------------------------------------
    // Long work runs on this one thread inside a command handler. While it
    // runs, a modal status window shows a title, up to ten lines and a
    // "Cancel" link that fills with the progress, and every update gives the
    // interface a slice of time so that the window paints and Cancel works.
    // The first system created becomes the process's task sink, so the
    // file layer's and the cipher's reportline texts arrive here.
    static constexpr int32_t maxstatuslines = 10;
    // The status window shows a new frame of the task's progress at most
    // once per this many ms: a job over small files changes its lines and
    // percent several times per file, far more often than anyone can read
    // them.
    static constexpr int64_t taskframeinterval = 40;
    void begintask(int32_t lines) override;
    void setlinestyle(int32_t style) override;
    void setstatusline(int32_t line, const std::string& text) override;
    void updatetask(const std::string& title, double percent) override;
    bool taskcancelled() override;
    // Between two slices: the waiting platform events are dispatched and
    // the queued input runs, without timers or painting, so a click on
    // Cancel sets the flag at once.
    bool pollcancel() override;
    void endtask() override;
    void refreshtask() override;
    double taskpercent() const override { return taskstate.percent; }
    // The status window's toolbar hands every link command here:
    // "status.cancel" sets the cancel flag; every command counts as handled.
    bool taskcommand(const std::string& command);
    const std::string& statustitle() const { return taskstate.title; }
    const std::string& statusline(int32_t line) const;
    int32_t statuslinecount() const { return taskstate.lines; }
    int32_t statuslinestyle() const { return taskstate.style; }
    bool cancelflag() const { return taskstate.cancelled; }
    // The status window while a task shows progress, else nullptr. The
    // windows layer builds it (windowhooks); without that the task runs
    // with no window.
    ttaskview* statuswindow() const { return taskstate.window.get(); }
    // A design size scaled by the zoom factor and the font scale (both
    // 1.2 times larger for touch), never below the design size.
    static void scalesize(int32_t& width, int32_t& height);

private:
    friend class tbasiccontrol;

    struct ttaskstate {
        std::string title = "Status";
        std::string text[maxstatuslines];
        int32_t lines = 0;
        int32_t style = 1;
        double percent = 0;
        bool cancelled = false;
        std::unique_ptr<ttaskview> window;
        int32_t reactivate = -1;
        int64_t lastdispatch = 0;
        int64_t nextframe = 0;   // when the window may show a new frame
        bool owed = false;       // title, percent or lines changed since the last frame
    };
    ttaskstate taskstate;
    // One turn of the interface inside a task: the scheduler, a system timer
    // pass (queued input, control timers, painting) and, at most every
    // 100 ms, the waiting platform events.
    void taskslice();
    // Puts the title, percent and lines into the status window when they
    // changed and a frame is due; the timer pass that follows paints them.
    void taskframe();
    void closestatuswindow();
    void finishtasks();

    static void systemtimer(void* data);
    static void dispatch(const tplatformevent& event, void* data);
    void failbox(const std::string& text);
    void applystate();
    void keepmaximised();
    bool fitwindow(tbasiccontrol& window, trect rect, int32_t alternativetop);

    // Input helpers.
    void runone(const taction& action);
    void routeaction(char style);
    // The event a control along the chain hears for the action being routed.
    tinput inputfor(const tbasiccontrol& control, tinputkind kind) const;
    void eventchain(tbasiccontrol* target);
    // The topmost visible modal window, nullptr when none shows.
    tbasiccontrol* topmodal() const;
    void updatepointerwindow();
    void press(const taction& action);
    void release(const taction& action);
    void move(const taction& action);
    void hoverto(int32_t index);
    // Forgets a press in progress without a release: a modal loop or the
    // status window takes the pointer over.
    void dropheldpress();
    void endframedrag();
    void capturedown(const tplatformevent& event);
    void captureup(const tplatformevent& event);
    void capturemove(const tplatformevent& event);
    void userinput();

    // Paint helpers.
    void paintbackground(int32_t visiblecount);
    void paintwindow(tbasiccontrol& window, bool full);
    bool stackingchanged() const;
    void buildmask(int32_t dragged);
    void present(bool full, const std::vector<trect>& updates, bool dragframe, const trect& dragarea);
    void sizebuffer(int32_t depth);

    tplatformdriver* hostdriver = nullptr;
    bool creating = true;
    bool destroying = false;
    bool timerstopped = false;
    bool passrunning = false;
    bool hookrunning = false;
    bool closepromptopen = false;
    bool settingsdirty = false;
    bool programstarted = false;

    // The splash panel, a guard that tells whether the registry still holds
    // it, and when the splash may still show at start.
    tsplashview* splash = nullptr;
    std::unique_ptr<tcontrolguard> splashguard;
    int64_t splashdeadline = 0;
    // A new panel kept as the splash, or null when one is already shown,
    // the system is not ready or the panel could not be made.
    tsplashview* makesplash();
    void splashstep(int64_t now);
    void freesplash();

    // Registry.
    tbasiccontrol* controls[maxcontrols] = {};
    int32_t count = 0;
    tslotlist ownedlist;
    int64_t structurecount = 0;

    // Stack and its snapshot at the last level mask.
    int16_t stack[maxstack] = {};
    int32_t stacksize = 0;
    struct tsnapshot {
        int32_t index = -1;
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        bool visible = false;
        bool rounded = false;
    };
    std::vector<tsnapshot> snapshot;

    // Window state.
    int32_t requestedstate = -1;
    int32_t appliedstate = 0;
    bool ownmaximised = false;
    trect restorebounds;
    int64_t housekeeping = 0;
    int64_t onesecond = 0;
    int64_t blinkdue = 0;
    int64_t seengeneration = -1;
    int64_t seenpointers = 0;
    bool hostvisible = false;

    int32_t busy = 0;
    int32_t modal = 0;

    // Input state.
    taction queue[maxactions];
    int32_t queuehead = 0;
    int32_t queuecount = 0;
    tkeytranslator translator;
    int32_t pendingbutton = -1;
    int32_t lastx = INT32_MIN;
    int32_t lasty = INT32_MIN;
    bool held = false;
    int64_t presstime = 0;
    int64_t pressnumber = 0;  // counts the presses, so a control can tell its own from a later one
    bool pressdispatched = false;
    bool isdouble = false;
    int64_t previouspress = INT64_MIN / 2;
    int32_t button = 0;
    int32_t pressposx = 0, pressposy = 0, curx = 0, cury = 0;
    int32_t pressscrx = 0, pressscry = 0, curscrx = 0, curscry = 0;
    bool dragstart = false, dragh = false, dragv = false;
    bool movestart = false, moveh = false, movev = false;
    int32_t stillx = 0, stilly = 0;
    int64_t movinguntil = 0;
    bool movingguard = false;
    bool shift = false, ctrl = false, alt = false;
    int32_t currentkey = keycode::none;
    int32_t currentchar = 0;
    int32_t currentwheel = 0;
    tinputkind routedkind = tinputkind::hover;   // what routeaction hands the controls
    int32_t focusindex = notarget;
    bool tabbingnow = false;
    int32_t hoverindex = notarget;
    int32_t activeindex = -1;
    int32_t activeposition = -1;
    int32_t pointerwindow = -1;
    int32_t pointerposition = -1;
    tframeedge frameedgeh = edgenone, frameedgev = edgenone;
    trect focusrectatpress;
    trect hostrectatpress;
    int32_t clickbutton = 0;
    bool clickdragged = false;
    int64_t lastinput = 0;
    // Pointer speed tracker.
    int32_t speedlastx = 0, speedlasty = 0;
    int32_t speedx = 0, speedy = 0;
    int32_t speeddirx = 1, speeddiry = 1;
    int64_t speedtime = 0;

    // Paint state.
    tbmp paintbuffer;
    tbmp background;
    tbmp maskscratch;
    std::vector<uint8_t> mask;
    int32_t maskwidth = 1, maskheight = 1, maskrowbytes = 12;
    int32_t laidoutwidth = 0, laidoutheight = 0;
    int32_t repaintlevel = 0;
    int32_t relayoutlevel = 0;
    bool painting = false;
    trect dirty;
    bool dirtyvalid = false;
    bool collecting = false;
    bool maskon = false;
    int32_t paintpos = -1;
    int32_t dragwindow = -1;
    bool dragfirstframe = false;
    trect draglast;
    bool draglastvalid = false;
    int64_t buffercheck = 0;
    int64_t nextthrottled = 0;
};

// The platform error box titled "Error!" (through the driver when one is
// installed; counted as an open message box while it shows).
void showerrorbox(const std::string& text);

// The system that received the latest pointer press; a modal loop of another
// system ends when this changes.
tbasicsystem* currentinputsystem();
void setcurrentinputsystem(tbasicsystem* system);

// The window system of the program's main window, or none; the program
// object with a window registers its own. Only that window greets the user
// with the splash, and the settings' questions and stay-on-top belong to it.
tbasicsystem* mainwindowsystem();
void setmainwindowsystem(tbasicsystem* system);
