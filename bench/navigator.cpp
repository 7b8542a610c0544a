#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/controls/nav/tbasicnav.h"
#include "fenncore/files/filelist.h"
#include "fenncore/files/listfolder.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"

#include "benchscene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// The navigator on a folder of 100,000 files, in a window of the program's
// default size on the null driver: listing, sorting and painting the first
// frame; scrolling one page; changing the sort order. `ls -f | sort` on the
// same folder runs in the same process as the yardstick.
namespace {

namespace fs = std::filesystem;

constexpr int32_t windowwidth = tbenchscene::windowwidth;
constexpr int32_t windowheight = tbenchscene::windowheight;
constexpr int32_t filecount = 100000;

// The folder is made once per run and removed when the process ends.
struct tbigfolder {
    std::string path;
    bool made = false;
    tbigfolder() {
        // A folder of 100,000 files from an earlier run can be named with
        // NAVBENCH_FOLDER, which saves making one for every profile.
        if (const char* given = std::getenv("NAVBENCH_FOLDER")) {
            path = std::string(given) + "/";
            return;
        }
        made = true;
        path = (fs::temp_directory_path() / ("navbench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))).string() + "/";
        fs::create_directories(path);
        const char* exts[] = {"txt", "vrex", "bin", "jpg", "doc"};
        for (int32_t i = 0; i < filecount; ++i) {
            // Names are not made in order, so the sort has real work to do.
            const uint32_t mixed = static_cast<uint32_t>(i) * 2654435761u;
            const std::string name = path + "file " + std::to_string(mixed % 1000003) + "-" + std::to_string(i) + "." +
                                     exts[i % 5];
            if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
                if (i % 7 == 0) std::fputs("some bytes", f);
                std::fclose(f);
            }
        }
    }
    ~tbigfolder() {
        if (!made) return;
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

const std::string& bigfolder() {
    static tbigfolder folder;
    return folder.path;
}

struct tscene : tbenchscene {
    tbasicnav* nav = nullptr;

    tscene() {
        nav = new tbasicnav(base);
        nav->setbounds(trect{10, 10, 600, windowheight - 11});
        nav->setbrowser();
        nav->setname("bench");
        nav->filelist()->setrangelist();
        sys->paintcycle(false);
    }
    // One pass of the system timer: the navigator lists what it was asked
    // to, and the window paints.
    void pass() { sys->timerpass(); }
    bool listpainted() const { return !nav->filelist()->cliprect().isempty() && !nav->filelist()->repaintpending(); }
};

void BM_lsfsort(benchmark::State& state) {
    const std::string command = "ls -f '" + bigfolder() + "' | sort > /dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
    }
}
BENCHMARK(BM_lsfsort)->Unit(benchmark::kMillisecond)->Iterations(5);

// The folder listing alone (reading, filtering and sorting by name), which
// the navigator builds on: with every entry's size and time read, and with
// names and kinds only, as the navigator lists when nothing needs sizes.
void BM_listfolderonly(benchmark::State& state) {
    const std::string& folder = bigfolder();
    tstr8 list;
    for (auto _ : state) {
        listfolder(1, &list, sortname, "", -1, 0, true, true, true, "", "", folder);
    }
}
BENCHMARK(BM_listfolderonly)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_listfoldernames(benchmark::State& state) {
    const std::string& folder = bigfolder();
    tstr8 list;
    for (auto _ : state) {
        listfolder(1, &list, sortname, "", -1, 0, true, true, true, "", "", folder, tlistdetails::needed);
    }
}
BENCHMARK(BM_listfoldernames)->Unit(benchmark::kMillisecond)->Iterations(5);

// From asking for the folder to the first painted frame of its list.
void BM_navlistfirstframe(benchmark::State& state) {
    const std::string& folder = bigfolder();
    tscene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.nav->gofolder("/");
        scene.pass();
        state.ResumeTiming();
        scene.nav->gofolder(folder);
        scene.pass();
        if (!scene.listpainted()) state.SkipWithError("the list was not painted");
    }
    state.counters["files"] = scene.nav->filecount();
}
BENCHMARK(BM_navlistfirstframe)->Unit(benchmark::kMillisecond)->Iterations(5);

// As above with the program's own set-up: a maximum file size of
// 51,200,000 bytes that spares "*.vrex" files, so every other file's size
// must be read.
void BM_navlistsizewindow(benchmark::State& state) {
    const std::string& folder = bigfolder();
    tscene scene;
    scene.nav->setsizewindow(-tbasicnav::nolimit, 51200000);
    scene.nav->setalwaysmask("*.vrex");
    for (auto _ : state) {
        state.PauseTiming();
        scene.nav->gofolder("/");
        scene.pass();
        state.ResumeTiming();
        scene.nav->gofolder(folder);
        scene.pass();
        if (!scene.listpainted()) state.SkipWithError("the list was not painted");
    }
    state.counters["files"] = scene.nav->filecount();
}
BENCHMARK(BM_navlistsizewindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// Scrolling one page of the listed folder and repainting.
void BM_navscrollpage(benchmark::State& state) {
    tscene scene;
    scene.nav->gofolder(bigfolder());
    scene.pass();
    tbasicmenu* list = scene.nav->filelist();
    const int32_t page = list->rowsperpage();
    int32_t at = 0;
    for (auto _ : state) {
        at = (at + page) % (filecount - page);
        list->scrollto(at);
        scene.sys->paintcycle(false);
    }
    state.counters["rows"] = page;
}
BENCHMARK(BM_navscrollpage)->Unit(benchmark::kMillisecond);

// Changing the sort order of the listed folder, through to the repaint.
// The first order by size or date reads every file's size and time once.
void BM_navsortchange(benchmark::State& state) {
    tscene scene;
    scene.nav->gofolder(bigfolder());
    scene.pass();
    int32_t order = 0;
    for (auto _ : state) {
        order = (order + 1) % sortordercount;
        scene.nav->command("nav.sort." + std::to_string(order));
        scene.pass();
    }
}
BENCHMARK(BM_navsortchange)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
