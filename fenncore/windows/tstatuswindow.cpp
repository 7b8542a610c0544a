#include "fenncore/windows/tstatuswindow.h"

#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/controls/bars/tbasichead.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/bars/tbasicscroll.h"
#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/controls/base/tcontrolguard.h"
#include "fenncore/imaging/ticon.h"
#include "fenncore/system/tbasicsystem.h"

#include <algorithm>

namespace {

// The window: a scroll container with the title bar and the toolbar as its
// fixed parts and the list filling the content area between them.
class tstatusframe : public tbasicscroll {
public:
    explicit tstatusframe(tbasicsystem* owner) : tbasicscroll(owner, false, false) {}
    std::string classname() const override { return "tstatusframe"; }

    tbasichead* head = nullptr;

    int32_t titlebarheight() const override { return head != nullptr && head->visible() ? head->height() : 0; }
};

// The lines are a report, not a choice: no row is highlighted, and a click
// on one marks nothing.
void setreportlines(tbasicmenu& list, int32_t count) {
    list.setcustomcount(count);
    list.setrangelist();
    list.showrangemarks = false;
    list.select(0, 0);
    list.sethover(-1);
}

} // namespace

std::unique_ptr<tstatuswindow> tstatuswindow::build(tbasicsystem& system, int32_t linecount) {
    std::unique_ptr<tstatuswindow> out(new tstatuswindow());
    auto* frame = new tstatusframe(&system);
    if (frame->failed()) {
        delete frame;
        return nullptr;
    }
    out->frame = frame;
    out->frameguard = std::make_unique<tcontrolguard>(*frame);
    frame->framestyle = 2;
    frame->setscrollingoff(true);
    frame->resizable = false;
    frame->closeonescape = true;
    frame->closeonenter = false;
    frame->resultcode = 0;
    frame->setlayer(layermodal);

    auto* head = new tbasichead(frame);
    auto* list = new tbasicmenu(frame);
    auto* bar = new tbasictoolbar(frame);
    if (head->failed() || list->failed() || bar->failed()) {
        out->close();
        return nullptr;
    }
    frame->head = out->title = head;
    out->lines = list;
    out->bar = bar;
    frame->setfixedpart(tscrollpart::titlebar, head);
    frame->setfixedpart(tscrollpart::bottomtoolbar, bar);
    list->fill = true;

    head->setcompact(true);
    // Its one button is Close, which hides the window: the task hears of
    // that as a cancel (taskcancelled), as of its Cancel link. The program
    // menu, minimise and maximise belong to the program window, not to a
    // report of progress, so they are not shown.
    head->setbuttonstyle(tbasichead::closeworks);
    for (const int32_t slot : {tbasichead::menubutton, tbasichead::minimisebutton, tbasichead::togglebutton})
        head->setbuttonvisible(slot, false);
    head->settitlepicture(0);

    tbasicsystem* owner = &system;
    list->closeonchoose = false;
    list->onitem = [owner](const tbasicmenu&, int32_t index, tmenuitem& item) {
        item.caption = owner->statusline(index);
        item.style = owner->statuslinestyle();
        item.enabled = true;
    };
    setreportlines(*list, linecount);

    // The link spans the bar, so the progress that fills it reads as a bar.
    bar->addpagelink("Cancel", iconstop20, -100, "Cancel task", "status.cancel");
    bar->oncommand = [owner](tbasictoolbar& t) { owner->taskcommand(t.resultcommand); };

    int32_t w = 400;
    int32_t h = 320;
    tbasicsystem::scalesize(w, h);
    frame->setbounds(trect{0, 0, w - 1, h - 1});
    system.centrewindow(frame);
    frame->setready();
    frame->setvisible(true);
    system.bringtofront(frame);
    system.setactivewindow(frame->slot);
    bar->takefocus();
    frame->requestlayout();
    system.refreshall();
    return out;
}

tstatuswindow::~tstatuswindow() = default;

bool tstatuswindow::alive() const { return frame != nullptr && frameguard != nullptr && frameguard->alive(); }

bool tstatuswindow::shown() const { return alive() && frame->visible(); }

void tstatuswindow::setlinecount(int32_t linecount) {
    if (!alive() || lines == nullptr || lines->count() == linecount) return;
    setreportlines(*lines, linecount);
    frame->requestlayout();
}

void tstatuswindow::refresh(const std::string& text, double percent) {
    if (!alive()) return;
    if (title != nullptr) title->setcaption(text);
    if (bar != nullptr) bar->setprogress("status.cancel", percent);
    if (lines != nullptr) lines->requestpaint();
}

void tstatuswindow::close() {
    if (alive()) {
        frame->setvisible(false);
        frameguard->system()->unregistercontrol(frame->slot, true);
    }
    frame = nullptr;
    title = nullptr;
    lines = nullptr;
    bar = nullptr;
}
