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
  };
  for (const Case& c : cases) {
    const QvScreenRect got = QvFitInArea(c.window, c.area, c.size);
    EXPECT_EQ(got, c.expected) << c.what << ": " << got.x << "," << got.y << " " << got.width << "x"
                               << got.height;
  }
}

}  // namespace
