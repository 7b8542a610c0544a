// What the window adds to a batch job: the same encrypt and decrypt run
// through the program window (the selection read from its navigator, the
// modal status window on the null driver, the log put into the panel's log
// viewer, the status refresh at the end) and through the job core as the
// quiet command line runs it, without a window. The loop idles as the
// program's does, so the window pays for what the program pays for.
// Workloads: 1,000 small files of 1,000 to 4,000 bytes, one file of 100 Mb
// (102,400,000 bytes), and 1,000 and 10,000 files of 4 KiB each in a folder
// of their own, whose times show whether the cost grows in line with the
// count. Relisting the folder between the two directions is not timed. The
// window runs also count the frames painted per job ("paints"); every run
// counts the files per second each way ("files/s"). The command-line job
// runs once more at the "Modern" level: its figures include the one key
// derivation per run (half a second and 256 MiB by design), and its
// "rssgrowthmb" counter says how much of that memory the process kept.
#include "corvane/trepeater.h"

#include "corvane/strengthlevels.h"
#include "corvane/tbatchjob.h"
#include "fenncore/controls/text/tbasicedit.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/platform/platformclock.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"
#include "fenncore/system/tbasicsystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string password = "correct horse battery staple";
constexpr int32_t smallfiles = 1000;
constexpr int64_t largesize = 102'400'000;
constexpr int32_t pagefiles = 1000;
constexpr int32_t manypagefiles = 10000;
constexpr int64_t pagesize = 4096;

void writenoise(const fs::path& path, int64_t size, uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::string bytes(static_cast<size_t>(size), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(gen() >> 56);
    std::ofstream(path, std::ios::binary) << bytes;
}

// What `corvane --quiet` gives the job: progress nobody shows and no cancel.
class tquietsink : public ttasksink {
public:
    void updatetask(const std::string&, double) override {}
    void setstatusline(int32_t, const std::string&) override {}
    void refreshtask() override {}
    bool taskcancelled() override { return false; }
    double taskpercent() const override { return 0; }
};

// Two folders of fixture files and the program window, made once.
struct tjobscene {
    fs::path root;
    fs::path many;
    fs::path one;
    fs::path pages;
    fs::path manypages;
    tnulldriver driver;
    std::unique_ptr<trepeater> rep;

    tjobscene() {
        root = fs::temp_directory_path() / ("corvane-bench-windowjob-" + std::to_string(::getpid()));
        many = root / "many";
        one = root / "one";
        fs::create_directories(many);
        fs::create_directories(one);
        for (int32_t i = 0; i < smallfiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%04d.txt", i);
            writenoise(many / name, 1000 + (i * 37) % 3000, static_cast<uint64_t>(i));
        }
        writenoise(one / "large.bin", largesize, 99);
        pages = root / "pages";
        manypages = root / "manypages";
        fillpages(pages, pagefiles);
        fillpages(manypages, manypagefiles);

        setrootoverride(root.string());
        prgvars()->clear();
        beginloop();
        setplatformdriver(&driver);
        rep = std::make_unique<trepeater>(750, 1100, &driver);
        driver.setvisible(true);
        rep->system()->paintcycle(false);
        rep->currentpassbox()->settext(password);
    }
    ~tjobscene() {
        rep.reset();
        setplatformdriver(nullptr);
        setrootoverride("");
        std::error_code error;
        fs::remove_all(root, error);
    }
    tjobscene(const tjobscene&) = delete;
    tjobscene& operator=(const tjobscene&) = delete;

    static void fillpages(const fs::path& folder, int32_t files) {
        fs::create_directories(folder);
        for (int32_t i = 0; i < files; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "p%05d.bin", i);
            writenoise(folder / name, pagesize, 1000000 + static_cast<uint64_t>(i));
        }
    }

    // Shows the folder in the navigator and selects every file in it.
    bool showandselect(const fs::path& folder, int32_t files) {
        setplatformdriver(&driver);
        tbasicnav* nav = rep->currentnav();
        rep->openfile(folder.string() + "/");
        rep->currentnav()->refresh();
        const int64_t until = msclock() + 120000;
        while (msclock() < until) {
            pumpmessages();
            rep->system()->timerpass();
            if (nav->shownfolder() == folder.string() + "/" && nav->filecount() == files) break;
            platformsleep(2);
        }
        if (nav->filecount() != files) return false;
        nav->filelist()->select(nav->placecount() + nav->foldercount(), files);
        return true;
    }
};

tjobscene& scene() {
    static tjobscene s;
    return s;
}

std::vector<tjobentry> entriesof(const fs::path& folder) {
    std::vector<tjobentry> entries;
    for (const auto& item : fs::directory_iterator(folder)) {
        tjobentry e;
        e.path = item.path().string();
        e.size = static_cast<int64_t>(item.file_size());
        entries.push_back(e);
    }
    return entries;
}

// Files per second through one direction: each iteration encrypts and
// decrypts every file once.
void countfiles(benchmark::State& state, int32_t files) {
    state.counters["files/s"] =
        benchmark::Counter(static_cast<double>(files) * 2, benchmark::Counter::kIsIterationInvariantRate);
}

void windowjob(benchmark::State& state, const fs::path& folder, int32_t files) {
    tjobscene& s = scene();
    // The largest choice, 100 Mb, lists and takes the large file.
    s.rep->dispatch(nullptr, "setsize.7");
    std::string message;
    const tbasicsystem& sys = *s.rep->system();
    int64_t paints = 0;
    int64_t jobs = 0;
    auto timedjob = [&](bool encrypt) {
        const int64_t before = sys.fullpaints + sys.partialpaints;
        const bool ran = s.rep->runjob(encrypt, encrypt, message) && s.rep->lastjob().donecount == files;
        paints += sys.fullpaints + sys.partialpaints - before;
        ++jobs;
        return ran;
    };
    for (auto _ : state) {
        state.PauseTiming();
        bool ok = s.showandselect(folder, files);
        state.ResumeTiming();
        ok = ok && timedjob(true);
        state.PauseTiming();
        ok = ok && s.showandselect(folder, files);
        state.ResumeTiming();
        ok = ok && timedjob(false);
        if (!ok) {
            state.SkipWithError("the job did not go through");
            break;
        }
    }
    if (jobs > 0) state.counters["paints"] = static_cast<double>(paints) / static_cast<double>(jobs);
    countfiles(state, files);
}

// Resident memory of the process in MB.
double residentmb() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    const bool read = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    std::fclose(f);
    return read ? static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

void clijob(benchmark::State& state, const fs::path& folder, int32_t files, bool modern = false) {
    scene();
    tquietsink sink;
    ttasksink* saved = tasksink();
    tjobsettings settings;
    settings.password = password;
    settings.strength = keybytes(keybits(levelnominal, passwordchars(password)));
    settings.maxsize = 100 * megabyte;
    settings.modern = modern;
    tbatchjob job;
    const double residentbefore = residentmb();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<tjobentry> plain = entriesof(folder);
        // The command line has no window to pump.
        setplatformdriver(nullptr);
        settasksink(&sink);
        state.ResumeTiming();
        tstr8* log = str8new();
        std::string message;
        settings.encrypt = true;
        settings.compress = true;
        job.run(plain, settings, log, message);
        bool ok = job.donecount == files;
        state.PauseTiming();
        std::vector<tjobentry> sealed = entriesof(folder);
        state.ResumeTiming();
        settings.encrypt = false;
        settings.compress = false;
        job.run(sealed, settings, log, message);
        ok = ok && job.donecount == files;
        str8free(log);
        state.PauseTiming();
        settasksink(saved);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the job did not go through");
            break;
        }
    }
    state.counters["rssgrowthmb"] = residentmb() - residentbefore;
    countfiles(state, files);
}

void BM_window_1000files(benchmark::State& state) { windowjob(state, scene().many, smallfiles); }
void BM_cli_1000files(benchmark::State& state) { clijob(state, scene().many, smallfiles); }
void BM_window_100mb(benchmark::State& state) { windowjob(state, scene().one, 1); }
void BM_cli_100mb(benchmark::State& state) { clijob(state, scene().one, 1); }
void BM_cli_1000files_modern(benchmark::State& state) { clijob(state, scene().many, smallfiles, true); }
void BM_cli_100mb_modern(benchmark::State& state) { clijob(state, scene().one, 1, true); }
void BM_cli_1000pages(benchmark::State& state) { clijob(state, scene().pages, pagefiles); }
void BM_window_1000pages(benchmark::State& state) { windowjob(state, scene().pages, pagefiles); }
void BM_cli_10000pages(benchmark::State& state) { clijob(state, scene().manypages, manypagefiles); }
void BM_window_10000pages(benchmark::State& state) { windowjob(state, scene().manypages, manypagefiles); }

} // namespace

BENCHMARK(BM_cli_1000files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_window_1000files)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_cli_100mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_cli_1000files_modern)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_cli_100mb_modern)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_window_100mb)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_cli_1000pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_window_1000pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_cli_10000pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_window_10000pages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
