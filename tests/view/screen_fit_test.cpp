// Where the main window and the floating windows go within the work area.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "view/QvScreenFit.h"

namespace {

TEST(ScreenFit, WindowsComeWithinTheWorkArea) {
  const QvScreenRect screen{0, 0, 1024, 768};
  // A desktop panel 30 pixels high at the top and one 48 wide at the left.
  const QvScreenRect panels{48, 30, 976, 738};
  struct Case {
    const char* what;
    QvScreenRect window, area;
    QvScreenFitSize size;
    QvScreenRect expected;
    QvScreenRect menuBar = {};  // to be kept clear; none when empty
  } cases[] = {
      {"inside stays", {52, 180, 38, 266}, screen, kQvKeepSize, {52, 180, 38, 266}},
      {"the log placed below a small screen",
       {0, 770, 362, 200},
       screen,
       kQvKeepSize,
       {0, 568, 362, 200}},
      {"past the right edge", {1060, 120, 200, 320}, screen, kQvKeepSize, {824, 120, 200, 320}},
      {"under the panels", {0, 0, 38, 266}, panels, kQvKeepSize, {48, 30, 38, 266}},
      {"a plain window taller than the area keeps its size, its top on the screen",
       {100, 100, 300, 900},
       screen,
       kQvKeepSize,
       {100, 0, 300, 900}},
      {"a scrolled window taller than the area takes its height",
       {100, 100, 520, 820},
       screen,
       kQvShrinkHeight,
       {100, 0, 520, 768}},
      {"a scrolled window keeps its width",
       {900, 100, 1200, 300},
       screen,
       kQvShrinkHeight,
       {0, 100, 1200, 300}},
      {"the main window laid out for a larger screen",
       {8, 8, 1282, 1015},
       screen,
       kQvShrinkBoth,
       {0, 0, 1024, 768}},
      {"the main window within the panels",
       {0, 0, 1024, 768},
       panels,
       kQvShrinkBoth,
       {48, 30, 976, 738}},
      {"a main window that fits keeps its place",
       {100, 50, 800, 600},
       panels,
       kQvShrinkBoth,
       {100, 50, 800, 600}},
      {"no screen known", {-50, 3000, 10, 10}, {0, 0, 0, 0}, kQvShrinkBoth, {-50, 3000, 10, 10}},
      // Generate Maps (820 high inside, 845 with the window manager's frame)
      // opened at (200, 50) above a main window that fills the screen, its
      // menu bar 25 high below a title bar of 20.
      {"1280 x 800: a scrolled window starts below the menu bar and shrinks further",
       {200, 50, 370, 845},
       {0, 0, 1280, 800},
       kQvShrinkHeight,
       {200, 45, 370, 755},
       {0, 20, 1280, 25}},
      {"1366 x 768: the same",
       {200, 50, 370, 845},
       {0, 0, 1366, 768},
       kQvShrinkHeight,
       {200, 45, 370, 723},
       {0, 20, 1366, 25}},
      {"1024 x 768 under a desktop panel: below the menu bar of the main window under it",
       {200, 50, 370, 845},
       {0, 30, 1024, 738},
       kQvShrinkHeight,
       {200, 75, 370, 693},
       {0, 50, 1024, 25}},
      {"1600 x 1200: a window that fits stays where it is",
       {200, 50, 370, 845},
       {0, 0, 1600, 1200},
       kQvShrinkHeight,
       {200, 50, 370, 845},
       {0, 20, 1600, 25}},
      {"a window that fits yet covers the menu bar goes below it, its size kept",
       {200, 10, 370, 300},
       {0, 0, 1280, 800},
       kQvShrinkHeight,
       {200, 45, 370, 300},
       {0, 20, 1280, 25}},
      // Symmetry Options centred on the screen, its frame 604 high.
      {"1366 x 768: a plain window centred over the menu bar's foot goes just below it",
       {503, 31, 362, 604},
       {0, 0, 1366, 768},
       kQvKeepSize,
       {503, 45, 362, 604},
       {0, 20, 1366, 25}},
      {"1280 x 800: the same window centred below the menu bar stays",
       {460, 47, 362, 604},
       {0, 0, 1280, 800},
       kQvKeepSize,
       {460, 47, 362, 604},
       {0, 20, 1280, 25}},
      {"a window right below the menu bar stays",
       {460, 45, 362, 604},
       {0, 0, 1280, 800},
       kQvKeepSize,
       {460, 45, 362, 604},
       {0, 20, 1280, 25}},
      {"the layout's palette over the menu bar goes below it",
       {52, 10, 40, 287},
       {0, 0, 1366, 768},
       kQvKeepSize,
       {52, 45, 40, 287},
       {0, 20, 1366, 25}},
      {"a window over a short screen's menu bar goes below it where it just fits",
       {418, 24, 187, 431},
       {0, 0, 1024, 480},
       kQvKeepSize,
       {418, 45, 187, 431},
       {0, 20, 1024, 25}},
      {"a plain window that fits only over the menu bar stays where it is",
       {418, 24, 187, 440},
       {0, 0, 1024, 480},
       kQvKeepSize,
       {418, 24, 187, 440},
       {0, 20, 1024, 25}},
      {"a scrolled window that fits over the menu bar goes below it and shrinks",
       {200, 10, 370, 780},
       {0, 0, 1280, 800},
       kQvShrinkHeight,
       {200, 45, 370, 755},
       {0, 20, 1280, 25}},
      {"under a desktop panel: below the menu bar of the main window under it",
       {503, 45, 362, 604},
       {0, 30, 1366, 738},
       kQvKeepSize,
       {503, 75, 362, 604},
       {0, 50, 1366, 25}},
      {"too small: less room below the menu bar than a scrolled window keeps",
       {200, 50, 370, 845},
       {0, 0, 800, 280},
       kQvShrinkHeight,
       {200, 0, 370, 280},
       {0, 20, 800, 25}},
      {"a plain window moved in from the right goes below the menu bar too",
       {1100, 30, 300, 200},
       {0, 0, 1280, 800},
       kQvKeepSize,
       {980, 45, 300, 200},
       {0, 20, 1280, 25}},
      {"a plain window too tall to stand below the menu bar covers it as before",
       {100, 100, 300, 780},
       {0, 0, 1280, 800},
       kQvKeepSize,
       {100, 20, 300, 780},
       {0, 20, 1280, 25}},
      {"a window beside a narrower main window's menu bar takes the whole height",
       {700, 50, 370, 845},
       {0, 0, 1280, 800},
       kQvShrinkHeight,
       {700, 0, 370, 800},
       {0, 20, 600, 25}},
  };
  for (const Case& c : cases) {
    const QvScreenRect got = QvFitInArea(c.window, c.area, c.size, c.menuBar);
    EXPECT_EQ(got, c.expected) << c.what << ": " << got.x << "," << got.y << " " << got.width << "x"
                               << got.height;
  }
}

// The main window filling a laptop screen under a window manager: title
// bar 20 high, menu bar 25, status bar 23 at the foot, and the skin's
// buttons (28 x 30) over the client area in the default layout: a group at
// the top left, one centred at the top, a column down the left edge (as far
// as the client area or its last button) and a short one at the right.
struct QvMainWindowSeen {
  QvScreenRect area, menuBar;
  std::vector<QvScreenRect> keepClear;  // the status bar and the buttons
};
QvMainWindowSeen MainWindowOn(int width, int height) {
  const int statusTop = height - 23;
  return {{0, 0, width, height},
          {0, 20, width, 25},
          {{0, statusTop, width, 23},
           {6, 51, 220, 30},
           {width / 2 - 252, 51, 508, 30},
           {6, 95, 28, std::min(statusTop, 857) - 95},
           {width - 38, 95, 28, 210}}};
}

TEST(ScreenFit, PlacedWindowsHideNothingWhereThereIsRoom) {
  const QvScreenRect palette{52, 180, 40, 287}, toolOptions{94, 180, 178, 479};
  const QvScreenRect logAt1024{272, 520, 364, 225};
  const QvScreenRect groups{1060, 120, 200, 320};
  struct Case {
    const char* what;
    int screenWidth, screenHeight;
    std::vector<QvScreenRect> placed;  // the windows placed before it
    QvScreenRect window;               // where it is wanted, with its frame
    QvScreenFitSize size;
    QvScreenRect expected;
  } cases[] = {
      {"1600 x 1200: the log at the foot of the left edge stays",
       1600,
       1200,
       {palette, toolOptions},
       {0, 932, 364, 225},
       kQvKeepSize,
       {0, 932, 364, 225}},
      {"1024 x 768: the log goes right of Tool Options, above the status bar",
       1024,
       768,
       {palette, toolOptions},
       {0, 543, 364, 225},
       kQvKeepSize,
       logAt1024},
      {"1366 x 768: the same",
       1366,
       768,
       {palette, toolOptions},
       {0, 543, 364, 225},
       kQvKeepSize,
       {272, 520, 364, 225}},
      {"Tool Options at the layout's place, which is clear, stays",
       1024,
       768,
       {palette},
       toolOptions,
       kQvKeepSize,
       toolOptions},
      {"1366 x 768: Generate Maps goes where it keeps its height, clear of the top buttons",
       1366,
       768,
       {palette, toolOptions, {272, 520, 364, 225}},
       {200, 50, 370, 845},
       kQvShrinkHeight,
       {939, 45, 370, 700}},
      {"1024 x 768: Generate Maps shrinks to the tallest place it hides nothing from",
       1024,
       768,
       {palette, toolOptions, logAt1024},
       {200, 50, 370, 845},
       kQvShrinkHeight,
       {636, 305, 370, 440}},
      {"1024 x 768: Groups comes left of the right-hand column of buttons",
       1024,
       768,
       {palette, toolOptions, logAt1024},
       {824, 120, 200, 320},
       kQvKeepSize,
       {786, 120, 200, 320}},
      {"1366 x 768: Groups at the layout's place stays",
       1366,
       768,
       {palette, toolOptions, {272, 520, 364, 225}},
       groups,
       kQvKeepSize,
       groups},
      {"1280 x 800: History goes up above the status bar, below Groups",
       1280,
       800,
       {palette, toolOptions, {272, 552, 364, 225}, groups},
       {1060, 460, 200, 320},
       kQvKeepSize,
       {1060, 457, 200, 320}},
  };
  for (const Case& c : cases) {
    QvMainWindowSeen seen = MainWindowOn(c.screenWidth, c.screenHeight);
    std::vector<QvScreenRect> keepClear = seen.keepClear;
    keepClear.insert(keepClear.end(), c.placed.begin(), c.placed.end());
    const QvScreenRect got = QvPlaceClearOf(c.window, seen.area, c.size, seen.menuBar, keepClear);
    EXPECT_EQ(got, c.expected) << c.what << ": " << got.x << "," << got.y << " " << got.width << "x"
                               << got.height;
    for (const QvScreenRect& r : keepClear) {
      EXPECT_FALSE(got.x < r.x + r.width && r.x < got.x + got.width && got.y < r.y + r.height &&
                   r.y < got.y + got.height)
          << c.what << ": covers " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
  }
}

TEST(ScreenFit, WithoutRoomAPlacedWindowHidesTheLeast) {
  struct Case {
    const char* what;
    QvScreenRect window, area;
    QvScreenFitSize size;
    QvScreenRect menuBar;
    std::vector<QvScreenRect> keepClear;
    QvScreenRect expected;
  } cases[] = {
      {"it covers the least of the window beside it",
       {0, 0, 400, 300},
       {0, 0, 800, 600},
       kQvKeepSize,
       {},
       {{0, 0, 500, 600}},
       {400, 0, 400, 300}},
      {"the menu bar stays clear: it covers the least below it",
       {100, 10, 300, 200},
       {0, 0, 1024, 768},
       kQvKeepSize,
       {0, 20, 1024, 25},
       {{0, 45, 1024, 700}},
       {100, 568, 300, 200}},
      {"a scrolled window stops short of a window below it",
       {100, 45, 300, 700},
       {0, 0, 1024, 768},
       kQvShrinkHeight,
       {0, 20, 1024, 25},
       {{0, 500, 1024, 268}},
       {100, 45, 300, 455}},
      {"no screen known: left as it is",
       {100, 10, 300, 200},
       {0, 0, 0, 0},
       kQvKeepSize,
       {0, 20, 1024, 25},
       {{0, 45, 1024, 700}},
       {100, 10, 300, 200}},
  };
  for (const Case& c : cases) {
    const QvScreenRect got = QvPlaceClearOf(c.window, c.area, c.size, c.menuBar, c.keepClear);
    EXPECT_EQ(got, c.expected) << c.what << ": " << got.x << "," << got.y << " " << got.width << "x"
                               << got.height;
  }
}

}  // namespace
