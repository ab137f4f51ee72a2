// Where the help tip goes in the 3D view. The program's floating windows
// (the log, the palette, "Tool Options", the extensions' windows) float
// above the view, and on a small screen they cover the foot of it where the
// tip is drawn: the tip then moves to where none of them covers it, so that
// it can be read whenever it is posted. Headless: the window side tells the
// rectangles the windows cover.
#pragma once

#include <string>
#include <vector>

#include "view/QvScreenFit.h"
#include "view/QvTextBlock.h"

// The tip's box in the view: the rounded box and its wrapped lines.
struct QvTipPlacement {
  QvScreenRect box;  // view pixels, from the view's top-left corner downwards
  std::vector<std::string> lines;
  // No floating window covers the box. False only when the windows leave no
  // room anywhere in the view the tip's words fit in: the tip then keeps its
  // usual place.
  bool clear = true;
};

// The box stands 60 pixels in from either side of the view, 10 above its
// foot; its text is inset by 10, so it wraps 10 pixels narrower than the
// box. Each line takes 20 pixels of the box and 10 more finish it.
constexpr int kQvTipSideMargin = 60;
constexpr int kQvTipFootMargin = 10;
constexpr int kQvTipTextInset = 10;
// A box moved aside keeps this far from the windows around it, and is not
// made narrower than this (about 40 characters a line).
constexpr int kQvTipWindowGap = 10;
constexpr int kQvLeastTipWidth = 240;
// Where the windows leave no gap that wide, the box may stand as close as
// the gap to the view's sides and be as narrow as this (about 11
// characters a line), or as the tip's longest word needs.
constexpr int kQvLeastNarrowTipWidth = 100;

// The box's height for that many wrapped lines.
inline int QvTipBoxHeight(size_t lines) { return 20 * static_cast<int>(lines) + 10; }

// The tip's place in a view of the given size, over which the floating
// windows cover `covers` (view pixels; parts outside the view do not
// matter). Where no window covers the usual line across the view's foot, the
// tip stays there, wrapped to the view's width. Otherwise it takes the
// lowest place clear of the windows anywhere in the view, on the foot or
// just above a window, in the widest stretch free there and wrapped to that
// width: a place at least kQvLeastTipWidth wide and kQvTipSideMargin in from
// the view's sides first; else any narrower gap the tip's words fit in. Of
// these, a higher place where the tip needs no wrapping comes before a
// lower one that would wrap it.
QvTipPlacement QvPlaceTip(const QvTextBlock& tip, int viewWidth, int viewHeight,
                          const std::vector<QvScreenRect>& covers);
