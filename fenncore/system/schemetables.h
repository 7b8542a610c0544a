#pragma once

#include <cstdint>
#include <span>

// The data behind the built-in colour schemes (schemetables.cpp).

// One base table: the colour entries 1, 2, 50..58 and 100..108, in that
// order, as red, green, blue.
struct tbasetable {
    const char* name;
    uint8_t rgb[20][3];
};

// A built-in scheme: its name as the scheme list shows it, the base table
// it is made from and the brightness adjustment applied to that table.
struct tbuiltinname {
    const char* name;
    int16_t table;
    int16_t adjustment;
};

std::span<const tbasetable> basetables();
// In the order the scheme list takes them before sorting.
std::span<const tbuiltinname> builtinnames();
