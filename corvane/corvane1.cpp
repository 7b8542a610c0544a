#include "corvane1.h"

#include "tbatchcli.h"

#include <cstdio>

int corvanemain(int argc, char** argv) {
    if (tbatchcli::wants(argc, argv)) {
        tbatchcli cli;
        return cli.run(argc, argv);
    }
    // The desktop program arrives with the window system.
    std::printf("Corvane %s\n", CORVANE_VERSION);
    return 0;
}
