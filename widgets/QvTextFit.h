// Option panels that grow with their text. A panel file lays its controls
// out for text drawn as the standard desktop draws it; where the desktop
// draws text larger (GDK_DPI_SCALE, a larger text setting), a control kept
// at its file's size cuts its label and overlaps the row below. Fitted, each
// control is at least as large as its file says and as its text needs, and
// the panel's sizers make room for it.
#pragma once

class wxWindow;

// How much larger than at the standard 96 dots an inch the desktop draws
// the option controls' 8-point text: about 1 on a standard desktop, 2 with
// GDK_DPI_SCALE=2 (the line's height against 1.25 times the font's size,
// whatever the font). A scaled desktop (GDK_SCALE) scales everything alike
// and reads 1.
double QvTextGrowth(const wxWindow& window);

// Raises the least size of every control on the panel (its file's size) to
// what its text needs: the program's option controls always (they measure
// their text in their paint font, and need no more than their file's size
// where the text is drawn as laid out for), the toolkit's own controls where
// the text has grown. Run once the panel is loaded, before it is laid out.
void QvFitPanelToText(wxWindow* panel);

// The same for one control whose text has changed since (a choice given its
// entries): true when it now needs more room than it has, and the panel
// must be laid out again.
bool QvNeedsRoomForText(wxWindow* control);

// Lays the panel out again and every window in it that has a sizer of its
// own, outer ones first: a hidden window is not laid out by its size events.
void QvLayOutPanel(wxWindow* panel);
