#pragma once

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/installwindows.h"

#include <cstdint>
#include <memory>

// A window system of the program's size on the headless driver, with a base
// window that fills it, for benchmarks of controls. The loop never sleeps,
// so idle slices inside a measured step cost nothing.
struct tbenchscene {
    static constexpr int32_t windowwidth = 1100;
    static constexpr int32_t windowheight = 750;

    tnulldriver driver;
    std::unique_ptr<tbasicsystem> sys;
    tbasiccontrol* base = nullptr;

    tbenchscene() {
        setloopsleeper(nosleep);
        beginloop();
        setplatformdriver(&driver);
        installwindows();
        sys = std::make_unique<tbasicsystem>(10020420, windowheight, windowwidth, &driver);
        driver.setvisible(true);
        base = new tbasiccontrol(sys.get());
        base->setmargin(0);
        base->setlayer(layerbase);
    }
    ~tbenchscene() {
        sys.reset();
        setmessagepump(nullptr);
        setplatformdriver(nullptr);
        setloopsleeper(nullptr);
    }
    tbenchscene(const tbenchscene&) = delete;
    tbenchscene& operator=(const tbenchscene&) = delete;

private:
    static void nosleep(int32_t) {}
};
