#include "examples/gallery/tgallery.h"

#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/installwindows.h"

#include <benchmark/benchmark.h>

#include <memory>

// The control gallery (every control the framework has) on the headless
// driver: a full paint of the whole window, as after a scheme or zoom change.
namespace {

void nosleep(int32_t) {}

void BM_galleryfullpaint(benchmark::State& state) {
    tnulldriver driver;
    driver.setscreen(tplatformrect{0, 0, 1280, 1024}, tplatformrect{0, 0, 1280, 1000});
    setloopsleeper(nosleep);
    beginloop();
    setplatformdriver(&driver);
    {
        installwindows();
        tbasicsystem sys(10020420, 820, 1100, &driver);
        driver.setvisible(true);
        tgallery gallery(sys);
        for (int32_t i = 0; i < 4; ++i) sys.timerpass();
        sys.paintcycle(false);
        for (auto _ : state) {
            sys.refreshall();
            sys.paintcycle(false);
        }
        state.counters["controls"] = sys.controlcount();
    }
    setplatformdriver(nullptr);
    setloopsleeper(nullptr);
}
BENCHMARK(BM_galleryfullpaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
