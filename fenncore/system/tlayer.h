#pragma once

#include <cstdint>

// Where a control lives in the window stack. Controls inside a window are on
// the control layer; the others are windows, stacked by layer and, inside a
// layer, by the order they were raised in. Nothing below the topmost modal
// window takes the pointer.
enum tlayer : int32_t {
    layercontrol = 0,   // a part of a window
    layerbase = 1,      // the program's base window, below every other
    layerwindow = 2,    // an ordinary window over the base
    layerabove = 3,     // a window kept over the ordinary ones (the splash)
    layermodal = 4,     // a modal window or a popup menu
};
