// Top-level windows that come up where the program puts them, under a
// window manager as without one, and within the screen's work area.
#pragma once

#include "view/QvFloatingWindows.h"
#include "view/QvMainWindowStart.h"
#include "view/QvScreenFit.h"

class wxSize;
class wxTopLevelWindow;
class wxWindow;

// Under a window manager that reports its frame sizes, the toolkit holds a
// window's first showing back until the manager has told them, and the
// window it then maps has lost the position the program gave it: the
// manager puts it at the top-left corner (openbox), over every other
// window started the same way. Called once, before the window is first
// shown: it is mapped at once, at its place, which the manager honours.
// Its client area is then the size asked for, and the manager's frame
// (title bar and borders) comes around it once the manager has told its
// size, which makes the window larger: then the window with its frame is
// kept within the work area, as `size` allows (QvKeepWithinWorkArea), and
// the windows floating on it that were mapped before it are told to the
// manager again, so that it keeps them above it, and are placed again
// (QvPlaceFloatingAgain). With fromShownPlace the window is fitted from the place the
// program showed it at rather than from where the manager may have moved
// it since: for a window the program does not move between its first
// showing and its framing.
void QvMapWherePlaced(wxTopLevelWindow& window, QvScreenFitSize size, bool fromShownPlace = false);

// Puts the main window over the first display's work area where it stays,
// called before it is first shown, so that it is mapped once, at its place
// and size (QvMainWindowStartPlace): without a window manager the area
// itself; under one it is maximised, and its own size is the area less the
// frame the manager says it will give it (QvAskFrameExtents), so that its
// frame fills the area should the manager not maximise it.
void QvFillWorkArea(wxTopLevelWindow& frame);

// Lets the toolkit run, at most `milliseconds` long, until the window shown
// stands where the window manager put it (with its frame, as the toolkit
// counts it) or, without a manager, is on the screen; the windows floating
// on it that were mapped before it are then told to the manager again, so
// that it keeps them above it. False when the time ran out.
bool QvWaitUntilStanding(wxTopLevelWindow& frame, int milliseconds);

// Whether a window manager runs, which frames the windows it maps.
bool QvWindowManagerRuns();

// How long a window waits for the manager to tell the frame it will give it.
constexpr int kQvFrameExtentsWaitMilliseconds = 1000;

// Asks the window manager which frame it will give the window (its title
// bar and borders, _NET_REQUEST_FRAME_EXTENTS), before the window is first
// mapped, and waits for the answer at most kQvFrameExtentsWaitMilliseconds;
// the toolkit counts the frame into the window's outer size from then on,
// so that the window can be placed with its frame before it is shown.
// Where the manager takes no such question or left it unanswered (nothing
// is asked again then), the frame of the window it floats on stands in,
// once the manager has framed that one; false where there is none, without
// a manager and for a window already mapped. Where the manager frames
// windows but tells no frames (i3), the frame it gave the window, or the
// window it floats on, read from the display; QvKeepWithinWorkArea and
// QvPlaceAsShownBefore take that one too before they place a window.
bool QvAskFrameExtents(wxTopLevelWindow& window, QvFrameExtents& extents);

// The work area (the screen less the desktop's panels) of the display the
// window is on, the first display's when it is on none.
QvScreenRect QvWorkAreaOf(const wxWindow& window);

// The menu bar of the frame the window floats on (its parent), in screen
// pixels; empty when that frame has none or is not shown.
QvScreenRect QvParentMenuBarOf(const wxWindow& window);

// A window the program shows floating on the main window: moves it (and,
// as `size` allows, shrinks it) into the work area of its display, below the
// menu bar of the frame it floats on where the area has room for it there,
// and clear of that frame's status bar and skin buttons and of the other
// windows placed so that are shown (QvPlaceClearOf): the menus, the buttons
// and the other windows stay within reach whatever window the program
// opens. A window already so placed is left alone. One whose place the user
// has dragged it to is only kept within the work area and below the menu
// bar. Once the window manager has framed it (QvMapWherePlaced), it is
// placed again among the windows shown before it.
void QvKeepWithinWorkArea(wxTopLevelWindow& window, QvScreenFitSize size);

// A floating window about to be shown again: moved to where its state says
// it last stood (QvPlaceShownAgain), among the windows shown before it, as
// QvKeepWithinWorkArea places a window shown anew. Its last outer size
// counts, not the one it has before the window manager frames it again.
void QvPlaceAsShownBefore(wxTopLevelWindow& window, QvScreenFitSize size,
                          const QvFloatingWindowState& state);

// The windows floating on `parent` that QvKeepWithinWorkArea placed before
// the parent was shown, placed again in the order they were shown, now that
// its menu bar, status bar and skin buttons stand where they will be. Done
// by QvMapWherePlaced once the manager has framed the parent; called
// directly where there is no window manager to frame it.
void QvPlaceFloatingAgain(wxTopLevelWindow& parent);

// Whether the user has dragged the window since the program placed it.
bool QvUserPlaced(const wxWindow& window);

// Moves the window to a place of the program's own (not the user's) for
// QvKeepWithinWorkArea to start from.
void QvMoveAsPlaced(wxTopLevelWindow& window, int x, int y);

// The least client area the user may resize the window to (`client`, as
// wide and high as it must stay), told to the window manager whatever frame
// the manager gives the window: the toolkit's own least size counts the
// frame it knew when it was set (none before the first framing), and one
// learned later came off the client area (the log could be made 27 pixels
// high under kwin). For a window whose least size nothing else sets.
void QvKeepLeastClientSize(wxTopLevelWindow& window, const wxSize& client);

// The window's place is the user's own (a place a layout file the user
// saved gives it): QvKeepWithinWorkArea and the placing of the windows
// again once the main window stands keep it within the work area and below
// the menu bar, and move it clear of nothing; closed and shown again it
// comes back there (QvUserPlaced).
void QvTakeAsUsersPlace(wxTopLevelWindow& window);

// The window's outer rectangle, its frame (title bar and borders) included,
// as the window manager has it, read from the display; without a manager,
// or before the window is framed, the toolkit's own.
QvScreenRect QvFrameRect(const wxTopLevelWindow& window);

// Before the window's first showing: gives it the place and size `outer`
// of its frame, title bar and borders included (a layout file's place),
// its client area the size that leaves for it within the frame the manager
// says it will give (QvAskFrameExtents). Once the manager has framed it,
// the client area is sized again where the frame it gave differs, so that
// the window stands as large as asked for whatever its manager's frame.
void QvPlaceWithFrame(wxTopLevelWindow& window, const QvScreenRect& outer);
