// Option panels loaded from a panel file with every control class, driven
// with real pointer and key input (xdotool) under xvfb. The test frame takes
// the main frame's name, so tips reach it; a host panel stands in for the
// "Tool Options" window and turns its controls' command events into option
// events for the frame.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/QvDisplayInput.h"
#include "widgets/QvButton.h"
#include "widgets/QvCheckBox.h"
#include "widgets/QvColorButton.h"
#include "widgets/QvEvents.h"
#include "widgets/QvFalloff.h"
#include "widgets/QvOptionHandlers.h"
#include "widgets/QvPanel.h"
#include "widgets/QvRadioButton.h"
#include "widgets/QvSlider.h"
#include "widgets/QvSpinCtrl.h"
#include "widgets/QvStaticText.h"
#include "widgets/wxFloatSpinCtrl.h"

// Xlib last: its macros would rename what the headers above declare.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Lets the toolkit take in whatever the X server has for it.
void Settle(int milliseconds = 150) {
  QvWaitFor([] { return false; }, milliseconds);
}

// A point of a window in screen coordinates, as xdotool wants it.
std::string At(wxWindow* window, int x, int y) {
  const wxPoint screen = window->ClientToScreen(wxPoint(x, y));
  return std::to_string(screen.x) + " " + std::to_string(screen.y);
}

void MoveTo(wxWindow* window, int x, int y) {
  QvXdo("mousemove " + At(window, x, y));
  Settle(60);
}

void ClickAt(wxWindow* window, int x, int y) {
  MoveTo(window, x, y);
  QvXdo("click 1");
  Settle();
}

// The main frame's stand-in: records the option and tip events it gets.
class TopFrame : public wxFrame {
 public:
  explicit TopFrame(const wxString& name)
      : wxFrame(nullptr, wxID_ANY, "option panel under test", wxPoint(0, 0), wxSize(320, 520),
                wxDEFAULT_FRAME_STYLE, name) {
    Bind(QV_OPTION_EVT, [this](QvOptionEvent& event) {
      options.push_back(event.GetName().ToStdString());
      optionIds.push_back(event.GetId());
      optionObjects.push_back(event.GetEventObject());
    });
    Bind(QV_TIP_EVT, [this](QvTipEvent& event) { tips.push_back(event.GetText().ToStdString()); });
  }
  std::vector<std::string> options;
  std::vector<int> optionIds;
  std::vector<wxObject*> optionObjects;
  std::vector<std::string> tips;
};

// Stands in for the "Tool Options" window: every command event of its
// controls becomes an option event for its parent. It also keeps the raw
// events, to check what they carry.
class OptionHost : public wxPanel {
 public:
  explicit OptionHost(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    for (wxEventType type : QvOptionCommandEventTypes()) {
      Bind(wxEventTypeTag<wxCommandEvent>(type), [this](wxCommandEvent& event) {
        wxWindow* source = wxDynamicCast(event.GetEventObject(), wxWindow);
        raw.push_back({event.GetEventType(), source ? source->GetName().ToStdString() : "",
                       event.GetInt(), event.GetString().ToStdString()});
        QvPostOptionEvent(GetParent(), event);
      });
    }
  }
  struct Raw {
    wxEventType type;
    std::string name;
    int integer;
    std::string text;
  };
  std::vector<Raw> raw;
  int Count(const std::string& name) const {
    int n = 0;
    for (const Raw& r : raw) n += r.name == name;
    return n;
  }
};

class OptionPanelTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    wxXmlResource::Get()->InitAllHandlers();
    QvRegisterOptionHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(QV_SOURCE_DIR "/tests/display/data/sample_options.xrc"));
  }

  void SetUp() override {
    m_frame = new TopFrame(kQvTipReceiverName);
    m_host = new OptionHost(m_frame);
    m_panel = wxXmlResource::Get()->LoadPanel(m_host, "sample_options");
    ASSERT_NE(m_panel, nullptr);
    m_host->SetSize(m_panel->GetSize());
    m_frame->SetClientSize(m_panel->GetSize());
    m_frame->Show();
    m_frame->Raise();
    QvWaitFor([this] { return m_frame->IsShownOnScreen(); });
    Settle(300);
  }

  void TearDown() override {
    QvXdo("mouseup 1");
    delete m_frame;
    QvLetEventsThrough();
  }

  template <class Control>
  Control* Find(const char* name) {
    Control* control = wxDynamicCast(m_panel->FindWindow(name), Control);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }

  // Forgets the events so far (loading queues some).
  void Forget() {
    Settle();
    m_host->raw.clear();
    m_frame->options.clear();
    m_frame->tips.clear();
  }

  TopFrame* m_frame = nullptr;
  OptionHost* m_host = nullptr;
  wxPanel* m_panel = nullptr;
};

TEST_F(OptionPanelTest, Screenshot) {
  const char* path = std::getenv("QV_OPTION_PANEL_SHOT");
  if (!path) GTEST_SKIP() << "set QV_OPTION_PANEL_SHOT to a file name for a screenshot";
  MoveTo(Find<QvButton>("apply_button"), 20, 10);
  const std::string command = std::string("import -window root ") + path;
  ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST_F(OptionPanelTest, LoadedControlsReportTheirValuesByName) {
  EXPECT_TRUE(Find<QvCheckBox>("snap_check")->GetValue());
  // Only the text 1 is true in a panel file.
  EXPECT_FALSE(Find<QvCheckBox>("word_check")->GetValue());
  // Of several radio buttons loaded selected in one group the last wins.
  EXPECT_FALSE(Find<QvRadioButton>("mode_draw")->GetValue());
  EXPECT_FALSE(Find<QvRadioButton>("mode_loft")->GetValue());
  EXPECT_TRUE(Find<QvRadioButton>("mode_sweep")->GetValue());
  EXPECT_TRUE(Find<QvRadioButton>("side_left")->GetValue());
  EXPECT_EQ(Find<QvSlider>("radius_slider")->GetValue(), 25);
  EXPECT_EQ(Find<QvSlider>("empty_slider")->GetValue(), 0);
  EXPECT_EQ(Find<QvSpinCtrl>("steps_spin")->GetValue(), 4);
  EXPECT_FLOAT_EQ(Find<wxFloatSpinCtrl>("strength_float")->GetValue(), 2.5f);
  EXPECT_EQ(Find<QvTextCtrl>("name_text")->GetValue(), "");
  for (const char* name : {"line_colour", "fill_colour"}) {
    QvColorButton* colour = Find<QvColorButton>(name);
    EXPECT_EQ(colour->GetColour(), wxColour(160, 160, 160)) << name;
    EXPECT_EQ(colour->m_textColour, wxColour(95, 95, 95)) << name;
  }
  EXPECT_TRUE(wxDynamicCast(m_panel->FindWindow("fill_colour"), wxColorButton));
  float x1, y1, x2, y2;
  Find<QvFalloff>("warp_falloff")->GetControlPoints(&x1, &y1, &x2, &y2);
  EXPECT_EQ(std::vector<float>({x1, y1, x2, y2}), std::vector<float>({0.5f, 1, 0.5f, 0}));
}

TEST_F(OptionPanelTest, PanelFileSizesFollowTheDefaultRule) {
  EXPECT_EQ(Find<QvButton>("apply_button")->GetSize(), wxSize(120, 20));
  EXPECT_EQ(Find<QvButton>("reset_button")->GetSize(), wxSize(50, 20));
  EXPECT_EQ(Find<QvButton>("tall_button")->GetSize(), wxSize(50, 32));
  EXPECT_EQ(Find<QvButton>("wide_button")->GetSize(), wxSize(100, 20));
  // A border asked for in the panel file is never given.
  EXPECT_EQ(Find<QvButton>("reset_button")->GetWindowStyleFlag() & wxBORDER_MASK, wxBORDER_NONE);
  // Check boxes follow their label, fifteen pixels high.
  QvCheckBox* box = Find<QvCheckBox>("snap_check");
  EXPECT_EQ(box->GetSize().y, 15);
  EXPECT_EQ(box->GetSize().x, 15 + 4 + box->GetTextExtent("Snap to surface").x);
  // A label is as large as its text in the 8-point font after its paint.
  QvStaticText* label = Find<QvStaticText>("title_label");
  label->Update();
  wxClientDC dc(label);
  dc.SetFont(QvOptionWindow::PaintFont());
  EXPECT_EQ(label->GetSize(), dc.GetTextExtent("Sample tool options"));
}

TEST_F(OptionPanelTest, LoadingQueuesTwoEventsPerBarAndOnePerSelectedRadio) {
  Settle();
  EXPECT_EQ(m_host->Count("radius_slider"), 2);
  EXPECT_EQ(m_host->Count("empty_slider"), 2);
  EXPECT_EQ(m_host->Count("steps_spin"), 2);
  EXPECT_EQ(m_host->Count("mode_loft"), 1);
  EXPECT_EQ(m_host->Count("mode_sweep"), 1);
  EXPECT_EQ(m_host->Count("side_left"), 1);
  EXPECT_EQ(m_host->Count("snap_check"), 0);
  EXPECT_EQ(m_host->Count("strength_float"), 0);
  // Each reaches the frame as an option event with only the name.
  EXPECT_EQ(m_frame->options.size(), m_host->raw.size());
  for (const OptionHost::Raw& raw : m_host->raw) {
    EXPECT_EQ(raw.integer, 0) << raw.name;
    EXPECT_EQ(raw.text, "") << raw.name;
  }
  for (size_t i = 0; i < m_frame->options.size(); ++i) {
    EXPECT_EQ(m_frame->optionIds[i], -1);
    EXPECT_EQ(m_frame->optionObjects[i], nullptr);
  }
}

TEST_F(OptionPanelTest, CheckBoxClickTogglesAndPostsOneEvent) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvCheckBox* box = Find<QvCheckBox>("snap_check");
  Forget();
  ClickAt(box, 7, 7);
  EXPECT_FALSE(box->GetValue());
  ASSERT_EQ(m_host->raw.size(), 1u);
  EXPECT_EQ(m_host->raw[0].type, wxEVT_CHECKBOX);
  EXPECT_EQ(m_frame->options, std::vector<std::string>({"snap_check"}));
  // A right click does nothing.
  MoveTo(box, 7, 7);
  QvXdo("click 3");
  Settle();
  EXPECT_FALSE(box->GetValue());
  EXPECT_EQ(m_host->raw.size(), 1u);
  ClickAt(box, 7, 7);
  EXPECT_TRUE(box->GetValue());
  EXPECT_EQ(m_host->raw.size(), 2u);
}

TEST_F(OptionPanelTest, RadioClickClearsItsGroupOnly) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  Forget();
  ClickAt(Find<QvRadioButton>("mode_draw"), 7, 7);
  EXPECT_TRUE(Find<QvRadioButton>("mode_draw")->GetValue());
  EXPECT_FALSE(Find<QvRadioButton>("mode_loft")->GetValue());
  EXPECT_FALSE(Find<QvRadioButton>("mode_sweep")->GetValue());
  EXPECT_TRUE(Find<QvRadioButton>("side_left")->GetValue());
  ASSERT_EQ(m_host->raw.size(), 1u);
  EXPECT_EQ(m_host->raw[0].type, wxEVT_RADIOBUTTON);
  EXPECT_EQ(m_frame->options, std::vector<std::string>({"mode_draw"}));
  // Selecting through the accessor queues the same event.
  Find<QvRadioButton>("side_right")->SetValue(true);
  Settle();
  EXPECT_FALSE(Find<QvRadioButton>("side_left")->GetValue());
  EXPECT_TRUE(Find<QvRadioButton>("mode_draw")->GetValue());
  EXPECT_EQ(m_frame->options, std::vector<std::string>({"mode_draw", "side_right"}));
}

TEST_F(OptionPanelTest, SliderDragSendsOneEventOnReleaseWithTheValueUnderThePointer) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvSlider* slider = Find<QvSlider>("radius_slider");
  Forget();
  // 200 active pixels from x = 1: two pixels to the unit.
  MoveTo(slider, 101, 8);
  QvXdo("mousedown 1");
  Settle();
  EXPECT_EQ(slider->GetValue(), 50);
  MoveTo(slider, 120, 8);
  MoveTo(slider, 151, 8);
  EXPECT_EQ(slider->GetValue(), 75);
  EXPECT_EQ(m_host->Count("radius_slider"), 0);
  QvXdo("mouseup 1");
  Settle();
  EXPECT_EQ(slider->GetValue(), 75);
  ASSERT_EQ(m_host->Count("radius_slider"), 1);
  EXPECT_EQ(m_host->raw[0].type, wxEVT_SLIDER);
  // Dragged past the end it stops at the maximum.
  MoveTo(slider, 151, 8);
  QvXdo("mousedown 1");
  MoveTo(slider, 600, 8);
  QvXdo("mouseup 1");
  Settle();
  EXPECT_EQ(slider->GetValue(), 100);
  EXPECT_EQ(m_host->Count("radius_slider"), 2);
}

TEST_F(OptionPanelTest, SliderPressAtTheFirstPixelKeepsTheValue) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvSlider* slider = Find<QvSlider>("radius_slider");
  ClickAt(slider, 1, 8);
  EXPECT_EQ(slider->GetValue(), 25);
}

TEST_F(OptionPanelTest, BarAccessorsClampAndQueue) {
  QvSlider* slider = Find<QvSlider>("radius_slider");
  Forget();
  slider->SetValue(150);
  EXPECT_EQ(slider->GetValue(), 100);
  slider->SetValue(-5);
  EXPECT_EQ(slider->GetValue(), 0);
  slider->SetRange(10, 5);
  slider->SetValue(7);
  EXPECT_EQ(slider->GetValue(), 5);
  EXPECT_EQ(m_host->Count("radius_slider"), 0);  // queued, not yet delivered
  Settle();
  EXPECT_EQ(m_host->Count("radius_slider"), 4);
}

TEST_F(OptionPanelTest, SpinUpArrowAddsOneWithOneEvent) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvSpinCtrl* spin = Find<QvSpinCtrl>("steps_spin");
  Forget();
  ClickAt(spin, spin->GetSize().x - 6, 5);
  EXPECT_EQ(spin->GetValue(), 5);
  ASSERT_EQ(m_host->raw.size(), 1u);
  EXPECT_EQ(m_host->raw[0].type, wxEVT_SLIDER);
  ClickAt(spin, spin->GetSize().x - 6, 13);
  EXPECT_EQ(spin->GetValue(), 4);
  EXPECT_EQ(m_host->raw.size(), 2u);
}

TEST_F(OptionPanelTest, SpinDragOntoTheDownArrowSetsByPositionThenSteps) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvSpinCtrl* spin = Find<QvSpinCtrl>("steps_spin");
  Forget();
  MoveTo(spin, 40, 8);
  QvXdo("mousedown 1");
  MoveTo(spin, 60, 8);
  MoveTo(spin, spin->GetSize().x - 6, 13);
  QvXdo("mouseup 1");
  Settle();
  // Up to the arrow column the bar set 1 + trunc(59 / 65 * 9) = 9; then one down.
  EXPECT_EQ(spin->GetValue(), 8);
  EXPECT_EQ(m_host->Count("steps_spin"), 1);
}

TEST_F(OptionPanelTest, SpinDoubleClickOnTheBarKeepsTheValue) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvSpinCtrl* spin = Find<QvSpinCtrl>("steps_spin");
  MoveTo(spin, 50, 8);
  QvXdo("click --repeat 2 --delay 40 1");
  Settle();
  EXPECT_EQ(spin->GetValue(), 4);
}

TEST_F(OptionPanelTest, LostPointerAbandonsThePressWithoutAClick) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvButton* button = Find<QvButton>("apply_button");
  Forget();
  MoveTo(button, 20, 10);
  QvXdo("mousedown 1");
  Settle();
  ASSERT_EQ(button->m_pressed, 1);
  // What the toolkit tells a window whose capture another one took.
  wxMouseCaptureLostEvent lost(button->GetId());
  lost.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(lost);
  EXPECT_EQ(button->m_pressed, 0);
  QvXdo("mouseup 1");
  Settle();
  EXPECT_TRUE(m_host->raw.empty());
}

TEST_F(OptionPanelTest, LabelsTakeNoClicks) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  MoveTo(m_panel, 250, 460);
  Forget();
  ClickAt(Find<QvStaticText>("mode_label"), 3, 3);
  EXPECT_TRUE(m_host->raw.empty());
  EXPECT_TRUE(m_frame->tips.empty());
}

TEST_F(OptionPanelTest, FloatSpinShowsThePanelTextUntilSetValue) {
  wxFloatSpinCtrl* spin = Find<wxFloatSpinCtrl>("strength_float");
  EXPECT_EQ(spin->GetTextPart()->GetValue(), "2.50");
  Forget();
  spin->SetValue(3);
  // Sent at once, not queued.
  EXPECT_EQ(m_host->Count("strength_float"), 1);
  EXPECT_EQ(spin->GetTextPart()->GetValue(), "3.0");
  spin->SetValue(200);
  EXPECT_EQ(m_host->Count("strength_float"), 1);
  EXPECT_FLOAT_EQ(spin->GetValue(), 3.0f);
  spin->SetValue(100);
  EXPECT_EQ(spin->GetTextPart()->GetValue(), "100.0");
}

TEST_F(OptionPanelTest, FloatSpinAppliesTypedTextOnTabAndRestoresNonsenseOnEnter) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  wxFloatSpinCtrl* spin = Find<wxFloatSpinCtrl>("strength_float");
  wxTextCtrl* field = spin->GetTextPart();
  ClickAt(field, 10, field->GetSize().y / 2);
  ASSERT_TRUE(QvWaitFor([field] { return field->HasFocus(); }));
  Forget();
  QvXdo("key ctrl+a");
  QvXdo("type 42.5");
  Settle();
  EXPECT_EQ(m_host->Count("strength_float"), 0);  // typing applies nothing
  EXPECT_FLOAT_EQ(spin->GetValue(), 2.5f);
  QvXdo("key Tab");
  QvWaitFor([this] { return m_host->Count("strength_float") > 0; });
  Settle();
  EXPECT_EQ(m_host->Count("strength_float"), 1);
  EXPECT_FLOAT_EQ(spin->GetValue(), 42.5f);

  ClickAt(field, 10, field->GetSize().y / 2);
  ASSERT_TRUE(QvWaitFor([field] { return field->HasFocus(); }));
  Forget();
  QvXdo("key ctrl+a");
  QvXdo("type abc");
  QvXdo("key Return");
  Settle();
  EXPECT_EQ(field->GetValue(), "42.5");
  EXPECT_EQ(m_host->Count("strength_float"), 0);
  EXPECT_FLOAT_EQ(spin->GetValue(), 42.5f);
}

// What the process writes to its standard error while the object lives
// (the toolkit's warnings go there).
class CapturedStderr {
 public:
  CapturedStderr() {
    std::fflush(stderr);
    m_saved = dup(2);
    std::FILE* file = std::tmpfile();
    m_file = file;
    if (file) dup2(fileno(file), 2);
  }
  ~CapturedStderr() { Restore(); }
  std::string Text() {
    Restore();
    std::string text;
    if (!m_file) return text;
    std::rewind(m_file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0;) text.append(buffer, n);
    return text;
  }

 private:
  void Restore() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    dup2(m_saved, 2);
    close(m_saved);
    m_saved = -1;
  }
  int m_saved = -1;
  std::FILE* m_file = nullptr;
};

TEST_F(OptionPanelTest, FloatSpinOfTheDefaultHeightFitsItsSpinButtonWithoutAWarning) {
  CapturedStderr captured;
  auto* spin = new wxFloatSpinCtrl();
  ASSERT_TRUE(spin->Create(m_panel, wxID_ANY, "0.5", wxPoint(150, 440), wxSize(150, -1),
                           wxSP_ARROW_KEYS, -10, 10, 0.5f, 4, 0.001f, "default_height"));
  Settle();
  spin->GetSpinPart()->Refresh();
  Settle();
  EXPECT_GE(spin->GetSize().y, spin->GetSpinPart()->GetBestSize().y);
  EXPECT_EQ(spin->GetSpinPart()->GetSize().y, spin->GetSize().y);
  const std::string text = captured.Text();
  EXPECT_EQ(text.find("Gtk-WARNING"), std::string::npos) << text;
  spin->Destroy();
}

TEST_F(OptionPanelTest, FloatSpinButtonStepsOncePerClick) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  wxFloatSpinCtrl* spin = Find<wxFloatSpinCtrl>("strength_float");
  spin->SetValue(1);
  wxSpinButton* button = spin->GetSpinPart();
  const wxSize size = button->GetSize();
  // The up half: the right or upper part of the button, however the
  // toolkit lays its two arrows out.
  const bool across = size.x > size.y;
  const int upX = across ? size.x * 3 / 4 : size.x / 2;
  const int upY = across ? size.y / 2 : size.y / 4;
  Forget();
  ClickAt(button, upX, upY);
  EXPECT_FLOAT_EQ(spin->GetValue(), 1.5f);
  // The field's text is applied first, then the step.
  EXPECT_EQ(m_host->Count("strength_float"), 2);
  ClickAt(button, upX, upY);
  ClickAt(button, upX, upY);
  EXPECT_FLOAT_EQ(spin->GetValue(), 2.5f);
  EXPECT_EQ(spin->GetTextPart()->GetValue(), "2.5");
}

// Pressing and moving away takes the click back, as in every toolkit.
TEST_F(OptionPanelTest, ButtonReleasedOutsideDoesNotClick) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvButton* button = Find<QvButton>("apply_button");
  Forget();
  MoveTo(button, 20, 10);
  QvXdo("mousedown 1");
  Settle();
  EXPECT_EQ(button->m_pressed, 1);
  MoveTo(button, 60, 200);
  EXPECT_EQ(button->m_pressed, 1);
  QvXdo("mouseup 1");
  Settle();
  EXPECT_EQ(button->m_pressed, 0);
  EXPECT_TRUE(m_host->raw.empty());
  EXPECT_TRUE(m_frame->options.empty());
  // Released over it, the next press clicks.
  MoveTo(button, 20, 10);
  QvXdo("mousedown 1");
  Settle();
  QvXdo("mouseup 1");
  Settle();
  ASSERT_EQ(m_host->raw.size(), 1u);
  EXPECT_EQ(m_host->raw[0].type, wxEVT_BUTTON);
  EXPECT_EQ(m_frame->options, std::vector<std::string>({"apply_button"}));
}

TEST_F(OptionPanelTest, HoveringPostsTheNameAndLeavingPostsNone) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvButton* button = Find<QvButton>("apply_button");
  MoveTo(m_panel, 250, 460);
  Forget();
  MoveTo(button, 20, 10);
  MoveTo(button, 30, 10);
  EXPECT_EQ(button->m_hover, 1);
  MoveTo(m_panel, 250, 460);
  EXPECT_EQ(button->m_hover, 0);
  ASSERT_GE(m_frame->tips.size(), 2u);
  for (size_t i = 0; i + 1 < m_frame->tips.size(); ++i) EXPECT_EQ(m_frame->tips[i], "apply_button");
  EXPECT_EQ(m_frame->tips.back(), "none");
  // Labels post none.
  Forget();
  MoveTo(Find<QvStaticText>("title_label"), 5, 5);
  MoveTo(Find<QvStaticText>("title_label"), 8, 5);
  EXPECT_TRUE(m_frame->tips.empty());
  // The float spin's field posts its control's name.
  wxTextCtrl* field = Find<wxFloatSpinCtrl>("strength_float")->GetTextPart();
  MoveTo(field, 5, 5);
  MoveTo(field, 8, 6);
  ASSERT_FALSE(m_frame->tips.empty());
  EXPECT_EQ(m_frame->tips.back(), "strength_float");
}

TEST_F(OptionPanelTest, FalloffHandleDraggedPastTheEdgeStopsAtOne) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvFalloff* falloff = Find<QvFalloff>("warp_falloff");
  falloff->Update();
  Forget();
  // The second handle sits on the bottom edge at three quarters.
  MoveTo(falloff, 149, 96);
  MoveTo(falloff, 150, 97);
  EXPECT_EQ(falloff->m_active, QvFalloff::kSecond);
  QvXdo("mousedown 1");
  Settle();
  MoveTo(falloff, 250, 97);
  MoveTo(falloff, 400, 90);
  QvXdo("mouseup 1");
  Settle();
  float x1, y1, x2, y2;
  falloff->GetControlPoints(&x1, &y1, &x2, &y2);
  EXPECT_FLOAT_EQ(x2, 1.0f);
  EXPECT_NEAR(y2, 0.07f, 0.001f);
  EXPECT_FLOAT_EQ(x1, 0.5f);
  EXPECT_EQ(m_host->Count("warp_falloff"), 1);
  // A press and release away from both handles sends nothing.
  ClickAt(falloff, 20, 50);
  EXPECT_EQ(m_host->Count("warp_falloff"), 1);
}

// Runs the shell commands from outside, in the background, once the
// program's first dialog window (the modal colour chooser) shows; $id is
// that window. True when they were started.
bool AnswerTheChooser(const std::string& commands) {
  const std::string script =
      "(for i in $(seq 1 120); do"
      "  for id in $(xdotool search --onlyvisible --pid " +
      std::to_string(getpid()) +
      " --name '' 2>/dev/null); do"
      "    if xprop -id $id _NET_WM_WINDOW_TYPE | grep -q DIALOG; then " +
      commands +
      "; exit 0;"
      "    fi;"
      "  done; sleep 0.25;"
      " done) >/dev/null 2>&1 &";
  return std::system(script.c_str()) == 0;
}

// The colour of a point of a window as the X server shows it now, as
// "#RRGGBB".
std::string ShownColour(wxWindow* window, int x, int y) {
  const wxPoint screen = window->ClientToScreen(wxPoint(x, y));
  wxColour colour;
  if (Display* display = XOpenDisplay(nullptr)) {
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), screen.x, screen.y, 1, 1,
                                  AllPlanes, ZPixmap)) {
      const unsigned long pixel = XGetPixel(image, 0, 0);
      colour.Set(static_cast<unsigned char>((pixel >> 16) & 0xff),
                 static_cast<unsigned char>((pixel >> 8) & 0xff),
                 static_cast<unsigned char>(pixel & 0xff));
      XDestroyImage(image);
    }
    XCloseDisplay(display);
  }
  return colour.IsOk() ? colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString() : "none";
}

TEST_F(OptionPanelTest, ColourAccessorsKeepTheLabelReadable) {
  QvColorButton* colour = Find<QvColorButton>("line_colour");
  Forget();
  colour->SetColour(wxColour(255, 0, 0));
  EXPECT_EQ(colour->GetColour(), wxColour(255, 0, 0));
  EXPECT_EQ(colour->m_textColour, wxColour(0, 255, 255));
  colour->SetColour(wxColour());
  EXPECT_EQ(colour->GetColour(), wxColour(255, 0, 0));
  Settle();
  EXPECT_TRUE(m_host->raw.empty());
}

TEST_F(OptionPanelTest, CancellingTheColourChooserKeepsTheColourAndStillClicks) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvColorButton* colour = Find<QvColorButton>("fill_colour");
  colour->SetColour(wxColour(20, 200, 40));
  Forget();
  // The chooser is modal: Escape comes from outside while it runs, once it
  // shows (the first dialog window of this program), given the focus as a
  // window manager would.
  MoveTo(colour, 20, 10);
  ASSERT_TRUE(AnswerTheChooser("xdotool windowfocus --sync $id; xdotool key Escape"));
  QvXdo("click 1");
  QvWaitFor([this] { return !m_host->raw.empty(); }, 5000);
  EXPECT_EQ(colour->GetColour(), wxColour(20, 200, 40));
  ASSERT_EQ(m_host->raw.size(), 1u);
  EXPECT_EQ(m_host->raw[0].type, wxEVT_BUTTON);
  EXPECT_EQ(m_frame->options, std::vector<std::string>({"fill_colour"}));
}

TEST_F(OptionPanelTest, AChosenColourFillsTheButtonAtOnce) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvColorButton* colour = Find<QvColorButton>("fill_colour");
  colour->SetColour(wxColour(20, 200, 40));
  Forget();
  // The chooser is modal: from outside, once it shows, its red palette
  // swatch and then "Select" are clicked, by their places in the chooser.
  MoveTo(colour, 20, 10);
  ASSERT_TRUE(
      AnswerTheChooser("sleep 0.5; xdotool mousemove --window $id 281 212 click 1; sleep 0.3;"
                       " xdotool mousemove --window $id 600 275 click 1"));
  QvXdo("click 1");
  QvWaitFor([this] { return !m_host->raw.empty(); }, 10000);
  ASSERT_EQ(colour->GetColour(), wxColour(255, 0, 0))
      << "the chooser's red swatch or its Select button is not where the test clicks";
  // Back over the button, as after a choice made without moving away.
  MoveTo(colour, 20, 10);
  Settle(300);
  // Inside the fill at both ends, away from the border and the label.
  const int y = colour->GetClientSize().y / 2;
  EXPECT_EQ(ShownColour(colour, 6, y), "#FF0000");
  EXPECT_EQ(ShownColour(colour, colour->GetClientSize().x - 7, y), "#FF0000");
}

// ---- the events and the client panel ----

TEST(OptionEvents, QueuedCopiesCarryOnlyTheName) {
  EXPECT_EQ(QvOptionEvent().GetName(), "none");
  EXPECT_EQ(QvTipEvent().GetText(), "none");
  QvOptionEvent option;
  option.SetId(5);
  option.SetName("radius");
  option.SetEventObject(&option);
  std::unique_ptr<wxEvent> copy(option.Clone());
  EXPECT_EQ(copy->GetEventType(), QV_OPTION_EVT);
  EXPECT_EQ(copy->GetId(), -1);
  EXPECT_EQ(copy->GetEventObject(), nullptr);
  EXPECT_EQ(static_cast<QvOptionEvent*>(copy.get())->GetName(), "radius");
  EXPECT_NE(QV_OPTION_EVT, QV_TIP_EVT);
  EXPECT_TRUE(wxClassInfo::FindClass("QvTipEvent"));
  EXPECT_TRUE(wxClassInfo::FindClass("QvButtonHandler"));
}

TEST(OptionEvents, TipsBeforeTheFrameHasItsNameAreDropped) {
  TopFrame* frame = new TopFrame("not yet");
  PostTip("early");
  QvLetEventsThrough();
  EXPECT_TRUE(frame->tips.empty());
  frame->SetName(kQvTipReceiverName);
  PostTip("later");
  EXPECT_TRUE(frame->tips.empty());  // queued, not delivered on the spot
  QvLetEventsThrough();
  EXPECT_EQ(frame->tips, std::vector<std::string>({"later"}));
  delete frame;
  PostTip("gone");  // no receiver any more: nothing happens
  QvLetEventsThrough();
}

// Sits where the 3D view goes; it never takes the focus, so the keys in the
// test go to the panel itself.
class ViewStandIn : public wxWindow {
 public:
  explicit ViewStandIn(wxWindow* parent)
      : wxWindow(parent, wxID_ANY, wxPoint(85, 10), wxSize(150, 150)) {}
  bool AcceptsFocus() const override { return false; }
};

// The main frame's stand-in with its client panel.
class ClientPanelFrame : public TopFrame {
 public:
  ClientPanelFrame() : TopFrame(kQvTipReceiverName) {
    panel = new QvPanel(this, 1005, wxPoint(0, 0), wxSize(300, 200), wxTAB_TRAVERSAL, "panel");
    new ViewStandIn(panel);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { presses.push_back(event.GetPosition()); });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { keys.push_back(event.GetKeyCode()); });
  }
  QvPanel* panel;
  std::vector<wxPoint> presses;
  std::vector<int> keys;
};

TEST(ClientPanel, ClicksAndKeysOnItsBorderReachTheFrame) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  ClientPanelFrame* frame = new ClientPanelFrame();
  frame->SetClientSize(300, 200);
  frame->Show();
  frame->Raise();
  QvWaitFor([frame] { return frame->IsShownOnScreen(); });
  Settle(300);
  EXPECT_FALSE(frame->panel->HasFlag(wxTAB_TRAVERSAL));
  MoveTo(frame->panel, 250, 180);
  frame->tips.clear();
  MoveTo(frame->panel, 20, 30);
  QvXdo("click 1");
  Settle();
  ASSERT_EQ(frame->presses.size(), 1u);
  EXPECT_EQ(frame->presses[0], wxPoint(20, 30));
  // A panel hands the focus to its children; here it keeps it, for keys.
  frame->panel->SetCanFocus(true);
  frame->panel->SetFocusIgnoringChildren();
  ASSERT_TRUE(QvWaitFor([frame] { return frame->panel->HasFocus(); }));
  QvXdo("key a");
  QvWaitFor([frame] { return !frame->keys.empty(); });
  EXPECT_EQ(frame->keys, std::vector<int>({'A'}));
  // Coming onto the panel from its child clears the tip.
  frame->tips.clear();
  MoveTo(frame->panel, 150, 80);
  MoveTo(frame->panel, 20, 30);
  ASSERT_FALSE(frame->tips.empty());
  EXPECT_EQ(frame->tips.back(), "none");
  delete frame;
  QvLetEventsThrough();
}
}  // namespace
