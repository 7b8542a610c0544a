// Applying changed settings to the whole program window: the store changes
// as the options window changes it, the apply mark is set, and one system
// timer pass applies the settings (colour sets, fonts, frame style), lays
// the window out again and paints all of it. Two changes take turns each
// iteration: a colour scheme ("?Black" and back to the default) and the
// zoom (100 % and 200 %). The target is under 20 ms a change.
#include "corvane/trepeater.h"

#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

void nosleep(int32_t) {}

// The program window on the null driver, its folder and settings in a
// scratch folder.
struct tprogramscene {
    fs::path root = fs::temp_directory_path() / "corvane-bench-applysettings";
    tnulldriver driver;
    std::unique_ptr<trepeater> program;

    tprogramscene() {
        fs::remove_all(root);
        fs::create_directories(root);
        setrootoverride(root.string());
        setloopsleeper(nosleep);
        beginloop();
        setplatformdriver(&driver);
        driver.setscreen(tplatformrect{0, 0, 3840, 2160}, tplatformrect{0, 0, 3840, 2120});
        sysvars()->clear();
        normalisesettings(*sysvars());
        program = std::make_unique<trepeater>(750, 1100, &driver);
        driver.setvisible(true);
        program->system()->paintcycle(false);
        program->openfile(root.string());
        for (int i = 0; i < 4; ++i) program->system()->timerpass();
    }
    ~tprogramscene() {
        program.reset();
        sysvars()->clear();
        setplatformdriver(nullptr);
        setloopsleeper(nullptr);
        setrootoverride("");
        fs::remove_all(root);
    }

    // One change as the options window makes it, applied and painted by the
    // next timer pass.
    void change(const char* key, const std::string& value) {
        sysvars()->sets(key, value);
        markforapply();
        program->system()->timerpass();
    }
};

void BM_ApplySchemeAndRepaint(benchmark::State& state) {
    tprogramscene scene;
    bool black = false;
    const int64_t before = scene.program->system()->fullpaints;
    for (auto _ : state) {
        black = !black;
        scene.change("colorname", black ? "?Black" : "?Default");
    }
    state.counters["paints"] = benchmark::Counter(
        static_cast<double>(scene.program->system()->fullpaints - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_ApplySchemeAndRepaint)->Unit(benchmark::kMillisecond);

void BM_ApplyZoomAndRepaint(benchmark::State& state) {
    tprogramscene scene;
    bool zoomed = false;
    for (auto _ : state) {
        zoomed = !zoomed;
        scene.change("zoom", zoomed ? "2" : "1");
    }
}
BENCHMARK(BM_ApplyZoomAndRepaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
