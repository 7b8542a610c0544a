// What the task status window costs the work it reports on: loading a
// 100 Mb file (102,400,000 bytes) and sealing it, once with nobody listening
// to the reports and once with the modal status window showing on the null
// driver, its lines fed by the loader and the cipher every 350 ms. The
// window's share is the difference of the two.
#include "benchscene.h"

#include "fenncore/controls/base/tbasiccontrol.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/taskreport.h"
#include "fenncore/system/tbasicsystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int32_t benchsize = 102'400'000;
const std::string password = "correct horse battery staple";
constexpr int32_t strength = 60;   // "Nominal": 480 bits

// One window system on the null driver with a framed base window, and a
// file of random bytes next to it; both live for the whole run.
struct tscene : tbenchscene {
    std::string file;

    tscene() {
        base->framestyle = 1;
        sys->paintcycle(false);

        file = (std::filesystem::temp_directory_path() / "corvane-bench-statuswindow.bin").string();
        tstr8* data = str8new();
        data->setlen(benchsize);
        std::mt19937_64 gen(7);
        for (int32_t i = 0; i + 8 <= benchsize; i += 8) {
            const uint64_t r = gen();
            for (int32_t k = 0; k < 8; ++k) data->pbytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
        }
        std::string message;
        savefile(file, data, message);
        str8free(data);
    }
    ~tscene() { std::remove(file.c_str()); }
};

tscene& scene() {
    static tscene s;
    return s;
}

void loadandseal(benchmark::State& state) {
    tstr8* buffer = str8new();
    std::string message;
    if (!loadfile(scene().file, buffer, message) || !sealbuffer(buffer, password, strength, false, message)) {
        state.SkipWithError(message.c_str());
    }
    benchmark::DoNotOptimize(buffer->pbytes);
    str8free(buffer);
}

void BM_loadseal_nowindow(benchmark::State& state) {
    tscene& s = scene();
    settasksink(nullptr);
    for (auto _ : state) loadandseal(state);
    settasksink(s.sys.get());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * benchsize);
}

void BM_loadseal_statuswindow(benchmark::State& state) {
    tscene& s = scene();
    tbasicsystem& sys = *s.sys;
    settasksink(&sys);
    for (auto _ : state) {
        sys.begintask(3);
        reportlines().loader = 2;
        reportlines().saver = 2;
        reportlines().cipher = 2;
        sys.setlinestyle(1);
        sys.setstatusline(0, "File\tbench.bin");
        sys.updatetask("Encrypting", 0);
        loadandseal(state);
        sys.endtask();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * benchsize);
}

} // namespace

BENCHMARK(BM_loadseal_nowindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4)->Repetitions(5);
BENCHMARK(BM_loadseal_statuswindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4)->Repetitions(5);

BENCHMARK_MAIN();
