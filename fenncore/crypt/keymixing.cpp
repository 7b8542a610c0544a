#include "keymixing.h"

#include "fenncore/data/fennassert.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define FENN_MIX_X86 1
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t W1 = mixweightcurrent;
constexpr uint32_t W2 = mixweightbefore;
constexpr uint32_t A = mixaddend;

} // namespace

void mixstirscalar(uint8_t* key, int32_t len) {
    if (key == nullptr || len < 2) return;
    const uint8_t first = key[0];
    // c and p are carried at full width and never masked inside the chain:
    // the low four bits of sums and products depend only on the low four bits
    // of their operands, so masking is needed only where a nibble's value (and
    // not just its residue) is used, in the output byte.
    uint32_t c = key[0];
    uint32_t p = 0;
    for (int32_t i = 0; i < len; ++i) {
        const uint32_t o = (i + 1 < len) ? key[i + 1] : first;
        key[i] = static_cast<uint8_t>((c & 15u) + (p & 15u) + A + (o & 0xF0u));
        const uint32_t next = W1 * c + W2 * p + (o & 15u) + (o >> 4);
        p = c + p + A;
        c = next;
    }
}

void mixkeystreamscalar(uint8_t* key, int32_t len, int32_t count, uint8_t* stream) {
    for (int32_t i = 0; i < count; ++i) {
        mixstirscalar(key, len);
        if (stream != nullptr) std::memcpy(stream + static_cast<size_t>(i) * static_cast<size_t>(len), key, static_cast<size_t>(len));
    }
}

#if defined(FENN_MIX_X86)

namespace {

// Tables for the vector stir. A chunk of 16 key positions is handled at once:
// the state of every lane is the sum of the inputs before it, each multiplied
// by a power of the step matrix M = [[W1, W2], [1, 1]] (mod 16). Products of a
// nibble with a constant come from pshufb lookups into `mul`.
struct tmixtables {
    alignas(16) uint8_t mul[16][16] = {};  // mul[m][v] = m * v mod 16
    uint8_t pow[17][2][2] = {};            // M^k mod 16, k = 0..16
    // Constant part of the first scan stage (inputs (0, A) at every position
    // except the key's very first one, which has (lo(byte 0), 0)).
    alignas(16) uint8_t kafirstc[16] = {};
    alignas(16) uint8_t kafirstp[16] = {};
    alignas(16) uint8_t kanextc[16] = {};
    alignas(16) uint8_t kanextp[16] = {};
    // Per-lane multipliers of the state carried in from the chunk before:
    // lane l receives M^(l+1) times that state.
    alignas(16) uint8_t carrycc[16] = {};
    alignas(16) uint8_t carrycp[16] = {};
    alignas(16) uint8_t carrypc[16] = {};
    alignas(16) uint8_t carrypp[16] = {};
    // For keys of up to 16 bytes: lane l picks byte (l + 1) mod len.
    alignas(16) uint8_t rotate[17][16] = {};
    // 0x0F except at lane 0, whose high nibble stays out of the nibble sum.
    alignas(16) uint8_t himask[16] = {};
    // Threshold above which c + p carries into the high nibble; never at lane 0.
    alignas(16) uint8_t carryabove[16] = {};

    tmixtables() {
        for (uint32_t m = 0; m < 16; ++m)
            for (uint32_t v = 0; v < 16; ++v) mul[m][v] = static_cast<uint8_t>((m * v) & 15u);
        pow[0][0][0] = 1;
        pow[0][1][1] = 1;
        const uint32_t mat[2][2] = {{W1 & 15u, W2 & 15u}, {1, 1}};
        for (int k = 1; k <= 16; ++k)
            for (int r = 0; r < 2; ++r)
                for (int col = 0; col < 2; ++col)
                    pow[k][r][col] = static_cast<uint8_t>((pow[k - 1][r][0] * mat[0][col] + pow[k - 1][r][1] * mat[1][col]) & 15u);
        // Sum of M^k (0, A) over the offsets k = 0..reach that stay inside
        // the chunk, leaving out the key's very first position in the first
        // chunk (its input is (lo(byte 0), 0)).
        auto constpart = [this](int l, int reach, bool firstchunk, int row) {
            uint32_t sum = 0;
            for (int k = 0; k <= reach && k <= l; ++k) {
                if (!(firstchunk && l - k == 0)) sum += pow[k][row][1] * A;
            }
            return static_cast<uint8_t>(sum & 15u);
        };
        for (int l = 0; l < 16; ++l) {
            kafirstc[l] = constpart(l, 3, true, 0);
            kafirstp[l] = constpart(l, 3, true, 1);
            kanextc[l] = constpart(l, 3, false, 0);
            kanextp[l] = constpart(l, 3, false, 1);
            carrycc[l] = pow[l + 1][0][0];
            carrycp[l] = pow[l + 1][0][1];
            carrypc[l] = pow[l + 1][1][0];
            carrypp[l] = pow[l + 1][1][1];
            himask[l] = l == 0 ? 0 : 0x0F;
            carryabove[l] = l == 0 ? 127 : static_cast<uint8_t>(15 - A);
            for (int len = 2; len <= 16; ++len) rotate[len][l] = l < len ? static_cast<uint8_t>((l + 1) % len) : 0x80;
        }
    }
};

const tmixtables tables;

#define FENN_MIX_TARGET __attribute__((target("ssse3,sse4.1")))
#define FENN_MIX_INLINE __attribute__((target("ssse3,sse4.1"), always_inline)) inline

FENN_MIX_INLINE __m128i loadtable(const uint8_t* t) { return _mm_load_si128(reinterpret_cast<const __m128i*>(t)); }

// The multiplication tables a scan needs, loaded into locals once per call:
// the key stream is written through byte pointers, which may alias any
// table, so lookups done inside the loop would be reloaded after every store.
struct tscanconsts {
    __m128i a[4];     // times (M^k)[0][0], k = 1..3
    __m128i b[4];     // times (M^k)[1][0], k = 1..3
    __m128i m4[2][2]; // times the entries of M^4
    __m128i m8[2][2]; // times the entries of M^8
};

FENN_MIX_INLINE void loadscanconsts(tscanconsts& t) {
    for (int k = 1; k <= 3; ++k) {
        t.a[k] = loadtable(tables.mul[tables.pow[k][0][0]]);
        t.b[k] = loadtable(tables.mul[tables.pow[k][1][0]]);
    }
    for (int r = 0; r < 2; ++r) {
        for (int col = 0; col < 2; ++col) {
            t.m4[r][col] = loadtable(tables.mul[tables.pow[4][r][col]]);
            t.m8[r][col] = loadtable(tables.mul[tables.pow[8][r][col]]);
        }
    }
    t.a[0] = t.b[0] = _mm_setzero_si128();
}

// One doubling step of the scan: every lane adds M^d times the lane d below.
// Multiplication commutes with the lane shift (the table maps 0 to 0), so the
// lookups run on the unshifted vectors. Lookup indices stay below 128, so
// pshufb reads just their low four bits and no masking is needed.
template <int d>
FENN_MIX_INLINE void scanstep(const __m128i (&m)[2][2], __m128i& yc, __m128i& yp) {
    const __m128i u = _mm_add_epi8(_mm_shuffle_epi8(m[0][0], yc), _mm_shuffle_epi8(m[0][1], yp));
    const __m128i v = _mm_add_epi8(_mm_shuffle_epi8(m[1][0], yc), _mm_shuffle_epi8(m[1][1], yp));
    yc = _mm_add_epi8(yc, _mm_slli_si128(u, d));
    yp = _mm_add_epi8(yp, _mm_slli_si128(v, d));
}

// The state of each lane of a 16-position chunk, counted from the chunk's
// start (no state carried in), unreduced mod 16. `dc` holds the nibble input
// lo + hi of each lane's byte; the constant inputs come in through ka.
// The first stage adds offsets 1 to 3 directly, which is shorter than two
// doubling steps; stage 2 and 3 double to 8 and 16 lanes.
template <int stages>
FENN_MIX_INLINE void chunkscan(const tscanconsts& t, __m128i dc, __m128i kac, __m128i kap, __m128i& yc, __m128i& yp) {
    const __m128i a1 = _mm_slli_si128(_mm_shuffle_epi8(t.a[1], dc), 1);
    const __m128i a2 = _mm_slli_si128(_mm_shuffle_epi8(t.a[2], dc), 2);
    const __m128i a3 = _mm_slli_si128(_mm_shuffle_epi8(t.a[3], dc), 3);
    const __m128i b1 = _mm_slli_si128(_mm_shuffle_epi8(t.b[1], dc), 1);
    const __m128i b2 = _mm_slli_si128(_mm_shuffle_epi8(t.b[2], dc), 2);
    const __m128i b3 = _mm_slli_si128(_mm_shuffle_epi8(t.b[3], dc), 3);
    yc = _mm_add_epi8(_mm_add_epi8(_mm_add_epi8(dc, kac), a3), _mm_add_epi8(a1, a2));
    yp = _mm_add_epi8(_mm_add_epi8(kap, b3), _mm_add_epi8(b1, b2));
    if constexpr (stages >= 2) scanstep<4>(t.m4, yc, yp);
    if constexpr (stages >= 3) scanstep<8>(t.m8, yc, yp);
}

// Pins a value so that the compiler keeps the additions around it as
// written instead of reassociating them into a longer chain.
#define FENN_MIX_PIN(v) __asm__("" : "+x"(v))

// Keys of up to 16 bytes live in one register for the whole run, so the
// only chain from stir to stir is the arithmetic itself. That chain is kept
// short by never going through the output bytes: the nibble sum that the
// next stir needs, lo + hi of each new byte, is congruent mod 16 to
// c + p + A + hi(original next byte) + carry, where the carry (c + p + A >= 16)
// is what spills into the high nibble of the new byte. Only the residue of
// that sum matters, as every use of it is reduced mod 16 in the end.
template <int stages>
FENN_MIX_INLINE void streamsmall(uint8_t* key, int32_t len, int32_t count, uint8_t* stream) {
    static_assert(A == 1, "the carry into the high nibble is taken to be 0 or 1");
    alignas(16) uint8_t buf[16] = {};
    std::memcpy(buf, key, static_cast<size_t>(len));
    const __m128i rotv = loadtable(tables.rotate[len]);
    const __m128i himaskv = loadtable(tables.himask);
    const __m128i carryv = loadtable(tables.carryabove);
    const __m128i lo4 = _mm_set1_epi8(0x0F);
    const __m128i hi4 = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i addv = _mm_set1_epi8(static_cast<char>(A));
    const __m128i kac = loadtable(tables.kafirstc);
    const __m128i kap = loadtable(tables.kafirstp);
    tscanconsts t;
    loadscanconsts(t);
    __m128i k = loadtable(buf);
    __m128i dc = _mm_add_epi8(_mm_and_si128(k, lo4), _mm_and_si128(_mm_srli_epi16(k, 4), himaskv));
    for (int32_t i = 0; i < count; ++i) {
        const __m128i onext = _mm_shuffle_epi8(k, rotv);
        const __m128i ohi = _mm_add_epi8(_mm_and_si128(onext, hi4), addv);
        const __m128i nexthi = _mm_add_epi8(_mm_and_si128(_mm_srli_epi16(onext, 4), himaskv), addv);
        __m128i yc, yp;
        chunkscan<stages>(t, dc, kac, kap, yc, yp);
        const __m128i sum = _mm_add_epi8(_mm_and_si128(yc, lo4), _mm_and_si128(yp, lo4));
        k = _mm_add_epi8(sum, ohi);
        __m128i base = _mm_add_epi8(sum, nexthi);
        FENN_MIX_PIN(base);
        dc = _mm_sub_epi8(base, _mm_cmpgt_epi8(sum, carryv));
        // The three-stage scan adds up more terms than the shorter ones; keep
        // its lookup indices below 128.
        if constexpr (stages >= 3) dc = _mm_and_si128(dc, lo4);
        if (stream != nullptr) _mm_storeu_si128(reinterpret_cast<__m128i*>(stream + static_cast<size_t>(i) * static_cast<size_t>(len)), k);
    }
    _mm_store_si128(reinterpret_cast<__m128i*>(buf), k);
    std::memcpy(key, buf, static_cast<size_t>(len));
}

// Short keys, stirred as a wavefront. Stir k's state at position i needs
// its own state at i - 1 and, through the next original byte, the previous
// stir's output bytes at i and i + 1; byte 0 of the previous stir also feeds
// the wrap at the last position and the start of the chain. Position i of
// stir k can therefore run at step 2k + i: one register holds the key's
// positions in its lanes, and each step advances every other lane, each
// lane working on a different stir, so a new stir finishes every two steps
// instead of waiting for a whole scan of the stir before it. The chain
// inside a step is a few byte additions and two lane shifts.
//
// Lane i at step t belongs to stir (t - i) / 2 when t - i is even and
// non-negative; the other lanes compute values nobody reads. Before stir 0
// reaches a lane, the lane holds the key as it came in, which plays the
// part of the stir before it. The wrap needs the previous stir's byte 0,
// made L + 1 steps earlier; a second register moves lane 0's bytes up one
// lane per step (two per pair of steps) and hands them in at lane L - 1 or
// L, so L stays below 16.
//
// Each pair of steps leaves one row in which lanes 2m and 2m + 1 belong to
// stir j - m; a second pass picks each stir's bytes out of consecutive rows.
//
// Below five bytes a whole stir is only a scan or two of a few lanes, and
// the wavefront's two steps per stir plus the pass that gathers the rows
// cost more than it saves; from five bytes on it is the faster one.
constexpr int32_t waveminkey = 5;
constexpr int32_t wavemaxkey = 15;
constexpr int32_t wavechunk = 64;  // stirs per pipeline fill

struct twavetables {
    alignas(16) uint8_t after[16][16] = {};   // lanes above t: the incoming key
    alignas(16) uint8_t lane[17][16] = {};    // only lane l
    alignas(16) uint8_t pair[8][16] = {};     // only lanes 2m and 2m + 1
    alignas(16) uint8_t odd[16] = {};         // the odd lanes

    twavetables() {
        for (int l = 0; l < 16; ++l) {
            for (int t = 0; t < 16; ++t) after[t][l] = l > t ? 0xFF : 0;
            for (int j = 0; j < 17; ++j) lane[j][l] = l == j ? 0xFF : 0;
            for (int m = 0; m < 8; ++m) pair[m][l] = l / 2 == m ? 0xFF : 0;
            odd[l] = (l & 1) ? 0xFF : 0;
        }
    }
};

const twavetables wavetables;

// The nibble sum lo + hi of each byte, lo alone at lane 0, where it starts
// the chain of the stir after.
FENN_MIX_INLINE __m128i wavenibblesum(__m128i v, __m128i lo4, __m128i himaskv) {
    return _mm_add_epi8(_mm_and_si128(v, lo4), _mm_and_si128(_mm_srli_epi16(v, 4), himaskv));
}

// Stir k's bytes 2m and 2m + 1 sit in row k + m.
FENN_MIX_INLINE __m128i wavegather(uint8_t (*rows)[16], int32_t k, int32_t pairs) {
    __m128i w = loadtable(rows[k]);
    for (int32_t m = 1; m < pairs; ++m) w = _mm_blendv_epi8(w, loadtable(rows[k + m]), loadtable(wavetables.pair[m]));
    return w;
}

// The running values of the wavefront between steps.
struct twavestate {
    __m128i x;     // 4c + p, unreduced
    __m128i s;     // c + p + A with c and p reduced: 1..31
    __m128i out1;  // output bytes of the step before
    __m128i e1;    // their nibble sums
    __m128i e2;    // and those of two steps before
};

// One step. `wrap` says whether the lane at the key's last position works in
// this step; it then takes its next byte from `wrapv` at lane `wraplane`,
// before the lanes move down when `before` and after it otherwise.
// c is reduced before it is multiplied, so the 16-bit shift never carries a
// bit into the neighbouring lane.
template <bool wrap, bool before>
FENN_MIX_INLINE __m128i wavestep(twavestate& w, __m128i wrapv, __m128i wraplane, __m128i lo4, __m128i hi4, __m128i ones) {
    static_assert(W1 == 4 && W2 == 1 && A == 1, "the step below is written out for these weights");
    const __m128i c = _mm_and_si128(_mm_add_epi8(_mm_slli_si128(w.x, 1), w.e2), lo4);
    const __m128i p = _mm_and_si128(_mm_slli_si128(w.s, 1), lo4);
    w.s = _mm_add_epi8(_mm_add_epi8(c, p), ones);
    w.x = _mm_add_epi8(_mm_slli_epi16(c, 2), p);
    __m128i onext;
    if constexpr (wrap && before) {
        onext = _mm_srli_si128(_mm_blendv_epi8(w.out1, wrapv, wraplane), 1);
    } else if constexpr (wrap) {
        onext = _mm_blendv_epi8(_mm_srli_si128(w.out1, 1), wrapv, wraplane);
    } else {
        onext = _mm_srli_si128(w.out1, 1);
    }
    return _mm_add_epi8(w.s, _mm_and_si128(onext, hi4));
}

// Pairs of steps from `from` to `to`; the wrap falls on the odd step of a
// pair for keys of even length and on the even step otherwise. During the
// first len - 1 steps the lanes that stir 0 has not reached yet are given
// the incoming key.
template <bool evenlen, bool prologue>
FENN_MIX_INLINE void wavepairs(twavestate& w, __m128i& delay, uint8_t (*rows)[16], int32_t from, int32_t to, int32_t len, __m128i keyv) {
    const __m128i lo4 = _mm_set1_epi8(0x0F);
    const __m128i hi4 = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i ones = _mm_set1_epi8(1);
    const __m128i himaskv = loadtable(tables.himask);
    const __m128i lane0 = loadtable(wavetables.lane[0]);
    const __m128i wraplane = loadtable(wavetables.lane[evenlen ? len : len - 1]);
    const __m128i oddv = loadtable(wavetables.odd);
    for (int32_t j = from; j < to; ++j) {
        __m128i even = wavestep<!evenlen, false>(w, delay, wraplane, lo4, hi4, ones);
        if constexpr (prologue) {
            if (2 * j < len - 1) even = _mm_blendv_epi8(even, keyv, loadtable(wavetables.after[2 * j]));
        }
        w.e2 = w.e1;
        w.e1 = wavenibblesum(even, lo4, himaskv);
        w.out1 = even;
        delay = _mm_blendv_epi8(_mm_slli_si128(delay, 2), even, lane0);
        __m128i odd = wavestep<evenlen, true>(w, delay, wraplane, lo4, hi4, ones);
        if constexpr (prologue) {
            if (2 * j + 1 < len - 1) odd = _mm_blendv_epi8(odd, keyv, loadtable(wavetables.after[2 * j + 1]));
        }
        w.e2 = w.e1;
        w.e1 = wavenibblesum(odd, lo4, himaskv);
        w.out1 = odd;
        _mm_store_si128(reinterpret_cast<__m128i*>(rows[j]), _mm_blendv_epi8(even, odd, oddv));
    }
}

template <bool evenlen>
FENN_MIX_INLINE void streamwave(uint8_t* key, int32_t len, int32_t count, uint8_t* stream) {
    alignas(16) uint8_t buf[16] = {};
    alignas(16) uint8_t rows[wavechunk + 8][16];
    std::memcpy(buf, key, static_cast<size_t>(len));
    const __m128i lo4 = _mm_set1_epi8(0x0F);
    const __m128i himaskv = loadtable(tables.himask);
    const int32_t pairs = (len + 1) / 2;
    int32_t done = 0;
    while (done < count) {
        const int32_t n = std::min(count - done, wavechunk);
        const __m128i keyv = loadtable(buf);
        twavestate w;
        w.x = _mm_setzero_si128();
        w.s = _mm_setzero_si128();
        w.out1 = keyv;
        w.e1 = wavenibblesum(keyv, lo4, himaskv);
        w.e2 = w.e1;
        __m128i delay = _mm_set1_epi8(static_cast<char>(buf[0]));
        const int32_t total = n + pairs - 1;
        const int32_t fill = std::min(total, pairs);
        wavepairs<evenlen, true>(w, delay, rows, 0, fill, len, keyv);
        wavepairs<evenlen, false>(w, delay, rows, fill, total, len, keyv);
        if (stream != nullptr) {
            for (int32_t k = 0; k < n; ++k) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(stream + static_cast<size_t>(done + k) * static_cast<size_t>(len)), wavegather(rows, k, pairs));
            }
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(buf), wavegather(rows, n - 1, pairs));
        std::memset(buf + len, 0, static_cast<size_t>(16 - len));
        done += n;
    }
    std::memcpy(key, buf, static_cast<size_t>(len));
}

// Longer keys are stirred in place in an aligned work copy, chunk by chunk.
// Each chunk's own scan does not depend on the chunk before; only the final
// state of that chunk is carried in, as a broadcast nibble pair multiplied by
// per-lane powers of M (pmullw on 16-bit lanes gives two byte products at
// once, since a nibble times a nibble never exceeds a byte). All loads are
// aligned and match the stores of the previous stir exactly, so store
// forwarding never stalls.
FENN_MIX_INLINE void streamlarge(uint8_t* key, int32_t len, int32_t count, uint8_t* stream) {
    alignas(16) uint8_t work[mixmaxkey + 32];
    std::memcpy(work, key, static_cast<size_t>(len));
    // The chunk after the last is read (and ignored) as the last chunk's
    // neighbour; give it defined contents.
    std::memset(work + len, 0, 32);
    const int32_t chunks = (len + 15) / 16;
    const int32_t lastbase = (chunks - 1) * 16;
    alignas(16) uint8_t lastmask[16];
    alignas(16) uint8_t bcast[16];
    for (int l = 0; l < 16; ++l) {
        lastmask[l] = l >= len - 1 - lastbase ? 0xFF : 0;
        bcast[l] = (l & 1) ? 0x80 : 15;
    }
    const __m128i himaskv = loadtable(tables.himask);
    const __m128i lastmaskv = loadtable(lastmask);
    const __m128i bcastv = loadtable(bcast);
    const __m128i lo4 = _mm_set1_epi8(0x0F);
    const __m128i hi4 = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i addv = _mm_set1_epi8(static_cast<char>(A));
    const __m128i zero = _mm_setzero_si128();
    const __m128i kafc = loadtable(tables.kafirstc);
    const __m128i kafp = loadtable(tables.kafirstp);
    const __m128i kanc = loadtable(tables.kanextc);
    const __m128i kanp = loadtable(tables.kanextp);
    const __m128i mcc = loadtable(tables.carrycc);
    const __m128i mcp = loadtable(tables.carrycp);
    const __m128i mpc = loadtable(tables.carrypc);
    const __m128i mpp = loadtable(tables.carrypp);
    tscanconsts t;
    loadscanconsts(t);
    auto* w = reinterpret_cast<__m128i*>(work);

    for (int32_t i = 0; i < count; ++i) {
        uint8_t* out = stream != nullptr ? stream + static_cast<size_t>(i) * static_cast<size_t>(len) : nullptr;
        __m128i v = _mm_load_si128(w);
        const __m128i first = _mm_shuffle_epi8(v, zero);
        __m128i vn = _mm_load_si128(w + 1);
        __m128i cprev, pprev;
        {
            const __m128i dc = _mm_add_epi8(_mm_and_si128(v, lo4), _mm_and_si128(_mm_srli_epi16(v, 4), himaskv));
            const __m128i ohi = _mm_add_epi8(_mm_and_si128(_mm_alignr_epi8(vn, v, 1), hi4), addv);
            __m128i yc, yp;
            chunkscan<3>(t, dc, kafc, kafp, yc, yp);
            cprev = _mm_and_si128(yc, lo4);
            pprev = _mm_and_si128(yp, lo4);
            const __m128i o = _mm_add_epi8(_mm_add_epi8(cprev, pprev), ohi);
            _mm_store_si128(w, o);
            if (out != nullptr) _mm_storeu_si128(reinterpret_cast<__m128i*>(out), o);
            v = vn;
        }
        for (int32_t ch = 1; ch < chunks; ++ch) {
            vn = _mm_load_si128(w + ch + 1);
            __m128i onext = _mm_alignr_epi8(vn, v, 1);
            if (ch == chunks - 1) onext = _mm_blendv_epi8(onext, first, lastmaskv);
            const __m128i dc = _mm_add_epi8(_mm_and_si128(v, lo4), _mm_and_si128(_mm_srli_epi16(v, 4), lo4));
            const __m128i ohi = _mm_add_epi8(_mm_and_si128(onext, hi4), addv);
            __m128i yc, yp;
            chunkscan<3>(t, dc, kanc, kanp, yc, yp);
            const __m128i bc = _mm_shuffle_epi8(cprev, bcastv);
            const __m128i bp = _mm_shuffle_epi8(pprev, bcastv);
            yc = _mm_add_epi8(yc, _mm_add_epi8(_mm_mullo_epi16(bc, mcc), _mm_mullo_epi16(bp, mcp)));
            yp = _mm_add_epi8(yp, _mm_add_epi8(_mm_mullo_epi16(bc, mpc), _mm_mullo_epi16(bp, mpp)));
            cprev = _mm_and_si128(yc, lo4);
            pprev = _mm_and_si128(yp, lo4);
            const __m128i o = _mm_add_epi8(_mm_add_epi8(cprev, pprev), ohi);
            _mm_store_si128(w + ch, o);
            if (out != nullptr) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + ch * 16), o);
            v = vn;
        }
    }
    std::memcpy(key, work, static_cast<size_t>(len));
}

// Picks the kernel for a key length; inlined into both entry points below.
FENN_MIX_INLINE void streamdispatch(uint8_t* key, int32_t len, int32_t count, uint8_t* stream) {
    if (len >= waveminkey && len <= wavemaxkey) {
        if (len % 2 == 0) {
            streamwave<true>(key, len, count, stream);
        } else {
            streamwave<false>(key, len, count, stream);
        }
    } else if (len <= 4) {
        streamsmall<1>(key, len, count, stream);
    } else if (len <= 16) {
        streamsmall<3>(key, len, count, stream);
    } else {
        streamlarge(key, len, count, stream);
    }
}

// The same kernels compiled twice: with the SSE encodings, and with the
// three-operand AVX encodings of the same 128-bit instructions, which save
// the register copies that the two-operand forms need.
FENN_MIX_TARGET void mixstreamsse(uint8_t* key, int32_t len, int32_t count, uint8_t* stream) {
    streamdispatch(key, len, count, stream);
}

__attribute__((target("avx"))) void mixstreamavx(uint8_t* key, int32_t len, int32_t count, uint8_t* stream) {
    streamdispatch(key, len, count, stream);
}

using tmixstream = void (*)(uint8_t*, int32_t, int32_t, uint8_t*);

tmixstream pickstream() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("ssse3") || !__builtin_cpu_supports("sse4.1")) return nullptr;
    if (__builtin_cpu_supports("avx")) return mixstreamavx;
    return mixstreamsse;
}

const tmixstream vectorstream = pickstream();

} // namespace

bool mixsimdavailable() { return vectorstream != nullptr; }

void mixkeystreamsimd(uint8_t* key, int32_t len, int32_t count, uint8_t* stream) {
    FENN_ASSERT(key != nullptr && len >= 2 && len <= mixmaxkey && count >= 0);
    FENN_ASSERT(vectorstream != nullptr);
    vectorstream(key, len, count, stream);
}

#else

bool mixsimdavailable() { return false; }

void mixkeystreamsimd(uint8_t* key, int32_t len, int32_t count, uint8_t* stream) { mixkeystreamscalar(key, len, count, stream); }

#endif

void mixstir(uint8_t* key, int32_t len) {
    if (key == nullptr || len < 2) return;
    if (len <= mixmaxkey && mixsimdavailable()) {
        mixkeystreamsimd(key, len, 1, nullptr);
    } else {
        mixstirscalar(key, len);
    }
}

void mixkeystream(uint8_t* key, int32_t len, int32_t count, uint8_t* stream) {
    FENN_ASSERT(key != nullptr && len >= 2 && len <= mixmaxkey && count >= 0);
    if (mixsimdavailable()) {
        mixkeystreamsimd(key, len, count, stream);
    } else {
        mixkeystreamscalar(key, len, count, stream);
    }
}

void addstream(uint8_t* dst, const uint8_t* src, const uint8_t* stream, int32_t n) {
    int32_t i = 0;
#if defined(FENN_MIX_X86) && defined(__SSE2__)
    // Each chunk is loaded before it is stored, and a destination at least 16
    // bytes below the source never overwrites source bytes not yet read.
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stream + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_add_epi8(a, b));
    }
#endif
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] + stream[i]);
}

void subtractstream(uint8_t* dst, const uint8_t* src, const uint8_t* stream, int32_t n) {
    int32_t i = 0;
#if defined(FENN_MIX_X86) && defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stream + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_sub_epi8(a, b));
    }
#endif
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] - stream[i]);
}
