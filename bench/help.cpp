#include "corvane/programhelp.h"
#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/tbasicprg2.h"
#include "fenncore/windows/tmainhelp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

// The built-in help with the program's own user guide, in a program window
// of the default size on the null driver: opening the panel (making it,
// reading the guide, the topics, laying out and painting the window that
// shows it), and a paint of the panel after each scroll step.
namespace {

struct tscene {
    tnulldriver driver;
    std::unique_ptr<tbasicprg2> program;
    tbasicsystem* sys = nullptr;

    tscene() {
        sysvars()->clear();
        setplatformdriver(&driver);
        driver.setscreen(tplatformrect{0, 0, 1920, 1080}, tplatformrect{0, 0, 1920, 1040});
        tmainhelp::setdocument(std::string(helpguide()));
        program = std::make_unique<tbasicprg2>(10020420, 750, 1100, &driver);
        sys = program->system();
        driver.setvisible(true);
        sys->paintcycle(false);
    }
    ~tscene() {
        program.reset();
        setplatformdriver(nullptr);
    }
    tmainhelp* help() { return dynamic_cast<tmainhelp*>(program->rootcontainer()->builtinhelp()); }
};

void BM_helpopen(benchmark::State& state) {
    int64_t topics = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<tscene>();
        state.ResumeTiming();
        showbuiltinhelp(true);
        scene->sys->paintcycle(false);
        benchmark::ClobberMemory();
        state.PauseTiming();
        topics = static_cast<int64_t>(scene->help()->topics().size());
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["topics"] = static_cast<double>(topics);
}
BENCHMARK(BM_helpopen)->Unit(benchmark::kMillisecond);

// Three rows down per step (a wheel notch), back up from the bottom, and
// the whole panel painted after each.
void BM_helpscrollpaint(benchmark::State& state) {
    tscene scene;
    showbuiltinhelp(true);
    scene.sys->paintcycle(false);
    tmainhelp* help = scene.help();
    tbasickel& viewer = *help->viewer();
    const int32_t step = 3 * viewer.document().rowheight();
    int32_t direction = 1;
    for (auto _ : state) {
        if (viewer.vpos() + step > viewer.document().maxvpos()) direction = -1;
        if (viewer.vpos() - step < 0) direction = 1;
        viewer.setvpos(viewer.vpos() + direction * step);
        help->requestpaint();
        scene.sys->paintcycle(true);
        benchmark::ClobberMemory();
    }
    state.counters["height"] = help->height();
}
BENCHMARK(BM_helpscrollpaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
