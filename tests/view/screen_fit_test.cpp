// Where the main window and the floating windows go within the work area.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

// The frame a window manager puts around a window: its borders and title bar.
struct QvFrameSides {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// The main window filling a work area under a window manager that frames
// it with `frame`: menu bar 25 high, status bar 23 at the foot, and the
// skin's buttons (28 x 30) over the client area in the default layout: a
// group at the top left, one centred at the top, a column down the left
// edge (as far as the client area or its last button) and a short one at
// the right.
struct QvMainWindowSeen {
  QvScreenRect area, menuBar;
  std::vector<QvScreenRect> keepClear;  // the status bar and the buttons
};
QvMainWindowSeen MainWindowIn(const QvScreenRect& area, const QvFrameSides& frame) {
  const int cx = area.x + frame.left, cy = area.y + frame.top;
  const int cw = area.width - frame.left - frame.right;
  const int statusTop = area.y + area.height - frame.bottom - 23;
  return {area,
          {cx, cy, cw, 25},
          {{cx, statusTop, cw, 23},
           {cx + 6, cy + 31, 220, 30},
           {cx + cw / 2 - 252, cy + 31, 508, 30},
           {cx + 6, cy + 75, 28, std::min(statusTop, cy + 837) - cy - 75},
           {cx + cw - 38, cy + 75, 28, 210}}};
}
// The same on a whole laptop screen under a title bar of 20.
QvMainWindowSeen MainWindowOn(int width, int height) {
  return MainWindowIn({0, 0, width, height}, {0, 0, 20, 0});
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

// The main window under each manager: mapped first at a place inside the
// work area (its frame's sizes not known yet), then given the whole area
// with its frame.
TEST(ScreenFit, TheMainWindowFillsTheWorkAreaWithItsFrame) {
  // Where the main window is before it is first shown: its layout's size,
  // centred on a larger screen.
  const QvScreenRect laidOut{8, 8, 1039, 845};
  struct Case {
    const char* what;
    QvScreenRect screen, area;
    QvFrameSides frame;
    QvScreenRect normal;  // where it is first mapped
  } cases[] = {
      {"metacity 1280 x 800: no panel, a title bar of 37",
       {0, 0, 1280, 800},
       {0, 0, 1280, 800},
       {0, 0, 37, 0},
       {120, 48, 1039, 704}},
      {"metacity 1024 x 768",
       {0, 0, 1024, 768},
       {0, 0, 1024, 768},
       {0, 0, 37, 0},
       {48, 48, 928, 672}},
      {"icewm 1024 x 768: its taskbar leaves 1024 x 742, borders 5, title bar 24",
       {0, 0, 1024, 768},
       {0, 0, 1024, 742},
       {5, 5, 24, 5},
       {48, 48, 928, 646}},
      {"icewm 1366 x 768",
       {0, 0, 1366, 768},
       {0, 0, 1366, 742},
       {5, 5, 24, 5},
       {163, 48, 1039, 646}},
      {"openbox 1366 x 768: borders 1, title bar 20, a foot of 5",
       {0, 0, 1366, 768},
       {0, 0, 1366, 768},
       {1, 1, 20, 5},
       {163, 48, 1039, 672}},
      {"a panel at the top and one at the left",
       {0, 0, 1600, 1200},
       {48, 30, 1552, 1170},
       {5, 5, 24, 5},
       {304, 192, 1039, 845}},
  };
  for (const Case& c : cases) {
    const QvScreenRect normal = QvNormalPlaceIn(laidOut, c.area);
    EXPECT_EQ(normal, c.normal) << c.what << ": " << normal.x << "," << normal.y << " "
                                << normal.width << "x" << normal.height;
    // Mapped there, the client area is not the screen's size (which some
    // managers make full screen), and the frame the manager puts around it
    // stands within the area.
    EXPECT_FALSE(normal.x <= c.screen.x && normal.y <= c.screen.y &&
                 normal.width >= c.screen.width && normal.height >= c.screen.height)
        << c.what;
    const QvScreenRect framed{normal.x - c.frame.left, normal.y - c.frame.top,
                              normal.width + c.frame.left + c.frame.right,
                              normal.height + c.frame.top + c.frame.bottom};
    EXPECT_EQ(QvFitInArea(framed, c.area, kQvShrinkBoth), framed) << c.what;
    // Once framed, it takes the whole area, frame and all, from wherever
    // the manager put it.
    for (const QvScreenRect& from : {framed, QvScreenRect{-5, -24, 1290, 990}}) {
      EXPECT_EQ(QvFitInArea(from, c.area, kQvFillArea), c.area) << c.what;
      EXPECT_EQ(QvPlaceClearOf(from, c.area, kQvFillArea, {}, {}), c.area) << c.what;
    }
  }
  EXPECT_EQ(QvNormalPlaceIn(laidOut, {}), laidOut) << "no screen known";
}

// The start layout under each manager, with the frames it gives: the main
// window fills the work area with its frame; the palette, Tool Options and
// the log (the log wanted at the left of the foot), then Generate Maps,
// each placed clear of those before it, stand within the area, below the
// menu bar, clear of the status bar and the skin buttons and of each other.
TEST(ScreenFit, TheStartLayoutUnderEachManager) {
  struct Case {
    const char* what;
    QvScreenRect area;
    QvFrameSides main, tool, floating;  // frames of the main, tool and other windows
  } cases[] = {
      {"icewm 1024 x 768: the taskbar leaves 1024 x 742",
       {0, 0, 1024, 742},
       {5, 5, 24, 5},
       {2, 2, 21, 2},
       {5, 5, 24, 5}},
      {"icewm 1366 x 768", {0, 0, 1366, 742}, {5, 5, 24, 5}, {2, 2, 21, 2}, {5, 5, 24, 5}},
      {"metacity 1280 x 800", {0, 0, 1280, 800}, {0, 0, 37, 0}, {0, 0, 35, 0}, {0, 0, 35, 0}},
      {"metacity 1024 x 768", {0, 0, 1024, 768}, {0, 0, 37, 0}, {0, 0, 35, 0}, {0, 0, 35, 0}},
      {"openbox 1024 x 768", {0, 0, 1024, 768}, {0, 0, 19, 0}, {1, 1, 20, 5}, {1, 1, 20, 5}},
      {"no manager 1024 x 768", {0, 0, 1024, 768}, {}, {}, {}},
  };
  struct Window {
    const char* name;
    QvScreenRect client;  // where it is wanted, its client area
    bool tool;
    QvScreenFitSize size;
  };
  for (const Case& c : cases) {
    const QvScreenRect mainFrame = QvFitInArea({53, 48, 928, 646}, c.area, kQvFillArea);
    ASSERT_EQ(mainFrame, c.area) << c.what;
    const QvMainWindowSeen seen = MainWindowIn(mainFrame, c.main);
    const int foot = c.area.y + c.area.height;
    const Window windows[] = {{"the palette", {52, 180, 38, 266}, true, kQvKeepSize},
                              {"Tool Options", {94, 180, 176, 458}, true, kQvKeepSize},
                              {"the log", {0, foot, 362, 200}, false, kQvKeepSize},
                              {"Generate Maps", {200, 50, 370, 820}, false, kQvShrinkHeight}};
    std::vector<QvScreenRect> keepClear = seen.keepClear;
    for (const Window& w : windows) {
      const QvFrameSides& f = w.tool ? c.tool : c.floating;
      const QvScreenRect wanted{w.client.x - f.left, w.client.y - f.top,
                                w.client.width + f.left + f.right,
                                w.client.height + f.top + f.bottom};
      const QvScreenRect got = QvPlaceClearOf(wanted, seen.area, w.size, seen.menuBar, keepClear);
      const std::string at = std::string(c.what) + ", " + w.name + " at " + std::to_string(got.x) +
                             "," + std::to_string(got.y) + " " + std::to_string(got.width) + "x" +
                             std::to_string(got.height);
      EXPECT_TRUE(got.x >= c.area.x && got.x + got.width <= c.area.x + c.area.width &&
                  got.y + got.height <= foot)
          << at << ": not within the area";
      EXPECT_GE(got.y, seen.menuBar.y + seen.menuBar.height) << at << ": over the menu bar";
      for (const QvScreenRect& r : keepClear) {
        EXPECT_FALSE(got.x < r.x + r.width && r.x < got.x + got.width && got.y < r.y + r.height &&
                     r.y < got.y + got.height)
            << at << ": covers " << r.x << "," << r.y << " " << r.width << "x" << r.height;
      }
      keepClear.push_back(got);
    }
  }
}

}  // namespace

namespace {

bool Covers(const QvScreenRect& a, const QvScreenRect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
         b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Text(const QvScreenRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

TEST(ScreenFit, WithoutAClearPlaceAWindowOverlapsWindowsBeforeButtons) {
  struct Case {
    const char* what;
    QvScreenRect window, area;
    QvScreenFitSize size;
    std::vector<QvScreenRect> bars, windowsBefore;
    QvScreenRect expected;
  } cases[] = {
      {"beside a column of buttons it covers more of a window rather than a button",
       {0, 0, 400, 300},
       {0, 0, 800, 600},
       kQvKeepSize,
       {{760, 0, 30, 600}},
       {{0, 0, 500, 600}},
       {360, 0, 400, 300}},
      {"over the status bar at the foot: it goes up over the window above instead",
       {0, 300, 300, 200},
       {0, 0, 600, 400},
       kQvKeepSize,
       {{0, 370, 600, 30}},
       {{0, 0, 600, 190}},
       {0, 170, 300, 200}},
      {"a scrolled window shrinks to stand clear of both before it overlaps",
       {0, 0, 300, 500},
       {0, 0, 600, 600},
       kQvShrinkHeight,
       {{0, 570, 600, 30}},
       {{0, 0, 600, 200}},
       {0, 200, 300, 370}},
      {"nothing clear of the buttons: the least of them all is covered",
       {0, 0, 400, 300},
       {0, 0, 400, 300},
       kQvKeepSize,
       {{0, 0, 40, 300}},
       {{0, 0, 400, 100}},
       {0, 0, 400, 300}},
  };
  for (const Case& c : cases) {
    const QvScreenRect got = QvPlaceClearOf(c.window, c.area, c.size, {}, c.bars, c.windowsBefore);
    EXPECT_EQ(got, c.expected) << c.what << ": " << Text(got);
  }
}

// Every window the program places, under the frames each manager gives
// (the main window's, a tool window's, another floating window's), on the
// laptop and desktop screens, and with the main window a tiling manager
// gives less than the screen: the palette, Tool Options, the log (wanted
// at the foot of the left edge), Groups and History (wanted right of a
// 1280-wide screen) and Generate Maps (taller than any of these screens'
// room), each placed after those before it, stand within the area, below
// the menu bar, above the status bar and clear of every skin button of
// where the main window really stands; Generate Maps is made shorter.
TEST(ScreenFit, EveryPlacedWindowKeepsClearOfTheBarsAndButtonsUnderEachManager) {
  struct Manager {
    const char* name;
    QvFrameSides main, tool, floating;
  } managers[] = {
      {"openbox", {0, 0, 19, 0}, {1, 1, 20, 5}, {1, 1, 20, 5}},
      {"metacity", {0, 0, 37, 0}, {0, 0, 35, 0}, {0, 0, 35, 0}},
      {"icewm", {5, 5, 24, 5}, {2, 2, 21, 2}, {5, 5, 24, 5}},
      {"mutter", {0, 0, 37, 0}, {0, 0, 35, 0}, {0, 0, 35, 0}},
      {"kwin", {0, 0, 41, 0}, {0, 0, 41, 0}, {0, 0, 41, 0}},
      {"xfwm4", {0, 0, 24, 0}, {5, 5, 29, 5}, {5, 5, 29, 5}},
      {"none", {}, {}, {}},
  };
  struct Screen {
    const char* what;
    QvScreenRect area, mainFrame;
  } screens[] = {
      {"1024 x 768", {0, 0, 1024, 768}, {0, 0, 1024, 768}},
      {"1366 x 768", {0, 0, 1366, 768}, {0, 0, 1366, 768}},
      {"1920 x 1080", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
      {"1024 x 768 with a panel of 26 at the foot", {0, 0, 1024, 742}, {0, 0, 1024, 742}},
      {"1024 x 768, a tiling manager's main window less than the screen (its bar below)",
       {0, 0, 1024, 768},
       {0, 0, 1024, 744}},
      {"1366 x 768, a tiling manager's main window on the right two thirds",
       {0, 0, 1366, 768},
       {456, 0, 910, 768}},
  };
  struct Window {
    const char* name;
    QvScreenRect client;  // where it is wanted, its client area
    bool tool;
    QvScreenFitSize size;
  };
  for (const Manager& m : managers) {
    for (const Screen& s : screens) {
      const QvMainWindowSeen seen = MainWindowIn(s.mainFrame, m.main);
      const QvScreenRect statusBar = seen.keepClear.front();
      const int foot = s.mainFrame.y + s.mainFrame.height;
      const Window windows[] = {{"the palette", {52, 180, 38, 266}, true, kQvKeepSize},
                                {"Tool Options", {94, 180, 176, 458}, true, kQvKeepSize},
                                {"the log", {0, foot - 220, 362, 200}, false, kQvKeepSize},
                                {"Groups", {1060, 120, 200, 320}, false, kQvKeepSize},
                                {"History", {1060, 460, 200, 320}, false, kQvKeepSize},
                                {"Generate Maps", {200, 50, 370, 1100}, false, kQvShrinkHeight}};
      std::vector<QvScreenRect> placed;
      for (const Window& w : windows) {
        const QvFrameSides& f = w.tool ? m.tool : m.floating;
        const QvScreenRect wanted{w.client.x - f.left, w.client.y - f.top,
                                  w.client.width + f.left + f.right,
                                  w.client.height + f.top + f.bottom};
        const QvScreenRect got =
            QvPlaceClearOf(wanted, s.area, w.size, seen.menuBar, seen.keepClear, placed);
        const std::string at =
            std::string(m.name) + ", " + s.what + ": " + w.name + " at " + Text(got);
        EXPECT_TRUE(got.x >= s.area.x && got.x + got.width <= s.area.x + s.area.width &&
                    got.y >= s.area.y && got.y + got.height <= s.area.y + s.area.height)
            << at << ": not within the area";
        EXPECT_GE(got.y, seen.menuBar.y + seen.menuBar.height) << at << ": over the menu bar";
        EXPECT_LE(got.y + got.height, statusBar.y) << at << ": over the status bar";
        for (const QvScreenRect& r : seen.keepClear)
          EXPECT_FALSE(Covers(got, r)) << at << ": covers " << Text(r);
        if (w.size == kQvShrinkHeight) {
          EXPECT_LT(got.height, wanted.height) << at << ": not made shorter";
          EXPECT_GE(got.height, kQvLeastShrunkHeight) << at << ": shrunk too far";
        }
        placed.push_back(got);
      }
    }
  }
}

}  // namespace
