/*
 * Turns a buffer's content into the "Modern" layout and back, in place in the same buffer. Sealing
 * derives a pass key from the password and the job's salt and costs, wraps a fresh random file key
 * under it, and enciphers the content in fixed pieces with a libsodium secretstream. Opening
 * checks the header, unwraps the file key and pulls the pieces back, refusing any stream that is
 * cut, lengthened or out of order. Each path uses a scratch block per piece so that its output can
 * overwrite its own input, and it empties the buffer on every failure.
 */
#include "modernlayout.h"

#include "tcipherprogress.h"
#include "tmodernkeys.h"
#include "tsecretbytes.h"

#include "fenncore/data/tstr8lease.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// Header offsets matching the layout table: magic at 0, algorithm at 4, passes at 5, memory at 9,
// then salt, nonce, wrapped key and stream header; a full piece on disk is 65,536 + 17 = 65,553
// bytes.
constexpr uint8_t magic[4] = {'C', 'V', 'M', '1'};
constexpr uint8_t algorithmargon2id = 2;
constexpr int32_t saltat = 13;
constexpr int32_t nonceat = 29;
constexpr int32_t wrappedat = 53;
constexpr int32_t streamat = 101;
constexpr int32_t wrappedbytes = 48;
constexpr int32_t fullpiece = modernpiecebytes + moderntagbytes;
// Pieces between two progress reports: about 1 MB of work.
constexpr int32_t reportevery = 16;

// These tie the layout's fixed sizes to libsodium's constants, so a build whose sizes differ fails
// to compile rather than writing an unreadable header.
static_assert(crypto_pwhash_ALG_ARGON2ID13 == algorithmargon2id, "the layout names Argon2id 1.3 as 2");
static_assert(crypto_secretstream_xchacha20poly1305_ABYTES == moderntagbytes, "a piece grows by 17 bytes");
static_assert(crypto_secretstream_xchacha20poly1305_HEADERBYTES == modernheaderbytes - streamat, "stream header size");
static_assert(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES == wrappedat - nonceat, "nonce size");
static_assert(crypto_aead_xchacha20poly1305_ietf_ABYTES + modernkeybytes == wrappedbytes, "wrapped key size");
static_assert(crypto_secretstream_xchacha20poly1305_KEYBYTES == modernkeybytes, "file key size");

// Little-endian, as the layout stores its integers.
uint32_t readu32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void writeu32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Pieces of a content of `plain` bytes: the full ones and the final one,
// which may be empty.
int64_t piecesfor(int64_t plain) { return plain / modernpiecebytes + 1; }

// The stream state holds the file key's expansion: it is wiped with it.
class tstreamstate {
public:
    tstreamstate() = default;
    // Zeroes the state on every exit path, including the early returns in the loops.
    ~tstreamstate() { sodium_memzero(&state, sizeof state); }
    tstreamstate(const tstreamstate&) = delete;
    tstreamstate& operator=(const tstreamstate&) = delete;
    crypto_secretstream_xchacha20poly1305_state state;
};

// Sets the message, empties the buffer and answers false; `why` is taken by value, so passing
// `message` itself is allowed.
bool fail(tstr8* buffer, std::string& message, std::string why) {
    message = std::move(why);
    buffer->clear();
    return false;
}

} // namespace

// Needs at least four bytes; a null pointer or a shorter prefix is never "Modern".
bool ismodern(const uint8_t* head, int64_t have) {
    return head != nullptr && have >= 4 && std::memcmp(head, magic, 4) == 0;
}

bool checkmodernheader(const uint8_t* head, int64_t have, int64_t filesize, std::string& message) {
    message = "Unknown format";
    if (!ismodern(head, have)) return false;
    message = "Data corrupt";
    // At least 13 bytes are needed to read the costs; the smallest file is 125 + 17 = 142 bytes, a
    // header plus one empty final piece.
    if (have < saltat || filesize < modernheaderbytes + moderntagbytes) return false;
    if (head[4] != algorithmargon2id) return false;
    const uint32_t passes = readu32(head + 5);
    const uint32_t memorykib = readu32(head + 9);
    if (passes < modernminpasses || passes > modernmaxpasses) return false;
    if (memorykib < modernminmemorykib || memorykib > modernmaxmemorykib) return false;
    // Every piece but the last is full; the last holds at least its tag.
    if ((filesize - modernheaderbytes) % fullpiece < moderntagbytes) return false;
    // Example: 125 + 65,553 + 17 bytes leaves 17 after the full pieces and passes; 125 + 65,553
    // leaves 0, with no final piece, and is refused.
    message.clear();
    return true;
}

bool sealmodern(tstr8* buffer, const std::string& password, tmodernkeys& keys, std::string& message) {
    tstr8lease hold(buffer);
    message = "Task failed";
    if (buffer == nullptr) return false;
    if (!keys.ready()) return fail(buffer, message, "Unexpected error");
    const int64_t plain = buffer->len;
    const int64_t pieces = piecesfor(plain);
    // Example: 100 plain bytes give one piece and 125 + 100 + 17 = 242 bytes; 65,536 give two
    // pieces, the last one empty, and 65,695 bytes.
    const int64_t total = modernheaderbytes + plain + pieces * moderntagbytes;
    // The buffer's length is an int32_t, so anything larger cannot be held.
    if (total > std::numeric_limits<int32_t>::max()) return fail(buffer, message, "Out of memory");

    uint8_t head[streamat];
    std::memcpy(head, magic, 4);
    head[4] = algorithmargon2id;
    writeu32(head + 5, keys.passes);
    writeu32(head + 9, keys.memorykib);
    std::memcpy(head + saltat, keys.sealsalt(), modernsaltbytes);
    randombytes_buf(head + nonceat, wrappedat - nonceat);

    // On failure passkey leaves its own reason in `message`, and fail keeps it.
    const uint8_t* passkey = keys.passkey(password, head + saltat, keys.passes, keys.memorykib, message);
    if (passkey == nullptr) return fail(buffer, message, message);
    tsecretbytes filekey;
    filekey.resize(modernkeybytes);
    crypto_secretstream_xchacha20poly1305_keygen(filekey.data());
    // The 53 header bytes before the wrapped key are its additional data, so changing the magic,
    // the costs, the salt or the nonce makes the key fail to open.
    crypto_aead_xchacha20poly1305_ietf_encrypt(head + wrappedat, nullptr, filekey.data(), modernkeybytes, head,
                                               wrappedat, nullptr, head + nonceat, passkey);

    // The content moves to the end of the grown buffer and each piece is
    // enciphered from there towards the front: piece i is written before
    // any byte of piece i + 1 it could overlap, so the file is never held
    // twice. A piece passes through a small scratch block, because the
    // stream writes its tag before it reads the piece.
    const int32_t shift = static_cast<int32_t>(total - plain);
    // Example: for 65,536 plain bytes the shift is 159. Piece 0 is written to 125..65,678, and
    // piece 1 is read from 65,695, so it is untouched.
    if (!buffer->setlen(static_cast<int32_t>(total))) return fail(buffer, message, "Out of memory");
    uint8_t* bytes = buffer->memory;
    std::memmove(bytes + shift, bytes, static_cast<size_t>(plain));
    // The header goes in only after the move, which would otherwise carry it along with the
    // content.
    std::memcpy(bytes, head, streamat);

    tstreamstate stream;
    // Writes the 24-byte stream header at offset 101, right after the copied head.
    crypto_secretstream_xchacha20poly1305_init_push(&stream.state, bytes + streamat, filekey.data());
    tsecretbytes scratch;
    scratch.resize(modernpiecebytes);
    tcipherprogress progress(true, 100, "Encrypting\t");
    for (int64_t i = 0; i < pieces; ++i) {
        const int64_t from = i * modernpiecebytes;
        // The last piece holds what remains, 0 to 65,535 bytes; an empty one still carries the
        // final tag.
        const int64_t count = i + 1 < pieces ? modernpiecebytes : plain - from;
        std::memcpy(scratch.data(), bytes + shift + from, static_cast<size_t>(count));
        const uint8_t tag = i + 1 < pieces ? crypto_secretstream_xchacha20poly1305_TAG_MESSAGE
                                           : crypto_secretstream_xchacha20poly1305_TAG_FINAL;
        crypto_secretstream_xchacha20poly1305_push(&stream.state, bytes + modernheaderbytes + i * fullpiece, nullptr,
                                                   scratch.data(), static_cast<unsigned long long>(count), nullptr, 0,
                                                   tag);
        // Reports after pieces 15, 31 and so on; a cancel empties the buffer.
        if (i % reportevery == reportevery - 1 && !progress.report(static_cast<double>(i), static_cast<double>(pieces)))
            return fail(buffer, message, "Task cancelled");
    }
    message.clear();
    return true;
}

bool openmodern(tstr8* buffer, const std::string& password, tmodernkeys& keys, std::string& message) {
    tstr8lease hold(buffer);
    message = "Task failed";
    if (buffer == nullptr) return false;
    // The whole file is in the buffer, so its length serves as both the bytes present and the file
    // size.
    if (!checkmodernheader(buffer->memory, buffer->len, buffer->len, message)) return fail(buffer, message, message);
    if (!keys.ready()) return fail(buffer, message, "Unexpected error");
    uint8_t* bytes = buffer->memory;
    // The costs come from the file and have just been checked against the allowed bounds.
    const uint8_t* passkey = keys.passkey(password, bytes + saltat, readu32(bytes + 5), readu32(bytes + 9), message);
    if (passkey == nullptr) return fail(buffer, message, message);
    tsecretbytes filekey;
    filekey.resize(modernkeybytes);
    // A wrong password and an altered header both fail here, and the two cannot be told apart.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(filekey.data(), nullptr, nullptr, bytes + wrappedat, wrappedbytes,
                                                   bytes, wrappedat, bytes + nonceat, passkey) != 0)
        return fail(buffer, message, "Access Denied");

    tstreamstate stream;
    if (crypto_secretstream_xchacha20poly1305_init_pull(&stream.state, bytes + streamat, filekey.data()) != 0)
        return fail(buffer, message, "Data corrupt");
    // Piece i is written at i * 64 KiB, always before where piece i + 1 is
    // read, so the plain bytes take the cipher's place in the same buffer.
    const int64_t cipherbytes = buffer->len - modernheaderbytes;
    // The header check makes the remainder 17 to 65,552 bytes, so this rounds up to the full
    // pieces plus one. Example: 65,570 cipher bytes give 2 pieces.
    const int64_t pieces = (cipherbytes + fullpiece - 1) / fullpiece;
    tsecretbytes scratch;
    scratch.resize(fullpiece);
    tcipherprogress progress(true, 100, "Decrypting\t");
    int64_t written = 0;
    bool final = false;
    for (int64_t i = 0; i < pieces; ++i) {
        const int64_t from = modernheaderbytes + i * fullpiece;
        const int64_t count = std::min<int64_t>(fullpiece, buffer->len - from);
        // Plain piece i ends at (i + 1) * 65,536, which can reach past the start of its own cipher
        // piece, so the piece is read from scratch.
        std::memcpy(scratch.data(), bytes + from, static_cast<size_t>(count));
        unsigned long long got = 0;
        uint8_t tag = 0;
        if (crypto_secretstream_xchacha20poly1305_pull(&stream.state, bytes + written, &got, &tag, scratch.data(),
                                                       static_cast<unsigned long long>(count), nullptr, 0) != 0)
            return fail(buffer, message, "Data corrupt");
        written += static_cast<int64_t>(got);
        // The final tag must end the file, and only it may: a stream cut at
        // a piece's edge or lengthened after its end is refused.
        if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
            if (i + 1 != pieces) return fail(buffer, message, "Data corrupt");
            final = true;
        } else if (tag != crypto_secretstream_xchacha20poly1305_TAG_MESSAGE || count != fullpiece) {
            return fail(buffer, message, "Data corrupt");
        }
        if (i % reportevery == reportevery - 1 && !progress.report(static_cast<double>(i), static_cast<double>(pieces)))
            return fail(buffer, message, "Task cancelled");
    }
    // Reached when no piece carried the final tag.
    if (!final) return fail(buffer, message, "Data corrupt");
    // Shrinks the buffer to the plain bytes, dropping the space that the header and tags took.
    if (!buffer->setlen(static_cast<int32_t>(written))) return fail(buffer, message, "Out of memory");
    message.clear();
    return true;
}
