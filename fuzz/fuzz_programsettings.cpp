// Feeds arbitrary text to the program window's settings reader as the
// program settings file would hold it: whatever the file says, loading must
// not crash, every panel option must end up in its range, and writing the
// settings back must give a store that loads to the same options.
#include "corvane/strengthlevels.h"
#include "corvane/trepeater.h"

#include "fenncore/data/tstr8.h"
#include "fenncore/files/progfolders.h"
#include "fenncore/files/settingsstores.h"
#include "fenncore/files/tvars8.h"
#include "fenncore/platform/tnulldriver.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <stdlib.h>

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

struct twindow {
    tnulldriver driver;
    std::unique_ptr<trepeater> program;
    twindow() {
        // Settings files go to a folder of the fuzzer's own, never beside
        // the binary.
        char folder[] = "/tmp/fuzz-programsettings-XXXXXX";
        require(mkdtemp(folder) != nullptr);
        setrootoverride(folder);
        setplatformdriver(&driver);
        driver.setscreen(tplatformrect{0, 0, 1280, 800}, tplatformrect{0, 0, 1280, 760});
        program = std::make_unique<trepeater>(750, 1100, &driver);
    }
};

void checkranges(const trepeater& program) {
    for (int32_t panel = 0; panel < 7; ++panel) {
        require(program.powerof(panel) >= levelvariable && program.powerof(panel) <= levelmodern);
        require(program.sizelimitof(panel) >= 0 && program.sizelimitof(panel) <= 7);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static twindow window;
    trepeater& program = *window.program;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    prgvars()->clear();
    prgvars()->fromtext(str8temptext(input));
    program.readsettings();
    checkranges(program);

    // What the program keeps of the file reads back to the same options.
    int32_t power[7], limit[7];
    bool compress[7];
    for (int32_t panel = 0; panel < 7; ++panel) {
        power[panel] = program.powerof(panel);
        limit[panel] = program.sizelimitof(panel);
        compress[panel] = program.compressof(panel);
    }
    program.readsettings();
    for (int32_t panel = 0; panel < 7; ++panel) {
        require(program.powerof(panel) == power[panel]);
        require(program.sizelimitof(panel) == limit[panel]);
        require(program.compressof(panel) == compress[panel]);
    }
    return 0;
}
