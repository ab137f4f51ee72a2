// The menus as data: ids, anchors, check states and the recent-file items.
#include <gtest/gtest.h>

#include "app/QvFrameFixture.h"

namespace {

// The tests build menus on a frame whose commands are registered first, then read back ids,
// places, labels and check states. Items are looked up by command name or id, but new entries are
// placed by the label of an existing one, so both ways of finding an item are covered. The
// recent-file tests extend the fixture with an Open and an Exit item, between which the frame puts
// entries taken from the scene's file list.
class MenuTest : public FrameTest {
 protected:
  MenuTest() {
    frame.RegisterCommands();
    NewLog();
  }
  std::vector<std::string> Labels(const std::string& menuName) {
    std::vector<std::string> out;
    const QvMenu* menu = frame.FindMenu(menuName);
    // A separator comes back as null and is written as "---", so the positions in the result match
    // those in the menu. The menu itself must exist, as its pointer is used unchecked.
    for (int i = 0; i < menu->GetItemCount(); ++i)
      out.push_back(menu->GetItem(i) ? menu->GetItem(i)->m_label : "---");
    return out;
  }
};

TEST_F(MenuTest, IdsRunOnAcrossMenusAndSkipSeparators) {
  frame.AddMenu("a_menu", "&A");
  frame.AddMenu("b_menu", "&B");
  std::vector<QvMenuItem*> items;
  for (int i = 0; i < 10; ++i) {
    if (i == 5) frame.AppendMenuSeparator("a_menu", "sep");
    items.push_back(
        frame.AppendMenuItem(i % 2 ? "b_menu" : "a_menu", "x" + std::to_string(i), "X", "null", 0));
  }
  // Ten items run from 6099 to 6099 + 9 = 6108 although they alternate between two menus, so the
  // separator used up no id.
  EXPECT_EQ(items[0]->m_id, 6099);
  EXPECT_EQ(items[9]->m_id, 6108);
  EXPECT_EQ(frame.MenuItemList.size(), 10u);
  // The even items x0, x2, x4, x6 and x8 plus the separator: the count of a menu includes
  // separators, while MenuItemList does not.
  EXPECT_EQ(frame.GetMenuItemCount("a_menu"), 6);
  EXPECT_EQ(frame.FindMenuItemById(6108), items[9]);
  EXPECT_EQ(frame.FindMenuItemById(6109), nullptr);
}

TEST_F(MenuTest, ItemLinksItsCommandAndALaterItemTakesTheLink) {
  frame.AddMenu("edit_menu", "&Edit");
  QvMenuItem* first = frame.AppendMenuItem("edit_menu", "undo", "&Undo", "Undo", 0);
  QvMenuItem* second = frame.AppendMenuItem("edit_menu", "undo", "Undo again", "null", 0);
  const QvCommand* undo = frame.FindCommand("undo");
  // Two items share the name undo. Searching by name gives the first, but the command's id and
  // text now belong to the second.
  EXPECT_EQ(frame.FindMenuItem("undo"), first);
  EXPECT_EQ(undo->m_menuId, second->m_id);
  EXPECT_EQ(undo->m_menuText, "Undo again");
  EXPECT_EQ(undo->m_hotkeyText, " ");
  EXPECT_EQ(frame.FindCommandByMenuId(second->m_id), undo);
  // An item whose name is no command is kept without a link.
  const size_t commands = frame.CommandList.size();
  EXPECT_NE(frame.AppendMenuItem("edit_menu", "bake_open", "Bake", "null", 0), nullptr);
  EXPECT_EQ(frame.CommandList.size(), commands);
}

TEST_F(MenuTest, InsertBeforeTakesTheLastItemOfThatLabel) {
  frame.AddMenu("file_menu", "&File");
  frame.AppendMenuItem("file_menu", "load_scene", "&Open", "null", 0);
  frame.AppendMenuItem("file_menu", "quit", "Exit", "null", 0);
  frame.AppendMenuItem("file_menu", "save_scene", "Save", "null", 0);
  frame.AppendMenuItem("file_menu", "quit", "E&xit\tCtrl+Q", "null", 0);
  // The search sets aside the & and the tab with its key text, so "Exit" fits both quit items. The
  // last one wins, which puts About at index 3 and not at 1.
  frame.InsertMenuItemBefore("file_menu", "Exit", "about", "About", "null", 0);
  EXPECT_EQ(Labels("file_menu"),
            std::vector<std::string>({"&Open", "Exit", "Save", "About", "E&xit\tCtrl+Q"}));
  // A label nobody has appends.
  frame.InsertMenuItemBefore("file_menu", "Nope", "help", "Help", "null", 0);
  EXPECT_EQ(Labels("file_menu").back(), "Help");
  frame.InsertMenuSeparatorBefore("file_menu", "Save", "sep");
  EXPECT_EQ(Labels("file_menu")[2], "---");
  // Position -1 makes nothing; a missing menu is logged.
  NewLog();
  EXPECT_EQ(frame.InsertMenuItemAt("file_menu", -1, "help", "Help", "null", 0), nullptr);
  EXPECT_EQ(NewLog(), "");
  EXPECT_EQ(frame.AppendMenuItem("nope_menu", "help", "Help", "null", 0), nullptr);
  EXPECT_EQ(NewLog(), "Could not find the nope_menu menu\n");
  // Counting in a missing menu gives -1 and logs a different message from the one for appending to
  // it.
  EXPECT_EQ(frame.GetMenuItemCount("nope_menu"), -1);
  EXPECT_EQ(NewLog(), "couldn't find menu\nnope_menu\n");
}

TEST_F(MenuTest, MenuIndexIsCreationOrderNotBarPlace) {
  frame.AddMenu("file_menu", "&File");
  frame.InsertMenuAt(0, "tools_menu", "&Tools");
  frame.AddMenu("help_menu", "&Help");
  // tools_menu was made second, so its index is 1 although it stands first in the bar. An index
  // from GetMenuIndex therefore must not be used as a place in the bar.
  EXPECT_EQ(frame.GetMenuIndex("tools_menu"), 1);
  EXPECT_EQ(frame.GetBarMenu(0)->m_name, "tools_menu");
  EXPECT_EQ(frame.GetMenuIndex("help_menu"), 2);
  EXPECT_EQ(frame.GetBarMenu(2)->m_name, "help_menu");
  EXPECT_EQ(frame.GetMenuIndex("nope"), -1);
  // Before a menu found by its name, placed by its title's label.
  frame.InsertMenuBefore("file_menu", "edit_menu", "&Edit");
  EXPECT_EQ(frame.GetBarMenu(1)->m_name, "edit_menu");
  EXPECT_EQ(frame.GetBarMenu(2)->m_name, "file_menu");
  EXPECT_EQ(frame.InsertMenuBefore("nope", "x_menu", "X"), nullptr);
  // The failed insert before an unknown menu adds nothing: the four are file, tools, help and
  // edit.
  EXPECT_EQ(frame.GetMenuCount(), 4);
}

TEST_F(MenuTest, CheckStatesChangeOnlyOnCheckItemsAndOnlyForZeroOrOne) {
  frame.AddMenu("view_menu", "&View");
  QvMenuItem* check = frame.AppendMenuItem("view_menu", "view_ref", "View Ref", "null", 1);
  QvMenuItem* plain = frame.AppendMenuItem("view_menu", "frame_all", "Frame All", "null", 0);
  struct Case {
    const char* command;
    int state;
    int expect;
  } cases[] = {{"view_ref", 1, 1},  {"view_ref", 2, 1},  {"view_ref", 0, 0},
               {"view_ref", -1, 0}, {"frame_all", 1, 0}, {"nope", 1, -1}};
  // The cases build on each other: state 2 must leave the 1 set just before it, and -1 the 0. A
  // plain item reads as 0 whatever is set, and an unknown command reads as -1.
  for (const Case& c : cases) {
    frame.SetMenuItemCheck(c.command, c.state);
    EXPECT_EQ(frame.GetMenuItemCheck(c.command), c.expect) << c.command << " " << c.state;
  }
  EXPECT_FALSE(plain->m_checked);
  EXPECT_FALSE(check->m_checked);
}

TEST_F(MenuTest, RadioItemsCheckOneOfTheirRun) {
  frame.AddMenu("tools_menu", "&Tools");
  QvMenuItem* a = frame.AppendMenuItem("tools_menu", "activetool_A", "A", "A", 2);
  QvMenuItem* b = frame.AppendMenuItem("tools_menu", "activetool_B", "B", "B", 2);
  EXPECT_TRUE(a->m_checked);  // a new group starts with its first item checked
  EXPECT_FALSE(b->m_checked);
  // The two radio items are neighbours and form one group, so checking B takes the mark from A.
  frame.SetMenuItemCheck("activetool_B", 1);
  EXPECT_FALSE(a->m_checked);
  EXPECT_TRUE(b->m_checked);
}

TEST_F(MenuTest, ListCommandsNamesPlainThenCheckItems) {
  frame.AddMenu("m", "M");
  frame.AppendMenuItem("m", "undo", "Undo", "UndoB", 0);
  frame.AppendMenuSeparator("m", "sep");
  frame.AppendMenuItem("m", "view_ref", "View Ref", "null", 1);
  frame.AppendMenuItem("m", "activetool_Draw", "Draw", "Draw", 2);
  // Radio items are listed among the check commands, and the separator appears in neither list. A
  // button label of "null" is printed like any other.
  frame.ListCommands();
  EXPECT_EQ(NewLog(),
            "\nCommands:\n\"undo\", \nCommands Button Labels:\n\"UndoB\", "
            "\nCheck Commands:\n\"view_ref\", \"activetool_Draw\", "
            "\nCheck Commands Button Labels:\n\"null\", \"Draw\", \n");
}

// ---- recent files ------------------------------------------------------------------

class FileHistoryMenuTest : public MenuTest {
 protected:
  FileHistoryMenuTest() {
    frame.AddMenu("file_menu", "&File");
    frame.AppendMenuItem("file_menu", "load_scene", "Open", "null", 0);
    frame.AppendMenuItem("file_menu", "quit", "Exit", "null", 0);
  }
  // Files are added oldest first, so the highest number is the newest. The menu shows them the
  // other way round.
  void SetRecent(int count) {
    scene.m_recentFiles.clear();
    for (int i = 0; i < count; ++i) scene.m_recentFiles.push_back("/s/" + std::to_string(i));
  }
};

TEST_F(FileHistoryMenuTest, TwelveFilesStandAboveExitAndAThirteenthJoinsThem) {
  SetRecent(12);
  frame.BuildFileHistoryMenu();
  std::vector<std::string> expect = {"Open"};
  for (int n = 0; n < 12; ++n) expect.push_back("/s/" + std::to_string(11 - n));
  expect.push_back("---");
  expect.push_back("Exit");
  EXPECT_EQ(Labels("file_menu"), expect);
  EXPECT_EQ(frame.FindMenuItem("filehistory_0")->m_label, "/s/11");
  EXPECT_EQ(frame.FindMenuItem("filehistory_0")->m_buttonLabel, "filehistory_0");

  scene.m_recentFiles.push_back("/s/12");
  // The new file shows at the top, while the added item, filehistory_12, stands at the bottom of
  // the run and carries the oldest file.
  frame.UpdateFileHistoryMenu();
  expect = {"Open"};
  for (int n = 0; n < 13; ++n) expect.push_back("/s/" + std::to_string(12 - n));
  expect.push_back("---");
  expect.push_back("Exit");
  EXPECT_EQ(Labels("file_menu"), expect);
  EXPECT_EQ(frame.FindMenuItem("filehistory_12")->m_label, "/s/0");
}

TEST_F(FileHistoryMenuTest, TwentyFilesShowTheFifteenNewest) {
  SetRecent(20);
  frame.BuildFileHistoryMenu();
  // With 20 files the items run from /s/19 down to /s/5, and the five oldest get none.
  for (int n = 0; n < 15; ++n) {
    const QvMenuItem* item = frame.FindMenuItem("filehistory_" + std::to_string(n));
    ASSERT_NE(item, nullptr) << n;
    EXPECT_EQ(item->m_label, "/s/" + std::to_string(19 - n));
  }
  EXPECT_EQ(frame.FindMenuItem("filehistory_15"), nullptr);
  // 15 files, the separator, Open and Exit make 18 entries.
  EXPECT_EQ(frame.GetMenuItemCount("file_menu"), 18);
}

TEST_F(FileHistoryMenuTest, ANewFileInAMenuWithoutItsSeparatorStillGetsItsItem) {
  // "Exit" alone: the place above the separator and "Exit" would be -1.
  QvMenu* menu = frame.FindMenu("file_menu");
  menu->m_entries.erase(menu->m_entries.begin());  // "Open"
  SetRecent(1);
  // InsertMenuItemAt makes nothing at place -1, so the item has to land at the top instead. No
  // separator is added on this path.
  frame.UpdateFileHistoryMenu();
  ASSERT_NE(frame.FindMenuItem("filehistory_0"), nullptr);
  EXPECT_EQ(Labels("file_menu"), std::vector<std::string>({"/s/0", "Exit"}));
}

TEST_F(FileHistoryMenuTest, ChoosingAnItemLoadsItsFile) {
  SetRecent(3);
  frame.BuildFileHistoryMenu();
  // The newest of the three files, /s/2, is filehistory_0, so filehistory_1 stands for /s/1.
  frame.OnMenuRange(frame.FindMenuItem("filehistory_1")->m_id, false);
  EXPECT_EQ(frame.loaded, std::vector<std::string>({"/s/1"}));
}

}  // namespace
