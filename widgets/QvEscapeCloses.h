// Escape in a floating window asks it to close, as the window manager's
// close box does: the window's close handler then does what its own dismiss
// button does (Cancel, Done, Close). A control that takes Escape itself
// keeps it: the shortcut editors' capture box, which records the key.
#pragma once

class wxTopLevelWindow;

void QvCloseOnEscape(wxTopLevelWindow& window);
