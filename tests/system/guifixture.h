#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/installwindows.h"
#include "loopfixture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A control whose input and shortcut answers are scripted and whose calls
// are logged, so routing tests can see who heard what.
class probe : public tbasiccontrol {
public:
    using tbasiccontrol::tbasiccontrol;
    bool accepts = false;
    int32_t acceptsshortcut = 0;   // the shortcut code it takes, 0 none
    std::vector<std::string>* log = nullptr;
    std::string name;
    int32_t inputs = 0;
    int32_t focuschanges = 0;
    std::vector<int32_t> keys;
    int32_t title = 0;             // title bar height it claims to show
    bool stop = false;             // a tab stop
    bool typestabs = false;        // keeps the Tab key for itself

    bool input(const tinput& event) override {
        ++inputs;
        if (event.iskey() && event.key != 100000) keys.push_back(event.key);
        if (log != nullptr) log->push_back(name + ".input");
        return accepts || tbasiccontrol::input(event);
    }
    bool shortcut(int32_t code) override {
        if (log != nullptr) log->push_back(name + ".shortcut");
        return acceptsshortcut != 0 && keyof(code) == acceptsshortcut;
    }
    void focuschanged() override { ++focuschanges; }
    int32_t titlebarheight() const override { return title; }
    bool tabstop() const override { return stop; }
    bool typestab(int32_t) const override { return typestabs; }
};

// A window system on the null driver, driven by a fake clock: 400 x 300
// client, host shown, with a base window (layer 1, margin 0) that fills it.
class guifixture : public loopfixture {
protected:
    void SetUp() override {
        loopfixture::SetUp();
        sysvars()->clear();
        setplatformdriver(&driver);
        driver.setscreen(tplatformrect{0, 0, 1920, 1080}, tplatformrect{0, 0, 1920, 1040});
        installwindows();
        sys = std::make_unique<tbasicsystem>(10020420, 300, 400, &driver);
        driver.setvisible(true);
        base = new probe(sys.get());
        base->name = "base";
        base->setmargin(0);
        base->setlayer(layerbase);
        sys->paintcycle(false);
    }
    void TearDown() override {
        sys.reset();
        setplatformdriver(nullptr);
        loopfixture::TearDown();
    }

    // Dispatches what the driver queued, then one system timer pass.
    void pump() {
        while (driver.pending() > 0) pumpmessages();
        sys->timerpass();
    }
    void advance(uint32_t ms) { fakeloop::tick += ms; }

    probe* addprobe(tbasiccontrol* owner, const std::string& name, trect r) {
        auto* p = new probe(owner);
        p->name = name;
        p->setbounds(r);
        return p;
    }
    probe* addwindow(int32_t layer, trect r) {
        auto* w = new probe(sys.get());
        w->name = "window";
        w->setlayer(static_cast<tlayer>(layer));
        w->setbounds(r);
        return w;
    }

    tnulldriver driver;
    std::unique_ptr<tbasicsystem> sys;
    probe* base = nullptr;
};
