// Mouse routing of the 3D view: what reaches the tool and the extensions, in
// which order and at which point, and when the camera moves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvRecordingTool.h"
#include "view/QvViewInput.h"

namespace {

class RecordingWindow : public QvViewInputWindow {
 public:
  explicit RecordingWindow(QvCallLog& log) : m_log(log) {}
  void CaptureMouse() override { ++captures; }
  void ReleaseMouse() override { ++releases; }
  void ForwardToParent() override { m_log.Add("parent", "event"); }
  // Only whether the handle is set goes into the log, so a test needs no real cursor.
  void SetViewCursor(QvCursorHandle cursor) override {
    m_log.Add("window", cursor ? "cursor tool" : "cursor default");
  }
  // Adds the time up instead of sleeping, which keeps the tests fast and lets the wheel test check
  // the length asked for.
  void Pause(int ms) override { paused += ms; }
  int ClientWidth() override { return 800; }
  int ClientHeight() override { return 600; }
  int captures = 0, releases = 0, paused = 0;

 private:
  QvCallLog& m_log;
};

// Modifiers and wheel rotation keep their defaults; a test sets them on the returned event. Drags
// pass true for the button.
QvMouseInput At(int x, int y, bool button = false) {
  QvMouseInput e;
  e.x = x;
  e.y = y;
  e.anyButton = button;
  return e;
}

// Counts the frames the view draws.
class DrawCountingScene : public QvTestScene {
 public:
  // Replaces the drawing altogether, so the count goes up without anything being painted.
  void OnRender() override { ++renders; }
  int renders = 0;
};

struct InputFixture : ::testing::Test {
  InputFixture()
      : tool(log), ext1(log, "ext1"), ext2(log, "ext2"), window(log), input(scene, window) {
    // The expected logs name ext1 before ext2 because of this order.
    extensions = {&ext1, &ext2};
    scene.m_tool = &tool;
    scene.m_extensions = &extensions;
    scene.m_viewportWidth = 800;
    scene.m_viewportHeight = 600;
    scene.ResetView();
  }
  // Members are built in the order declared here, so the scene and the log must stay above
  // whatever takes a reference to them, and the window above the input.
  DrawCountingScene scene;
  QvCallLog log;
  QvRecordingTool tool;
  QvRecordingExtension ext1, ext2;
  std::vector<QvExtension*> extensions;
  RecordingWindow window;
  QvViewInput input;
};

}  // namespace

// The single parent event belongs to the motion, which passes the event on after the tool and
// extensions have had it. The left press and release add none here.
TEST_F(InputFixture, ToolFirstThenEveryExtensionInOrder) {
  input.LeftDown(At(10, 20));
  input.Motion(At(12, 22, true));
  input.LeftUp(At(12, 22));
  const std::vector<std::string> want = {"tool LDown 10 20", "ext1 LDown 10 20", "ext2 LDown 10 20",
                                         "tool Move 12 22",  "ext1 Move 12 22",  "ext2 Move 12 22",
                                         "parent event",     "tool LUp 12 22",   "ext1 LUp 12 22",
                                         "ext2 LUp 12 22"};
  EXPECT_EQ(log.calls, want);
  EXPECT_EQ(window.captures, 1);
  EXPECT_EQ(window.releases, 1);
  EXPECT_EQ(scene.m_buttonDown, 0);
}

TEST_F(InputFixture, EveryButtonReachesItsOperation) {
  struct Case {
    bool (QvViewInput::*handler)(const QvMouseInput&);
    const char* tool;
    const char* ext;
  } cases[] = {
      {&QvViewInput::LeftDClick, "tool DClick 5 6", "ext1 DClick 5 6"},
      {&QvViewInput::RightDown, "tool RDown 5 6", "ext1 RDown 5 6"},
      {&QvViewInput::RightUp, "tool RUp 5 6", "ext1 RUp 5 6"},
      {&QvViewInput::MiddleDown, "tool MDown 5 6", "ext1 MDown 5 6"},
      {&QvViewInput::MiddleUp, "tool MUp 5 6", "ext1 MUp 5 6"},
  };
  // RightDown reports the stored pointer and not the event's point, as
  // RightPressReportsTheLastMotion shows. With both at 5 6, one expected text serves whichever
  // source a handler uses.
  scene.m_mouseX = 5;
  scene.m_mouseY = 6;
  for (const Case& c : cases) {
    log.Clear();
    (input.*c.handler)(At(5, 6));
    // Stops the test before the indexing below could run past a short log; the tool and both
    // extensions make three.
    ASSERT_GE(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0], c.tool);
    EXPECT_EQ(log.calls[1], c.ext);
  }
}

TEST_F(InputFixture, ToolInputOffStillFeedsExtensionsAndCamera) {
  scene.m_toolInputOff = 1;
  input.Enter();
  input.LeftDown([] {
    QvMouseInput e = At(100, 100);
    e.alt = true;
    return e;
  }());
  QvMouseInput drag = At(150, 100, true);
  drag.alt = true;
  const double rotY = scene.m_rotY;
  input.Motion(drag);
  input.LeftUp(At(150, 100));
  input.Leave();
  // The camera turned although the tool was shut out, so navigation doesn't depend on the tool's
  // input.
  EXPECT_NE(scene.m_rotY, rotY);
  // rfind with position 0 matches only at the start of the text, so a "window cursor tool" entry
  // would not count as a call to the tool.
  for (const std::string& c : log.calls) EXPECT_NE(c.rfind("tool", 0), 0u) << c;
  // The entering default cursor is the only cursor change.
  int cursorCalls = 0;
  for (const std::string& c : log.calls) cursorCalls += c.rfind("window cursor", 0) == 0;
  EXPECT_EQ(cursorCalls, 1);
  int extCalls = 0;
  for (const std::string& c : log.calls) extCalls += c.rfind("ext1", 0) == 0;
  // Press, motion and release make three; entering and leaving send the extensions nothing.
  EXPECT_EQ(extCalls, 3);
}

TEST_F(InputFixture, ExtensionInputOffSilencesOnlyExtensions) {
  scene.m_extensionInputOff = 1;
  input.LeftDown(At(1, 2));
  EXPECT_EQ(log.calls, std::vector<std::string>{"tool LDown 1 2"});
}

TEST_F(InputFixture, AltDragRotatesAndStillReachesTheTool) {
  QvMouseInput press = At(100, 100);
  press.alt = true;
  input.LeftDown(press);
  EXPECT_EQ(scene.m_navigationMode, QvCamera::NAV_ROTATE);
  const double rotX = scene.m_rotX, rotY = scene.m_rotY;
  // Drops the press from the log, so that the count below covers motions alone.
  log.Clear();
  for (int i = 1; i <= 3; ++i) {
    QvMouseInput m = At(100 + 10 * i, 100 + 5 * i, true);
    m.alt = true;
    input.Motion(m);
    EXPECT_EQ(scene.m_navigating, 1);
  }
  // Three motions of 10 pixels across and 5 down add up to 30 and 15 pixels; at 0.01 a pixel that
  // is 0.3 and 0.15. Horizontal movement turns m_rotY, vertical movement m_rotX.
  EXPECT_NEAR(scene.m_rotY, rotY + 0.3, 1e-9);
  EXPECT_NEAR(scene.m_rotX, rotX + 0.15, 1e-9);
  int moves = 0;
  for (const std::string& c : log.calls) moves += c.rfind("tool Move", 0) == 0;
  EXPECT_EQ(moves, 3);
  // Without Alt the same drag leaves the camera alone.
  input.Motion(At(200, 200, true));
  EXPECT_EQ(scene.m_navigating, 0);
  EXPECT_NEAR(scene.m_rotY, rotY + 0.3, 1e-9);
}

TEST_F(InputFixture, MouseTypeThreeMovesTwiceWithAlt) {
  scene.m_mouseType = 3;
  QvMouseInput press = At(100, 100);
  press.alt = true;
  input.MiddleDown(press);
  EXPECT_EQ(scene.m_navigationMode, QvCamera::NAV_ROTATE);
  const double rotY = scene.m_rotY;
  QvMouseInput m = At(110, 100, true);
  m.alt = true;
  input.Motion(m);
  // Ten pixels are worth 0.1, and two rules each apply it, which makes 0.2.
  EXPECT_NEAR(scene.m_rotY, rotY + 0.2, 1e-9);  // rule A and rule B
  m = At(120, 100, true);
  m.alt = true;
  m.shift = true;
  input.Motion(m);
  // Still measured from the first angle: the 0.2 from before plus a single 0.1, since Shift rules
  // out the other step.
  EXPECT_NEAR(scene.m_rotY, rotY + 0.3, 1e-9);  // rule B only
}

// A right press reports where the last motion was, 30 40, even though the press itself came at 300
// 400. A left press reports its own point, as the first test shows.
TEST_F(InputFixture, RightPressReportsTheLastMotion) {
  input.Motion(At(30, 40));
  log.Clear();
  input.RightDown(At(300, 400));
  EXPECT_EQ(log.calls.front(), "tool RDown 30 40");
}

TEST_F(InputFixture, LazyMouseTrailsThePointer) {
  scene.m_lazyMouse = 1;
  input.LeftDown(At(100, 100));
  log.Clear();
  input.Motion(At(150, 100, true));
  // The root of 70² + 70² is 98.99, just under the radius of 100, so the stroke stays at the press
  // and neither tool nor extensions hear of the motion.
  input.Motion(At(170, 170, true));  // 98.99 pixels from the press
  EXPECT_TRUE(log.calls.size() == 2u && log.calls[0] == "parent event") << log.calls.size();
  log.Clear();
  input.Motion(At(250, 100, true));
  // 100 pixels back towards the press.
  EXPECT_EQ(log.calls[0], "tool Move 150 100");
  EXPECT_EQ(log.calls[1], "ext1 Move 150 100");
  input.Motion(At(300, 180, true));
  // The distance runs from the stroke's point before this motion, 150 100, to the pointer at 300
  // 180: 150 across and 80 down, or 170 pixels.
  EXPECT_NEAR(scene.m_lazyDistance, std::sqrt(150.0f * 150 + 80 * 80), 1e-3);
  log.Clear();
  input.LeftUp(At(300, 180));
  // The release is reported at the stroke's point, not under the pointer, so that a stroke ends
  // where it was drawn.
  EXPECT_EQ(log.calls[0],
            "tool LUp " + std::to_string(scene.m_strokeX) + " " + std::to_string(scene.m_strokeY));
  EXPECT_EQ(scene.m_strokeActive, 0);
}

TEST_F(InputFixture, StrokeStepRoundsAwayFromZero) {
  // The offset is floored and, when positive, one is added: an offset that is
  // already whole grows by a pixel on that side.
  struct Case {
    int sx, sy, px, py, wantX, wantY;
  } cases[] = {
      {0, 0, 150, 0, 50, 0},    {0, 0, -150, 0, -49, 0},      {0, 0, 0, 250, 0, 150},
      {0, 0, 100, 100, 29, 29}, {0, 0, -100, -100, -29, -29},
  };
  // StrokeStep is called directly here, without a press, so the test sets the radius and both
  // points by hand.
  scene.m_lazyRadius = 100;
  for (const Case& c : cases) {
    scene.m_strokeX = c.sx;
    scene.m_strokeY = c.sy;
    scene.m_lazyPointerX = c.px;
    scene.m_lazyPointerY = c.py;
    EXPECT_EQ(input.StrokeStep(), 1);
    // The offset runs from the pointer back to the stroke. With the pointer at 150 it is -100,
    // which gives 50; at -150 it is 100, raised to 101, which gives -49. On the diagonal 70.71
    // becomes -71 or 71, hence 29 and -29.
    EXPECT_EQ(scene.m_strokeX, c.wantX) << c.px << "," << c.py;
    EXPECT_EQ(scene.m_strokeY, c.wantY) << c.px << "," << c.py;
  }
  scene.m_strokeX = scene.m_strokeY = 0;
  scene.m_lazyPointerX = 60;
  scene.m_lazyPointerY = 80;  // exactly the radius away: no move
  // 60 and 80 make a distance of exactly 100; the stroke moves only when the pointer is farther
  // than the radius.
  EXPECT_EQ(input.StrokeStep(), 0);
}

TEST_F(InputFixture, SpaceMiddlePressGoesOnlyToTheParent) {
  QvMouseInput press = At(40, 50);
  press.space = true;
  input.MiddleDown(press);
  EXPECT_EQ(log.calls, std::vector<std::string>{"parent event"});
  log.Clear();
  // This release comes without Space and reaches the tool, though the tool saw no press for it.
  input.MiddleUp(At(40, 50));
  EXPECT_EQ(log.calls.front(), "tool MUp 40 50");
}

TEST_F(InputFixture, CtrlPressInACornerDragsTheMargins) {
  QvMouseInput press = At(3, 3);
  press.ctrl = true;
  input.LeftDown(press);
  EXPECT_EQ(scene.m_corner, 1);
  EXPECT_EQ(scene.m_cornerDrag, 1);
  // The press that starts a margin drag is not withheld: the parent gets it first, then the tool
  // and extensions as usual.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"parent event", "tool LDown 3 3", "ext1 LDown 3 3",
                                                 "ext2 LDown 3 3"}));
  log.Clear();
  // Taken after the press, so frames drawn by the press itself don't count against the drag.
  const int redraws = scene.renders;
  // These motions carry no Ctrl; once begun, the drag goes on without it until the button is
  // released.
  input.Motion(At(20, 30, true));
  input.Motion(At(40, 50, true));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"parent event", "parent event"}));
  EXPECT_EQ(scene.renders, redraws);
  input.LeftUp(At(40, 50));
  log.Clear();
  input.Motion(At(41, 51));
  EXPECT_EQ(log.calls.front(), "tool Move 41 51");
}

TEST_F(InputFixture, CornerZonesAndHover) {
  // Zones are numbered clockwise from the top left, and 0 means no corner. A point 10 pixels in
  // from the side is already outside.
  EXPECT_EQ(QvViewInput::CornerZone(3, 3, 800, 600), 1);
  EXPECT_EQ(QvViewInput::CornerZone(795, 3, 800, 600), 2);
  EXPECT_EQ(QvViewInput::CornerZone(795, 595, 800, 600), 3);
  EXPECT_EQ(QvViewInput::CornerZone(3, 595, 800, 600), 4);
  EXPECT_EQ(QvViewInput::CornerZone(10, 3, 800, 600), 0);
  QvMouseInput hover = At(795, 595);
  hover.ctrl = true;
  input.Motion(hover);
  EXPECT_EQ(scene.m_cornerHover, 1);
  EXPECT_EQ(scene.m_corner, 3);
  // Hovering over a corner with Ctrl counts as navigating even with no button held.
  EXPECT_EQ(scene.m_navigating, 1);
  input.Leave();
  EXPECT_EQ(scene.m_cornerHover, 0);
}

TEST_F(InputFixture, WheelZoomsAndNeverReachesExtensions) {
  const double distance = scene.m_distance;
  QvMouseInput wheel = At(70, 80);
  wheel.wheelRotation = 120;
  input.Wheel(wheel);
  // A positive rotation of 120 increases the distance by 0.06.
  EXPECT_NEAR(scene.m_distance, distance + 0.06, 1e-9);
  // The tool gets the wheel as a plain move at the wheel event's point.
  EXPECT_EQ(log.calls, std::vector<std::string>{"tool Move 70 80"});
  EXPECT_EQ(window.paused, 10);
}

TEST_F(InputFixture, PressesResetThePressureAndTheDragFlag) {
  scene.m_pressure = 0.3f;
  scene.m_vertexDragged = 1;
  input.LeftDown(At(1, 1));
  EXPECT_EQ(scene.m_pressure, 1.0f);
  EXPECT_EQ(scene.m_vertexDragged, 0);
  scene.m_pressure = 0.4f;
  // The release resets the pressure too, so a light value left by one stroke doesn't carry over
  // into the next.
  input.LeftUp(At(1, 1));
  EXPECT_EQ(scene.m_pressure, 1.0f);
}

TEST_F(InputFixture, EnterAndLeaveNotifyAndSetTheToolCursor) {
  tool.m_cursor = QvCursorHandle{&scene};  // never dereferenced
  input.Enter();
  input.Leave();
  // Entering sets the default cursor and then the tool's; leaving sets the tool's once more.
  EXPECT_EQ(log.calls, (std::vector<std::string>{"window cursor default", "window cursor tool",
                                                 "window cursor tool"}));
  EXPECT_EQ(scene.recorder.codes.back(), NOTIFY_MOUSE_LEFT);
  // Counted from the end, so notifications recorded before Enter don't matter.
  EXPECT_EQ(scene.recorder.codes[scene.recorder.codes.size() - 2], NOTIFY_MOUSE_ENTERED);
}

TEST_F(InputFixture, CommandUpdatesToolThenExtensions) {
  input.CommandExecuted();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"tool Update", "ext1 Update", "ext2 Update"}));
  scene.m_toolInputOff = 1;
  log.Clear();
  input.CommandExecuted();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"ext1 Update", "ext2 Update"}));
}

TEST_F(InputFixture, ToolCursorLogsEachStepUnlessQuiet) {
  // The fixture's tool has no cursor set, so this takes the fallback to the default one.
  input.UpdateToolCursor(0);
  EXPECT_EQ(scene.LogText(),
            "Tool is valid, getting cursor...\n"
            "Couldn't get cursor, switching to default cursor...\n"
            "Done switching to default cursor...\n"
            "Setting cursor...\n"
            "Done setting cursor...\n");
  const std::string before = scene.LogText();
  input.UpdateToolCursor(1);
  EXPECT_EQ(scene.LogText(), before);
  // Quiet silences only the text: both calls still set the cursor.
  EXPECT_EQ(log.calls,
            (std::vector<std::string>{"window cursor default", "window cursor default"}));
  scene.m_tool = nullptr;
  input.UpdateToolCursor(0);
  EXPECT_EQ(scene.LogText(), before);
}
