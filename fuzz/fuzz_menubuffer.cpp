// Feeds arbitrary bytes to the menu buffer readers as a menu: menucount and
// menuitem at every index and at hostile ones, finishing and marking a
// separator on a copy, and finally a menu list on the null driver that
// measures, lays out and paints the items. Whatever the counts, positions
// and lengths inside claim, nothing may be read outside the buffer (the
// buffer is sized exactly, so AddressSanitizer sees every stray byte), and
// every text handed out must fit inside it.
#include "fenncore/controls/menus/menubuffer.h"
#include "fenncore/controls/menus/tbasicmenu.h"
#include "fenncore/data/tstr8.h"
#include "fenncore/platform/tnulldriver.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/tbasicsystem.h"
#include "fenncore/windows/installwindows.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

void exactbuffer(tstr8& b, const uint8_t* data, size_t size) {
    require(b.setcapacity(static_cast<int32_t>(size), true));
    if (size > 0) std::memcpy(b.memory, data, size);
}

void checkitem(const tstr8& menu, const tmenuitem& item) {
    require(static_cast<int64_t>(item.caption.size() + item.hint.size() + item.command.size()) <= menu.len);
    require(item.indent >= 0 && item.indent <= maxindent);
}

void readall(const tstr8& menu) {
    const int32_t count = menucount(menu);
    require(count >= 0 && (count == 0 || 7 + 4 * static_cast<int64_t>(count) <= menu.len));
    tmenuitem item;
    const int32_t shown = count < 4096 ? count : 4096;
    for (int32_t i = 0; i < shown; ++i) {
        if (menuitem(menu, i, item)) checkitem(menu, item);
        else require(!item.enabled);
    }
    for (int32_t i : {-1, INT_MIN, INT_MAX, count, count - 1, 1 << 29}) {
        if (menuitem(menu, i, item)) checkitem(menu, item);
    }
}

// One window system on the null driver for the whole run, with a list that
// each input is loaded into.
struct tscene {
    tnulldriver driver;
    tbasicsystem* sys = nullptr;
    tbasicmenu* list = nullptr;

    tscene() {
        beginloop();
        setplatformdriver(&driver);
        installwindows();
        sys = new tbasicsystem(10020420, 120, 160, &driver);
        driver.setvisible(true);
        auto* base = new tbasiccontrol(sys);
        base->setlayer(layerbase);
        list = new tbasicmenu(base);
        list->closeonchoose = false;
        list->setbounds(trect{5, 5, 154, 114});
    }
};

tscene& scene() {
    static tscene s;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    tstr8 menu;
    exactbuffer(menu, data, size);
    readall(menu);

    tstr8 copy;
    exactbuffer(copy, data, size);
    addseparator(copy);
    finishmenu(copy);
    readall(copy);

    tscene& s = scene();
    s.list->setitems(menu);
    require(s.list->count() == (menufinished(menu) ? menucount(menu) : menucount(copy)));
    volatile int32_t sink = s.list->preferredwidth(400) + s.list->heightfor(200);
    (void)sink;
    s.list->selectandshow(s.list->count() - 1);
    s.list->sethover(s.list->count() / 2);
    s.sys->refreshall();
    s.sys->paintcycle(false);
    return 0;
}
