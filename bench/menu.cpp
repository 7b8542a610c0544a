#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/platform/tplatformdriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"

#include "benchscene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

// Menus on the null driver in a window of the program's default size:
// painting a list of 1,000 items, loading such a list, and opening a popup
// menu from the right click to its first painted frame.
namespace {

constexpr int32_t windowwidth = tbenchscene::windowwidth;
constexpr int32_t windowheight = tbenchscene::windowheight;

void fill(tstr8& menu, int32_t n) {
    beginmenu(menu);
    for (int32_t i = 0; i < n; ++i) {
        if (i % 50 == 0) addheading(menu, 12, "Group " + std::to_string(i / 50), "A heading");
        additem(menu, 5 + i % 3, "Encrypted file number " + std::to_string(i) + ".vrex", i % 7 != 0,
                i % 5 == 0 ? 100567 : 100000, 100, "item." + std::to_string(i), "Hint | What the item does");
        if (i % 10 == 9) addseparator(menu);
    }
    finishmenu(menu);
}

// A window system with a base window and one control that owns the menu.
struct tscene : tbenchscene {
    tscene() { sys->paintcycle(false); }
};

void BM_menupaint1000(benchmark::State& state) {
    tscene scene;
    auto* list = new tbasicmenu(scene.base);
    tstr8 menu;
    fill(menu, 1000);
    list->setitems(menu);
    list->setbounds(trect{20, 20, 420, windowheight - 21});
    list->scrollto(500);
    list->sethover(510);
    scene.sys->paintcycle(false);
    for (auto _ : state) {
        scene.sys->refreshall();
        scene.sys->paintcycle(false);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = list->rowsperpage();
}
BENCHMARK(BM_menupaint1000)->Unit(benchmark::kMillisecond);

void BM_menuload1000(benchmark::State& state) {
    tscene scene;
    auto* list = new tbasicmenu(scene.base);
    tstr8 menus[2];
    fill(menus[0], 1000);
    fill(menus[1], 1001);
    int32_t which = 0;
    for (auto _ : state) {
        list->setitems(menus[which]);
        which ^= 1;
    }
}
BENCHMARK(BM_menuload1000)->Unit(benchmark::kMillisecond);

// The popup is watched from the message pump, which the modal loop calls
// after each pass: the moment its window has been painted, the time is taken
// and the menu is closed.
struct twatch {
    tscene* scene = nullptr;
    std::chrono::steady_clock::time_point painted;
    bool seen = false;
};
twatch watch;

bool watchingpump() {
    tplatformevent event;
    bool any = false;
    while (watch.scene->driver.pollevent(event)) {
        watch.scene->sys->handleevent(event);
        any = true;
    }
    tbasicsystem& sys = *watch.scene->sys;
    for (int32_t p = sys.stackcount() - 1; p >= 0; --p) {
        tbasiccontrol* w = sys.controlat(sys.stackentry(p));
        if (w == nullptr || w->layer() != 4 || !w->visible()) continue;
        if (!w->cliprect().isempty() && w->childcount() > 0 && !w->child(0)->cliprect().isempty()) {
            watch.painted = std::chrono::steady_clock::now();
            watch.seen = true;
            w->setvisible(false);
        }
        break;
    }
    return any;
}

void BM_popupopen(benchmark::State& state) {
    tscene scene;
    const auto items = static_cast<int32_t>(state.range(0));
    tbasiccontrol* owner = scene.base->addpanel("", "");
    owner->setbounds(trect{0, 0, windowwidth - 1, windowheight - 1});
    owner->menuenabled = true;
    owner->onmenubuild = [items](tbasiccontrol&, const std::string&, std::string& title, int32_t&, tstr8& menu) {
        title = "bench";
        for (int32_t i = 0; i < items; ++i) {
            additem(menu, 5, "Item " + std::to_string(i), true, 100000, 100, "item", "Hint");
        }
    };
    watch.scene = &scene;
    setmessagepump(watchingpump);
    scene.sys->paintcycle(false);
    int64_t misses = 0;
    for (auto _ : state) {
        watch.seen = false;
        scene.driver.move(300, 200);
        scene.driver.press(300, 200, 3);
        scene.driver.release(300, 200, 3);
        const auto start = std::chrono::steady_clock::now();
        while (scene.driver.pending() > 0) pumpmessages();
        scene.sys->timerpass();
        if (!watch.seen) ++misses;
        state.SetIterationTime(std::chrono::duration<double>(watch.painted - start).count());
    }
    state.counters["misses"] = static_cast<double>(misses);
    setmessagepump(nullptr);
}
BENCHMARK(BM_popupopen)->Arg(20)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
