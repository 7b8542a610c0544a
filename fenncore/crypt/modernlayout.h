#pragma once

#include "fenncore/data/tstr8.h"

#include <cstdint>
#include <string>

class tmodernkeys;

// The "Modern" layout, authenticated with libsodium (integers little-endian):
//
//   0    4  "CVM1"
//   4    1  key derivation algorithm, 2 (Argon2id 1.3)
//   5    4  Argon2id passes
//   9    4  Argon2id memory in KiB
//  13   16  salt
//  29   24  nonce of the wrapped key
//  53   48  the 32-byte file key, wrapped with XChaCha20-Poly1305 under the
//           pass key, with the 53 bytes before it as additional data
// 101   24  secretstream header (XChaCha20-Poly1305, keyed by the file key)
// 125  ...  the content in pieces of 65,536 bytes, each one secretstream
//           message of the piece + 17 bytes; the last piece holds what
//           remains (0 to 65,535 bytes) and carries the final tag
//
// The content is what the classic layouts encipher: the file's bytes or a
// zlib stream of them, followed by the trailer byte. Every byte of the
// password counts.

inline constexpr int32_t modernheaderbytes = 125;
inline constexpr int32_t modernpiecebytes = 65536;
inline constexpr int32_t moderntagbytes = 17;

// Whether the bytes start like the "Modern" layout (its first four bytes).
bool ismodern(const uint8_t* head, int64_t have);

// Checks the first `have` bytes (13 are enough) of a "Modern" file of
// `filesize` bytes before the rest is read: an unknown algorithm, costs out
// of bounds, or a size that no sequence of pieces makes are "Data corrupt".
bool checkmodernheader(const uint8_t* head, int64_t have, int64_t filesize, std::string& message);

// Replaces the buffer's content by its "Modern" layout, sealed with the
// job's salt and costs from `keys`. After a failure the buffer is empty.
bool sealmodern(tstr8* buffer, const std::string& password, tmodernkeys& keys, std::string& message);

// Replaces a "Modern" layout by its content. A wrapped key that does not
// open is "Access Denied"; a damaged, cut, reordered or lengthened stream is
// "Data corrupt". After a failure the buffer is empty.
bool openmodern(tstr8* buffer, const std::string& password, tmodernkeys& keys, std::string& message);
