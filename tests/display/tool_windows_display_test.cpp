// The "Tool Options" window on a real display: control changes reach the
// main frame by name, after the control's own handling; panels swap.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "display/QvDisplayInput.h"
#include "tools/gui/QvToolOptionsFrame.h"
#include "widgets/QvEvents.h"

namespace {

// Builds a bare parent frame with the options window as its child, and records in m_names the name
// carried by each option event the parent handles. Tests make panels under the parent, hand them
// over with SetPanel and fire control events through Click. Those events run at once, but what
// they queue for the parent arrives only when QvLetEventsThrough runs, so names are compared after
// that call.
class ToolOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_parent = new wxFrame(nullptr, wxID_ANY, "parent");
    m_options = new QvToolOptionsFrame(m_parent, 6999, "Tool Options", wxPoint(10, 300),
                                       wxSize(50, 50), wxCAPTION | wxFRAME_TOOL_WINDOW);
    m_parent->Bind(QV_OPTION_EVT, [this](QvOptionEvent& event) {
      m_names.push_back(event.GetName().utf8_string());
    });
    m_parent->Show();
    m_options->Show();
  }
  void TearDown() override {
    // The options window and the panels are descendants of the parent, so this one delete takes
    // them all; deleting them separately would free them twice.
    delete m_parent;
    QvLetEventsThrough();
  }
  // A panel as a tool's panel file makes it, with named controls.
  wxPanel* MakePanel(const char* buttonName) {
    wxPanel* panel = new wxPanel(m_parent, wxID_ANY, wxDefaultPosition, wxSize(120, 80));
    new wxButton(panel, wxID_ANY, "Go", wxPoint(4, 4), wxDefaultSize, 0, wxDefaultValidator,
                 buttonName);
    new wxCheckBox(panel, wxID_ANY, "Soft", wxPoint(4, 40), wxDefaultSize, 0, wxDefaultValidator,
                   "softselect");
    // Starts hidden, so a panel found shown later was shown by SetPanel.
    panel->Hide();
    return panel;
  }
  void Click(wxWindow* control, wxEventType type) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    // ProcessEvent returns only after the handlers have run, so anything still missing afterwards
    // was deferred.
    control->GetEventHandler()->ProcessEvent(event);
  }
  wxFrame* m_parent = nullptr;
  QvToolOptionsFrame* m_options = nullptr;
  std::vector<std::string> m_names;
};

TEST_F(ToolOptionsTest, ControlChangesReachTheFrameByNameAfterwards) {
  wxPanel* panel = MakePanel("evaluate");
  m_options->SetPanel(panel);
  Click(wxWindow::FindWindowByName("evaluate", panel), wxEVT_BUTTON);
  Click(wxWindow::FindWindowByName("softselect", panel), wxEVT_CHECKBOX);
  EXPECT_TRUE(m_names.empty());  // queued, not handled on the spot
  QvLetEventsThrough();
  EXPECT_EQ(m_names, std::vector<std::string>({"evaluate", "softselect"}));
}

TEST_F(ToolOptionsTest, ANewPanelSendsTheOldOneBackHidden) {
  wxPanel* first = MakePanel("a");
  wxPanel* second = MakePanel("b");
  m_options->SetPanel(first);
  EXPECT_EQ(first->GetParent(), m_options);
  EXPECT_TRUE(first->IsShown());
  m_options->SetPanel(second);
  EXPECT_EQ(m_options->GetPanel(), second);
  EXPECT_EQ(first->GetParent(), m_parent);
  EXPECT_FALSE(first->IsShown());
  EXPECT_EQ(second->GetParent(), m_options);
  // Back to the first: the same panel, not a new one.
  m_options->SetPanel(first);
  EXPECT_EQ(first->GetParent(), m_options);
  EXPECT_FALSE(second->IsShown());
}

TEST_F(ToolOptionsTest, TheUserCannotCloseIt) {
  // Unforced, so a close handler may veto it, and Close then returns false.
  EXPECT_FALSE(m_options->Close(false));
  // wxWidgets destroys closed frames with a delay; running the events first would bring out a
  // pending destruction.
  QvLetEventsThrough();
  EXPECT_TRUE(m_options->IsShown());
}

}  // namespace
