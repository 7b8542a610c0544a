#include "strint.h"

int32_t strint(std::string_view text) {
    constexpr int64_t limit = 2147483647;
    int64_t value = 0;
    bool negative = false;
    for (char c : text) {
        if (c == '+' || c == ',') continue;
        if (c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            // Once held at the limit the value stays there, so the
            // multiplication below never leaves 64 bits.
            value = value * 10 + (c - '0');
            if (value > limit) value = limit;
        } else {
            break;
        }
    }
    return static_cast<int32_t>(negative ? -value : value);
}
