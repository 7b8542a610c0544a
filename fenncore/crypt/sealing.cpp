#include "sealing.h"

#include "keywipe.h"
#include "modernlayout.h"
#include "tmodernkeys.h"
#include "ttbt.h"

#include "fenncore/data/tstr8lease.h"
#include "fenncore/system/taskreport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <utility>
#include <vector>
#include <libdeflate.h>
#include <zlib.h>

namespace {

constexpr int32_t fullstrength = 1000;
constexpr int64_t largestbuffer = std::numeric_limits<int32_t>::max();
// No file this program writes holds more than about 100 MB, so a stream that
// inflates past this is a bomb (or damage), and inflating stops there instead
// of taking all the memory there is.
constexpr int64_t inflatecap = int64_t{1} << 30;
// The piece that counting a stream's inflated size writes into, over and
// over.
constexpr uInt countpiece = 65536;

// zlib's window and state hold plain text, so its blocks carry their size
// in front of them and are wiped before they go back to the heap.
constexpr size_t zlibfront = alignof(std::max_align_t);

voidpf zliballoc(voidpf, uInt items, uInt size) {
    const size_t n = static_cast<size_t>(items) * static_cast<size_t>(size);
    auto* block = static_cast<uint8_t*>(std::malloc(n + zlibfront));
    if (block == nullptr) return nullptr;
    std::memcpy(block, &n, sizeof n);
    return block + zlibfront;
}

void zlibfree(voidpf, voidpf p) {
    if (p == nullptr) return;
    uint8_t* block = static_cast<uint8_t*>(p) - zlibfront;
    size_t n = 0;
    std::memcpy(&n, block, sizeof n);
    wipebytes(p, n);
    std::free(block);
}

int64_t roundup256(int64_t n) { return (n + 255) / 256 * 256; }

// The buffer that deflate or inflate writes into; freed with the object.
class toutput {
public:
    toutput() : buffer(str8new()) {}
    ~toutput() { str8free(buffer); }
    toutput(const toutput&) = delete;
    toutput& operator=(const toutput&) = delete;

    bool reserve(int64_t n) {
        if (n > largestbuffer) return false;
        return buffer->setcapacity(static_cast<int32_t>(n), false) && buffer->capacity == n;
    }
    uint8_t* block() const { return buffer->memory; }
    int64_t capacity() const { return buffer->capacity; }

    tstr8* buffer;
};

// ---- large calls that Cancel must not wait for ------------------------------
//
// Packing or unpacking a large buffer is one libdeflate call that cannot stop
// part way; 100 MB take a third of a second. While a task listens for Cancel,
// such a call runs on a worker thread and this thread keeps looking for
// Cancel. A cancel does not wait for the call: the buffers the worker reads
// and writes give their memory to holders, the job goes on at once, and the
// holders are wiped and freed once the worker is done (at the next large
// call, at the end of a job, or when the program ends). The worker touches
// only the raw memory; every buffer operation stays on this thread.

// Below this size the call takes a few tens of milliseconds at most.
constexpr size_t offthreadfrom = size_t{8} * 1024 * 1024;

// What a worker hands back.
struct tworkresult {
    size_t size = 0;
    int code = 0;
};

struct tworkstate {
    std::function<void(tworkresult&)> work;
    tworkresult result;
    std::atomic<bool> done{false};
};

// A worker whose caller was cancelled, with the memory it is still using.
struct tabandoned {
    std::thread worker;
    std::shared_ptr<tworkstate> state;
    std::vector<tstr8*> holders;
};

class tabandonedlist {
public:
    ~tabandonedlist() { settle(true); }
    void add(tabandoned entry) { entries.push_back(std::move(entry)); }
    // Frees what finished workers used; with `wait`, waits for them all.
    void settle(bool wait) {
        for (size_t i = 0; i < entries.size();) {
            tabandoned& e = entries[i];
            if (!wait && !e.state->done.load(std::memory_order_acquire)) {
                ++i;
                continue;
            }
            if (e.worker.joinable()) e.worker.join();
            for (tstr8*& h : e.holders) str8free(h);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

private:
    std::vector<tabandoned> entries;
};

tabandonedlist& abandoned() {
    static tabandonedlist list;
    return list;
}

// Runs `work` for a buffer of `bytes` bytes and answers false when the user
// cancelled before it finished; `result` then holds nothing useful and the
// buffers in `keep` are empty.
bool runcancellable(size_t bytes, std::function<void(tworkresult&)> work, std::initializer_list<tstr8*> keep,
                    tworkresult& result) {
    abandoned().settle(false);
    const int32_t line = reportlines().cipher;
    if (bytes < offthreadfrom || line < 0 || tasksink() == nullptr) {
        work(result);
        return true;
    }
    auto state = std::make_shared<tworkstate>();
    state->work = std::move(work);
    std::thread worker;
    try {
        worker = std::thread([state] {
            state->work(state->result);
            state->done.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        // No thread to be had: the call runs here, as for a small buffer.
        state->work(result);
        return true;
    }
    int64_t nextpoll = 0;
    while (!state->done.load(std::memory_order_acquire)) {
        if (cancelpolled(nextpoll, line)) {
            tabandoned entry{std::move(worker), state, {}};
            for (tstr8* b : keep) {
                tstr8* holder = str8new();
                holder->swapcontent(b);
                entry.holders.push_back(holder);
            }
            abandoned().add(std::move(entry));
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    result = state->result;
    return true;
}

// Already compressed data (pictures, archives, media) does not shrink, and
// searching it for matches is most of what sealing it would cost. A large
// buffer is therefore tried at 16 places spread over it first; when no
// sample shrinks by at least 3 %, the whole buffer is taken as
// incompressible.
constexpr size_t samplebytes = 65536;
constexpr int32_t samplecount = 16;
constexpr size_t sampledfrom = 4 * 1024 * 1024;

bool looksincompressible(libdeflate_compressor* c, const uint8_t* p, size_t n) {
    if (n < sampledfrom) return false;
    std::vector<uint8_t> scratch(libdeflate_deflate_compress_bound(c, samplebytes));
    bool shrinks = false;
    for (int32_t k = 0; k < samplecount && !shrinks; ++k) {
        const size_t at = (n - samplebytes) / (samplecount - 1) * static_cast<size_t>(k);
        const size_t got = libdeflate_deflate_compress(c, p + at, samplebytes, scratch.data(), scratch.size());
        shrinks = got != 0 && got < samplebytes - samplebytes * 3 / 100;
    }
    // A packed sample still gives the plain text back to whoever reads it.
    wipebytes(scratch.data(), scratch.size());
    return !shrinks;
}

// A zlib stream of stored deflate blocks: what a level-1 deflater writes for
// data it cannot shrink, made at the speed of a copy. Any inflater opens it.
int64_t storedzlibsize(int64_t n) {
    constexpr int64_t block = 65535;
    const int64_t blocks = std::max<int64_t>(1, (n + block - 1) / block);
    return 2 + blocks * 5 + n + 4;
}

void writestoredzlib(const uint8_t* in, size_t n, uint8_t* out) {
    constexpr size_t block = 65535;
    size_t o = 0;
    out[o++] = 0x78;  // deflate with a 32 KB window
    out[o++] = 0x01;  // fastest level; header check bits
    size_t done = 0;
    do {
        const size_t piece = std::min(block, n - done);
        out[o++] = done + piece == n ? 1 : 0;  // final flag, stored type
        out[o++] = static_cast<uint8_t>(piece & 0xFF);
        out[o++] = static_cast<uint8_t>(piece >> 8);
        out[o++] = static_cast<uint8_t>(~piece & 0xFF);
        out[o++] = static_cast<uint8_t>((~piece >> 8) & 0xFF);
        std::memcpy(out + o, in + done, piece);
        o += piece;
        done += piece;
    } while (done < n);
    const uint32_t adler = libdeflate_adler32(1, in, n);
    for (int shift = 24; shift >= 0; shift -= 8) out[o++] = static_cast<uint8_t>(adler >> shift);
}

// Level-1 compression through libdeflate: it writes a conforming zlib stream
// of the whole buffer in one call, several times faster than zlib's own
// level 1, and any zlib inflater opens it. Answers 1 on success, 0 on a
// failure and -1 when the user cancelled.
int fastdeflate(tstr8* buffer, toutput& out) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(1);
    if (c == nullptr) return 0;
    const size_t n = static_cast<size_t>(buffer->len);
    size_t got = 0;
    bool stored = false;
    try {
        stored = looksincompressible(c, buffer->memory, n);
    } catch (const std::bad_alloc&) {
    }
    libdeflate_free_compressor(c);
    if (stored) {
        const int64_t size = storedzlibsize(static_cast<int64_t>(n));
        if (out.reserve(size)) {
            writestoredzlib(buffer->memory, n, out.block());
            got = static_cast<size_t>(size);
        }
    } else {
        const uint8_t* in = buffer->memory;
        const size_t bound = std::min<size_t>(libdeflate_zlib_compress_bound(nullptr, n), largestbuffer);
        if (out.reserve(static_cast<int64_t>(bound))) {
            uint8_t* to = out.block();
            const auto room = static_cast<size_t>(out.capacity());
            tworkresult r;
            const bool finished = runcancellable(
                n,
                [in, n, to, room](tworkresult& result) {
                    libdeflate_compressor* packer = libdeflate_alloc_compressor(1);
                    if (packer == nullptr) return;
                    result.size = libdeflate_zlib_compress(packer, in, n, to, room);
                    libdeflate_free_compressor(packer);
                },
                {buffer, out.buffer}, r);
            if (!finished) return -1;
            got = r.size;
        }
    }
    return got > 0 && out.buffer->setcapacity(static_cast<int32_t>(got), true) && out.buffer->len == static_cast<int32_t>(got) ? 1 : 0;
}

// Inflates in one call through libdeflate when the output fits in a first
// guess of four times the input, which covers what level-1 compression
// makes of ordinary files; libdeflate is about twice as fast as zlib's
// inflate here. A caller that knows the length to expect gives it instead
// (negative: unknown), so the output is no larger than it has to be and can
// take the memory of a buffer freed before. Answers 1 on success, 0 when
// the stream is damaged, -1 when the guess was too small, so that the
// stream's size is counted first, and -2 when the user cancelled.
int fastinflate(tstr8* buffer, toutput& out, int64_t expected) {
    const int64_t n = buffer->len;
    const int64_t guess = expected >= 0 ? std::min(expected, inflatecap)
                                        : std::min<int64_t>(roundup256(n * 4 + 65536), inflatecap);
    if (!out.reserve(guess)) return -1;
    const uint8_t* in = buffer->memory;
    uint8_t* to = out.block();
    const auto room = static_cast<size_t>(out.capacity());
    tworkresult done;
    done.code = -1;
    // The work grows with what comes out, not with the stream.
    const bool finished = runcancellable(
        room,
        [in, n, to, room](tworkresult& result) {
            libdeflate_decompressor* d = libdeflate_alloc_decompressor();
            if (d == nullptr) return;
            size_t used = 0;
            result.code = static_cast<int>(
                libdeflate_zlib_decompress_ex(d, in, static_cast<size_t>(n), to, room, &used, &result.size));
            libdeflate_free_decompressor(d);
        },
        {buffer, out.buffer}, done);
    if (!finished) return -2;
    const size_t produced = done.size;
    if (done.code == -1 || done.code == LIBDEFLATE_INSUFFICIENT_SPACE) return -1;
    if (done.code != LIBDEFLATE_SUCCESS) return 0;
    return out.buffer->setcapacity(static_cast<int32_t>(produced), true) && out.buffer->len == static_cast<int32_t>(produced) ? 1 : 0;
}

// The number of bytes the zlib stream inflates to, found by inflating it into
// one small piece over and over; -1 when the stream is damaged or inflates
// past `cap`. Memory stays at the piece and zlib's window whatever the
// stream claims.
int64_t inflatedsize(const uint8_t* in, int64_t n, int64_t cap) {
    z_stream zs{};
    zs.zalloc = zliballoc;
    zs.zfree = zlibfree;
    if (inflateInit(&zs) != Z_OK) return -1;
    std::vector<uint8_t> piece(countpiece);
    zs.next_in = const_cast<uint8_t*>(in);
    zs.avail_in = static_cast<uInt>(n);
    int64_t total = 0;
    int result = Z_OK;
    while (total <= cap) {
        zs.next_out = piece.data();
        zs.avail_out = countpiece;
        result = inflate(&zs, Z_NO_FLUSH);
        total += countpiece - zs.avail_out;
        if (result == Z_STREAM_END) break;
        // Z_BUF_ERROR with room left means the input ended inside the stream.
        if (result != Z_OK || zs.avail_out != 0) {
            result = Z_DATA_ERROR;
            break;
        }
    }
    wipebytes(piece.data(), piece.size());
    inflateEnd(&zs);
    return result == Z_STREAM_END && total <= cap ? total : -1;
}

// Inflates a zlib stream whose output length is not known: a first guess
// serves most files; beyond it the stream's size is counted first and then
// inflated into a buffer of exactly that size. A growing buffer would hold
// its old and new blocks at once while it moves, so the counting keeps
// memory at the cap plus the input even for a stream made to blow up.
// Answers as fastinflate, never -1.
int inflatebuffer(tstr8* buffer, int64_t expected) {
    toutput out;
    int quick = expected > inflatecap ? 0 : fastinflate(buffer, out, expected);
    if (quick == -1) {
        const int64_t size = inflatedsize(buffer->memory, buffer->len, inflatecap);
        if (size < 0) {
            quick = 0;
        } else {
            // The guess's block goes before the exact one is asked for.
            out.buffer->clear();
            quick = fastinflate(buffer, out, size);
        }
    }
    buffer->clear();
    if (quick != 1) return quick == -2 ? -2 : 0;
    buffer->swapcontent(out.buffer);
    return 1;
}

constexpr const char* cancelledtext = "Task cancelled";

// zlibbuffer, with the length that inflating should give when it is known.
bool runzlib(tstr8* buffer, std::string& message, bool compress, bool fast, int64_t expected) {
    tstr8lease hold(buffer);
    message = "Out of memory";
    if (buffer == nullptr) return false;
    const int64_t n = buffer->len;
    if (n == 0) return true;

    if (compress && fast) {
        toutput out;
        const int packed = fastdeflate(buffer, out);
        buffer->clear();
        if (packed != 1) {
            if (packed == -1) message = cancelledtext;
            return false;
        }
        buffer->swapcontent(out.buffer);
        return true;
    }
    if (!compress) {
        const int opened = inflatebuffer(buffer, expected);
        if (opened == -2) message = cancelledtext;
        return opened == 1;
    }

    z_stream zs{};
    zs.zalloc = zliballoc;
    zs.zfree = zlibfree;
    zs.opaque = nullptr;
    if (deflateInit(&zs, fast ? 1 : 9) != Z_OK) {
        buffer->clear();
        return false;
    }

    toutput out;
    // Compressed data is seldom much bigger than its input; the output grows
    // by a quarter when a stream does not fit after all.
    const int64_t first = roundup256(n + n / 10 + 12);
    bool ok = out.reserve(first);
    int result = Z_OK;
    zs.next_in = buffer->memory;
    zs.avail_in = static_cast<uInt>(n);
    int64_t used = 0;
    while (ok) {
        zs.next_out = out.block() + used;
        zs.avail_out = static_cast<uInt>(out.capacity() - used);
        result = deflate(&zs, Z_FINISH);
        used = out.capacity() - zs.avail_out;
        if (result == Z_STREAM_END) break;
        const bool full = zs.avail_out == 0;
        if (!(result == Z_OK || (result == Z_BUF_ERROR && full))) {
            ok = false;
            break;
        }
        if (full) {
            int64_t next = out.capacity() + std::max<int64_t>(256, roundup256(out.capacity() / 4));
            if (next > largestbuffer && out.capacity() < largestbuffer) next = largestbuffer;
            ok = out.reserve(next);
        }
    }
    const int end = deflateEnd(&zs);
    if (!ok || result != Z_STREAM_END || end != Z_OK) {
        buffer->clear();
        return false;
    }
    // Trimming the output to its length shrinks the block in place; then the
    // output takes the input's place without another copy.
    if (!out.buffer->setcapacity(static_cast<int32_t>(used), true) || out.buffer->len != used) {
        buffer->clear();
        return false;
    }
    buffer->clear();
    buffer->swapcontent(out.buffer);
    return true;
}

} // namespace

bool zlibbuffer(tstr8* buffer, std::string& message, bool compress, bool fast) {
    return runzlib(buffer, message, compress, fast, -1);
}

void settlebackgroundwork(bool wait) { abandoned().settle(wait); }

bool compressbuffer(tstr8* buffer, std::string& message) { return zlibbuffer(buffer, message, true, true); }

bool decompressbuffer(tstr8* buffer, std::string& message) { return zlibbuffer(buffer, message, false, true); }

bool cryptcopy(tstr8* source, tstr8* dest, const std::string& password, std::string& message, bool encrypt, int32_t strength) {
    tstr8lease holdsource(source);
    tstr8lease holddest(dest);
    message = "Task failed";
    if (strength < 2) strength = fullstrength;
    strength = std::clamp(strength, 2, fullstrength);
    if (source == nullptr || dest == nullptr) return false;
    try {
        ttbt cipher;
        cipher.setpassword(password);
        cipher.setstrength(strength);
        if (!encrypt) return cipher.decrypt(source, dest, message);
        if (strength == fullstrength) return cipher.encrypttbt3(source, dest, message);
        return cipher.encrypttbt4(source, dest, message);
    } catch (...) {
        return false;
    }
}

bool cryptbuffer(tstr8* buffer, const std::string& password, int32_t strength, std::string& message, bool encrypt) {
    tstr8lease hold(buffer);
    message = "Task failed";
    if (buffer == nullptr) return false;
    if (strength < 2) strength = fullstrength;
    strength = std::clamp(strength, 2, fullstrength);
    bool ok = false;
    // "TBT4" encryption and decryption work in place, so the result stays in
    // the buffer without a second copy; "TBT3" builds its layout apart and
    // takes the buffer's place.
    try {
        ttbt cipher;
        cipher.setpassword(password);
        cipher.setstrength(strength);
        if (!encrypt) {
            ok = cipher.decrypt(buffer, message);
        } else if (strength < fullstrength) {
            ok = cipher.encrypttbt4(buffer, message);
        } else {
            tstr8* work = str8new();
            ok = cipher.encrypttbt3(buffer, work, message);
            if (ok) {
                buffer->clear();
                buffer->swapcontent(work);
            }
            str8free(work);
        }
    } catch (...) {
        ok = false;
    }
    if (!ok) buffer->clear();
    return ok;
}

bool sealbuffer(tstr8* buffer, const std::string& password, int32_t strength, bool compress, std::string& message,
                tmodernkeys* modern) {
    tstr8lease hold(buffer);
    message = "Task failed";
    if (buffer == nullptr) return false;
    std::string inner;
    uint8_t trailer = trailerstored;
    if (compress) {
        if (!compressbuffer(buffer, inner)) {
            message = inner == cancelledtext ? inner : "Failed to compress";
            buffer->clear();
            return false;
        }
        trailer = trailercompressed;
    }
    if (!buffer->addbyte(trailer)) {
        message = "Out of memory";
        buffer->clear();
        return false;
    }
    const bool sealed = modern != nullptr ? sealmodern(buffer, password, *modern, inner)
                                          : cryptbuffer(buffer, password, strength, inner, true);
    if (!sealed) {
        // A cancel is the user's, not a fault of the cipher.
        message = inner == cancelledtext ? inner : "Encrypt failed";
        buffer->clear();
        return false;
    }
    return true;
}

bool openbuffer(tstr8* buffer, const std::string& password, std::string& message) {
    return openbuffer(buffer, password, message, -1);
}

bool openbuffer(tstr8* buffer, const std::string& password, std::string& message, int64_t expectedlength,
                tmodernkeys* modern) {
    tstr8lease hold(buffer);
    message = "Task failed";
    if (buffer == nullptr) return false;
    if (ismodern(buffer->memory, buffer->len)) {
        tmodernkeys oneoff;
        if (!openmodern(buffer, password, modern != nullptr ? *modern : oneoff, message)) return false;
    } else if (!cryptbuffer(buffer, password, 0, message, false)) {
        return false;
    }
    uint8_t trailer = 0;
    if (buffer->len > 0) {
        trailer = buffer->memory[buffer->len - 1];
        if (!buffer->setlen(buffer->len - 1)) {
            message = "Out of memory";
            buffer->clear();
            return false;
        }
    }
    if (trailer == trailercompressed) {
        std::string inner;
        if (!runzlib(buffer, inner, false, true, expectedlength)) {
            message = inner == cancelledtext ? inner : "Failed to decompress";
            buffer->clear();
            return false;
        }
    } else if (trailer != trailerstored) {
        message = "Corrupted";
        buffer->clear();
        return false;
    }
    return true;
}

bool checkfileheader(const uint8_t* head, int32_t have, int64_t filesize, std::string& message) {
    if (ismodern(head, have)) return checkmodernheader(head, have, filesize, message);
    return ttbt::checkheader(head, have, filesize, message);
}
