// Throughput of sealing and opening a 100 Mb buffer (102,400,000 bytes) of
// random bytes and of text-like bytes, and of the cipher on its own.
#include "fenncore/crypt/keymixing.h"
#include "fenncore/crypt/sealing.h"
#include "fenncore/crypt/ttbt.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int32_t benchsize = 102'400'000;
const std::string password = "correct horse battery staple";

// Builds each sample once, on first request, and keeps it in a function-static vector until exit.
// Emptiness marks a sample not yet built. The fixed seeds (1 for random, 2 for text) give every
// run the same bytes, so results can be compared.
const std::vector<uint8_t>& sample(bool text) {
    static std::vector<uint8_t> randombytes, textbytes;
    std::vector<uint8_t>& v = text ? textbytes : randombytes;
    if (v.empty()) {
        v.resize(benchsize);
        std::mt19937_64 gen(text ? 2 : 1);
        if (text) {
            // Words from a small vocabulary with spaces, punctuation and line
            // breaks: compresses about like prose or source code.
            static const char* words[] = {"the", "of", "and", "cipher", "block", "key", "stirs", "file", "buffer", "password",
                                          "encrypt", "a", "to", "in", "is", "that", "for", "with", "data", "each"};
            size_t pos = 0;
            while (pos < v.size()) {
                const uint64_t r = gen();
                const char* w = words[r % 20];
                // Clamps the last word so it stops at the buffer's end instead of overrunning it.
                const size_t n = std::min(std::strlen(w), v.size() - pos);
                std::memcpy(v.data() + pos, w, n);
                pos += n;
                // The separator comes from bits above those that picked the word. For example, (r
                // >> 8) = 77 gives a line break (77 % 11 == 0), 14 gives a comma (14 % 11 != 0, 14
                // % 7 == 0), and 15 gives a space.
                if (pos < v.size()) v[pos++] = (r >> 8) % 11 == 0 ? '\n' : ((r >> 8) % 7 == 0 ? ',' : ' ');
            }
        } else {
            // Fills eight bytes per draw. Since 102,400,000 is a multiple of 8, the min never cuts
            // a chunk short here.
            for (size_t i = 0; i < v.size(); i += 8) {
                const uint64_t r = gen();
                std::memcpy(v.data() + i, &r, std::min<size_t>(8, v.size() - i));
            }
        }
    }
    return v;
}

// Returns a new buffer holding a copy of v; the caller frees it with str8free.
tstr8* bufferof(const std::vector<uint8_t>& v) {
    tstr8* b = str8new();
    b->addmem(v.data(), static_cast<int32_t>(v.size()));
    return b;
}

// args: strength, compress, text
void BM_sealbuffer(benchmark::State& state) {
    const auto strength = static_cast<int32_t>(state.range(0));
    const bool compress = state.range(1) != 0;
    const auto& data = sample(state.range(2) != 0);
    for (auto _ : state) {
        // Only sealbuffer is timed. The copy and the free are paused out, and a fresh copy is
        // needed each time because sealbuffer rewrites the buffer it is given.
        state.PauseTiming();
        tstr8* b = bufferof(data);
        state.ResumeTiming();
        std::string message;
        if (!sealbuffer(b, password, strength, compress, message)) state.SkipWithError(message.c_str());
        state.PauseTiming();
        str8free(b);
        state.ResumeTiming();
    }
    // Throughput counts the plain size, not the size of the sealed result.
    state.SetBytesProcessed(state.iterations() * benchsize);
}

void BM_openbuffer(benchmark::State& state) {
    const auto strength = static_cast<int32_t>(state.range(0));
    const bool compress = state.range(1) != 0;
    const auto& data = sample(state.range(2) != 0);
    tstr8* sealed = bufferof(data);
    std::string message;
    // Seals once, outside the timed loop. Each iteration then opens its own copy, because
    // openbuffer rewrites its buffer.
    if (!sealbuffer(sealed, password, strength, compress, message)) state.SkipWithError(message.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        tstr8* b = str8new();
        b->addmem(sealed->memory, sealed->len);
        state.ResumeTiming();
        if (!openbuffer(b, password, message)) state.SkipWithError(message.c_str());
        state.PauseTiming();
        str8free(b);
        state.ResumeTiming();
    }
    str8free(sealed);
    state.SetBytesProcessed(state.iterations() * benchsize);
}

// The cipher alone: ttbt's encryption and decryption over the random sample,
// without compression and without the copy that cryptbuffer adds.
void BM_cipherencrypt(benchmark::State& state) {
    const auto strength = static_cast<int32_t>(state.range(0));
    const auto& data = sample(false);
    for (auto _ : state) {
        state.PauseTiming();
        tstr8* src = bufferof(data);
        tstr8* dst = str8new();
        ttbt cipher;
        cipher.setpassword(password);
        cipher.setstrength(strength);
        std::string message;
        state.ResumeTiming();
        // Strength 1000, the largest registered, goes to encrypttbt3; every smaller strength goes
        // to encrypttbt4.
        const bool ok = strength >= 1000 ? cipher.encrypttbt3(src, dst, message) : cipher.encrypttbt4(src, dst, message);
        if (!ok) state.SkipWithError(message.c_str());
        state.PauseTiming();
        str8free(src);
        str8free(dst);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * benchsize);
}

void BM_cipherdecrypt(benchmark::State& state) {
    const auto strength = static_cast<int32_t>(state.range(0));
    const auto& data = sample(false);
    tstr8* sealed = bufferof(data);
    std::string message;
    // Makes the ciphertext once, in place, with encryption on; each iteration decrypts a copy of
    // it.
    if (!cryptbuffer(sealed, password, strength, message, true)) state.SkipWithError(message.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        tstr8* src = str8new();
        src->addmem(sealed->memory, sealed->len);
        tstr8* dst = str8new();
        ttbt cipher;
        cipher.setpassword(password);
        state.ResumeTiming();
        if (!cipher.decrypt(src, dst, message)) state.SkipWithError(message.c_str());
        state.PauseTiming();
        str8free(src);
        str8free(dst);
        state.ResumeTiming();
    }
    str8free(sealed);
    state.SetBytesProcessed(state.iterations() * benchsize);
}

// The two passes the cipher's time goes into, apart: making the key stream
// (one stir per block) and adding it to the data.
void BM_keystream(benchmark::State& state) {
    const auto strength = static_cast<int32_t>(state.range(0));
    std::vector<uint8_t> key(static_cast<size_t>(strength), 0x5A);
    // Blocks per mixkeystream call: a multiple of 50 that keeps a call near 16 KB where it can. At
    // strength 60, 16384 / 3000 = 5, so 250 blocks make 15,000 bytes. At strength 8 it is 2,000
    // blocks (16,000 bytes). At 1000, 16384 / 50000 = 0 is raised to 1, giving 50 blocks (50,000
    // bytes).
    const int32_t group = 50 * std::max(1, 16384 / (50 * strength));
    // Room for one call's blocks plus the slack mixkeystream needs past them.
    std::vector<uint8_t> stream(static_cast<size_t>(group * strength + mixstreamslack));
    for (auto _ : state) {
        // The last call may pass benchsize. At strength 60 it takes 6,827 calls, about 10 KB more
        // than counted.
        for (int64_t done = 0; done < benchsize; done += int64_t{group} * strength) mixkeystream(key.data(), strength, group, stream.data());
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(state.iterations() * benchsize);
}

void BM_addpass(benchmark::State& state) {
    // A private copy, so the in-place add leaves the shared random sample untouched.
    std::vector<uint8_t> data(sample(false));
    std::vector<uint8_t> stream(16384 + 64, 3);
    for (auto _ : state) {
        // 102,400,000 / 16,000 = 6,400 chunks exactly, so the last chunk is full too.
        for (int32_t pos = 0; pos < benchsize; pos += 16000) addstream(data.data() + pos, data.data() + pos, stream.data(), std::min(16000, benchsize - pos));
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(state.iterations() * benchsize);
}

void strengths(benchmark::internal::Benchmark* b) {
    for (int64_t s : {8, 60, 123, 259, 507, 1000}) b->Arg(s);
}

// 2 × 2 × 6 = 24 argument sets, text slowest-varying and strength fastest.
void sealargs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"strength", "compress", "text"});
    for (int64_t text : {0, 1})
        for (int64_t compress : {0, 1})
            for (int64_t s : {8, 60, 123, 259, 507, 1000}) b->Args({s, compress, text});
}

} // namespace

// Iteration counts are fixed and small because each iteration handles 100 MB.
BENCHMARK(BM_cipherencrypt)->Apply(strengths)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cipherdecrypt)->Apply(strengths)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_keystream)->Apply(strengths)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_addpass)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_sealbuffer)->Apply(sealargs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_openbuffer)->Apply(sealargs)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
