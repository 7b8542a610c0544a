#include "fenncore/data/tstr8.h"
#include "fenncore/files/filelist.h"
#include "fenncore/files/listfolder.h"
#include "fenncore/imaging/tpicturecache.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

// Listing a folder of 300 subfolders that each hold a folder picture: 13
// hostile bytes that claim 8000 x 8000 pixels, or a real picture of
// 1,024 x 1,024 (the largest a folder picture may be). The time is the
// listing's alone; pictures it had no budget for are looked at later.
namespace {

namespace fs = std::filesystem;

constexpr int32_t subfolders = 300;

std::string teaheader(int32_t width, int32_t height) {
    std::string t = "TEA1#";
    for (int32_t v : {width, height})
        for (int i = 0; i < 4; ++i) t += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return t;
}

// One colour in runs of 250 pixels.
std::string teapicture(int32_t side) {
    std::string t = teaheader(side, side);
    for (int64_t left = int64_t{side} * side; left > 0; left -= 250)
        t += std::string("\x40\x80\xC0", 3) + static_cast<char>(left < 250 ? left : 250);
    return t;
}

// The folder is made for the benchmark and removed after it.
struct tpictured {
    std::string path;
    explicit tpictured(const std::string& picture) {
        path = (fs::temp_directory_path() /
                ("picturebench-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())))
                   .string() +
               "/";
        for (int32_t i = 0; i < subfolders; ++i) {
            const std::string sub = path + "folder" + std::to_string(1000 + i) + "/";
            fs::create_directories(sub);
            std::ofstream(sub + ".wz.tea", std::ios::binary) << picture;
        }
    }
    ~tpictured() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void listing(benchmark::State& state, const std::string& picture) {
    tpictured folder(picture);
    tstr8* list = str8new();
    for (auto _ : state) {
        listfolder(1, list, sortname, "", -1, 0, false, true, false, "", "", folder.path);
        benchmark::DoNotOptimize(list->len);
    }
    tlistcounts counts;
    listinfo(list, counts);
    state.counters["folders"] = counts.folders;
    state.counters["pictures"] = tpicturecache::shared().count(1);
    tpicturecache::shared().dropowner(1);
    str8free(list);
}

void BM_HostilePictures(benchmark::State& state) { listing(state, teaheader(8000, 8000)); }
void BM_LargestRealPictures(benchmark::State& state) { listing(state, teapicture(1024)); }

}  // namespace

BENCHMARK(BM_HostilePictures)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LargestRealPictures)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
