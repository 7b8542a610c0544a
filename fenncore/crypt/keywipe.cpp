#include "keywipe.h"

#include "fenncore/platform/platformsecrecy.h"

void wipebytes(void* p, size_t n) { platformwipebytes(p, n); }

void wipestring(std::string& s) {
    s.resize(s.capacity());
    wipebytes(s.data(), s.size());
    s.clear();
}
