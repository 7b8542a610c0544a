// How long a click on the status window's Cancel takes to stop the work it
// interrupts: the cipher at every strength (encrypting and decrypting a
// 100 Mb buffer), packing and unpacking 100 Mb of text, loading and saving a
// 100 Mb file. The click's press and
// release are queued on the null driver part way into the work, from inside
// the clock the work reads; the time reported is from that moment to the
// work's return with "Task cancelled" (manual time: the mean, with the
// slowest of the runs as the "max_ms" counter).
#include "benchscene.h"

#include "fenncore/controls/bars/tbasictoolbar.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/files/fileaccess.h"
#include "fenncore/platform/platformclock.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"
#include "fenncore/windows/tstatuswindow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

using steady = std::chrono::steady_clock;

constexpr int32_t benchsize = 102'400'000;
const std::string password = "abc";

// The click waiting to be queued, and when it was.
struct tclick {
    tnulldriver* driver = nullptr;
    bool armed = false;
    bool queued = false;
    steady::time_point at;
    steady::time_point queuedat;
    int32_t x = 0;
    int32_t y = 0;
};
tclick click;

// The clock every layer reads; it queues the click once its time has come.
uint32_t clickingclock() {
    const steady::time_point now = steady::now();
    if (click.armed && !click.queued && now >= click.at) {
        click.driver->press(click.x, click.y, 1);
        click.driver->release(click.x, click.y, 1);
        click.queued = true;
        click.queuedat = now;
    }
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

struct tscene : tbenchscene {
    std::string file;
    tstr8* plain = nullptr;

    tscene() {
        platformsettickcounter(clickingclock);
        msclockreset();
        click.driver = &driver;
        base->framestyle = 1;
        sys->paintcycle(false);
        settasksink(sys.get());
        plain = str8new();
        plain->setlen(benchsize);
        std::mt19937_64 gen(11);
        for (int32_t i = 0; i + 8 <= benchsize; i += 8) {
            const uint64_t r = gen();
            for (int32_t k = 0; k < 8; ++k) plain->pbytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
        }
        file = (std::filesystem::temp_directory_path() / "corvane-bench-cancel.bin").string();
        std::string message;
        savefile(file, plain, message);
    }
    ~tscene() {
        str8free(plain);
        std::remove(file.c_str());
        std::remove((file + ".out").c_str());
        settasksink(nullptr);
        platformsettickcounter(nullptr);
        msclockreset();
    }

    // Shows the status window as the batch job does and aims the click at
    // the middle of its Cancel link.
    void begin() {
        sys->begintask(3);
        reportlines().loader = 2;
        reportlines().saver = 2;
        reportlines().cipher = 2;
        sys->setlinestyle(1);
        sys->setstatusline(0, "File\tbench.bin");
        sys->updatetask("Working", 0);
        const tbasictoolbar* bar = static_cast<tstatuswindow*>(sys->statuswindow())->toolbar();
        const trect r = bar->linkrect(bar->findcommand("status.cancel"));
        click.x = bar->bounds().left + (r.left + r.right) / 2;
        click.y = bar->bounds().top + (r.top + r.bottom) / 2;
    }
    void end() {
        click.armed = false;
        sys->endtask();
        // Leftover input of a run that finished before its click.
        sys->timerpass();
    }
};

tscene& scene() {
    static tscene s;
    return s;
}

// Runs `work` with a click queued `delay` after it starts; answers the
// milliseconds from the click to the work's return, or -1 when the work
// finished before the click or was not cancelled.
template <typename twork>
double cancelafter(steady::duration delay, twork work) {
    click.queued = false;
    click.at = steady::now() + delay;
    click.armed = true;
    std::string message;
    const bool ok = work(message);
    const steady::time_point done = steady::now();
    click.armed = false;
    if (ok || !click.queued || message != "Task cancelled") return -1;
    return std::chrono::duration<double, std::milli>(done - click.queuedat).count();
}

// Clicks part way in, between a tenth and six tenths of the time the work
// takes without a click, at a different moment in each run.
template <typename tprepare, typename twork>
void measure(benchmark::State& state, tprepare prepare, twork work) {
    tscene& s = scene();
    steady::duration whole = steady::duration::max();
    for (int32_t i = 0; i < 2; ++i) {
        prepare();
        s.begin();
        const steady::time_point start = steady::now();
        std::string message;
        work(message);
        whole = std::min(whole, steady::now() - start);
        s.end();
    }
    double slowest = 0;
    int32_t run = 0;
    for (auto _ : state) {
        prepare();
        s.begin();
        const double share = 0.1 + 0.5 * ((run++ * 5) % 8) / 7.0;
        const double ms = cancelafter(std::chrono::duration_cast<steady::duration>(whole * share), work);
        s.end();
        if (ms < 0) {
            state.SkipWithError("the work was not cancelled part way");
            break;
        }
        slowest = std::max(slowest, ms);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["max_ms"] = slowest;
    state.counters["whole_ms"] = std::chrono::duration<double, std::milli>(whole).count();
}

// Each piece of work runs this many times in a row, as the batch job runs
// over several files, so that it lasts long enough to be interrupted.
constexpr int32_t repeats = 4;

// args: strength in bytes (8 is "Variable" with a 3-character password, 60
// "Nominal", 1000 "Extreme"), encrypt
void BM_cancelcipher(benchmark::State& state) {
    const auto strength = static_cast<int32_t>(state.range(0));
    const bool encrypt = state.range(1) != 0;
    tscene& s = scene();
    tstr8* sealed = str8new();
    if (!encrypt) {
        // Made once, with nobody listening.
        std::string message;
        settasksink(nullptr);
        // Encrypting leaves its result in the source too.
        tstr8* copy = str8new();
        copy->addmem(s.plain->pbytes, s.plain->len);
        cryptcopy(copy, sealed, password, message, true, strength);
        str8free(copy);
        settasksink(s.sys.get());
    }
    tstr8* work = str8new();
    tstr8* out = str8new();
    measure(
        state, [] {},
        [&](std::string& message) {
            for (int32_t i = 0; i < repeats; ++i) {
                // Decrypting leaves its result in the source too.
                work->clear();
                work->addmem((encrypt ? s.plain : sealed)->pbytes, (encrypt ? s.plain : sealed)->len);
                if (!cryptcopy(work, out, password, message, encrypt, strength)) return false;
            }
            return true;
        });
    str8free(out);
    str8free(work);
    str8free(sealed);
}

void BM_cancelload(benchmark::State& state) {
    tscene& s = scene();
    tstr8* buffer = str8new();
    measure(state, [] {}, [&](std::string& message) {
        for (int32_t i = 0; i < repeats; ++i)
            if (!loadfile(s.file, buffer, message)) return false;
        return true;
    });
    str8free(buffer);
}

void BM_cancelsave(benchmark::State& state) {
    tscene& s = scene();
    measure(state, [] {}, [&](std::string& message) {
        for (int32_t i = 0; i < repeats; ++i)
            if (!savefile(s.file + ".out", s.plain, message)) return false;
        return true;
    });
}

// Text that packs to about a fifth, as the compression before sealing
// meets it. args: compress
void BM_cancelpack(benchmark::State& state) {
    const bool compress = state.range(0) != 0;
    static const char* words[] = {"alpha ", "beta ", "gamma ", "delta\n", "epsilon ", "zeta ", "eta ", "theta "};
    tscene& s = scene();
    tstr8* text = str8new();
    std::mt19937 gen(5);
    while (text->len < benchsize) text->addtext(words[gen() % 8]);
    tstr8* packed = str8new();
    std::string message;
    settasksink(nullptr);
    packed->addmem(text->pbytes, text->len);
    zlibbuffer(packed, message, true, true);
    settasksink(s.sys.get());
    tstr8* work = str8new();
    measure(state, [] {}, [&](std::string& message) {
        for (int32_t i = 0; i < repeats; ++i) {
            const tstr8* from = compress ? text : packed;
            work->clear();
            work->addmem(from->pbytes, from->len);
            if (!zlibbuffer(work, message, compress, true)) return false;
        }
        return true;
    });
    settlebackgroundwork(true);
    str8free(work);
    str8free(packed);
    str8free(text);
}

} // namespace

BENCHMARK(BM_cancelpack)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_cancelcipher)
    ->ArgsProduct({{8, 60, 123, 259, 507, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(8);
BENCHMARK(BM_cancelload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);
BENCHMARK(BM_cancelsave)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

BENCHMARK_MAIN();
