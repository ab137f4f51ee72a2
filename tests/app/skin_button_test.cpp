// A skin button's rules without a window: where its anchors put it, how a
// Ctrl drag snaps it, what a click, a Ctrl click and the placement menu do.
#include <gtest/gtest.h>

#include "app/QvFrameFixture.h"
#include "view/QvSkinButton.h"

namespace {

struct AnchorCase {
  int anchor, offset, size, current, expected;
};

TEST(SkinButtonPlacement, AnchorAndOffsetGiveThePlace) {
  const AnchorCase cases[] = {
      {0, -40, 800, 7, 360},    // centre
      {1, 100, 800, 7, 700},    // right
      {-1, 35, 800, 7, 35},     // left
      {0, 10, 801, 7, 410},     // the half truncated
      {2, 10, 800, 7, 7},       // no anchor: stays
      {1, 100, 1200, 0, 1100},  // the right edge follows the size
  };
  for (const AnchorCase& c : cases) {
    EXPECT_EQ(QvAnchoredCoordinate(c.anchor, c.offset, c.size, c.current), c.expected)
        << c.anchor << " " << c.offset << " " << c.size;
    if (c.anchor >= -1 && c.anchor <= 1) {
      EXPECT_EQ(QvAnchorOffset(c.anchor, c.expected, c.size), c.offset);
    }
  }
}

struct DragCase {
  int grid, pointer, press, current, expected;
};

TEST(SkinButtonPlacement, ACtrlDragSnapsToTheGridTowardZero) {
  const DragCase cases[] = {
      {5, 10, 3, 20, 25},   // 7 to the right from x = 20
      {5, 0, 3, 20, 15},    // 3 to the left
      {5, -10, 3, 2, -10},  // past the left edge: -11 snaps toward 0
      {5, -3, 3, 4, 0},     // -2 snaps to 0, not to -5
      {1, 10, 3, 20, 27},   // no grid
      {0, 10, 3, 20, 27},   // a step of 0 from a file does not divide
      {-4, 10, 3, 20, 27},
  };
  for (const DragCase& c : cases) {
    EXPECT_EQ(QvDragCoordinate(c.grid, c.pointer, c.press, c.current), c.expected)
        << c.grid << " " << c.pointer << " " << c.current;
  }
}

TEST(SkinButtonPlacement, PlacesNearTheIntLimitsAreHeldNotOverflowed) {
  // A layout file may say anything; 16 777 216 pixels is past any screen.
  const int big = 2147483647, small = -2147483647 - 1, held = 1 << 24;
  EXPECT_EQ(QvAnchoredCoordinate(0, big, big, 0), held);
  EXPECT_EQ(QvAnchoredCoordinate(1, small, big, 0), held);
  EXPECT_EQ(QvAnchoredCoordinate(1, big, small, 0), -held);
  EXPECT_EQ(QvAnchoredCoordinate(-1, small, 800, 0), -held);
  EXPECT_EQ(QvAnchorOffset(0, small, big), -held);
  EXPECT_EQ(QvAnchorOffset(1, small, big), held);
  EXPECT_EQ(QvDragCoordinate(5, big, small, big), held - held % 5);
  EXPECT_EQ(QvDragCoordinate(big, small, big, small), 0);
  // Ordinary places are exact as before.
  EXPECT_EQ(QvAnchoredCoordinate(0, -40, 800, 7), 360);
}

QvSkinButton& Shown(QvSkinButton& b, int x, int y, int pw, int ph) {
  b.MoveButton(x, y);
  b.m_parentWidth = pw;
  b.m_parentHeight = ph;
  return b;
}

TEST(SkinButtonDrag, MovesOnTheGridAndKeepsTheAnchoredOffset) {
  QvSkinButton b("save_scene", 0, 0);
  Shown(b, 20, 40, 1000, 600);
  b.m_anchorX = 1;
  b.m_anchorY = 0;
  b.LeftDown(true, 3, 4);
  b.Motion(true, true, 10, 4);
  EXPECT_EQ(b.m_buttonX, 25);
  EXPECT_EQ(b.m_buttonY, 40);
  EXPECT_EQ(b.m_offsetX, 975);   // right: 1000 - 25
  EXPECT_EQ(b.m_offsetY, -260);  // centre: 40 - 300
  b.LeftUp(true);
  EXPECT_FALSE(b.IsClicked());
}

TEST(SkinButtonDrag, NeedsCtrlAndAPress) {
  QvSkinButton b("save_scene", 0, 0);
  Shown(b, 20, 40, 1000, 600);
  b.Motion(true, true, 30, 30);  // not pressed
  b.LeftDown(false, 3, 4);
  b.Motion(false, true, 30, 30);  // no Ctrl
  EXPECT_EQ(b.m_buttonX, 20);
  EXPECT_EQ(b.m_current, kQvImagePressed);
  // A check button moves only while a mouse button is down.
  QvSkinButton c("show_grid", 1, 0);
  Shown(c, 20, 40, 1000, 600);
  c.LeftDown(true, 3, 4);
  c.Motion(true, false, 30, 30);
  EXPECT_EQ(c.m_buttonX, 20);
  c.Motion(true, true, 30, 30);
  EXPECT_EQ(c.m_buttonX, 45);
}

TEST(SkinButtonPlacementMenu, StickRightThenAWiderFrameKeepsTheDistance) {
  QvTestFrame frame;
  QvSkinButton* b = frame.AddButton("save_scene");
  Shown(*b, 900, 50, 1000, 700);
  b->Place(kQvStickRight);
  EXPECT_EQ(b->m_anchorX, 1);
  EXPECT_EQ(b->m_offsetX, 100);
  EXPECT_EQ(b->m_buttonX, 900);  // the menu does not move it
  frame.PlaceSkinButtons(1200, 700);
  EXPECT_EQ(b->m_buttonX, 1100);
}

TEST(SkinButtonPlacementMenu, EachEntrySetsItsAnchorAndOffset) {
  struct Case {
    QvSkinPlacement entry;
    int anchorX, anchorY, offsetX, offsetY;
  };
  // A button at (300, 100) in a panel of 1000 x 600, anchors unset (0, 0),
  // offsets 7 and 8.
  const Case cases[] = {
      {kQvStickLeft, -1, 0, 300, 8},     {kQvStickHorizontal, 0, 0, -200, 8},
      {kQvStickRight, 1, 0, 700, 8},     {kQvStickTop, 0, -1, 7, 100},
      {kQvStickVertical, 0, 0, 7, -200}, {kQvStickBottom, 0, 1, 7, 500},
  };
  for (const Case& c : cases) {
    QvSkinButton b("x", 0, 0);
    Shown(b, 300, 100, 1000, 600);
    b.m_offsetX = 7;
    b.m_offsetY = 8;
    b.Place(c.entry);
    EXPECT_EQ(b.m_anchorX, c.anchorX) << c.entry;
    EXPECT_EQ(b.m_anchorY, c.anchorY) << c.entry;
    EXPECT_EQ(b.m_offsetX, c.offsetX) << c.entry;
    EXPECT_EQ(b.m_offsetY, c.offsetY) << c.entry;
  }
  QvSkinButton b("x", 0, 0);
  b.m_shown = 1;
  b.ShowButton(true);
  b.Place(kQvPlacementHide);
  EXPECT_EQ(b.m_shown, 0);
  EXPECT_EQ(b.m_windowShown, 0);
}

// ---- clicks -------------------------------------------------------------------------

int g_runs = 0;
void cmd_counted(QvFrameCore*) { ++g_runs; }

class SkinButtonClick : public FrameTest {
 protected:
  SkinButtonClick() {
    g_runs = 0;
    frame.AddCommand("counted", "Counted", cmd_counted);
  }
};

TEST_F(SkinButtonClick, APlainClickSetsTheFlagAndRunsTheCommandOnce) {
  QvSkinButton* b = frame.AddButton("counted");
  b->LeftDown(false, 4, 4);
  EXPECT_EQ(b->m_current, kQvImagePressed);
  b->LeftUp(false);
  EXPECT_TRUE(b->IsClicked());
  EXPECT_EQ(b->m_queuedClicks, 1);
  EXPECT_EQ(b->m_current, kQvImageNormal);
  frame.OnButton();
  EXPECT_EQ(g_runs, 1);
  EXPECT_FALSE(b->IsClicked());
  frame.OnButton();  // a later event for another button runs nothing here
  EXPECT_EQ(g_runs, 1);
}

TEST_F(SkinButtonClick, ACtrlClickQueuesAnEventButRunsNothing) {
  QvSkinButton* b = frame.AddButton("counted");
  b->LeftDown(true, 4, 4);
  b->LeftUp(true);
  EXPECT_FALSE(b->IsClicked());
  EXPECT_EQ(b->m_queuedClicks, 1);
  frame.OnButton();
  EXPECT_EQ(g_runs, 0);
}

TEST_F(SkinButtonClick, ACheckButtonFlipsOnAClickAndNotOnACtrlClick) {
  QvSkinButton* b = frame.AddCheckButton("counted", 0);
  b->LeftDown(true, 4, 4);
  EXPECT_EQ(b->m_current, kQvImageNormal);  // unchanged until the pointer moves
  b->LeftUp(true);
  EXPECT_FALSE(b->IsChecked());
  EXPECT_FALSE(b->IsClicked());

  b->LeftDown(false, 4, 4);
  EXPECT_EQ(b->m_current, kQvImagePressed);
  b->LeftUp(false);
  EXPECT_TRUE(b->IsChecked());
  EXPECT_EQ(b->m_current, kQvImageCheckedNormal);
  frame.OnButton();
  EXPECT_EQ(g_runs, 1);
  EXPECT_EQ(b->m_queuedClicks, 2);
}

TEST_F(SkinButtonClick, SetCheckedShowsTheStatesImageAndQueuesNothing) {
  QvSkinButton* b = frame.AddCheckButton("counted", 0);
  b->SetChecked(true);
  EXPECT_TRUE(b->IsChecked());
  EXPECT_EQ(b->m_current, kQvImageCheckedNormal);
  EXPECT_EQ(b->m_queuedClicks, 0);
  frame.OnButton();
  EXPECT_EQ(g_runs, 0);
  b->SetChecked(false);
  EXPECT_EQ(b->m_current, kQvImageNormal);
}

TEST(SkinButtonImages, FollowThePointerAndKeepPressedWhenLeavingHeld) {
  QvSkinButton b("show_grid", 1, 1);
  EXPECT_EQ(b.m_current, kQvImageCheckedNormal);
  b.Enter();
  EXPECT_EQ(b.m_current, kQvImageCheckedOver);
  EXPECT_EQ(b.m_lastTip, "show_grid");
  b.LeftDown(false, 1, 1);
  b.Leave();
  EXPECT_EQ(b.m_current, kQvImageCheckedPressed);
  EXPECT_EQ(b.m_lastTip, "none");
  b.LeftUp(false);
  EXPECT_EQ(b.m_current, kQvImageNormal);  // unchecked now
  b.Leave();
  EXPECT_EQ(b.m_current, kQvImageNormal);
  EXPECT_FALSE(b.RightUp(false));
  EXPECT_TRUE(b.RightUp(true));
}

}  // namespace
