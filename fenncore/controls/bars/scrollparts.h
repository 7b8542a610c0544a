#pragma once

#include "fenncore/controls/bars/tbasicscroll.h"

// The makers that give every scroll container its standard fixed parts: the
// title bar, help bar, toolbars, status line and menu list of this library's
// own control classes.
tbasicscroll::tpartmakers standardpartmakers();
