// The seven tools: created by class name with their hotkeys in order, and
// the hotkeys that only work the tool's own options.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fixtures/QvToolFixture.h"
#include "tools/QvClassRegistry.h"
#include "tools/QvToolCatalog.h"

namespace {

// Binds a hotkey to its own key (65 + its index) and presses it.
int Press(QvTool& tool, const char* hotkey, bool up = false) {
  QvHotkey* h = tool.FindHotkey(hotkey);
  EXPECT_TRUE(h) << hotkey;
  if (!h->m_assigned) {
    int index = 0;
    while (tool.m_hotkeys[static_cast<size_t>(index)] != h) ++index;
    h->SetKey(400 + index, 0, 0, 0);
  }
  return up ? tool.HandleKeyUp(h->m_keyCode, 0, 0, 0) : tool.HandleKeyDown(h->m_keyCode, 0, 0, 0);
}

QvTool* Make(QvToolFixture& fx, const char* name) {
  QvRegisterTools();
  QvTool* tool = QvToolClasses::Create(name);
  EXPECT_TRUE(tool) << name;
  return fx.Adopt(tool, name);
}

TEST(ToolClasses, EveryToolIsMadeByNameWithItsHotkeysInOrder) {
  QvToolFixture fx;
  const char* const order[] = {"SimpleEdit", "SimpleCreate", "Draw",   "Bridge",
                               "Tubes",      "Brush",        "Extrude"};
  ASSERT_EQ(QvToolDescs().size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    const QvToolDesc& desc = QvToolDescs()[i];
    EXPECT_STREQ(desc.name, order[i]);
    QvTool* tool = Make(fx, desc.name);
    ASSERT_EQ(tool->m_hotkeys.size(), desc.hotkeys.size()) << desc.name;
    for (size_t k = 0; k < desc.hotkeys.size(); ++k) {
      EXPECT_EQ(tool->m_hotkeys[k]->m_name, desc.hotkeys[k].name);
      EXPECT_EQ(tool->m_hotkeys[k]->m_description, desc.hotkeys[k].description);
      EXPECT_EQ(tool->m_hotkeys[k]->m_assigned, 0);
    }
  }
  EXPECT_EQ(QvToolClasses::Create("simpleedit"), nullptr);
}

TEST(ToolClasses, BrushModeKeysCycleThroughTheRadios) {
  QvToolFixture fx;
  const char* radios[] = {"brush_move",          "brush_relax",         "brush_inflate",
                          "brush_screenproject", "brush_normalproject", "brush_standard",
                          "brush_select"};
  for (const char* r : radios) fx.options.AddRadio(r, "mode", r == radios[0]);
  QvTool* brush = Make(fx, "Brush");
  // move, relax, inflate, standard, screen project, normal project, select.
  const char* cycle[] = {"brush_relax",         "brush_inflate",       "brush_standard",
                         "brush_screenproject", "brush_normalproject", "brush_select",
                         "brush_move"};
  for (const char* expected : cycle) {
    EXPECT_EQ(Press(*brush, "nextmode"), 1);
    EXPECT_TRUE(brush->GetBool(expected)) << expected;
  }
  Press(*brush, "previousmode");
  EXPECT_TRUE(brush->GetBool("brush_select"));

  fx.options.AddSlider("brush_size", 245, 10, 250);
  Press(*brush, "increasesize");
  EXPECT_EQ(brush->GetInt("brush_size"), 250);
}

TEST(ToolClasses, TubesDivisionsStayWithinTheirLimits) {
  QvToolFixture fx;
  fx.options.AddSpin("tubes_divisions", 50, 3, 50);
  QvTool* tubes = Make(fx, "Tubes");
  Press(*tubes, "divinc");
  EXPECT_EQ(tubes->GetInt("tubes_divisions"), 50);
  Press(*tubes, "divdec");
  EXPECT_EQ(tubes->GetInt("tubes_divisions"), 49);
}

TEST(ToolClasses, QuickBrushSelectReturnsToTheMarqueeOnKeyUp) {
  QvToolFixture fx;
  for (const char* r : {"selmode_rect", "selmode_circle", "selmode_lasso", "selmode_brush"})
    fx.options.AddRadio(r, "marquee", false);
  QvTool* edit = Make(fx, "SimpleEdit");
  Press(*edit, "selcircle");
  EXPECT_TRUE(edit->GetBool("selmode_circle"));
  Press(*edit, "togglebrushsel");
  EXPECT_TRUE(edit->GetBool("selmode_brush"));
  EXPECT_EQ(Press(*edit, "togglebrushsel", true), 1);
  EXPECT_TRUE(edit->GetBool("selmode_circle"));
}

TEST(ToolClasses, DrawCountStepsActOnKeyUpOnly) {
  QvToolFixture fx;
  fx.options.AddSpin("numpoints", 5, 2, 100);
  fx.options.AddSpin("sweepsteps", 3, 3, 100);
  QvTool* draw = Make(fx, "Draw");
  EXPECT_EQ(Press(*draw, "increasepoints"), 0);
  EXPECT_EQ(draw->GetInt("numpoints"), 5);
  EXPECT_EQ(Press(*draw, "increasepoints", true), 1);
  EXPECT_EQ(draw->GetInt("numpoints"), 6);
  Press(*draw, "decreasesweepsteps", true);
  EXPECT_EQ(draw->GetInt("sweepsteps"), 3);
}

TEST(ToolClasses, SimpleCreateMakeFacesKeyTurnsTheOptionOver) {
  QvToolFixture fx;
  fx.options.AddCheck("makefaces", false);
  QvTool* create = Make(fx, "SimpleCreate");
  Press(*create, "makefaces");
  EXPECT_TRUE(create->GetBool("makefaces"));
  // An auto-repeat of the held key does nothing more.
  Press(*create, "makefaces");
  EXPECT_TRUE(create->GetBool("makefaces"));
  EXPECT_NE(fx.LogText().find("makefaces shortcut\n"), std::string::npos);
}

}  // namespace
