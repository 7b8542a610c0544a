#pragma once

#include "fenncore/files/settingsstores.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/tbasicprg2.h"
#include "loopfixture.h"

#include <memory>

// A program object with its base window on the null driver, on the fake
// clock, with empty system settings. `open` makes it at a size and shows it;
// `start` runs the program's start as the host does.
class programfixture : public loopfixture {
protected:
    void SetUp() override {
        loopfixture::SetUp();
        sysvars()->clear();
        setplatformdriver(&driver);
        driver.setscreen(tplatformrect{0, 0, 1920, 1080}, tplatformrect{0, 0, 1920, 1040});
    }
    void TearDown() override {
        program.reset();
        setplatformdriver(nullptr);
        sysvars()->clear();
        loopfixture::TearDown();
    }

    void open(int32_t width = 1100, int32_t height = 750) {
        program = std::make_unique<tbasicprg2>(10020420, height, width, &driver);
        sys = program->system();
        ASSERT_NE(sys, nullptr);
        ASSERT_NE(program->rootcontainer(), nullptr);
        driver.setvisible(true);
        sys->paintcycle(false);
    }
    // Dispatches what the driver queued, then one system timer pass.
    void pump() {
        while (driver.pending() > 0) pumpmessages();
        sys->timerpass();
    }
    // Lets `ms` pass in housekeeping steps of the system timer.
    void settle(int32_t ms) {
        for (int32_t passed = 0; passed < ms; passed += 50) {
            fakeloop::tick += 50;
            pump();
        }
    }
    void click(int32_t x, int32_t y) {
        driver.press(x, y, 1);
        driver.release(x, y, 1);
        pump();
        fakeloop::tick += 400;
    }

    tnulldriver driver;
    std::unique_ptr<tbasicprg2> program;
    tbasicsystem* sys = nullptr;
};
