// Where the main window first comes up: once, at the place and size it
// keeps, so that it never jumps after the user first sees it. Kept apart
// from the window so it can be tested without a display.
#pragma once

#include "view/QvScreenFit.h"

// The frame a window manager gives a window around its client area (its
// title bar and borders), in pixels, as the manager reports it
// (_NET_FRAME_EXTENTS).
struct QvFrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
  bool operator==(const QvFrameExtents& o) const {
    return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
  }
};

// How the main window is mapped the first time.
struct QvMainWindowStart {
  QvScreenRect client;    // its client area on the screen (the window less the manager's frame)
  bool maximise = false;  // asked to be maximised before it is mapped
  bool operator==(const QvMainWindowStart& o) const {
    return client == o.client && maximise == o.maximise;
  }
};

// The main window's first place in the work area `area`. Without a window
// manager nothing frames or moves it: it takes the area. Under one it is
// maximised before it is first mapped, so the manager maps it once where it
// puts a maximised window; its own size (the one it keeps should the
// manager not maximise it, and comes back to when the user restores it) is
// the area less the frame the manager said it will give it (extentsKnown),
// so that its frame fills the area. Where the manager did not say, the
// client area keeps kQvFrameAllowance clear on each side, centred: a client
// area of the screen's size would be taken by some managers for a program
// asking to fill the screen without a frame. An empty area (no screen
// known) leaves `wanted` as it is, not maximised.
QvMainWindowStart QvMainWindowStartPlace(const QvScreenRect& area, bool managerRuns,
                                         bool extentsKnown, const QvFrameExtents& extents,
                                         const QvScreenRect& wanted);
