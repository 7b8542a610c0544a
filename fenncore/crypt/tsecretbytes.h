#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A byte array for key material that is wiped when it is resized, cleared or
// destroyed. Growing moves into a new block by hand, so the old block is
// never freed unwiped. The block is locked in memory where the system allows
// it, so that key material does not reach the swap area.
class tsecretbytes {
public:
    tsecretbytes() = default;
    explicit tsecretbytes(size_t reservebytes);
    ~tsecretbytes();

    tsecretbytes(const tsecretbytes&) = delete;
    tsecretbytes& operator=(const tsecretbytes&) = delete;

    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }
    size_t size() const { return bytes.size(); }

    // Replaces the content by n bytes from p.
    void assign(const void* p, size_t n);
    void append(const void* p, size_t n);
    // Cuts to n bytes (wiping the rest) or grows with zeros.
    void resize(size_t n);
    void wipe();

private:
    void lockblock();
    void unlockblock();

    std::vector<uint8_t> bytes;
};
