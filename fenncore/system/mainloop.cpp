#include "mainloop.h"

namespace {

tmessagepump currentpump = nullptr;

} // namespace

void setmessagepump(tmessagepump pump) { currentpump = pump; }

bool pumpmessages() {
    if (currentpump == nullptr) return false;
    return currentpump();
}
