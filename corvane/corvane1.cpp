#include "corvane1.h"

#include <cstdio>

int corvanemain(int argc, char** argv) {
    (void)argc;
    (void)argv;
    std::printf("Corvane %s\n", CORVANE_VERSION);
    return 0;
}
