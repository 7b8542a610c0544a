#include "textformat.h"

#include <cmath>

std::string thousands(int64_t v) {
    const bool negative = v < 0;
    uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::string digits = std::to_string(u);
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

namespace {

// Writes a non-negative value with its whole part and two decimals, cut off.
std::string twodecimals(double value) {
    if (!(value > 0)) value = 0;
    const auto hundredths = static_cast<int64_t>(std::floor(value * 100.0));
    const int64_t whole = hundredths / 100;
    const int64_t frac = hundredths % 100;
    return thousands(whole) + "." + (frac < 10 ? "0" : "") + std::to_string(frac);
}

} // namespace

std::string percenttext(double done, double total) {
    double p = total != 0 ? done / total * 100.0 : 0.0;
    if (!(p >= 0)) p = 0;
    if (p > 100) p = 100;
    // Rounding to 4 decimals first keeps values such as 0.29 * 100 from
    // showing as 28.99 through binary representation error.
    p = std::round(p * 10000.0) / 10000.0;
    return twodecimals(p) + "%";
}

std::string sizetext(int64_t bytes) {
    if (bytes < 1000) return thousands(bytes) + " B";
    double unit = 1000.0;
    const char* name = "KB";
    if (bytes >= 1000000000LL) {
        unit = 1e9;
        name = "GB";
    } else if (bytes >= 1000000LL) {
        unit = 1e6;
        name = "MB";
    }
    const double v = std::round(static_cast<double>(bytes) / unit * 10000.0) / 10000.0;
    return twodecimals(v) + " " + name;
}
