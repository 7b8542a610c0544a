#pragma once

#include <cstdint>

// The platform's byte stream: what image readers and writers talk to. A
// stream has a size, a position, and reads and writes at that position.
class tstream {
public:
    tstream() = default;
    virtual ~tstream() = default;

    tstream(const tstream&) = delete;
    tstream& operator=(const tstream&) = delete;

    // Origins for seek.
    static constexpr int32_t frombeginning = 0;
    static constexpr int32_t fromcurrent = 1;
    static constexpr int32_t fromend = 2;

    virtual void setsize(int64_t n) = 0;
    // Copies up to count bytes from the position into dest and advances;
    // answers the number copied.
    virtual int32_t read(void* dest, int32_t count) = 0;
    // Writes count bytes at the position and advances; answers the number
    // written.
    virtual int32_t write(const void* src, int32_t count) = 0;
    // Moves the position and answers the new one.
    virtual int64_t seek(int64_t offset, int32_t origin) = 0;
};
