#include "fenncore/platform/tplatformdriver.h"

namespace {

// Only the main thread installs and uses the driver, so a plain pointer is
// enough. The registry never owns the driver: whoever installs it frees it,
// and must install nullptr before doing so.
tplatformdriver* currentdriver = nullptr;

} // namespace

void setplatformdriver(tplatformdriver* driver) { currentdriver = driver; }

tplatformdriver* platformdriver() { return currentdriver; }
