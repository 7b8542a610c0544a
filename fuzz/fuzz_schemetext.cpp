// Feeds arbitrary text to the colour scheme reader, with the brightness
// adjustment taken from the first byte. Whatever it accepts must come back
// as a full decimal form that reads again to the same text, and the hex form
// of that scheme must read back to the same colours.
#include "fenncore/system/colourschemes.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int32_t adjustment = static_cast<int32_t>(data[0] % 201) - 100;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string normalised;
    std::string message;
    if (!readscheme(input, adjustment, normalised, message)) {
        require(message == "Unknown format");
        return 0;
    }
    require(normalised.size() == 4 + 12 * (2 + 9 + 9 + generatorcount));
    std::string again;
    require(readscheme(normalised, 0, again, message));
    require(again == normalised);

    tscheme scheme;
    require(parsescheme(normalised, scheme));
    tscheme fromhex;
    require(readscheme(hexform(scheme), 0, fromhex));
    for (int32_t e = 0; e < schemeentrylimit; ++e) {
        const auto i = static_cast<size_t>(e);
        if (schemecolourentry(e)) require(fromhex.entry[i] == scheme.entry[i]);
    }
    return 0;
}
