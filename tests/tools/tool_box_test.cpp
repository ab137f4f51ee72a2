// The palette model: choices by name and by index, what a choice of the
// active tool or of no tool does, the names and the hotkey lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "tools/QvToolBox.h"

namespace {

class CountingBox : public QvToolBox {
 public:
  int chosen = 0;
  int done = 0;

 protected:
  void ToolChosen(int) override { ++chosen; }
  void ToolSelectionDone() override { ++done; }
};

TEST(ToolBox, ChoicesByNameAndIndex) {
  QvToolFixture fx;
  QvTool* a = fx.Adopt(new QvTool, "A");
  QvTool* b = fx.Adopt(new QvTool, "B");
  QvTool* c = fx.Adopt(new QvTool, "C");
  CountingBox box;
  std::vector<QvTool*> events;
  box.m_postToolEvent = [&events](QvTool* t) { events.push_back(t); };
  box.AddTool("A", a);
  box.AddTool("B", b);
  box.AddTool("C", c);
  EXPECT_EQ(box.GetActiveToolName(), "NONE");
  EXPECT_EQ(box.FindTool("B"), b);
  EXPECT_EQ(box.FindTool("b"), nullptr);
  EXPECT_EQ(box.GetToolNames(), (std::vector<std::string>{"A", "B", "C"}));

  box.SelectToolByIndex(-1 + 1);  // Tab before any choice: the first tool
  box.SelectTool("C");
  box.SelectTool("C");                              // the active tool again: no event
  box.SelectTool("nosuch");                         // nothing chosen, the focus still returns
  box.SelectToolByIndex(box.GetActiveIndex() + 1);  // wraps to the first
  EXPECT_EQ(events, (std::vector<QvTool*>{a, c, a}));
  EXPECT_EQ(box.chosen, 3);
  EXPECT_EQ(box.done, 5);
  EXPECT_EQ(box.GetActiveToolName(), "A");
}

TEST(ToolBox, HotkeyTextNamesTheFirstToolWithTheKey) {
  QvToolFixture fx;
  QvTool* a = fx.Adopt(new QvTool, "A");
  QvTool* b = fx.Adopt(new QvTool, "B");
  a->AddHotkey("one", "One");
  b->AddHotkey("two", "Two");
  b->SetHotkey("two", "Two", 84, 0, 0, 1);
  QvToolBox box;
  box.AddTool("A", a);
  box.AddTool("B", b);
  std::string text = "untouched";
  EXPECT_EQ(box.FindHotkeyText(84, 0, 0, 0, text), 0);
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(box.FindHotkeyText(84, 0, 0, 1, text), 1);
  EXPECT_EQ(text, "B:two");

  // Saving every tool's hotkeys writes each tool's file.
  fx.ToolDir("A");
  fx.ToolDir("B");
  box.SaveAllHotkeys();
  EXPECT_EQ(ReadFileText(fx.dir.Path("B/hotkeys")), "two 1 84 0 0 1\nTwo\n");
  EXPECT_EQ(ReadFileText(fx.dir.Path("A/hotkeys")), "one 0 0 0 0 0\nOne\n");
}

}  // namespace
