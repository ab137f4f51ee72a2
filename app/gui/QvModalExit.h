// A modal window (a message box, a file chooser) runs an event loop of its
// own inside whatever opened it, so the program cannot end while one is up:
// closing the main frame would leave the process running and the window on
// screen. A termination request ends them first, innermost first, and keeps
// new ones from opening; then the frame closes the orderly way.
#pragma once

#include <vector>

class wxDialog;

// Starts watching the modal dialogs the toolkit shows; the main frame calls
// it once at its construction, on the GUI thread, and stops at its end.
void QvWatchModalDialogs();
void QvStopWatchingModalDialogs();

// From the first call on, every modal dialog about to open is refused as if
// cancelled, and the innermost one still open is ended as if cancelled.
// True while some modal dialog is still open, so that the caller tries
// again a moment later (a loop returns only once its caller gets control
// back); false when none is open and the program can close.
bool QvEndModalDialogs();

// The modal dialogs open now, innermost last (empty before the watching
// starts).
std::vector<wxDialog*> QvOpenModalDialogs();
