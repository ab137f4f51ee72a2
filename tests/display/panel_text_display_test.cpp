// The option panels of the program's own windows where the desktop draws
// text larger than the panel files were laid out for (GDK_DPI_SCALE=2, as a
// user with a large text setting has it) and where it draws it as laid out
// for: CTest runs this program both ways, each in an X server of its own.
// In a main frame built as the program builds it, every tool's panel in
// "Tool Options" and the panel of every extension window is read control by
// control: each control as large as its text (its label in the paint font,
// a bar's value, the toolkit's own controls as large as the toolkit wants
// them), no two controls over each other, and all of them inside the panel
// and the panel inside its window.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/QvMainFrameRun.h"
#include "extensions/gui/QvExtFrame.h"
#include "tools/QvToolBox.h"
#include "tools/gui/QvToolOptionsFrame.h"
#include "view/QvTool.h"
#include "widgets/QvButton.h"
#include "widgets/QvCheckBox.h"
#include "widgets/QvColorButton.h"
#include "widgets/QvSlider.h"
#include "widgets/QvStaticText.h"
#include "widgets/QvTextFit.h"
#include "widgets/wxFloatSpinCtrl.h"

namespace {

void Settle(int milliseconds = 200) {
  QvWaitFor([] { return false; }, milliseconds);
}

// How much larger the desktop draws text, as this run was started.
double AskedTextScale() {
  const char* scale = std::getenv("GDK_DPI_SCALE");
  return scale ? std::atof(scale) : 1.0;
}

// The window, unless it or a window between it and the panel is hidden (a
// control the panel's owner keeps hidden, a page not shown).
bool ShownWithin(wxWindow* window, wxWindow* panel) {
  for (wxWindow* w = window; w && w != panel; w = w->GetParent())
    if (!w->IsShown()) return false;
  return true;
}

// The window's rectangle in the panel's coordinates.
wxRect InPanel(wxWindow* window, wxWindow* panel) {
  wxPoint at;
  for (wxWindow* w = window; w && w != panel; w = w->GetParent()) at += w->GetPosition();
  return wxRect(at, window->GetSize());
}

// The controls of a panel: the program's option controls, the toolkit's
// float spin control as one, and the toolkit's other windows that hold no
// windows of their own.
void Controls(wxWindow* parent, wxWindow* panel, std::vector<wxWindow*>& out) {
  for (wxWindow* child : parent->GetChildren()) {
    if (!ShownWithin(child, panel)) continue;
    if (dynamic_cast<QvOptionWindow*>(child) || dynamic_cast<wxFloatSpinCtrl*>(child) ||
        child->GetChildren().empty()) {
      out.push_back(child);
    } else {
      Controls(child, panel, out);
    }
  }
}

wxSize PaintText(const wxWindow& window, const wxString& text) {
  const wxFont font = QvOptionWindow::PaintFont();
  int w = 0, h = 0;
  window.GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
  return wxSize(w, h);
}

// What the control's text needs of its size, as it paints it; (0, 0) for
// a control that shows no text of its own.
wxSize Needs(wxWindow* control) {
  const wxString label = control->GetLabel();
  if (dynamic_cast<QvStaticText*>(control)) return PaintText(*control, label);
  if (dynamic_cast<QvBoolControl*>(control)) {
    const wxSize text = PaintText(*control, label);
    return wxSize(15 + 4 + text.x, text.y);
  }
  if (dynamic_cast<QvButton*>(control) || dynamic_cast<QvColorButton*>(control))
    return PaintText(*control, label);
  // The bars' value stands inside a bar two pixels in from the edges.
  if (dynamic_cast<QvIntBar*>(control)) return wxSize(0, PaintText(*control, "0123456789").y + 4);
  if (dynamic_cast<QvOptionWindow*>(control)) return wxSize();
  // The toolkit's own controls, as high as the toolkit draws them.
  if (dynamic_cast<wxChoice*>(control) || dynamic_cast<wxTextCtrl*>(control) ||
      dynamic_cast<wxFloatSpinCtrl*>(control) || dynamic_cast<wxStaticText*>(control))
    return wxSize(0, control->GetBestSize().y);
  return wxSize();
}

std::string Describe(wxWindow* control, const wxRect& r) {
  return wxString(control->GetClassInfo()->GetClassName()).utf8_string() + " \"" +
         control->GetName().utf8_string() + "\" (" + control->GetLabel().utf8_string() + ") at " +
         std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// Every control of the panel as large as its text, inside the panel, and
// clear of every other control; the panel inside its window's client area
// (a scrolled window's panel scrolls instead).
void CheckPanel(const std::string& what, wxWindow* panel, wxWindow* host, bool scrolled) {
  SCOPED_TRACE(what);
  ASSERT_NE(panel, nullptr);
  std::vector<wxWindow*> controls;
  Controls(panel, panel, controls);
  ASSERT_FALSE(controls.empty());
  const wxSize panelSize = panel->GetSize();
  std::vector<wxRect> rects;
  for (wxWindow* control : controls) {
    const wxRect r = InPanel(control, panel);
    rects.push_back(r);
    const wxSize needs = Needs(control);
    EXPECT_GE(r.width, needs.x) << Describe(control, r) << " cuts its text";
    EXPECT_GE(r.height, needs.y) << Describe(control, r) << " cuts its text";
    EXPECT_TRUE(wxRect(panelSize).Contains(r)) << Describe(control, r) << " leaves the panel ("
                                               << panelSize.x << "x" << panelSize.y << ")";
  }
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      EXPECT_FALSE(rects[i].Intersects(rects[j]))
          << Describe(controls[i], rects[i]) << " overlaps " << Describe(controls[j], rects[j]);
  std::printf("%s: panel %dx%d in a window of %dx%d\n", what.c_str(), panelSize.x, panelSize.y,
              host->GetClientSize().x, host->GetClientSize().y);
  if (!scrolled) {
    const wxSize client = host->GetClientSize();
    EXPECT_GE(client.x, panelSize.x) << "the window cuts its panel";
    EXPECT_GE(client.y, panelSize.y) << "the window cuts its panel";
  }
}

class PanelTextDisplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { s_frame = QvStartMainFrame("qv_panel_text_", s_scratch); }
  static void TearDownTestSuite() { QvEndMainFrame(s_frame, s_scratch); }

  template <class Window>
  static std::vector<Window*> TopLevels() {
    std::vector<Window*> found;
    for (wxWindow* window : wxTopLevelWindows)
      if (auto* w = dynamic_cast<Window*>(window)) found.push_back(w);
    return found;
  }

  static std::string s_scratch;
  static Qv3DFrame* s_frame;
};

std::string PanelTextDisplayTest::s_scratch;
Qv3DFrame* PanelTextDisplayTest::s_frame = nullptr;

TEST_F(PanelTextDisplayTest, TheDesktopsTextSizeIsRead) {
  ASSERT_NE(s_frame, nullptr);
  EXPECT_NEAR(QvTextGrowth(*s_frame), AskedTextScale(), 0.25);
}

TEST_F(PanelTextDisplayTest, EveryToolsPanelFitsItsTextInToolOptions) {
  ASSERT_NE(s_frame, nullptr);
  const std::vector<QvToolOptionsFrame*> options = TopLevels<QvToolOptionsFrame>();
  ASSERT_EQ(options.size(), 1u);
  QvToolBox* tools = s_frame->GetToolBox();
  ASSERT_GT(tools->GetToolCount(), 0);
  for (int i = 0; i < tools->GetToolCount(); ++i) {
    QvTool* tool = tools->GetTool(i);
    s_frame->OnToolEvent(tool);
    Settle();
    CheckPanel(tool->GetName(), options[0]->GetPanel(), options[0], false);
  }
}

TEST_F(PanelTextDisplayTest, EveryExtensionWindowsPanelFitsItsText) {
  ASSERT_NE(s_frame, nullptr);
  const std::vector<QvExtFrameBase*> windows = TopLevels<QvExtFrameBase>();
  // Bake's four, Preferences and Symmetry Options.
  ASSERT_GE(windows.size(), 6u);
  for (QvExtFrameBase* window : windows) {
    const bool scrolled = dynamic_cast<QvScrolledExtFrame*>(window) != nullptr;
    CheckPanel(window->GetTitle().utf8_string(), window->GetPanel(), window, scrolled);
  }
}

// The status bar's first field holds its longest word ("Not Ready") whole
// at any text size.
TEST_F(PanelTextDisplayTest, TheStatusBarsFirstFieldFitsItsText) {
  ASSERT_NE(s_frame, nullptr);
  wxStatusBar* bar = s_frame->GetStatusBar();
  ASSERT_NE(bar, nullptr);
  wxRect field;
  ASSERT_TRUE(bar->GetFieldRect(0, field));
  const int text = bar->GetTextExtent("Not Ready").GetWidth();
  EXPECT_GE(field.width, text + 8)
      << "the first field is " << field.width << " wide for text " << text << " wide";
}

}  // namespace
