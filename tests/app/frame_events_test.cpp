// The main frame's window events on a headless frame: the Ctrl margin drag
// with its corner zones and the minimum view size, the floating windows
// following the frame, and menu-highlight tips.
#include <gtest/gtest.h>

#include <map>

#include "app/QvFrameEvents.h"
#include "app/QvFrameFixture.h"

namespace {

constexpr int kW = 800, kH = 600;

class EventFrame : public QvTestFrame {
 public:
  int IsFrameIconized() const override { return iconized; }
  void ShowFloatingWindow(QvFloatingWindow which, int show) override { shown[which] = show; }
  void PlaceView(int x, int y, int w, int h) override {
    placed = {x, y, w, h};
    ++places;
  }
  void RefreshView() override { ++viewRedraws; }
  void ShowTip(const std::string& name) override {
    QvFrameCore::ShowTip(name);
    tips.push_back(name);
  }
  int iconized = 0;
  std::map<QvFloatingWindow, int> shown;
  std::vector<int> placed;
  int places = 0, viewRedraws = 0;
  std::vector<std::string> tips;
};

class FrameEventsTest : public ::testing::Test {
 protected:
  FrameEventsTest() {
    frame.SetScene(&scene);
    SetMainFrame(&frame);
    SetMargins(100, 50, 60, 40);
  }
  ~FrameEventsTest() override { SetMainFrame(nullptr); }
  void SetMargins(int l, int t, int r, int b) {
    int* m = scene.m_viewportMargins;
    m[0] = l, m[1] = t, m[2] = r, m[3] = b;
  }
  std::vector<int> Margins() const {
    const int* m = scene.m_viewportMargins;
    return {m[0], m[1], m[2], m[3]};
  }
  // A Ctrl drag from (x, y) by (dx, dy), then the paint and the release.
  void Drag(int x, int y, int dx, int dy, int ctrl = 1) {
    frame.BackgroundLeftDown(x, y, ctrl, kW, kH);
    frame.BackgroundMotion(x + dx, y + dy, kW, kH);
    frame.BackgroundPaint(kW, kH);
    frame.BackgroundLeftUp();
  }

  QvTestScene scene;
  EventFrame frame;
};

TEST(ViewCornerZones, EachCornerReachesFiveOutAndTenIn) {
  const int m[4] = {100, 50, 60, 40};  // view from (100, 50) to (740, 560)
  const struct {
    int x, y, corner;
  } cases[] = {
      {97, 50, kQvTopLeft},       {96, 46, kQvTopLeft},       {109, 59, kQvTopLeft},
      {95, 50, kQvNoCorner},      {110, 50, kQvNoCorner},     {100, 60, kQvNoCorner},
      {743, 48, kQvTopRight},     {731, 59, kQvTopRight},     {745, 50, kQvNoCorner},
      {744, 564, kQvBottomRight}, {731, 551, kQvBottomRight}, {740, 565, kQvNoCorner},
      {96, 563, kQvBottomLeft},   {109, 551, kQvBottomLeft},  {400, 300, kQvNoCorner},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QvViewCornerAt(c.x, c.y, m, kW, kH), c.corner) << c.x << "," << c.y;
}

TEST(ViewCornerZones, OnATinyViewTheLaterCornerWins) {
  const int m[4] = {100, 100, 100, 100};  // a 4 x 4 view in a 204 x 204 area
  EXPECT_EQ(QvViewCornerAt(102, 102, m, 204, 204), kQvBottomLeft);
}

TEST_F(FrameEventsTest, CtrlPressLeftOfTheTopLeftCornerDragsBothMargins) {
  frame.BackgroundLeftDown(97, 50, 1, kW, kH);
  EXPECT_EQ(frame.m_dragCorner, kQvTopLeft);
  EXPECT_EQ(frame.m_marginDrag, 1);
  EXPECT_FALSE(frame.BackgroundMotion(107, 55, kW, kH));  // consumed
  EXPECT_EQ(Margins(), (std::vector<int>{110, 55, 60, 40}));
  // The view moves at the next paint, not before.
  EXPECT_EQ(frame.places, 0);
  frame.BackgroundPaint(kW, kH);
  EXPECT_EQ(frame.placed, (std::vector<int>{110, 55, kW - 60 - 110, kH - 40 - 55}));
  frame.BackgroundPaint(kW, kH);
  EXPECT_EQ(frame.places, 1);
  frame.BackgroundLeftUp();
  EXPECT_EQ(frame.m_marginDrag, 0);
  EXPECT_EQ(frame.m_dragCorner, kQvNoCorner);
  EXPECT_EQ(frame.viewRedraws, 1);
}

TEST_F(FrameEventsTest, EachCornerMovesItsTwoMarginsWithTheirSigns) {
  const struct {
    int x, y;
    std::vector<int> margins;
  } cases[] = {
      {100, 50, {110, 55, 60, 40}},   // top-left: L += dx, T += dy
      {740, 50, {100, 55, 50, 40}},   // top-right: T += dy, R -= dx
      {740, 560, {100, 50, 50, 35}},  // bottom-right: R -= dx, B -= dy
      {100, 560, {110, 50, 60, 35}},  // bottom-left: L += dx, B -= dy
  };
  for (const auto& c : cases) {
    SetMargins(100, 50, 60, 40);
    Drag(c.x, c.y, 10, 5);
    EXPECT_EQ(Margins(), c.margins) << c.x << "," << c.y;
  }
}

TEST_F(FrameEventsTest, WithoutCtrlNoPressDrags) {
  for (const int x : {100, 740}) {
    Drag(x, 50, 10, 5, 0);
    EXPECT_EQ(Margins(), (std::vector<int>{100, 50, 60, 40}));
  }
  frame.BackgroundLeftDown(100, 50, 0, kW, kH);
  EXPECT_TRUE(frame.BackgroundMotion(120, 70, kW, kH));  // passed on
  EXPECT_EQ(frame.m_lastMotionX, 120);
  EXPECT_EQ(frame.places, 0);
}

TEST_F(FrameEventsTest, NoCornerDragShrinksTheViewBelow32By32) {
  // The view is 640 x 510; each corner is dragged far across it.
  const struct {
    int x, y, dx, dy;
    std::vector<int> margins;
  } cases[] = {
      {100, 50, 2000, 2000, {708, 528, 60, 40}},
      {740, 50, -2000, 2000, {100, 528, 668, 40}},
      {740, 560, -2000, -2000, {100, 50, 668, 518}},
      {100, 560, 2000, -2000, {708, 50, 60, 518}},
  };
  for (const auto& c : cases) {
    SetMargins(100, 50, 60, 40);
    Drag(c.x, c.y, c.dx, c.dy);
    EXPECT_EQ(Margins(), c.margins) << c.x << "," << c.y;
    ASSERT_EQ(frame.placed.size(), 4u);
    EXPECT_EQ(frame.placed[2], 32);
    EXPECT_EQ(frame.placed[3], 32);
  }
}

TEST(ViewCornerDrag, AViewAlreadyTooSmallOnlyGrows) {
  int m[4] = {100, 100, 100, 100};  // 10 x 10 in a 210 x 210 area
  QvDragViewCorner(kQvTopLeft, 5, 5, m, 210, 210);
  EXPECT_EQ(m[0], 100);
  EXPECT_EQ(m[1], 100);
  QvDragViewCorner(kQvTopLeft, -5, -3, m, 210, 210);
  EXPECT_EQ(m[0], 95);
  EXPECT_EQ(m[1], 97);
}

TEST_F(FrameEventsTest, IconizingHidesTheFiveFloatingWindows) {
  frame.FrameIconized(0);
  EXPECT_TRUE(frame.shown.empty());
  frame.FrameIconized(1);
  ASSERT_EQ(frame.shown.size(), 5u);
  for (const auto& [which, show] : frame.shown) EXPECT_EQ(show, 0) << which;
  // Activation of an iconized frame hides them as well.
  frame.shown.clear();
  frame.iconized = 1;
  frame.FrameActivated();
  ASSERT_EQ(frame.shown.size(), 5u);
  for (const auto& [which, show] : frame.shown) EXPECT_EQ(show, 0) << which;
}

TEST_F(FrameEventsTest, ActivatingShowsTheWindowsTheirItemsTick) {
  frame.RegisterCommands();
  frame.AddMenu("view_menu", "&View");
  frame.AppendMenuItem("view_menu", "view_log", "Log", "null", kQvMenuCheck);
  frame.AppendMenuItem("view_menu", "view_groups", "Groups", "null", kQvMenuCheck);
  frame.SetMenuItemCheck("view_groups", 1);
  // No item for History: it counts as ticked.
  frame.FrameActivated();
  EXPECT_EQ(frame.shown[kQvLogWindow], 0);
  EXPECT_EQ(frame.shown[kQvGroupsWindow], 1);
  EXPECT_EQ(frame.shown[kQvHistoryWindow], 1);
  EXPECT_EQ(frame.shown[kQvToolPalette], 1);
  EXPECT_EQ(frame.shown[kQvToolOptionsWindow], 1);
}

TEST_F(FrameEventsTest, AClosedWindowStaysClosedAndUntickedThroughActivation) {
  frame.RegisterCommands();
  frame.AddMenu("view_menu", "&View");
  frame.AppendMenuItem("view_menu", "view_log", "Log", "null", kQvMenuCheck);
  frame.SetMenuItemCheck("view_log", 1);
  frame.FrameActivated();
  ASSERT_EQ(frame.shown[kQvLogWindow], 1);
  // The close box (Alt+F4, Escape): hidden, unticked, and the activation
  // that follows leaves it so.
  frame.FloatingWindowEvent(kQvLogWindow, kQvCloseRequest);
  EXPECT_EQ(frame.shown[kQvLogWindow], 0);
  EXPECT_EQ(frame.GetMenuItemCheck("view_log"), 0);
  frame.FrameActivated();
  EXPECT_EQ(frame.shown[kQvLogWindow], 0);
  // One press of its item (the toolkit ticks it, then runs the command)
  // shows it again.
  frame.SetMenuItemCheck("view_log", 1);
  frame.ExecuteCommand("view_log");
  EXPECT_EQ(frame.shown[kQvLogWindow], 1);
  EXPECT_EQ(frame.GetMenuItemCheck("view_log"), 1);
  // The palette and Tool Options refuse a close request.
  frame.shown.clear();
  frame.FloatingWindowEvent(kQvToolPalette, kQvCloseRequest);
  frame.FloatingWindowEvent(kQvToolOptionsWindow, kQvCloseRequest);
  EXPECT_TRUE(frame.shown.empty());
}

TEST_F(FrameEventsTest, MenuHighlightShowsTheCommandsTipOnlyWithTipsOn) {
  frame.RegisterCommands();
  frame.AddMenu("edit_menu", "&Edit");
  QvMenuItem* item = frame.AppendMenuItem("edit_menu", "hotkeys", "Keys", "null", kQvMenuNormal);
  scene.m_showTips = 0;
  frame.MenuHighlighted(item->m_id);
  EXPECT_TRUE(frame.tips.empty());
  EXPECT_EQ(frame.refreshes, 0);
  EXPECT_EQ(frame.viewRedraws, 0);
  scene.m_showTips = 1;
  frame.MenuHighlighted(item->m_id);
  EXPECT_EQ(frame.tips, (std::vector<std::string>{"hotkeys"}));
  EXPECT_GE(frame.viewRedraws, 1);
  // An id no item has still redraws, with no tip.
  frame.MenuHighlighted(item->m_id + 100);
  EXPECT_EQ(frame.tips.size(), 1u);
}

}  // namespace
