// The keyboard focus kept where the toolkit means it to be while one of the
// program's windows is active: in the small input-only window GTK makes
// inside each top-level window for it, not on the top-level X window itself.
//
// A window manager hands a window the focus in two steps: it sets the X
// focus on the top-level window, then sends WM_TAKE_FOCUS, on which GTK
// moves it to its focus window. kwin stamps that message, when it maps a
// window, with a time older than its own focus change, so the X server
// refuses GTK's move and the focus stays on the top-level window. Then the
// keyboard grab of the menu bar (Alt+V, Escape) ends with the X server
// telling kwin the focus left that window, kwin takes the program for
// inactive (it does not count the focus coming back at a grab's end), hides
// the palette, Tool Options, the log and every other floating window as it
// does for an inactive program, and since the focus never moves again,
// no later click makes the program active again. With the focus in GTK's
// focus window a grab's end tells kwin nothing, as after a click.
#pragma once

// Watches the X focus of the program's top-level windows from the first
// call to the last matching QvStopKeepingKeyboardFocusInside: whenever one
// of them holds the focus on its own X window, the focus goes into its
// focus window. The main frame calls it at its construction, on the GUI
// thread.
void QvKeepKeyboardFocusInside();
void QvStopKeepingKeyboardFocusInside();

class wxTopLevelWindow;

// Shows a window the program opens beside the one the user works in, which
// stays active: the window is mapped asking the window manager not to
// activate it, and where the manager hands it the focus all the same as it
// maps it (xfwm4 and icewm give every window they map the focus), the
// window that was active gets it back. F4's log so took the next Escape,
// which closed it, instead of the view.
void QvShowWithoutFocus(wxTopLevelWindow& window);
