// The main frame's window events as plain rules: which corner of the 3D view
// a Ctrl press on the background grabs, and how dragging that corner changes
// the view's margins. The frame's handlers (QvFrameCore, QvFrameEvents.cpp)
// keep the drag state and call these.
#pragma once

// The corners of the view a margin drag can hold.
enum QvViewCorner {
  kQvNoCorner = 0,
  kQvTopLeft = 1,
  kQvTopRight = 2,
  kQvBottomRight = 3,
  kQvBottomLeft = 4,
};

// A margin drag never makes the view smaller than this on either axis: the
// toolkit reads a size of -1 as "keep the current one", and other negative
// sizes are invalid.
constexpr int kQvMinViewSize = 32;

// The corner whose zone holds (x, y) in client coordinates, for the margins
// left, top, right, bottom and a client area of w x h. The zones reach 5
// pixels outside the view and 10 inside; where zones overlap (a tiny view)
// the later corner wins.
int QvViewCornerAt(int x, int y, const int margins[4], int w, int h);

// Moves the dragged corner by (dx, dy): the two margins that meet there
// follow the pointer; the view keeps at least kQvMinViewSize on each axis
// (a view already smaller than that only grows).
void QvDragViewCorner(int corner, int dx, int dy, int margins[4], int w, int h);
