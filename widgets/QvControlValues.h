// The value of an option control on a panel, whichever class it is of: the
// program's own controls and the toolkit's. Each is false, leaving the value
// alone, when the window is none of the classes it takes.
#pragma once

class wxWindow;

// Check boxes, radio buttons and toggle buttons, the program's first.
bool QvReadBoolControl(wxWindow* window, bool& value);
bool QvWriteBoolControl(wxWindow* window, bool value);
// Sliders and spin controls, the program's first; the control clamps.
bool QvReadIntControl(wxWindow* window, int& value);
bool QvWriteIntControl(wxWindow* window, int value);
