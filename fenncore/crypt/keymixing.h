#pragma once

#include <cstdint>

// The stirring step of the file cipher and the add/subtract passes that apply
// a stirred key to data, on raw bytes.
//
// One stir rewrites a key of L bytes in place, position by position. At
// position i it reads the current byte (already rewritten by the step before
// it), the byte before (already final; 0 at position 0) and the untouched
// byte after (the key's original first byte at the last position). Byte i
// becomes
//     lo(current) + lo(before) + hi-part(after) + mixaddend        (mod 256)
// and, except at the last position, byte i + 1 becomes
//     mixweightcurrent * lo(current) + mixweightbefore * lo(before)
//       + lo(after) + hi(after)                                     (mod 256)
// where lo/hi are the low and high four bits and hi-part is the byte with its
// low four bits cleared.
//
// Only the low nibbles of the rewritten bytes ever feed a later position, so
// the step is a chain over a state of two nibbles (c, p) = (lo(current),
// lo(before)):
//     p' = c + p + A                         (mod 16)
//     c' = W1 * c + W2 * p + lo(o) + hi(o)   (mod 16), o = original byte i + 1
// and output byte i = c + p + A + (o & 0xF0) (mod 256). The linear part is the
// matrix [[W1, W2], [1, 1]] over the integers mod 16.
//
// Why W1 = 4 and W2 = 1: the matrix has determinant W1 - W2 = 3, which is odd,
// so it is invertible mod 16: two different states never merge into one, and
// a change anywhere in the key reaches every later position. Its order mod 16
// is 24, the largest any 2 x 2 matrix over the integers mod 16 can have, so
// the pattern in which an earlier nibble influences later ones repeats only
// every 24 positions. Among the choices with order 24 it is the cheapest to
// compute: 4 * c + p is a single `lea`, which keeps the scalar chain at about
// one cycle per byte. The addend A = 1 keeps the all-zero key from being a
// fixed point of the stir; being 1, the nibble sum c + p + A never exceeds 31,
// so at most one carry spills into the high nibble, which the vector code
// relies on.
inline constexpr uint32_t mixweightcurrent = 4;  // W1
inline constexpr uint32_t mixweightbefore = 1;   // W2
inline constexpr uint32_t mixaddend = 1;         // A

// Longest key the stream routines handle; the cipher's keys are 2..1,000.
inline constexpr int32_t mixmaxkey = 1024;

// Room that mixkeystream may write past count * len bytes of `stream`.
inline constexpr int32_t mixstreamslack = 16;

// One stir of key[0..len-1] in place; nothing happens when len < 2. Any length.
void mixstir(uint8_t* key, int32_t len);

// Stirs `key` (len 2..mixmaxkey bytes) `count` times in a row and writes the
// key after each stir to stream + i * len, so stream receives count * len
// bytes of key stream (plus up to mixstreamslack bytes of scratch after
// them). `key` holds the last stirred state on return.
void mixkeystream(uint8_t* key, int32_t len, int32_t count, uint8_t* stream);

// dst[i] = src[i] + stream[i] or src[i] - stream[i] (mod 256) for i < n.
// dst may equal src, or lie at least 16 bytes below it in the same block
// (decryption moves the plain bytes down over the header as it goes).
void addstream(uint8_t* dst, const uint8_t* src, const uint8_t* stream, int32_t n);
void subtractstream(uint8_t* dst, const uint8_t* src, const uint8_t* stream, int32_t n);

// The portable implementations and the vector ones, exposed so that tests can
// hold them against each other. mixsimdavailable says whether this processor
// runs the vector path (SSSE3 and SSE4.1); the dispatching functions above
// pick it by themselves.
void mixstirscalar(uint8_t* key, int32_t len);
void mixkeystreamscalar(uint8_t* key, int32_t len, int32_t count, uint8_t* stream);
bool mixsimdavailable();
void mixkeystreamsimd(uint8_t* key, int32_t len, int32_t count, uint8_t* stream);
