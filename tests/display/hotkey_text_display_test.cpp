// The key capture box: what a key-down in it captures and shows.
#include <gtest/gtest.h>
#include <wx/accel.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <memory>
#include <vector>

#include "view/QvHotkeyUtil.h"
#include "widgets/QvHotkeyText.h"

namespace {

// Feeds key-down events to a key capture box and checks what it shows and stores, then checks the
// accelerator texts that the program makes from key codes. The fixture builds a real frame with
// the box inside it, and Press hands the box synthetic events directly. The AcceleratorText tests
// need no fixture: they pass each text to the toolkit's own parser, or to a menu item, and compare
// the key code and modifiers that come back.
class HotkeyTextTest : public testing::Test {
 protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "hotkeys");
    m_box = new QvHotkeyText(m_frame, wxID_ANY, "ignored");
  }
  // The box is a child of the frame, so deleting the frame deletes it too.
  void TearDown() override { delete m_frame; }

  // ProcessEvent runs the handlers before it returns, so a test can check the box right after a
  // press, with no focus or event loop.
  void Press(int code, bool ctrl, bool alt, bool shift) {
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = code;
    event.SetControlDown(ctrl);
    event.SetAltDown(alt);
    event.SetShiftDown(shift);
    event.SetEventObject(m_box);
    m_box->GetEventHandler()->ProcessEvent(event);
  }

  wxFrame* m_frame = nullptr;
  QvHotkeyText* m_box = nullptr;
};

TEST_F(HotkeyTextTest, StartsEmptyWhateverValueItWasGiven) {
  EXPECT_EQ(m_box->GetValue(), "");
  EXPECT_EQ(m_box->keyCode, 0);
  EXPECT_TRUE(m_box->text.empty());
}

TEST_F(HotkeyTextTest, KeepsTheLastCombinationPressed) {
  // Control pressed alone gives its own code, 308, and a text that ends at the plus sign.
  Press(WXK_CONTROL, true, false, false);
  EXPECT_EQ(m_box->GetValue(), "Ctrl+");
  EXPECT_EQ(m_box->keyCode, 308);

  Press('D', true, false, true);
  EXPECT_EQ(m_box->GetValue(), "Ctrl+Shift+D");
  EXPECT_EQ(m_box->text, "Ctrl+Shift+D");
  EXPECT_EQ(m_box->keyCode, 68);
  EXPECT_EQ(m_box->ctrl, 1);
  EXPECT_EQ(m_box->shift, 1);
  EXPECT_EQ(m_box->alt, 0);

  Press(',', false, true, false);
  EXPECT_EQ(m_box->GetValue(), "Alt+,");
}

TEST_F(HotkeyTextTest, SetKeyShowsTheCombinationButKeepsTheCapturedText) {
  Press('Q', false, false, false);
  // SetKey takes alt before ctrl, unlike Press: 83, 0, 1, 0 is Ctrl+S.
  m_box->SetKey(83, 0, 1, 0);
  EXPECT_EQ(m_box->GetValue(), "Ctrl+S");
  EXPECT_EQ(m_box->keyCode, 83);
  EXPECT_EQ(m_box->ctrl, 1);
  EXPECT_EQ(m_box->text, "Q");

  m_box->Reset();
  EXPECT_EQ(m_box->GetValue(), "");
  EXPECT_TRUE(m_box->text.empty());
  EXPECT_EQ(m_box->keyCode + m_box->alt + m_box->ctrl + m_box->shift, 0);
}

// The accelerator of a stored binding is read back by the toolkit as that
// very binding, also where the program's key name is none the toolkit knows
// ("PRIOR", the "(numpad)" names) or is empty (Space: a bare "Ctrl+").
TEST(AcceleratorText, EveryNamedKeyWithAnyModifiersReadsBack) {
  // Space goes in by hand because the loop below skips codes with an empty name.
  std::vector<int> codes = {32};
  for (int code = 8; code <= 392; ++code)
    if (!QvKeyName(code, true).empty()) codes.push_back(code);
  // Without this floor, an almost empty list would let the loop pass while checking next to
  // nothing.
  ASSERT_GT(codes.size(), 100u);
  int checked = 0;
  for (int code : codes) {
    for (int flags = 0; flags < 8; ++flags) {
      // Each bit is one modifier: flags 5 gives alt 1, ctrl 0, shift 1.
      const int alt = flags & 1, ctrl = (flags >> 1) & 1, shift = (flags >> 2) & 1;
      const std::string text = QvAcceleratorText(code, alt, ctrl, shift);
      wxAcceleratorEntry entry;
      ASSERT_TRUE(entry.FromString(wxString::FromUTF8(text)))
          << code << " " << flags << ": \"" << text << "\"";
      // A letter is the same key in either case; the toolkit's code is the
      // upper-case one.
      const int key = code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
      EXPECT_EQ(entry.GetKeyCode(), key) << "\"" << text << "\"";
      const int expected =
          (alt ? wxACCEL_ALT : 0) | (ctrl ? wxACCEL_CTRL : 0) | (shift ? wxACCEL_SHIFT : 0);
      EXPECT_EQ(entry.GetFlags(), expected) << "\"" << text << "\"";
      ++checked;
    }
  }
  EXPECT_EQ(checked, static_cast<int>(codes.size()) * 8);
  // Key code 0 yields no text at all, even with ctrl set.
  EXPECT_EQ(QvAcceleratorText(0, 0, 1, 0), "");
}

TEST(AcceleratorText, AMenuItemLabelledWithItCarriesTheBinding) {
  wxMenu menu;
  wxMenuItem* item = menu.Append(6099, "Save Scene");
  for (const int code : {83, 380, 326, 44, 32}) {
    item->SetItemLabel("Save Scene\t" + wxString::FromUTF8(QvAcceleratorText(code, 0, 1, 0)));
    // GetAccel hands over a new object, which the caller must delete.
    std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
    ASSERT_NE(accel, nullptr) << code;
    EXPECT_EQ(accel->GetKeyCode(), code);
    EXPECT_EQ(accel->GetFlags(), wxACCEL_CTRL);
    EXPECT_EQ(item->GetItemLabelText(), "Save Scene");
  }
}

}  // namespace
