#include "fenncore/imaging/tfont.h"

#include "fenncore/platform/platformfonts.h"

int32_t tfont::handle() const {
    return platformfont(name, size < 1 ? 1 : size, style);
}
