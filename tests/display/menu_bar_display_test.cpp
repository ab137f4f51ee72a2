// The toolkit's menu bar as the picture of the frame core's menus: places,
// separators, check states and the accelerators of key bindings.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <memory>

#include "app/QvFrameCore.h"
#include "app/gui/QvMenuBarView.h"

namespace {

// Mirrors the menus of the frame core in a real toolkit menu bar and checks the result.
// PictureFrame passes three notifications of its base class, for an added menu, an added entry and
// a changed item, on to a QvMenuBarView that works on the bar. The tests change only the model,
// through calls such as AppendMenuItem, and then read the toolkit's side. The model's m_id is also
// the toolkit's item id, which is how a test gets from a command name to the item shown.
class PictureFrame : public QvFrameCore {
 public:
  // The base class is complete by the time the view receives this frame, since bases are built
  // before members.
  explicit PictureFrame(wxMenuBar* bar) : m_view(*this, bar) {}
  void MenuInserted(int position, QvMenu* menu) override { m_view.MenuInserted(position, menu); }
  void MenuEntryInserted(QvMenu* menu, int position, QvMenuItem* item) override {
    m_view.EntryInserted(menu, position, item);
  }
  void MenuItemUpdated(QvMenuItem* item) override { m_view.ItemUpdated(item); }

 private:
  QvMenuBarView m_view;
};

class MenuBarTest : public testing::Test {
 protected:
  // The window takes ownership of the bar, while the frame's view only works on it.
  void SetUp() override {
    m_window = new wxFrame(nullptr, wxID_ANY, "menus");
    m_bar = new wxMenuBar();
    m_window->SetMenuBar(m_bar);
    m_frame = std::make_unique<PictureFrame>(m_bar);
    m_frame->RegisterCommands();
  }
  // The frame goes first, because its view refers to the bar that is deleted with the window.
  void TearDown() override {
    m_frame.reset();
    delete m_window;
  }
  // The labels of a menu of the bar, "---" for separators.
  std::vector<std::string> Shown(size_t menu) const {
    std::vector<std::string> labels;
    for (const wxMenuItem* item : m_bar->GetMenu(menu)->GetMenuItems())
      labels.push_back(item->IsSeparator() ? "---" : item->GetItemLabel().utf8_string());
    return labels;
  }

  wxFrame* m_window = nullptr;
  wxMenuBar* m_bar = nullptr;
  std::unique_ptr<PictureFrame> m_frame;
};

TEST_F(MenuBarTest, MenusAndItemsStandWhereTheModelPutsThem) {
  m_frame->AddMenu("file_menu", "&File");
  m_frame->AddMenu("help_menu", "&Help");
  // The new menu takes place 1 and pushes Help to place 2.
  m_frame->InsertMenuBefore("help_menu", "view_menu", "&View");
  ASSERT_EQ(m_bar->GetMenuCount(), 3u);
  EXPECT_EQ(m_bar->GetMenuLabel(1), "&View");
  m_frame->AppendMenuItem("file_menu", "load_scene", "Open Scene...", "null", 0);
  m_frame->AppendMenuItem("file_menu", "quit", "Exit", "null", 0);
  // The anchor here is the label "Exit", not the command "quit", whereas InsertMenuBefore above
  // goes by the menu's name.
  m_frame->InsertMenuItemBefore("file_menu", "Exit", "save_scene", "Save Scene", "null", 0);
  m_frame->AddExitSeparator();
  EXPECT_EQ(Shown(0), std::vector<std::string>({"Open Scene...", "Save Scene", "---", "Exit"}));
  EXPECT_EQ(m_bar->FindItem(m_frame->FindMenuItem("save_scene")->m_id)->GetItemLabelText(),
            "Save Scene");
}

TEST_F(MenuBarTest, CheckAndRadioItemsFollowTheirState) {
  m_frame->AddMenu("view_menu", "&View");
  m_frame->AppendMenuItem("view_menu", "show_grid", "Grid", "null", kQvMenuCheck);
  m_frame->AppendMenuItem("view_menu", "a", "A", "null", kQvMenuRadio);
  m_frame->AppendMenuItem("view_menu", "b", "B", "null", kQvMenuRadio);
  // Reads the check mark from the toolkit's item, not from the model.
  auto shown = [this](const char* command) {
    return m_bar->FindItem(m_frame->FindMenuItem(command)->m_id)->IsChecked();
  };
  EXPECT_FALSE(shown("show_grid"));
  m_frame->SetMenuItemCheck("show_grid", 1);
  EXPECT_TRUE(shown("show_grid"));
  // No call has checked "a": the first item of a radio group starts out checked.
  EXPECT_TRUE(shown("a"));
  m_frame->SetMenuItemCheck("b", 1);
  EXPECT_TRUE(shown("b"));
  EXPECT_FALSE(shown("a"));
  // Checking "b" must clear "a" in the model as well as on the screen.
  EXPECT_EQ(m_frame->GetMenuItemCheck("a"), 0);
}

TEST_F(MenuBarTest, ABindingBecomesTheItemsAccelerator) {
  m_frame->AddMenu("file_menu", "&File");
  m_frame->AppendMenuItem("file_menu", "save_scene", "Save Scene", "null", 0);
  QvCommand* command = m_frame->FindCommand("save_scene");
  // Page Down of the keypad: its key text is no accelerator of the toolkit.
  command->SetHotkey(381, 0, 1, 1);
  // The hotkey is set before this call because the text after the tab can't supply the
  // accelerator; the expected 381 with ctrl and shift matches the values given to SetHotkey.
  m_frame->SetMenuItemText(m_frame->FindMenuItemById(command->m_menuId),
                           "Save Scene\tCtrl+Shift+NEXT (numpad)");
  wxMenuItem* item = m_bar->FindItem(command->m_menuId);
  EXPECT_EQ(item->GetItemLabelText(), "Save Scene");
  std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
  ASSERT_NE(accel, nullptr);
  EXPECT_EQ(accel->GetKeyCode(), 381);
  EXPECT_EQ(accel->GetFlags(), wxACCEL_CTRL | wxACCEL_SHIFT);
}

TEST_F(MenuBarTest, ARecentFileKeepsItsAmpersand) {
  m_frame->AddMenu("file_menu", "&File");
  m_frame->AppendMenuItem("file_menu", "filehistory_0", "/scenes/salt&pepper.qvs", "null", 0);
  // An unescaped ampersand would be taken as a mnemonic mark and dropped from this text, leaving
  // "saltpepper".
  EXPECT_EQ(m_bar->FindItem(m_frame->FindMenuItem("filehistory_0")->m_id)->GetItemLabelText(),
            "/scenes/salt&pepper.qvs");
}

TEST_F(MenuBarTest, AnEmptyOrNonUtf8LabelStillShowsSomething) {
  // The toolkit's assertion on an empty label would stop the program with a
  // modal message: counted here instead.
  static int asserts = 0;
  // A static outlives the test body, so a repeated run in the same process has to start again from
  // zero. It is static because a lambda used as a plain function pointer can't capture.
  asserts = 0;
  const wxAssertHandler_t previous = wxSetAssertHandler(
      [](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++asserts; });
  m_frame->AddMenu("file_menu", "&File");
  // A damaged recent-files list: an empty line and one that is not UTF-8.
  const struct {
    const char* command;
    const char* label;
    const char* shown;
  } cases[] = {
      {"filehistory_0", "", "filehistory_0"},
      {"filehistory_1", "/s/caf\xe9.qvs", "/s/caf\xc3\xa9.qvs"},
      {"filehistory_2", "\t", "filehistory_2"},
  };
  // An empty label, or one with nothing before its tab, falls back to the command name. The lone
  // byte E9 is read as Latin-1 and comes out as the UTF-8 pair C3 A9.
  for (const auto& c : cases) {
    m_frame->AppendMenuItem("file_menu", c.command, c.label, "null", 0);
    const wxMenuItem* item = m_bar->FindItem(m_frame->FindMenuItem(c.command)->m_id);
    ASSERT_NE(item, nullptr) << c.command;
    EXPECT_EQ(item->GetItemLabelText().utf8_string(), c.shown) << c.command;
  }
  // The same fallback has to hold when an existing item loses its label.
  m_frame->SetMenuItemText(m_frame->FindMenuItem("filehistory_1"), "");
  EXPECT_EQ(m_bar->FindItem(m_frame->FindMenuItem("filehistory_1")->m_id)->GetItemLabelText(),
            "filehistory_1");
  // The handler is global to the process, so the previous one is put back for the tests that
  // follow.
  wxSetAssertHandler(previous);
  EXPECT_EQ(asserts, 0);
}

}  // namespace
