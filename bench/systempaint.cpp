#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/system/tvirtualinfo.h"
#include "fenncore/windows/installwindows.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

// The window system painting a main window of 1,100 x 750 on the null driver:
// a base window with a frame, 20 panels and 180 labelled boxes inside them
// (about 200 controls), painted in full, and repainted after one box changed.
namespace {

class tlabel : public tbasiccontrol {
public:
    using tbasiccontrol::tbasiccontrol;
    void paint() override {
        tbasiccontrol::paint();
        const tpaintinfo pi = paintinfo();
        drawtext(pi.local, 4, 2, *pi.font, pi.feather, caption(), pi.text);
    }
};

struct tscene {
    tnulldriver driver;
    std::unique_ptr<tbasicsystem> system;
    std::vector<tbasiccontrol*> boxes;

    tscene() {
        setplatformdriver(&driver);
        beginloop();
        installwindows();
        system = std::make_unique<tbasicsystem>(10020420, 750, 1100, &driver);
        driver.setvisible(true);
        auto* base = new tbasiccontrol(system.get());
        base->framestyle = 1;
        base->setlayer(layerbase);
        system->paintcycle(false);
        for (int32_t p = 0; p < 20; ++p) {
            auto* panel = new tbasiccontrol(base);
            const int32_t px = 40 + (p % 4) * 255;
            const int32_t py = 40 + (p / 4) * 135;
            panel->setrect(px, py, 250, 130);
            for (int32_t i = 0; i < 9; ++i) {
                auto* box = new tlabel(panel);
                box->setrect(4 + (i % 3) * 82, 4 + (i / 3) * 40, 78, 36);
                box->setcaption("Item " + std::to_string(p * 9 + i));
                boxes.push_back(box);
            }
        }
        system->paintcycle(false);
    }
    ~tscene() {
        system.reset();
        setplatformdriver(nullptr);
    }
};

void BM_fullpaint(benchmark::State& state) {
    tscene scene;
    for (auto _ : state) {
        scene.system->paintcycle(false);
        benchmark::ClobberMemory();
    }
    state.counters["controls"] = static_cast<double>(scene.system->controlcount());
}
BENCHMARK(BM_fullpaint)->Unit(benchmark::kMillisecond);

void BM_onecontrolpartial(benchmark::State& state) {
    tscene scene;
    size_t i = 0;
    for (auto _ : state) {
        scene.boxes[i++ % scene.boxes.size()]->requestpaint();
        scene.system->paintcycle(true);
        benchmark::ClobberMemory();
    }
    state.counters["partial"] = static_cast<double>(scene.system->partialpaints);
}
BENCHMARK(BM_onecontrolpartial)->Unit(benchmark::kMicrosecond);

// Creating the window system, the controls and the first full paint: the
// part of the time to the first frame that the framework owns.
void BM_createandfirstframe(benchmark::State& state) {
    for (auto _ : state) {
        tscene scene;
        benchmark::DoNotOptimize(scene.driver.presents());
    }
}
BENCHMARK(BM_createandfirstframe)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
