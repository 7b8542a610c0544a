// Input routed through the whole program window, from the host's events to
// the controls and the paint that follows, as a person drives it: the pointer
// swept across the window (hover changes on toolbar links, the password box,
// the file list and the log), the arrow keys walking the file list, a
// password typed into the box and cleared again, and the wheel scrolling the
// list. Each iteration ends with one timer pass, which paints what changed.
// The folder holds 300 empty files so that the list scrolls.
#include "corvane/trepeater.h"

#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/systemsettings.h"
#include "fenncore/system/tbasicsystem.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void nosleep(int32_t) {}

struct tinputscene {
    static constexpr int32_t width = 1100;
    static constexpr int32_t height = 750;
    // A folder of its own, so that two runs at once keep apart.
    fs::path root = fs::temp_directory_path() / ("corvane-bench-input-" + std::to_string(getpid()));
    tnulldriver driver;
    std::unique_ptr<trepeater> program;

    tinputscene() {
        fs::remove_all(root);
        fs::create_directories(root / "files");
        for (int32_t i = 0; i < 300; ++i) std::ofstream(root / "files" / ("file" + std::to_string(1000 + i) + ".txt"));
        setrootoverride(root.string());
        setloopsleeper(nosleep);
        beginloop();
        setplatformdriver(&driver);
        driver.setscreen(tplatformrect{0, 0, 3840, 2160}, tplatformrect{0, 0, 3840, 2120});
        sysvars()->clear();
        normalisesettings(*sysvars());
        program = std::make_unique<trepeater>(height, width, &driver);
        driver.setvisible(true);
        program->system()->paintcycle(false);
        program->openfile((root / "files").string());
        for (int i = 0; i < 4; ++i) pump();
    }
    ~tinputscene() {
        program.reset();
        sysvars()->clear();
        setplatformdriver(nullptr);
        setloopsleeper(nullptr);
        setrootoverride("");
        fs::remove_all(root);
    }
    void pump() {
        while (driver.pending() > 0) pumpmessages();
        program->system()->timerpass();
    }
};

void BM_pointersweep(benchmark::State& state) {
    tinputscene scene;
    for (auto _ : state) {
        // Two diagonals and a row across the toolbar, 40 steps each.
        for (int32_t i = 0; i < 40; ++i) scene.driver.move(10 + i * 27, 10 + i * 18);
        for (int32_t i = 0; i < 40; ++i) scene.driver.move(1090 - i * 27, 10 + i * 18);
        for (int32_t i = 0; i < 40; ++i) scene.driver.move(10 + i * 27, 45);
        scene.pump();
    }
    state.SetItemsProcessed(state.iterations() * 120);
}
BENCHMARK(BM_pointersweep)->Unit(benchmark::kMillisecond);

void BM_arrowkeys(benchmark::State& state) {
    tinputscene scene;
    tbasicmenu* list = scene.program->currentnav()->filelist();
    scene.program->system()->focusto(list);
    for (auto _ : state) {
        for (int32_t i = 0; i < 20; ++i) scene.driver.key(pkdown);
        for (int32_t i = 0; i < 20; ++i) scene.driver.key(pkup);
        scene.pump();
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_arrowkeys)->Unit(benchmark::kMillisecond);

void BM_typepassword(benchmark::State& state) {
    tinputscene scene;
    scene.program->system()->focusto(scene.program->currentpassbox());
    for (auto _ : state) {
        scene.driver.typetext("correct horse battery staple");
        scene.driver.keydown(pkctrl, pmctrl);
        scene.driver.key(static_cast<tplatformkey>('A'), pmctrl);
        scene.driver.keyup(pkctrl);
        scene.driver.key(pkbackspace);
        scene.pump();
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_typepassword)->Unit(benchmark::kMillisecond);

void BM_wheellist(benchmark::State& state) {
    tinputscene scene;
    tbasicmenu* list = scene.program->currentnav()->filelist();
    const int32_t x = (list->bounds().left + list->bounds().right) / 2;
    const int32_t y = (list->bounds().top + list->bounds().bottom) / 2;
    scene.driver.move(x, y);
    for (auto _ : state) {
        for (int32_t i = 0; i < 10; ++i) scene.driver.wheel(-120);
        for (int32_t i = 0; i < 10; ++i) scene.driver.wheel(120);
        scene.pump();
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_wheellist)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
