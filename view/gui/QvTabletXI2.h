// The tablet backend on X11: the first pointer device with an absolute
// pressure axis, read through XInput 2 raw motion events on a display
// connection of its own, so the toolkit's own event handling is untouched.
#pragma once

#include "view/QvTablet.h"

// Null when the program is built without XInput 2.
QvTabletBackend* QvCreateXI2TabletBackend();
