#pragma once

#include "fenncore/platform/tstream.h"

#include <cstdint>

class tstr8;

// Lets stream-based readers and writers work on a tstr8. The buffer is
// borrowed, not owned: it must outlive the adapter. Every operation does
// nothing and answers 0 when the buffer is absent.
class tmemstr8 : public tstream {
public:
    explicit tmemstr8(tstr8* buffer) : data(buffer) {}

    // The buffer's length becomes n; a position beyond it is pulled back.
    void setsize(int64_t n) override;
    int32_t read(void* dest, int32_t count) override;
    // The buffer ends right after the written bytes: whatever followed the
    // position is cut off.
    int32_t write(const void* src, int32_t count) override;
    // The result is clamped into 0..length.
    int64_t seek(int64_t offset, int32_t origin) override;

    int32_t position() const { return pos; }
    tstr8* buffer() const { return data; }

private:
    int32_t pos = 0;
    tstr8* data = nullptr;
};
