// The floating windows' one state: what each way of showing and hiding
// them does to it and to their menu tick, and where one shown again goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/QvFloatingWindows.h"

static void PrintTo(const QvScreenRect& r, std::ostream* os) {
  *os << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

namespace {

// The log, Groups and History: a menu tick, closable.
QvFloatingWindowState Ticked(bool open) {
  QvFloatingWindowState s;
  s.hasMenuTick = true;
  s.open = open;
  return s;
}
// The palette and Tool Options: no tick, they stay with the main window.
QvFloatingWindowState Fixed() {
  QvFloatingWindowState s;
  s.closable = false;
  s.open = true;
  return s;
}

constexpr auto kShow = QvFloatingAction::kShow;
constexpr auto kHide = QvFloatingAction::kHide;
constexpr auto kNone = QvFloatingAction::kNone;

TEST(FloatingWindows, EachEventMovesTheStateAndTheTickTogether) {
  struct Step {
    QvFloatingEvent event;
    decltype(kShow) window;
    int tick;
    bool open;
  };
  struct Case {
    const char* what;
    QvFloatingWindowState start;
    std::vector<Step> steps;
  } cases[] = {
      {"the close box closes the log and unticks it; activation keeps it hidden",
       Ticked(true),
       {{kQvCloseRequest, kHide, 0, false}, {kQvMainShown, kHide, -1, false}}},
      {"after a close request one menu press opens it again",
       Ticked(true),
       {{kQvCloseRequest, kHide, 0, false}, {kQvOpenFromMenu, kShow, 1, true}}},
      {"the menu closes and opens; activation in between keeps each",
       Ticked(true),
       {{kQvCloseFromMenu, kHide, 0, false},
        {kQvMainShown, kHide, -1, false},
        {kQvOpenFromMenu, kShow, 1, true},
        {kQvMainShown, kShow, -1, true}}},
      {"a close request on a closed window keeps it closed and unticked",
       Ticked(false),
       {{kQvCloseRequest, kHide, 0, false}}},
      {"the menu on an open window brings it up again",
       Ticked(true),
       {{kQvOpenFromMenu, kShow, 1, true}}},
      {"iconizing hides an open window, the main window shown again shows it; tick kept",
       Ticked(true),
       {{kQvMainIconized, kHide, -1, true}, {kQvMainShown, kShow, -1, true}}},
      {"a closed window stays hidden through iconizing and restoring",
       Ticked(false),
       {{kQvMainIconized, kHide, -1, false}, {kQvMainShown, kHide, -1, false}}},
      {"closed while iconized, it does not come back with the main window",
       Ticked(true),
       {{kQvMainIconized, kHide, -1, true},
        {kQvCloseFromMenu, kHide, 0, false},
        {kQvMainShown, kHide, -1, false}}},
      {"the palette refuses a close request and follows the main window",
       Fixed(),
       {{kQvCloseRequest, kNone, -1, true},
        {kQvMainIconized, kHide, -1, true},
        {kQvCloseRequest, kNone, -1, true},
        {kQvMainShown, kShow, -1, true}}},
      {"a window without a tick that may close: no tick is ever set",
       [] {
         QvFloatingWindowState s;
         s.open = true;
         return s;
       }(),
       {{kQvCloseRequest, kHide, -1, false}, {kQvOpenFromMenu, kShow, -1, true}}},
  };
  for (const Case& c : cases) {
    QvFloatingWindowState s = c.start;
    int n = 0;
    for (const Step& step : c.steps) {
      const QvFloatingAction action = QvApplyFloatingEvent(s, step.event);
      const std::string where = std::string(c.what) + ", step " + std::to_string(++n);
      EXPECT_EQ(action.window, step.window) << where;
      EXPECT_EQ(action.tick, step.tick) << where;
      EXPECT_EQ(s.open, step.open) << where;
    }
  }
}

TEST(FloatingWindows, AWindowShownAgainComesBackWhereItLastStood) {
  // 1024 x 768 under openbox: the menu bar below the title bar, the status
  // bar at the foot, the palette and Tool Options at the left.
  const QvScreenRect area{0, 0, 1024, 768}, menuBar{1, 20, 1022, 25};
  const QvScreenRect statusBar{1, 741, 1022, 22}, palette{52, 180, 40, 287},
      options{94, 180, 178, 479};
  const std::vector<QvScreenRect> clear{statusBar, palette, options};
  // Shown again, the log's own size leaves out the frame the manager has
  // yet to put around it.
  const QvScreenRect logNow{0, 548, 362, 200};
  struct Case {
    const char* what;
    QvScreenRect place;  // where it stood; empty: never shown
    bool byUser;
    QvScreenRect now, expected;
  } cases[] = {
      {"the log where the program placed it, with its frame",
       {272, 516, 364, 225},
       false,
       logNow,
       {272, 516, 364, 225}},
      {"the log dragged by the user to the foot keeps the place, within the area",
       {600, 540, 364, 225},
       true,
       logNow,
       {600, 540, 364, 225}},
      {"dragged partly off the screen: back within the area",
       {800, 700, 364, 225},
       true,
       logNow,
       {660, 543, 364, 225}},
      {"dragged over the menu bar: below it",
       {500, 5, 364, 225},
       true,
       logNow,
       {500, 45, 364, 225}},
      {"the program's place now covered by the status bar: clear of it",
       {272, 530, 364, 225},
       false,
       logNow,
       {272, 516, 364, 225}},
      {"never shown: placed from where it is now, clear of the status bar",
       {},
       false,
       {300, 600, 170, 290},
       {300, 451, 170, 290}},
  };
  for (const Case& c : cases) {
    QvFloatingWindowState s = Ticked(false);
    QvRememberFloatingPlace(s, c.place, c.byUser);
    EXPECT_EQ(QvPlaceShownAgain(s, c.now, area, kQvKeepSize, menuBar, clear), c.expected) << c.what;
  }
}

TEST(FloatingWindows, AnEmptyPlaceIsNotRemembered) {
  QvFloatingWindowState s = Ticked(true);
  QvRememberFloatingPlace(s, {10, 20, 300, 200}, true);
  QvRememberFloatingPlace(s, {0, 0, 0, 0}, false);  // a window never mapped
  EXPECT_TRUE(s.hasPlace);
  EXPECT_TRUE(s.userPlaced);
  EXPECT_EQ(s.place, (QvScreenRect{10, 20, 300, 200}));
}

}  // namespace
