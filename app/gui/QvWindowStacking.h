// Keeps a window's own windows above it. Without a window manager, or under
// one that does not stack a window's dialogs and tool windows over it, a
// raised main frame would cover its floating windows, and a modal box hidden
// under it would make the program look frozen.
#pragma once

#include <vector>

class wxWindow;

// Raises a top-level window above the others without giving it the focus.
void QvRaiseWithoutFocus(wxWindow* window);

// Raises every shown top-level window that `owner` owns (directly or through
// another of its windows): those of `first` in their order, then the others
// in the order they were made, and then the modal dialogs open now,
// innermost last; none takes the focus. The windows that stay with the
// owner all the time go in `first`, so that a window the user opened for a
// while (an extension window, a shortcut editor) comes up above them.
void QvRaiseOwnedWindows(wxWindow* owner, const std::vector<wxWindow*>& first = {});
