#include "tcipherprogress.h"

#include "fenncore/data/textformat.h"
#include "fenncore/system/mainloop.h"
#include "fenncore/system/msclock.h"
#include "fenncore/system/taskreport.h"

tcipherprogress::tcipherprogress(bool yieldcpu, int64_t yieldms, const char* verb)
    : yield(yieldcpu), yieldinterval(yieldms), prefix(verb) {
    const int64_t now = msclock();
    yielddeadline = now;
    nextreport = now;
    nextpoll = now;
}

bool tcipherprogress::report(double done, double total) {
    if (yield) {
        const int64_t now = msclock();
        if (now >= yielddeadline) {
            pumpmessages();
            yielddeadline = now + yieldinterval;
        }
    }
    // Most reports fall between two that get through; building their text
    // would cost more than the blocks of small keys they follow. Cancel is
    // looked for in between, so it is heard within 100 ms.
    const int32_t line = reportlines().cipher;
    if (cancelpolled(nextpoll, line)) return false;
    if (!reportdue(nextreport, line)) return true;
    return !reportline(nextreport, line, prefix + percenttext(done, total));
}
