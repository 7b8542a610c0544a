/*
 * Forwards both wiping calls unchanged to the platform layer's wiping routines.
 */
#include "keywipe.h"

#include "fenncore/platform/platformsecrecy.h"
#include "fenncore/platform/platformterminal.h"

void wipebytes(void* p, size_t n) { platformwipebytes(p, n); }

void wipestring(std::string& s) { platformwipe(s); }
