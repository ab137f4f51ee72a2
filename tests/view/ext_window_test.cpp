// An extension's window as its owner sees it, on a table window: the echo
// after each setter (suppressible in a plain window, always in a scrolled
// one), the controls' own events (queued or at once) that come on top, the
// answers for missing and wrong-class controls, the close request, lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixtures/QvTableExtWindow.h"
#include "view/QvExtension.h"

namespace {

class WindowOwner : public QvExtension {
 public:
  WindowOwner() {
    m_log = [this](const std::string& text) { log += text; };
  }
  void OnFrameCreated(const std::string& name) override { calls.push_back("created " + name); }
  void OnFrameClosed(const std::string& name) override { calls.push_back("closed " + name); }
  void OnControlEvent(const std::string& name) override { calls.push_back(name); }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
  }
  std::vector<std::string> calls;
  std::string log;
};

using Kind = QvTableExtWindow::Kind;

// One control of every kind an accessor takes, and one it does not.
void FillPanel(QvTableExtWindow& w) {
  w.Add("check", Kind::kCheck);
  w.Add("wxcheck", Kind::kWxCheck).value = 1;
  w.AddRadio("radio_a", "mode", true);
  w.AddRadio("radio_b", "mode", false);
  w.AddRadio("wxradio_a", "side", true, Kind::kWxRadio);
  w.AddRadio("wxradio_b", "side", false, Kind::kWxRadio);
  w.Add("toggle", Kind::kToggle);
  w.AddBar("bar", 25, 0, 100);
  w.Add("wxslider", Kind::kWxSlider).value = 5;
  w.AddFloat("float", 2.5f, 0.0f, 10.0f);
  w.Add("colour", Kind::kColour).colour = {10, 20, 30, 255};
  w.Add("falloff", Kind::kFalloff);
  w.Add("text", Kind::kText).text = "start";
  w.Add("label", Kind::kLabel).text = "Radius";
  w.Add("button", Kind::kButton);
  w.Add("list", Kind::kList);
}

class ExtWindowTest : public ::testing::Test {
 protected:
  QvTableExtWindow& Make(bool scrolled) {
    QvExtWindowSpec spec;
    spec.frameName = "mainframe";
    spec.xrcFile = "mainframe.xrc";
    spec.scrolled = scrolled;
    windows.push_back(std::make_unique<QvTableExtWindow>(&owner, spec, FillPanel));
    owner.Take();
    return *windows.back();
  }
  WindowOwner owner;
  std::vector<std::unique_ptr<QvTableExtWindow>> windows;
};

TEST_F(ExtWindowTest, BuiltHiddenThenTheOwnerHears) {
  QvExtWindowSpec spec;
  spec.frameName = "subdparams";
  bool filledFirst = false;
  QvTableExtWindow window(&owner, spec,
                          [&](QvTableExtWindow&) { filledFirst = owner.calls.empty(); });
  EXPECT_TRUE(filledFirst);
  EXPECT_FALSE(window.IsWindowShown());
  EXPECT_EQ(owner.calls, std::vector<std::string>({"created subdparams"}));
}

// Each setter on a control it takes: whether the owner hears of it at once
// (the echo and a control's own immediate event) and later (a queued event).
struct SetCase {
  const char* what;
  std::function<void(QvExtWindow&)> set;
  int echoes;  // 1 when the setter echoes
  int atOnce;  // the control's own events at once
  int queued;  // the control's own queued events
  const char* name;
};

TEST_F(ExtWindowTest, EchoRulesAndTheControlsOwnEvents) {
  const float p1[2] = {0.2f, 0.9f}, p2[2] = {0.8f, 0.1f};
  const SetCase cases[] = {
      {"check box, same value", [](QvExtWindow& w) { w.SetBool("wxcheck", true); }, 1, 0, 0,
       "wxcheck"},
      {"check box", [](QvExtWindow& w) { w.SetBool("check", true); }, 1, 0, 0, "check"},
      {"own radio button on", [](QvExtWindow& w) { w.SetBool("radio_b", true); }, 1, 0, 1,
       "radio_b"},
      {"own radio button off", [](QvExtWindow& w) { w.SetBool("radio_b", false); }, 1, 0, 0,
       "radio_b"},
      {"toolkit radio button", [](QvExtWindow& w) { w.SetBool("wxradio_b", true); }, 1, 0, 0,
       "wxradio_b"},
      {"toggle button", [](QvExtWindow& w) { w.SetBool("toggle", true); }, 1, 0, 0, "toggle"},
      {"own slider", [](QvExtWindow& w) { w.SetInt("bar", 40); }, 1, 0, 1, "bar"},
      {"toolkit slider", [](QvExtWindow& w) { w.SetInt("wxslider", 7); }, 1, 0, 0, "wxslider"},
      {"float spin control", [](QvExtWindow& w) { w.SetFloat("float", 3.0f); }, 1, 1, 0, "float"},
      {"float out of range", [](QvExtWindow& w) { w.SetFloat("float", 30.0f); }, 1, 0, 0, "float"},
      {"colour",
       [](QvExtWindow& w) {
         w.SetColour("colour", {1, 2, 3, 255});
       },
       1, 0, 0, "colour"},
      {"falloff", [&](QvExtWindow& w) { w.SetFalloff("falloff", p1, p2); }, 0, 0, 0, "falloff"},
      {"text", [](QvExtWindow& w) { w.SetString("text", "head"); }, 0, 1, 0, "text"},
      {"enable", [](QvExtWindow& w) { w.EnableControl("bar", false); }, 0, 0, 0, "bar"},
      {"missing check box", [](QvExtWindow& w) { w.SetBool("nothing", true); }, 0, 0, 0, ""},
      {"int into a check box", [](QvExtWindow& w) { w.SetInt("check", 3); }, 0, 0, 0, ""},
  };
  for (bool scrolled : {false, true}) {
    for (int suppress : {0, 1}) {
      for (const SetCase& c : cases) {
        QvTableExtWindow& w = Make(scrolled);
        w.SetSuppressEcho(suppress);
        c.set(w);
        const int echoes = c.echoes && (scrolled || !suppress) ? 1 : 0;
        const std::string label = std::string(c.what) + (scrolled ? ", scrolled" : ", plain") +
                                  (suppress ? ", suppressed" : "");
        EXPECT_EQ(owner.Take(), std::vector<std::string>(echoes + c.atOnce, c.name)) << label;
        w.DeliverQueuedEvents();
        EXPECT_EQ(owner.Take(), std::vector<std::string>(c.queued, c.name)) << label;
        // What the program set is not the user's change: never logged.
        EXPECT_EQ(owner.log, "") << label;
      }
    }
  }
}

TEST_F(ExtWindowTest, TheUsersChangesAreLoggedTheProgramsAndEchoesAreNot) {
  QvTableExtWindow& w = Make(false);
  w.SetSuppressEcho(1);
  w.SetInt("bar", 60);
  EXPECT_TRUE(owner.calls.empty());
  EXPECT_EQ(owner.log, "");
  // The bar's own event for the value the program set reaches the owner,
  // but it is no change of the user's: no log line.
  w.DeliverQueuedEvents();
  EXPECT_EQ(owner.Take(), std::vector<std::string>({"bar"}));
  EXPECT_EQ(owner.log, "");
  w.UserChanged("bar");
  EXPECT_EQ(owner.Take(), std::vector<std::string>({"bar"}));
  EXPECT_EQ(owner.log, "Extension frame interface event: bar\n");
  owner.log.clear();
  w.SetSuppressEcho(0);
  w.SetBool("check", true);
  EXPECT_EQ(owner.log, "");
  w.UserChanged("button");
  EXPECT_EQ(owner.Take(), std::vector<std::string>({"check", "button"}));
  EXPECT_EQ(owner.log, "Extension frame interface event: button\n");
}

TEST_F(ExtWindowTest, MissingAndWrongClassControlsGiveTheEmptyAnswers) {
  QvTableExtWindow& w = Make(false);
  for (const char* name : {"nothing", "button"}) {
    EXPECT_FALSE(w.GetBool(name)) << name;
    EXPECT_EQ(w.GetInt(name), 0) << name;
    EXPECT_EQ(w.GetFloat(name), 0.0f) << name;
    const QvOptionColour colour = w.GetColour(name);
    EXPECT_EQ(std::vector<int>({colour.r, colour.g, colour.b, colour.a}),
              std::vector<int>({0, 0, 0, 255}))
        << name;
    float p1[2] = {7, 7}, p2[2] = {7, 7};
    EXPECT_FALSE(w.GetFalloff(name, p1, p2)) << name;
    EXPECT_EQ(p1[0] + p1[1] + p2[0] + p2[1], 28.0f) << name;
  }
  // Text and enabling take any control.
  EXPECT_EQ(w.GetString("nothing"), "NONE");
  EXPECT_EQ(w.GetString("label"), "Radius");
  EXPECT_FALSE(w.FindControl("nothing"));
  EXPECT_TRUE(w.FindControl("button"));
  const int repaints = w.repaints;
  w.SetInt("nothing", 3);
  w.SetFloat("nothing", 1.0f);
  w.EnableControl("nothing", false);
  EXPECT_EQ(w.repaints, repaints + 3);  // still repainted
  EXPECT_TRUE(owner.calls.empty());
}

TEST_F(ExtWindowTest, ValuesStayWithinTheControlsAndRadioGroups) {
  QvTableExtWindow& w = Make(false);
  w.SetSuppressEcho(1);
  w.SetInt("bar", 400);
  EXPECT_EQ(w.GetInt("bar"), 100);
  w.SetFloat("float", -1.0f);
  EXPECT_EQ(w.GetFloat("float"), 2.5f);
  w.SetBool("radio_b", true);
  EXPECT_FALSE(w.GetBool("radio_a"));
  EXPECT_TRUE(w.GetBool("radio_b"));
  EXPECT_TRUE(w.GetBool("wxradio_a"));  // another group
  const float p1[2] = {0.25f, 0.75f}, p2[2] = {0.6f, 0.05f};
  w.SetFalloff("falloff", p1, p2);
  float q1[2], q2[2];
  ASSERT_TRUE(w.GetFalloff("falloff", q1, q2));
  EXPECT_EQ(std::vector<float>({q1[0], q1[1], q2[0], q2[1]}),
            std::vector<float>({0.25f, 0.75f, 0.6f, 0.05f}));
}

TEST_F(ExtWindowTest, ShowControlReportsAMissingName) {
  QvTableExtWindow& w = Make(false);
  w.ShowControl("falloff", false);
  EXPECT_FALSE(w.Find("falloff")->shown);
  w.ShowControl("ftext", true);
  EXPECT_EQ(w.messages, std::vector<std::string>({"Couldn't find control:ftext"}));
  EXPECT_STREQ(QvExtWindow::kMissingControlCaption, "Couldn't find control!");
}

TEST_F(ExtWindowTest, CloseRequestTellsTheOwnerAndLeavesTheWindow) {
  QvTableExtWindow& w = Make(false);
  w.ShowWindow(true);
  w.UserClosed();
  EXPECT_EQ(owner.Take(), std::vector<std::string>({"closed mainframe"}));
  EXPECT_TRUE(w.IsWindowShown());
  w.ForgetOwner();
  w.UserClosed();
  w.UserChanged("button");
  EXPECT_TRUE(owner.calls.empty());
}

TEST_F(ExtWindowTest, ACloseRequestPressesTheDismissButtonAfterTellingTheOwner) {
  for (bool scrolled : {false, true}) {
    QvTableExtWindow& w = Make(scrolled);
    w.SetDismissControl("button");
    w.ShowWindow(true);
    const size_t logged = owner.log.size();
    w.UserClosed();
    // Heard and logged as a click on the button is: the owner's handling of
    // the button takes the window away.
    EXPECT_EQ(owner.Take(), std::vector<std::string>({"closed mainframe", "button"}));
    EXPECT_EQ(owner.log.substr(logged), "Extension frame interface event: button\n");
    // A panel without the button still closes: the owner knows its name.
    w.SetDismissControl("cancel_missing");
    w.UserClosed();
    EXPECT_EQ(owner.Take(), std::vector<std::string>({"closed mainframe", "cancel_missing"}));
    w.ForgetOwner();
    w.UserClosed();
    EXPECT_TRUE(owner.calls.empty());
  }
}

TEST_F(ExtWindowTest, ListEntriesByIndex) {
  QvTableExtWindow& w = Make(false);
  for (const char* plane : {"YZ (R)", "XY", "XZ"}) w.AppendItem("list", plane);
  w.SetSelection("list", 2);
  EXPECT_EQ(w.GetItemCount("list"), 3);
  EXPECT_EQ(w.GetSelectionText("list"), "XZ");
  w.RemoveItem("list", 0);
  EXPECT_EQ(w.GetSelection("list"), 1);  // moved up with its entry
  EXPECT_EQ(w.GetItemText("list", 0), "XY");
  EXPECT_EQ(w.GetItemText("list", 5), "");
  w.SetSelection("list", 9);  // outside: no change
  EXPECT_EQ(w.GetSelection("list"), 1);
  w.ClearItems("list");
  EXPECT_EQ(w.GetItemCount("list"), 0);
  EXPECT_EQ(w.GetSelection("list"), -1);
  EXPECT_EQ(w.GetSelectionText("list"), "");
  // Not a list.
  w.AppendItem("check", "x");
  EXPECT_EQ(w.GetItemCount("check"), 0);
  EXPECT_EQ(w.GetSelection("check"), -1);
  EXPECT_TRUE(owner.calls.empty());
}

// A direction without scrolling sizes the frame: the panel's virtual extent
// across it, the frame's size before along it, each + 20; the vertical rule
// last. The frame is fitted to the panel only when nothing sizes it after.
TEST(ScrollbarLayoutTest, AStillDirectionSizesTheFrameAndOnlyAScrollingOneFits) {
  struct Case {
    int ppuX, ppuY, unitsX, unitsY;
    bool resize;
    int width, height;
    bool fit;
    int scrollX, scrollY;
  } const cases[] = {
      // A frame 300 x 400 over a panel of 376 x 518.
      {0, 1, 0, 1, true, 396, 420, false, 0, 1},  // as Generate Maps asks
      {1, 0, 1, 0, true, 320, 538, false, 1, 0},
      {0, 0, 0, 0, true, 320, 538, false, 0, 0},
      {1, 1, 10, 10, false, 0, 0, true, 1, 1},
      {0, 1, 5, 1, false, 0, 0, true, 1, 1},  // units without pixels still scroll
  };
  for (const Case& c : cases) {
    const QvScrollbarFrame f =
        QvLayOutScrollbars(c.ppuX, c.ppuY, c.unitsX, c.unitsY, 376, 518, 300, 400);
    const std::string what = std::to_string(c.ppuX) + "," + std::to_string(c.ppuY) + "," +
                             std::to_string(c.unitsX) + "," + std::to_string(c.unitsY);
    EXPECT_EQ(f.resize, c.resize) << what;
    if (c.resize) {
      EXPECT_EQ(f.width, c.width) << what;
      EXPECT_EQ(f.height, c.height) << what;
    }
    EXPECT_EQ(f.fitToPanel, c.fit) << what;
    EXPECT_EQ(f.scrollX, c.scrollX) << what;
    EXPECT_EQ(f.scrollY, c.scrollY) << what;
  }
}

}  // namespace
