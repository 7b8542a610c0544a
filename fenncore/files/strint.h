#pragma once

#include <cstdint>
#include <string_view>

// The framework's integer reader for settings and command arguments. Reads
// from the first character: "+" and "," are skipped, a "-" anywhere makes
// the result negative, digits accumulate and any other character ends the
// scan. The magnitude is held at 2,147,483,647; empty text gives 0.
// "1,000" -> 1000, "12ab" -> 12, "5-" -> -5.
int32_t strint(std::string_view text);
