// The extension base: its own hotkey records, the Cleanup that empties the
// table, and the GL start and drawing the window side installs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/QvExtension.h"

namespace {

TEST(ExtensionBase, CleanupEmptiesTheHotkeyTable) {
  QvExtension ext;
  ext.AddHotkey("makefaces", "Make Faces");
  ext.AddHotkey("grow", "Grow");
  ASSERT_NE(ext.FindHotkey("grow"), nullptr);
  ext.FindHotkey("grow")->SetKey('G', 0, 0, 0);
  EXPECT_EQ(ext.m_hotkeys.size(), 2u);
  EXPECT_EQ(ext.FindHotkey("grow")->m_description, "Grow");
  ext.Cleanup();
  EXPECT_TRUE(ext.m_hotkeys.empty());
  EXPECT_EQ(ext.FindHotkey("grow"), nullptr);
  ext.DispatchKeyDown('G', 0, 0, 0);  // nothing left to match
  EXPECT_FALSE(ext.WasHotkeyPressed("grow"));
}

TEST(ExtensionBase, StartGLAndRenderRunWhatTheWindowSideInstalled) {
  QvExtension ext;
  ext.StartGL();  // nothing installed: nothing runs
  ext.Render(1);
  std::vector<std::string> calls;
  ext.m_startGL = [&calls] { calls.push_back("start"); };
  ext.m_render = [&calls](int pass) { calls.push_back("pass " + std::to_string(pass)); };
  ext.StartGL();
  ext.Render(3);
  ext.Render(5);
  EXPECT_EQ(calls, std::vector<std::string>({"start", "pass 3", "pass 5"}));
}

}  // namespace
