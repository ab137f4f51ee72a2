// Where a top-level window goes so that the user can reach it: the rule that
// keeps the main window and the floating windows within the screen's work
// area (the screen less the desktop's panels), kept apart from the windows
// so it can be tested without a display.
#pragma once

#include <vector>

// A window's outer rectangle (with its title bar and borders) or an area of
// the screen, in screen pixels.
struct QvScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const QvScreenRect& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  bool operator!=(const QvScreenRect& o) const { return !(*this == o); }
};

// Which sides of a window may give way when it is larger than the area.
enum QvScreenFitSize {
  kQvKeepSize,      // a plain window: it keeps its size
  kQvShrinkHeight,  // a scrolled panel: the rest of it scrolls
  kQvShrinkBoth,    // a window whose view takes what is left
  kQvFillArea,      // the main window: it takes the whole area
};

// The least height a window that may shrink is taken down to so as to stay
// below the main window's menu bar: its title bar and a few rows of
// controls. A work area with less room than that below the menu bar is too
// small for it, and the window takes the whole area's height over the menu
// bar instead.
constexpr int kQvLeastShrunkHeight = 240;

// The rectangle moved up and left until its right and bottom edges are
// within the area, then down and right until its top-left corner is: a
// window larger than the area keeps its title bar on the screen, where it
// can be dragged. Before that the sides that may shrink take the area's
// width or height where they are larger; a window that fills the area
// takes it, whatever its place and size. An empty area (no screen known)
// leaves the rectangle as it is.
//
// A floating window that would cover `keepClear` (the main window's menu
// bar; none when empty) goes below it where the area has room for it there:
// it starts below it and, as `size` allows, shrinks further (to no less
// than kQvLeastShrunkHeight). That holds for a window placed over the menu
// bar as for one that comes over it by moving into the area, so the menus
// stay within reach of the pointer whatever window is open. Where there is
// no such room it is fitted into the whole area as above, also over the
// menu bar. A window within the area and clear of the menu bar stays where
// it is.
QvScreenRect QvFitInArea(QvScreenRect window, const QvScreenRect& area, QvScreenFitSize size,
                         const QvScreenRect& keepClear = {});

// Where a window the program places goes so that it hides nothing the user
// needs: QvFitInArea's place (within the area, below the menu bar where
// there is room), kept where it covers none of `keepClear` (the main
// window's status bar and skin buttons) and `windowsBefore` (the windows
// the program has placed before it), each an outer rectangle. Otherwise the
// free place nearest to it, at the same size; a scrolled window
// (kQvShrinkHeight) may instead shrink further, to no less than
// kQvLeastShrunkHeight, where that is the only way to stand clear, keeping
// as much of its height as any free place gives. Where no place is free (a
// small screen), it overlaps windows before it covers a bar or a button:
// the place clear of `keepClear` that covers the least of the windows; and
// where there is none, the place covering the least of them all, the
// nearest such place. The menu bar stays as clear as QvFitInArea leaves it.
QvScreenRect QvPlaceClearOf(QvScreenRect window, const QvScreenRect& area, QvScreenFitSize size,
                            const QvScreenRect& menuBar, const std::vector<QvScreenRect>& keepClear,
                            const std::vector<QvScreenRect>& windowsBefore = {});

// Room kept around the main window's place for a window manager's frame not
// yet known (its title bar and borders): more than the managers in use give.
constexpr int kQvFrameAllowance = 48;

// Where the main window is first mapped under a window manager, before the
// manager has framed it and told the frame's sizes: the wanted outer
// rectangle's size, shrunk where the work area less kQvFrameAllowance on
// each side is smaller, centred in the area. Its client area is then never
// the size of the screen, which some managers take for a program asking to
// fill the screen without a frame (and make it full screen), and the frame
// comes around it within the area. An empty area leaves it as it is.
QvScreenRect QvNormalPlaceIn(const QvScreenRect& wanted, const QvScreenRect& area);
