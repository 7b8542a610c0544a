#pragma once

#include "tdynamiclist.h"

#include <cstdint>

// A growable list of 32-bit integers.
class tdynamicinteger : public tdynamiclist {
public:
    tdynamicinteger();

    int32_t* items = nullptr;  // typed view of the block

    void reset() override;
    void memorymoved() override;

    // 0 outside the count.
    int32_t value(int32_t i) const;
    // Grows the capacity as needed and raises the count to i + 1 when i is at
    // or beyond it; does nothing when the list cannot grow.
    void setvalue(int32_t i, int32_t v);

protected:
    int32_t compareitems(int32_t a, int32_t b) const override;
};
