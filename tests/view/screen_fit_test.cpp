// Where the main window and the floating windows go within the work area.
#include <gtest/gtest.h>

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
      {"a window that fits stays where it is, also over the menu bar",
       {200, 10, 370, 300},
       {0, 0, 1280, 800},
       kQvShrinkHeight,
       {200, 10, 370, 300},
       {0, 20, 1280, 25}},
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

}  // namespace
