/*
 * Times the drawing routines straight on an off-screen bitmap, with no window system: a
 * whole-window paint with feathering 0 and 1, a bare background fill, and a batch of icons. Each
 * benchmark makes one bitmap and reuses it across iterations.
 */
#include "fenncore/imaging/drawing.h"
#include "fenncore/imaging/icons.h"
#include "fenncore/imaging/tbmp.h"
#include "fenncore/imaging/tfont.h"

#include <benchmark/benchmark.h>

#include <string>

// One full paint of a main window at its default size: the background, 200
// rounded and shaded boxes (buttons, panels) and 200 lines of text (links,
// list rows, log lines), drawn into the off-screen bitmap.
namespace {

// The bitmap is 1,100 x 750 pixels.
constexpr int32_t windowwidth = 1100;
constexpr int32_t windowheight = 750;

void paintwindow(tbmp& b, const tfont& font, int32_t feather) {
    const trect all = b.bounds();
    fillrect(b, all, all, 0xE8F0E0);
    for (int32_t i = 0; i < 200; ++i) {
        // A 10-column grid 108 px apart: box 13 sits at x = 3*108+4 = 328, y = 41; the last row
        // reaches y = 19*37+34 = 737, inside 750.
        const int32_t x = (i % 10) * 108 + 4;
        const int32_t y = (i / 10) * 37 + 4;
        fillandoutline(b, all, trect{x, y, x + 100, y + 30}, 0x9CBD9F, 0x7E9381, true, (i & 1) ? "g50" : "g-50");
    }
    for (int32_t i = 0; i < 200; ++i) {
        // Four text columns 270 px apart with rows 15 px apart, so 50 rows end at y = 735.
        const int32_t x = (i % 4) * 270 + 8;
        const int32_t y = (i / 4) * 15;
        drawtext(b, all, all, x, y, font, feather, "Encrypted: holiday-photo-0042.jpg", 0x202020);
    }
}

void BM_paint(benchmark::State& state) {
    tbmp b(windowwidth, windowheight);
    tfont font;
    font.size = 13;
    // The benchmark argument is passed to drawtext as its feather value.
    const int32_t feather = static_cast<int32_t>(state.range(0));
    if (font.handle() == 0) {
        state.SkipWithError("no font could be found");
        return;
    }
    for (auto _ : state) {
        paintwindow(b, font, feather);
        // The pixels are never read, so this keeps the drawing from being optimised away.
        benchmark::DoNotOptimize(b.pixels());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_paint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_fillonly(benchmark::State& state) {
    tbmp b(windowwidth, windowheight);
    const trect all = b.bounds();
    for (auto _ : state) {
        fillrect(b, all, all, 0xE8F0E0);
        benchmark::DoNotOptimize(b.pixels());
    }
    // Counted as 4 bytes per pixel: 1,100 * 750 * 4 = 3,300,000 bytes per fill.
    state.SetBytesProcessed(state.iterations() * int64_t{windowwidth} * windowheight * 4);
}
BENCHMARK(BM_fillonly)->Unit(benchmark::kMicrosecond);

void BM_icons(benchmark::State& state) {
    tbmp b(windowwidth, windowheight);
    const trect all = b.bounds();
    for (auto _ : state) {
        // Two rows of 50 icons, 22 px apart, alternating between icon numbers 100 and 101.
        for (int32_t i = 0; i < 100; ++i)
            drawicon(b, all, (i % 50) * 22, (i / 50) * 22, 20, 100 + (i & 1), 0x204080);
        benchmark::DoNotOptimize(b.pixels());
    }
}
BENCHMARK(BM_icons)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
