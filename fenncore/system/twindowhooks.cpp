/*
 * One hook set per process, made on the first call and kept until exit.
 */
#include "fenncore/system/twindowhooks.h"

twindowhooks& windowhooks() {
    static twindowhooks hooks;
    return hooks;
}
