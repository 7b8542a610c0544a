#include "fenncore/controls/text/tbasickel.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"

#include "benchscene.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

// The log viewer of a work panel on the null driver, in a window of the
// program's default size, set up as the program sets it up (second font,
// read-only, shaded page, wrapping at words), holding a log of 100,000
// lines: a full paint of the window, a one-page scroll with the paint that
// follows it, and loading the log.
namespace {

constexpr int32_t windowwidth = tbenchscene::windowwidth;
constexpr int32_t windowheight = tbenchscene::windowheight;
constexpr int32_t loglines = 100000;

std::string makelog() {
    std::string text;
    text.reserve(static_cast<size_t>(loglines) * 48);
    for (int32_t i = 0; i < loglines; ++i) {
        text += i % 7 == 3 ? "Skipped: " : "Encrypted: ";
        text += "/home/user/Documents/holiday-photo-" + std::to_string(i) + ".jpg\r\n";
    }
    return text;
}

struct tscene : tbenchscene {
    tbasickel* viewer = nullptr;
    tstr8 log;

    tscene() {
        // The log column of the main window.
        viewer = new tbasickel(base);
        viewer->setfontmode(2, 2);
        viewer->setundo(false);
        viewer->enhancedcopyitems = false;
        viewer->setshadedpage(true);
        viewer->setwrapstyle(twrapstyle::words);
        viewer->seteditlevel(1);
        viewer->setbounds(trect{700, 60, windowwidth - 11, windowheight - 41});
        log.settext(makelog());
        viewer->setcontent(&log);
        sys->paintcycle(false);
    }
};

void BM_logfullpaint(benchmark::State& state) {
    tscene scene;
    scene.viewer->setvpos(scene.viewer->document().maxvpos() / 2);
    for (auto _ : state) {
        scene.sys->refreshall();
        scene.sys->paintcycle(false);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = scene.viewer->document().rowcount();
}
BENCHMARK(BM_logfullpaint)->Unit(benchmark::kMillisecond);

// A page down, or back up at the end, and the partial paint that shows it.
void BM_logscrollpage(benchmark::State& state) {
    tscene scene;
    tbasickel& v = *scene.viewer;
    const int32_t page = v.document().viewheight();
    int32_t direction = 1;
    for (auto _ : state) {
        if (v.vpos() + page > v.document().maxvpos()) direction = -1;
        if (v.vpos() - page < 0) direction = 1;
        v.setvpos(v.vpos() + direction * page);
        scene.sys->paintcycle(true);
        benchmark::ClobberMemory();
    }
    state.counters["page"] = page;
}
BENCHMARK(BM_logscrollpage)->Unit(benchmark::kMillisecond);

void BM_logsetcontent(benchmark::State& state) {
    tscene scene;
    for (auto _ : state) {
        scene.viewer->setcontent(&scene.log);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_logsetcontent)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
