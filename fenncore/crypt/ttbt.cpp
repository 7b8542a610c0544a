#include "ttbt.h"

#include "keymixing.h"
#include "keywipe.h"
#include "tcipherprogress.h"
#include "tsecretbytes.h"

#include "fenncore/data/fennassert.h"
#include "fenncore/data/tstr8lease.h"
#include "fenncore/platform/platformrandom.h"
#include "fenncore/platform/platformsecrecy.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr int32_t keysize = 1000;
constexpr int32_t minstrength = 2;
constexpr int32_t header3 = 13;       // "TBT3" header before the wrapped key
constexpr int32_t header4 = 15;       // "TBT4" header before the wrapped key
constexpr int32_t reportevery = 50;   // blocks between progress reports

// A password of fewer than two bytes cannot be stirred, so it is padded with
// this before the pass key is grown from it.
constexpr char filler[] = "K7mQ2vX9pL4wR";
static_assert(sizeof(filler) == 14, "the filler is 13 characters");

// Check sum weights. Every byte adds its value; even positions (1-based) add
// a little for control-range bytes and a lot for bytes from the top of the
// range, odd positions add for low bytes and again for a few marker values
// and the very top. The addends are all positive and small enough that a
// 1,000-byte key sums to well under a million, so the check value can never
// start out negative or near overflow.
constexpr int32_t sumevenlow = 32;
constexpr int32_t sumevenlowadd = 3;
constexpr int32_t sumevenhigh = 223;
constexpr int32_t sumevenhighadd = 541;
constexpr int32_t sumoddlow = 48;
constexpr int32_t sumoddlowadd = 17;
constexpr uint8_t summarks[3] = {7, 77, 177};
constexpr int32_t sumoddhigh = 239;
constexpr int32_t sumoddmarkadd = 263;

// Random file key bytes that are never used as drawn: each of these values is
// replaced by a fresh draw from the range beside it.
struct tremap {
    uint8_t value;
    uint8_t first;
    uint8_t count;
};
constexpr tremap remaps[3] = {{0, 1, 16}, {128, 112, 16}, {255, 239, 16}};

constexpr int32_t kminstirs = 2;
constexpr int32_t kstirchoices = 21;  // stirs drawn from 2..22

int32_t keysumbytes(const uint8_t* key, int32_t len) {
    // Wrapping arithmetic on an unsigned value, as a signed 32-bit sum that
    // wraps on overflow would do.
    uint32_t sum = static_cast<uint32_t>(len);
    for (int32_t i = 0; i < len; ++i) {
        const uint8_t b = key[i];
        sum += b;
        if ((i + 1) % 2 == 0) {
            if (b < sumevenlow) {
                sum += sumevenlowadd;
            } else if (b > sumevenhigh) {
                sum += sumevenhighadd;
            }
        } else {
            if (b < sumoddlow) sum += sumoddlowadd;
            if (b == summarks[0] || b == summarks[1] || b == summarks[2] || b > sumoddhigh) sum += sumoddmarkadd;
        }
    }
    return static_cast<int32_t>(sum);
}

// A uniform draw from 0..n-1 from the operating system's generator; false
// when the generator fails, so callers never fall back to a weaker source.
bool drawbelow(uint32_t n, uint32_t& value) {
    if (n <= 1) {
        value = 0;
        return true;
    }
    const uint32_t limit = std::numeric_limits<uint32_t>::max() - (std::numeric_limits<uint32_t>::max() % n);
    for (;;) {
        uint32_t v = 0;
        if (!platformrandombytes(&v, sizeof v)) return false;
        if (v < limit) {
            value = v % n;
            return true;
        }
    }
}

// Grows a key of 2 or more bytes into 1,000: the key is stirred and appended
// to a growing copy, which then becomes the next key, until 1,000 bytes are
// there; the cut result is stirred once more.
void expandkey(const uint8_t* seed, size_t n, std::string& out) {
    tsecretbytes grown(2 * keysize);
    tsecretbytes part(2 * keysize);
    part.assign(seed, n);
    for (;;) {
        mixstir(part.data(), static_cast<int32_t>(part.size()));
        grown.append(part.data(), part.size());
        if (grown.size() >= static_cast<size_t>(keysize)) break;
        part.assign(grown.data(), grown.size());
    }
    grown.resize(keysize);
    mixstir(grown.data(), keysize);
    wipestring(out);
    out.assign(reinterpret_cast<const char*>(grown.data()), grown.size());
    platformlockmemory(out.data(), out.capacity());
}

// Wraps the file key for the header: W = F plus r / 2 + 1 successive stirs of
// P, where P is the pass key cut to the block size. P is stirred in place.
void wrapkey(tsecretbytes& passpart, tsecretbytes& wrapped, int32_t stirs, bool unwrap) {
    const int32_t b = static_cast<int32_t>(passpart.size());
    for (int32_t i = 0; i < stirs / 2 + 1; ++i) {
        mixstir(passpart.data(), b);
        if (unwrap) {
            subtractstream(wrapped.data(), wrapped.data(), passpart.data(), b);
        } else {
            addstream(wrapped.data(), wrapped.data(), passpart.data(), b);
        }
    }
}

// Key wrapping shared by both encryptions, over the first b bytes of the
// two keys: the check value starts as the pass key's sum, the stir count is
// drawn from the system's generator, the wrapped key goes into the header
// and `key` becomes the working key. False only when no random number could
// be drawn.
bool preparewrapping(const std::string& passkey, const std::string& filekey, int32_t b, tsecretbytes& key,
                     tsecretbytes& wrapped, int32_t& stirs, int64_t& check) {
    tsecretbytes passpart(keysize);
    passpart.assign(passkey.data(), static_cast<size_t>(b));
    key.assign(filekey.data(), static_cast<size_t>(b));
    check = keysumbytes(passpart.data(), b);
    uint32_t draw = 0;
    if (!drawbelow(kstirchoices, draw)) return false;
    stirs = kminstirs + static_cast<int32_t>(draw);
    wrapped.assign(key.data(), static_cast<size_t>(b));
    wrapkey(passpart, wrapped, stirs, false);
    mixkeystream(key.data(), b, stirs, nullptr);
    return true;
}

// The block loop shared by the three operations. `key` is the working key of
// b bytes. Encryption adds key stream to `n` bytes from src into dst and adds
// each block's first plain byte to `check`; decryption subtracts and takes
// each block's first plain byte off `check`, failing with "Access Denied" as
// soon as it drops below 0. The key stream is made in groups of whole
// multiples of 50 blocks (about 16 KB), so the add pass runs over long
// stretches, small keys do not pay for starting the stream every 50 blocks,
// and every group ends where a report is due.
bool runblocks(tsecretbytes& key, const uint8_t* src, uint8_t* dst, int64_t n, bool encrypt, int64_t& check,
               tcipherprogress& progress, int64_t readbase, double total, std::string& message) {
    const int32_t b = static_cast<int32_t>(key.size());
    const int64_t groupmax = reportevery * std::max<int64_t>(1, 16384 / (reportevery * b));
    tsecretbytes stream(static_cast<size_t>(groupmax * b + mixstreamslack));
    stream.resize(static_cast<size_t>(groupmax * b + mixstreamslack));
    int64_t pos = 0;
    while (pos < n) {
        const int64_t group = std::min(groupmax, (n - pos + b - 1) / b);
        const int64_t bytes = std::min(group * b, n - pos);
        mixkeystream(key.data(), b, static_cast<int32_t>(group), stream.data());
        if (encrypt) {
            for (int64_t j = 0; j < group; ++j) check += src[pos + j * b];
            addstream(dst + pos, src + pos, stream.data(), static_cast<int32_t>(bytes));
        } else {
            subtractstream(dst + pos, src + pos, stream.data(), static_cast<int32_t>(bytes));
            for (int64_t j = 0; j < group; ++j) {
                check -= dst[pos + j * b];
                if (check < 0) {
                    message = "Access Denied";
                    return false;
                }
            }
        }
        // Reported at the group's last 50th block; a short last group that
        // holds none is not reported, as the block loop would not.
        const int64_t lastfiftieth = pos + ((group / reportevery) * reportevery - 1) * b;
        pos += bytes;
        if (group >= reportevery && !progress.report(static_cast<double>(readbase + lastfiftieth + 1), total)) {
            message = "Task cancelled";
            return false;
        }
    }
    return true;
}

int32_t clampstrength(int32_t n) { return std::clamp(n, minstrength, keysize); }

bool magicis(const uint8_t* p, const char* magic) {
    for (int i = 0; i < 4; ++i) {
        uint8_t c = p[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
        uint8_t m = static_cast<uint8_t>(magic[i]);
        if (m >= 'A' && m <= 'Z') m = static_cast<uint8_t>(m - 'A' + 'a');
        if (c != m) return false;
    }
    return true;
}

int32_t readint4(const uint8_t* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
                 (static_cast<uint32_t>(p[3]) << 24);
    return static_cast<int32_t>(v);
}

// What the header of either layout says.
struct tlayout {
    int32_t stirs = 0;
    int64_t check = 0;
    int32_t length = 0;
    int32_t block = keysize;     // block and wrapped key size
    int64_t start = 0;           // where the cipher data begins
};

// The largest check sum a key of `b` bytes can have: every byte at its
// largest value with the largest addends of its position.
int64_t maxkeysum(int32_t b) {
    const int64_t odd = (b + 1) / 2;
    const int64_t even = b / 2;
    return b + odd * (255 + sumoddmarkadd) + even * (255 + sumevenhighadd);
}

// Whether the header's stir count and check value are ones an encryption can
// have written, which needs no password: the stirs are drawn from their
// range, and the check value is the pass key's sum (from b up to
// maxkeysum(b)) plus one first plain byte (0..255) per block. A value
// outside that is damage, not a wrong password.
bool fieldspossible(const tlayout& layout) {
    if (layout.stirs < kminstirs || layout.stirs >= kminstirs + kstirchoices) return false;
    const int64_t blocks = (static_cast<int64_t>(layout.length) + layout.block - 1) / layout.block;
    return layout.check >= layout.block && layout.check <= maxkeysum(layout.block) + 255 * blocks;
}

// Reads the header from the first `have` bytes of a file of `size` bytes.
// "Unknown format" when neither layout's magic is there (or the file is too
// short to hold it), "Data corrupt" when the fields are out of range (see
// fieldspossible) or the stated length needs more bytes than the file has.
bool readlayout(const uint8_t* in, int64_t have, int64_t size, tlayout& layout, std::string& message) {
    bool four = false;
    if (size >= header4 && have >= header4 && magicis(in, "TBT4")) {
        four = true;
    } else if (!(size >= header3 + keysize && have >= header3 && magicis(in, "TBT3"))) {
        message = "Unknown format";
        return false;
    }
    message = "Data corrupt";
    layout.stirs = in[4];
    layout.check = readint4(in + 5);
    layout.length = readint4(in + 9);
    if (layout.check < 0 || layout.length < 0) return false;
    layout.block = keysize;
    layout.start = header3 + keysize;
    if (four) {
        layout.block = in[13] | (in[14] << 8);
        if (layout.block < minstrength || layout.block > keysize) return false;
        layout.start = header4 + layout.block;
    }
    return fieldspossible(layout) && size >= layout.start + layout.length;
}

void writeint4(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

} // namespace

ttbt::~ttbt() {
    for (std::string* secret : {&password, &filekey, &passkey}) {
        wipestring(*secret);
        platformunlockmemory(secret->data(), secret->capacity());
    }
}

void ttbt::setpassword(const std::string& text) {
    if (text == password) return;
    wipestring(password);
    // Room for the longest password from the start, so the block never moves
    // and leaves a copy behind, and can stay locked out of the swap area.
    password.reserve(std::max<size_t>(text.size(), 4 * keysize + 2));
    platformlockmemory(password.data(), password.capacity());
    password = text;
    dirty = true;
}

void ttbt::setstrength(int32_t n) {
    n = clampstrength(n);
    if (n == strength) return;
    strength = n;
    dirty = true;
}

bool ttbt::makekeys() {
    if (!dirty) return true;
    try {
        tsecretbytes seed(keysize + sizeof(filler));
        const size_t take = std::min(password.size(), static_cast<size_t>(keysize));
        seed.assign(password.data(), take);
        if (seed.size() < 2) seed.append(filler, sizeof(filler) - 1);
        expandkey(seed.data(), seed.size(), passkey);

        const int32_t b = clampstrength(strength);
        seed.resize(static_cast<size_t>(b));
        if (!platformrandombytes(seed.data(), seed.size())) return false;
        for (size_t i = 0; i < seed.size(); ++i) {
            for (const tremap& r : remaps) {
                if (seed.data()[i] == r.value) {
                    uint32_t v = 0;
                    if (!drawbelow(r.count, v)) return false;
                    seed.data()[i] = static_cast<uint8_t>(r.first + v);
                    break;
                }
            }
        }
        expandkey(seed.data(), seed.size(), filekey);
        dirty = false;
        return true;
    } catch (...) {
        return false;
    }
}

bool ttbt::mixkey(tstr8* key, tstr8* other, int32_t mode) {
    tstr8lease holdkey(key);
    tstr8lease holdother(other);
    if (key == nullptr || key->len < 2) return false;
    mixstir(key->memory, key->len);
    if (other != nullptr && other->len >= 1 && other->len <= key->len) {
        if (mode == 1) addstream(other->memory, other->memory, key->memory, other->len);
        if (mode == 2) subtractstream(other->memory, other->memory, key->memory, other->len);
    }
    return true;
}

bool ttbt::keysum(tstr8* key, int32_t& sum) {
    tstr8lease hold(key);
    if (key == nullptr) return false;
    sum = keysumbytes(key->memory, key->len);
    return true;
}

bool ttbt::encrypttbt3(tstr8* source, tstr8* dest, std::string& message) {
    tstr8lease holdsource(source);
    tstr8lease holddest(dest);
    if (source == nullptr || dest == nullptr) return false;
    FENN_ASSERT(source != dest);
    try {
        dest->clear();
        message = "Unexpected error";
        if (!makekeys()) return false;
        tsecretbytes key(keysize);
        tsecretbytes wrapped(keysize);
        int32_t stirs = 0;
        int64_t check = 0;
        if (!preparewrapping(passkey, filekey, keysize, key, wrapped, stirs, check)) return false;
        message = "Out of memory";

        const int32_t length = source->len;
        if (length > std::numeric_limits<int32_t>::max() - header3 - keysize) return false;
        const int32_t total = header3 + keysize + length;
        if (!dest->setlen(total) || dest->len != total) return false;
        uint8_t* out = dest->memory;
        std::memcpy(out, "TBT3", 4);
        out[4] = static_cast<uint8_t>(stirs);
        writeint4(out + 5, 0);
        writeint4(out + 9, length);
        std::memcpy(out + header3, wrapped.data(), keysize);

        tcipherprogress progress(yieldcpu, 200, "Encrypting\t");
        if (!progress.report(1, 1)) {
            message = "Task cancelled";
            dest->clear();
            return false;
        }
        if (!runblocks(key, source->memory, out + header3 + keysize, length, true, check, progress, 0, length, message)) {
            dest->clear();
            return false;
        }
        // The header holds the check value as a signed 32-bit number and a
        // reader refuses a negative one, so data whose block sums would run
        // past it cannot be sealed in this layout.
        if (check > std::numeric_limits<int32_t>::max()) {
            message = "Task failed";
            dest->clear();
            return false;
        }
        writeint4(out + 5, static_cast<int32_t>(check));
        return true;
    } catch (...) {
        dest->clear();
        return false;
    }
}

bool ttbt::encrypttbt4(tstr8* source, tstr8* dest, std::string& message) {
    tstr8lease holdsource(source);
    tstr8lease holddest(dest);
    if (source == nullptr || dest == nullptr) return false;
    FENN_ASSERT(source != dest);
    if (!dest->clear()) return false;
    if (!encrypttbt4(source, message)) return false;
    message = "Out of memory";
    if (!dest->add(source)) {
        dest->clear();
        return false;
    }
    return true;
}

bool ttbt::encrypttbt4(tstr8* source, std::string& message) {
    tstr8lease holdsource(source);
    if (source == nullptr) return false;
    try {
        message = "Unexpected error";
        if (!makekeys()) return false;
        const int32_t b = clampstrength(strength);
        tsecretbytes key(keysize);
        tsecretbytes wrapped(keysize);
        int32_t stirs = 0;
        int64_t check = 0;
        if (!preparewrapping(passkey, filekey, b, key, wrapped, stirs, check)) return false;
        message = "Out of memory";

        const int32_t length = source->len;
        if (length > std::numeric_limits<int32_t>::max() - header4 - b) return false;
        std::string head(static_cast<size_t>(header4 + b), '\0');
        auto* h = reinterpret_cast<uint8_t*>(head.data());
        std::memcpy(h, "TBT4", 4);
        h[4] = static_cast<uint8_t>(stirs);
        writeint4(h + 9, length);
        h[13] = static_cast<uint8_t>(b & 0xFF);
        h[14] = static_cast<uint8_t>((b >> 8) & 0xFF);
        std::memcpy(h + header4, wrapped.data(), static_cast<size_t>(b));

        tcipherprogress progress(yieldcpu, 100, "Encrypting\t");
        if (!progress.report(1, 1)) {
            message = "Task cancelled";
            return false;
        }
        if (!runblocks(key, source->memory, source->memory, length, true, check, progress, 0, length, message)) return false;
        if (check > std::numeric_limits<int32_t>::max()) {
            message = "Task failed";
            return false;
        }
        writeint4(h + 5, static_cast<int32_t>(check));
        message = "Out of memory";
        return source->instext(head, 0);
    } catch (...) {
        return false;
    }
}

bool ttbt::checkheader(const uint8_t* head, int32_t have, int64_t filesize, std::string& message) {
    if (head == nullptr || have < 0) have = 0;
    tlayout layout;
    if (!readlayout(head, have, filesize, layout, message)) return false;
    // decrypt reads no further than the block that holds the last byte of
    // the stated length; a file that goes on past it did not come from this
    // cipher.
    const int64_t blocks = layout.length == 0 ? 1 : (static_cast<int64_t>(layout.length) + layout.block - 1) / layout.block;
    return filesize <= layout.start + blocks * layout.block;
}

bool ttbt::decrypt(tstr8* source, tstr8* dest, std::string& message) {
    tstr8lease holdsource(source);
    tstr8lease holddest(dest);
    if (source == nullptr || dest == nullptr) return false;
    FENN_ASSERT(source != dest);
    if (!dest->clear()) return false;
    if (!decrypt(source, message)) return false;
    message = "Out of memory";
    if (!dest->add(source)) {
        dest->clear();
        return false;
    }
    return true;
}

bool ttbt::decrypt(tstr8* source, std::string& message) {
    tstr8lease holdsource(source);
    if (source == nullptr) return false;
    try {
        message = "Unexpected error";
        if (!makekeys()) return false;
        message = "Data corrupt";

        const int32_t size = source->len;
        const uint8_t* in = source->memory;
        tlayout layout;
        if (!readlayout(in, size, size, layout, message)) return false;
        const int32_t stirs = layout.stirs;
        int64_t check = layout.check;
        const int32_t length = layout.length;
        const int32_t b = layout.block;
        const int64_t start = layout.start;

        tsecretbytes passpart(keysize);
        tsecretbytes key(keysize);
        passpart.assign(passkey.data(), static_cast<size_t>(b));
        key.assign(in + start - b, static_cast<size_t>(b));
        check -= keysumbytes(passpart.data(), b);
        message = "Access Denied";
        if (check < 0) return false;

        wrapkey(passpart, key, stirs, true);
        mixkeystream(key.data(), b, stirs, nullptr);

        // Blocks are deciphered until the stated length is covered (at least
        // one block even for length 0) or the data runs out; the plain bytes
        // move down over the header as they come.
        const int64_t avail = size - start;
        const int64_t want = length == 0 ? b : (static_cast<int64_t>(length) + b - 1) / b * b;
        const int64_t n = std::min(avail, want);
        tcipherprogress progress(yieldcpu, 100, "Decrypting\t");
        if (!progress.report(1, 1)) {
            message = "Task cancelled";
            return false;
        }
        uint8_t* mem = source->memory;
        if (!runblocks(key, mem + start, mem, n, false, check, progress, start, size, message)) return false;

        if (!source->setlen(static_cast<int32_t>(n))) return false;
        if (check != 0) return false;
        if (source->len > length && !source->setlen(length)) return false;
        return source->len == length;
    } catch (...) {
        return false;
    }
}
