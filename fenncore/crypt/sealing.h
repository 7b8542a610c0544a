#pragma once

#include "fenncore/data/tstr8.h"

#include <cstdint>
#include <string>

class tmodernkeys;

// Sealing a buffer: the plain content of an encrypted file is the file's
// bytes (stored, or as one zlib stream) followed by a trailer byte, 17 for
// compressed and 33 for stored, and that content is enciphered in the "TBT3"
// or "TBT4" layout. All functions take buffers under the lending rule and
// report a failure reason through `message`.

inline constexpr uint8_t trailercompressed = 17;
inline constexpr uint8_t trailerstored = 33;

// Encrypts or decrypts the whole buffer in place. A strength below 2 means
// 1,000; the result is clamped to 2..1,000 and picks "TBT3" at 1,000 and
// "TBT4" below (decryption reads the block size from the layout). After a
// failure the buffer is empty.
bool cryptbuffer(tstr8* buffer, const std::string& password, int32_t strength, std::string& message, bool encrypt);

// The worker behind cryptbuffer: writes the result into dest. A "TBT4"
// encryption or a decryption also leaves its result in source.
bool cryptcopy(tstr8* source, tstr8* dest, const std::string& password, std::string& message, bool encrypt, int32_t strength);

// Replace the buffer's bytes by their zlib stream (level 1), or a zlib stream
// by the bytes it holds. An empty buffer stays empty. Every failure, damaged
// data included, empties the buffer and reports "Out of memory", except a
// cancel: while a task listens for Cancel, a large buffer is packed or
// unpacked on a worker thread, a cancel reports "Task cancelled" at once,
// and the worker's memory is freed when it is done (see
// settlebackgroundwork).
bool compressbuffer(tstr8* buffer, std::string& message);
bool decompressbuffer(tstr8* buffer, std::string& message);
bool zlibbuffer(tstr8* buffer, std::string& message, bool compress, bool fast);

// Frees the memory of workers that a cancel left behind once they are done;
// with `wait`, waits for them first. A job calls it when it ends.
void settlebackgroundwork(bool wait);

// The whole sealing of a file's bytes: compress when asked ("Failed to
// compress"), append the trailer byte, encrypt ("Encrypt failed"); a cancel
// in either step is "Task cancelled". With `modern` keys the content is
// sealed in the "Modern" layout (modernlayout.h) with the job's salt and
// costs, and the strength is not used.
bool sealbuffer(tstr8* buffer, const std::string& password, int32_t strength, bool compress, std::string& message,
                tmodernkeys* modern = nullptr);

// The whole opening: decrypt (the cipher's own message), take off the
// trailer, and decompress when it says so ("Failed to decompress", or "Task
// cancelled"); any other
// trailer is "Corrupted". After a failure the buffer is empty. The layout is
// told by the first four bytes; a "Modern" file is opened with the job's
// `modern` keys, so a key derived for one file serves the next.
bool openbuffer(tstr8* buffer, const std::string& password, std::string& message);
// The same, for a caller that knows how long the opened bytes should be (a
// negative length: not known). A compressed payload is then inflated into a
// buffer of exactly that size, which can reuse memory that the caller's
// earlier buffers left; a payload of another length still opens, more
// slowly.
bool openbuffer(tstr8* buffer, const std::string& password, std::string& message, int64_t expectedlength,
                tmodernkeys* modern = nullptr);

// Checks the first `have` bytes of an encrypted file of `filesize` bytes,
// whichever layout it is in, before the rest is read (see
// ttbt::checkheader and checkmodernheader).
inline constexpr int32_t fileheaderbytes = 15;
bool checkfileheader(const uint8_t* head, int32_t have, int64_t filesize, std::string& message);
