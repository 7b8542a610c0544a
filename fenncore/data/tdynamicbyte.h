#pragma once

#include "tdynamiclist.h"

#include <cstdint>

// A growable list of unsigned bytes.
class tdynamicbyte : public tdynamiclist {
public:
    tdynamicbyte();

    uint8_t* items = nullptr;  // typed view of the block

    void reset() override;
    void memorymoved() override;

    // 0 outside the count.
    uint8_t value(int32_t i) const;
    // Grows the capacity as needed and raises the count to i + 1 when i is at
    // or beyond it; does nothing when the list cannot grow.
    void setvalue(int32_t i, uint8_t v);

protected:
    int32_t compareitems(int32_t a, int32_t b) const override;
};
