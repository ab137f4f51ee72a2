// The key capture box: what a key-down in it captures and shows.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include "widgets/QvHotkeyText.h"

namespace {

class HotkeyTextTest : public testing::Test {
 protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "hotkeys");
    m_box = new QvHotkeyText(m_frame, wxID_ANY, "ignored");
  }
  void TearDown() override { delete m_frame; }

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

}  // namespace
