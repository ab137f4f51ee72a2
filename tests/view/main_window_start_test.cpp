// Where the main window is first mapped: once, where it stays.
#include <gtest/gtest.h>

#include <random>

#include "view/QvMainWindowStart.h"

namespace {

TEST(MainWindowStart, FirstPlaceByManagerAndScreen) {
  const QvScreenRect wanted{8, 8, 1280, 990};
  struct Case {
    const char* what;
    QvScreenRect area;
    bool manager, known;
    QvFrameExtents extents;
    QvMainWindowStart expected;
  } cases[] = {
      {"no manager: the whole screen",
       {0, 0, 1024, 768},
       false,
       false,
       {},
       {{0, 0, 1024, 768}, false}},
      {"no manager ignores any frame",
       {0, 0, 1024, 768},
       false,
       true,
       {1, 1, 21, 1},
       {{0, 0, 1024, 768}, false}},
      {"openbox-like frame at 1024 x 768",
       {0, 0, 1024, 768},
       true,
       true,
       {1, 1, 21, 1},
       {{1, 21, 1022, 746}, true}},
      {"xfwm4-like thick title bar",
       {0, 0, 1024, 768},
       true,
       true,
       {5, 5, 29, 5},
       {{5, 29, 1014, 734}, true}},
      {"kwin-like frame, no bottom border",
       {0, 0, 1024, 768},
       true,
       true,
       {0, 0, 41, 0},
       {{0, 41, 1024, 727}, true}},
      {"icewm above its taskbar at 1366 x 768",
       {0, 0, 1366, 742},
       true,
       true,
       {5, 5, 24, 5},
       {{5, 24, 1356, 713}, true}},
      {"a panel at the top of a 1920 x 1080 screen",
       {0, 32, 1920, 1048},
       true,
       true,
       {4, 4, 37, 4},
       {{4, 69, 1912, 1007}, true}},
      {"a manager that did not tell its frame: centred, clear of the edges",
       {0, 0, 1024, 768},
       true,
       false,
       {},
       {{48, 48, 928, 672}, true}},
      {"a frame taller than the area leaves a pixel's height",
       {0, 0, 30, 20},
       true,
       true,
       {10, 10, 30, 10},
       {{10, 30, 10, 1}, true}},
      {"no screen known: as wanted", {0, 0, 0, 0}, true, true, {1, 1, 21, 1}, {wanted, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QvMainWindowStart got =
        QvMainWindowStartPlace(c.area, c.manager, c.known, c.extents, wanted);
    EXPECT_EQ(got.client, c.expected.client) << got.client.x << "," << got.client.y << " "
                                             << got.client.width << "x" << got.client.height;
    EXPECT_EQ(got.maximise, c.expected.maximise);
  }
}

// Random areas and frames: under a manager that told its frame, the frame
// around the client area is the work area exactly; the client area is
// always within the area, and only a window manager is asked to maximise.
TEST(MainWindowStart, TheFrameFillsTheAreaWhereverItStands) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> coord(0, 200), size(320, 2600), border(0, 12), title(0, 48);
  for (int round = 0; round < 2000; ++round) {
    const QvScreenRect area{coord(random), coord(random), size(random), size(random)};
    const QvFrameExtents extents{border(random), border(random), title(random), border(random)};
    const bool manager = round % 3 != 0, known = round % 5 != 0;
    const QvMainWindowStart got = QvMainWindowStartPlace(area, manager, known, extents, {});
    SCOPED_TRACE(round);
    EXPECT_EQ(got.maximise, manager);
    EXPECT_GE(got.client.x, area.x);
    EXPECT_GE(got.client.y, area.y);
    EXPECT_LE(got.client.x + got.client.width, area.x + area.width);
    EXPECT_LE(got.client.y + got.client.height, area.y + area.height);
    if (!manager) {
      EXPECT_EQ(got.client, area);
    } else if (known) {
      const QvScreenRect frame{got.client.x - extents.left, got.client.y - extents.top,
                               got.client.width + extents.left + extents.right,
                               got.client.height + extents.top + extents.bottom};
      EXPECT_EQ(frame, area);
    } else {
      // Never the screen's size, which a manager may take for a request to
      // fill it without a frame.
      EXPECT_LT(got.client.width, area.width);
      EXPECT_LT(got.client.height, area.height);
    }
  }
}

}  // namespace
