// The state of a window floating on the main window (the log, Groups,
// History, the tool palette, "Tool Options"), kept in one place that every
// way of showing or hiding it goes through: its menu item and key, the
// window manager's close box and Alt+F4, Escape, and the main window being
// iconized, activated or maximized. So its menu tick always says whether it
// is open, a window the user closed stays closed until the user opens it,
// and one shown again comes back where it last stood.
#pragma once

#include <vector>

#include "view/QvScreenFit.h"

struct QvFloatingWindowState {
  // What the window is.
  bool hasMenuTick = false;  // a check item of the menus shows whether it is open
  bool closable = true;      // a close request (close box, Alt+F4, Escape) closes it
  // The user wants it shown whenever the main window is up (it is hidden
  // while the main window is iconized); what its menu tick shows.
  bool open = false;
  // Where it last stood while shown (its outer rectangle, with the window
  // manager's frame) and whether the user had dragged it there.
  bool hasPlace = false;
  QvScreenRect place;
  bool userPlaced = false;
};

// What happens to a floating window.
enum QvFloatingEvent {
  kQvOpenFromMenu,   // its menu item or key, the item now ticked
  kQvCloseFromMenu,  // its menu item or key, the item now unticked
  kQvCloseRequest,   // the close box, Alt+F4, Escape
  kQvMainIconized,   // the main window went to an icon
  kQvMainShown,      // the main window was activated, maximized or restored
};

// What the window side does after an event: shows the window (one hidden
// at its last place, QvPlaceShownAgain; one shown comes up above the main
// window), hides it (a hidden one stays so), and sets its menu tick.
struct QvFloatingAction {
  enum { kNone, kShow, kHide } window = kNone;
  int tick = -1;  // -1 leaves the menu item as it is; else its new check state
  bool operator==(const QvFloatingAction& o) const { return window == o.window && tick == o.tick; }
};

// Applies the event to the state; what the window side is to do.
QvFloatingAction QvApplyFloatingEvent(QvFloatingWindowState& state, QvFloatingEvent event);

// The window, about to be hidden, stood at `outer`; byUser when the user
// had dragged it there since the program last placed it.
void QvRememberFloatingPlace(QvFloatingWindowState& state, const QvScreenRect& outer, bool byUser);

// Where a window shown again goes, its outer rectangle: where it last stood,
// at the size it had there (the window manager frames a window shown again
// anew, and until it has, the window's own size leaves the frame out),
// within the work area and below the menu bar; one the program had placed
// also keeps clear of `keepClear` (the status bar, the skin buttons) and of
// `windowsBefore` (the windows shown before it; QvPlaceClearOf), while one
// the user had dragged
// keeps the user's place as far as the area allows. `now`: its rectangle
// now, used when it has never stood anywhere.
QvScreenRect QvPlaceShownAgain(const QvFloatingWindowState& state, const QvScreenRect& now,
                               const QvScreenRect& area, QvScreenFitSize size,
                               const QvScreenRect& menuBar,
                               const std::vector<QvScreenRect>& keepClear,
                               const std::vector<QvScreenRect>& windowsBefore = {});
