// Extension windows on a real display, in a main frame built as the program
// builds it (fresh home and data folder): a test extension opens windows of
// both classes through the facade from a panel file in its data folder and
// drives every accessor over each control class the accessor takes; a click
// on a button, a close request and the pointer's way from a control onto the
// bare panel go through the toolkit (the pointer through xdotool). Two more
// extensions, added before the frame's OpenGL start, show their GL starts
// running after the view's shaders, in creation order.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/scrolwin.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "app/gui/QorvaneFrmApp.h"
#include "app/gui/Qv3DFrame.h"
#include "app/gui/QvWindowStacking.h"
#include "display/QvDisplayInput.h"
#include "display/QvFreshFolder.h"
#include "extensions/gui/QvExtFrame.h"
#include "tools/QvClassRegistry.h"
#include "view/QvExtension.h"
#include "view/gui/Qv3DGLCanvas.h"

// Last: Xlib defines macros (None, Bool, Status) that the headers above use
// as names.
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The place in the X server's stack (0 at the bottom) of the mapped
// top-level window of that title, or -1. Without a window manager the
// program's frames are the root's own children.
int StackPlace(const std::string& title) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return -1;
  int place = -1;
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      char* name = nullptr;
      XWindowAttributes attributes;
      if (XFetchName(display, children[i], &name) && name) {
        if (title == name && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
          place = static_cast<int>(i);
        XFree(name);
      }
    }
    if (children) XFree(children);
  }
  XCloseDisplay(display);
  return place;
}

// Writes down what its windows tell it.
class TestExtension : public QvExtension {
 public:
  void OnControlEvent(const std::string& name) override { calls.push_back(name); }
  void OnFrameCreated(const std::string& name) override { calls.push_back("created " + name); }
  void OnFrameClosed(const std::string& name) override { calls.push_back("closed " + name); }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(calls);
    return taken;
  }
  std::vector<std::string> calls;
};

// Logs its GL start, with a texture made there as the proof of a context.
class GLProbe : public QvExtension {
 public:
  void StartGL() override {
    const QvTextureView texture = m_api->LoadTexture(kQvLogoFile);
    m_api->Log(("GL start " + GetName() + (texture.name > 0 ? " with a texture\n" : "\n")).c_str());
  }
};

const char* const kPanelFile = "ext_window_test.xrc";
const char* const kPanel = "test_panel";
const char* const kLogFile = "qorvane_log.txt";

// Answers every modal dialog with OK before it is shown, and keeps its
// message.
class AnsweringDialogHook : public wxModalDialogHook {
 public:
  AnsweringDialogHook() { Register(); }
  ~AnsweringDialogHook() override { Unregister(); }
  std::vector<std::string> messages;

 protected:
  int Enter(wxDialog* dialog) override {
    const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog);
    messages.push_back(box ? box->GetMessage().utf8_string() : std::string("(not a message box)"));
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

class ExtWindowDisplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_scratch = QvFreshFolder("qv_ext_window_");
    ASSERT_FALSE(s_scratch.empty());
    fs::create_directories(s_scratch + "/home");
    setenv("HOME", (s_scratch + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (s_scratch + "/data").c_str(), 1);
    QvExtensionClasses::Register("Test", [] { return new TestExtension; });
    QvExtensionClasses::Register("GLProbeA", [] { return new GLProbe; });
    QvExtensionClasses::Register("GLProbeB", [] { return new GLProbe; });

    QorvaneFrmApp::SetSourceDataFolder(QV_SOURCE_DIR "/Data");
    s_frame = new Qv3DFrame(nullptr, 1, kQvMainFrameId, "Qorvane", wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_FRAME_STYLE);
    ASSERT_FALSE(s_frame->StartupFailed());
    // The extension's data folder, in the working folder the frame chose.
    fs::create_directories("Data/Extensions/Test");
    fs::copy_file(QV_SOURCE_DIR "/tests/display/data/ext_window_test.xrc",
                  std::string("Data/Extensions/Test/") + kPanelFile,
                  fs::copy_options::overwrite_existing);
    for (const char* name : {"GLProbeA", "Test", "GLProbeB"}) s_frame->AddExtension(name);
    for (QvExtension* extension : s_frame->GetExtensions())
      if (extension->GetName() == "Test") s_extension = dynamic_cast<TestExtension*>(extension);
    ASSERT_NE(s_extension, nullptr);
    s_frame->Show();
    ASSERT_TRUE(s_frame->StartGL());
    QvWaitFor([] { return false; }, 300);
  }
  static void TearDownTestSuite() {
    if (s_frame) s_frame->Destroy();
    QvWaitFor([] { return false; }, 300);
    s_frame = nullptr;
    for (const char* name : {"Test", "GLProbeA", "GLProbeB"}) QvExtensionClasses::Unregister(name);
    std::error_code ec;
    fs::remove_all(s_scratch, ec);
  }

  // A window of the test extension through the facade, its load's own
  // events let through and forgotten.
  QvExtFrameBase* Make(bool scrolled, const char* file = kPanelFile, const char* panel = kPanel) {
    QvAPI* api = s_frame->m_api;
    QvExtWindow* window =
        scrolled
            ? api->CreateScrolledExtFrame("testframe", s_extension, file, panel, "Test",
                                          kQvExtToolStyle | kQvExtResizeBorder)
            : api->CreateExtFrame("testframe", s_extension, file, panel, "Test", kQvExtToolStyle);
    auto* frame = dynamic_cast<QvExtFrameBase*>(window);
    EXPECT_NE(frame, nullptr);
    Settle();
    s_extension->Take();
    return frame;
  }

  // Shown at a place of its own, on top.
  static void ShowAt(QvExtFrameBase* window, int x, int y) {
    window->MoveWindow(x, y);
    window->ShowWindow(true);
    window->Raise();
    QvWaitFor([window] { return window->IsShownOnScreen(); });
    Settle();
  }

  static void Settle(int milliseconds = 150) {
    QvWaitFor([] { return false; }, milliseconds);
  }

  static std::string s_scratch;
  static Qv3DFrame* s_frame;
  static TestExtension* s_extension;
};

std::string ExtWindowDisplayTest::s_scratch;
Qv3DFrame* ExtWindowDisplayTest::s_frame = nullptr;
TestExtension* ExtWindowDisplayTest::s_extension = nullptr;

TEST_F(ExtWindowDisplayTest, GLStartsRunAfterTheViewsShadersInCreationOrder) {
  const std::string log = ReadAll(kLogFile);
  const size_t checking = log.find("Linux checking OpenGL extensions...\n");
  const size_t shaders = log.rfind("Shader created succesfully.\n");
  const size_t first = log.find("GL start GLProbeA with a texture\n");
  const size_t second = log.find("GL start GLProbeB with a texture\n");
  ASSERT_NE(checking, std::string::npos);
  ASSERT_NE(shaders, std::string::npos);
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(checking, shaders);
  EXPECT_LT(shaders, first);
  EXPECT_LT(first, second);
  EXPECT_EQ(Count(log, "GL start GLProbeA"), 1u);
}

TEST_F(ExtWindowDisplayTest, WindowsAreBuiltHiddenAndTellTheirOwner) {
  const size_t before = s_frame->GetChildren().size();
  QvAPI* api = s_frame->m_api;
  QvExtWindow* window =
      api->CreateExtFrame("mainframe", s_extension, kPanelFile, kPanel, "Test", kQvExtToolStyle);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(s_extension->calls.front(), "created mainframe");
  EXPECT_FALSE(window->IsWindowShown());
  auto* frame = dynamic_cast<QvExtFrame*>(window);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetParent(), s_frame);
  EXPECT_EQ(s_frame->GetChildren().size(), before + 1);
  EXPECT_EQ(frame->GetTitle(), "Test");
  EXPECT_FALSE(frame->GetWindowStyleFlag() & wxTAB_TRAVERSAL);
  // The window takes the panel's size from the panel's own sizer.
  EXPECT_GE(frame->GetClientSize().x, frame->GetPanel()->GetMinSize().x);
  EXPECT_GE(frame->GetClientSize().y, frame->GetPanel()->GetMinSize().y);
  Settle();
  s_extension->Take();
}

// One set on a control: the names the owner hears at once (the echo, and a
// control's own event sent at once) and after the event loop ran (a queued
// event of the control), and the value read back.
struct SetCase {
  const char* what;
  std::function<void(QvExtWindow&)> set;
  int echoes, atOnce, queued;
  const char* name;
  std::function<bool(QvExtWindow&)> check;
};

TEST_F(ExtWindowDisplayTest, EveryAccessorOverEachControlClass) {
  const float p1[2] = {0.25f, 0.75f}, p2[2] = {0.5f, 0.125f};
  const SetCase cases[] = {
      {"own check box", [](QvExtWindow& w) { w.SetBool("qv_check", true); }, 1, 0, 0, "qv_check",
       [](QvExtWindow& w) { return w.GetBool("qv_check"); }},
      {"toolkit check box, same value", [](QvExtWindow& w) { w.SetBool("wx_check", true); }, 1, 0,
       0, "wx_check", [](QvExtWindow& w) { return w.GetBool("wx_check"); }},
      {"own radio button", [](QvExtWindow& w) { w.SetBool("qv_radio_b", true); }, 1, 0, 1,
       "qv_radio_b",
       [](QvExtWindow& w) { return w.GetBool("qv_radio_b") && !w.GetBool("qv_radio_a"); }},
      {"toolkit radio button", [](QvExtWindow& w) { w.SetBool("wx_radio_b", true); }, 1, 0, 0,
       "wx_radio_b",
       [](QvExtWindow& w) { return w.GetBool("wx_radio_b") && !w.GetBool("wx_radio_a"); }},
      {"toggle button", [](QvExtWindow& w) { w.SetBool("toggle", true); }, 1, 0, 0, "toggle",
       [](QvExtWindow& w) { return w.GetBool("toggle"); }},
      {"own slider, clamped", [](QvExtWindow& w) { w.SetInt("qv_slider", 400); }, 1, 0, 1,
       "qv_slider", [](QvExtWindow& w) { return w.GetInt("qv_slider") == 100; }},
      {"own spin control", [](QvExtWindow& w) { w.SetInt("qv_spin", 7); }, 1, 0, 1, "qv_spin",
       [](QvExtWindow& w) { return w.GetInt("qv_spin") == 7; }},
      {"toolkit slider", [](QvExtWindow& w) { w.SetInt("wx_slider", 30); }, 1, 0, 0, "wx_slider",
       [](QvExtWindow& w) { return w.GetInt("wx_slider") == 30; }},
      {"toolkit spin control", [](QvExtWindow& w) { w.SetInt("wx_spin", 12); }, 1, 0, 0, "wx_spin",
       [](QvExtWindow& w) { return w.GetInt("wx_spin") == 12; }},
      {"float spin control", [](QvExtWindow& w) { w.SetFloat("float_spin", 3.5f); }, 1, 1, 0,
       "float_spin", [](QvExtWindow& w) { return w.GetFloat("float_spin") == 3.5f; }},
      {"float out of range", [](QvExtWindow& w) { w.SetFloat("float_spin", 30.0f); }, 1, 0, 0,
       "float_spin", [](QvExtWindow& w) { return w.GetFloat("float_spin") == 3.5f; }},
      {"own colour button",
       [](QvExtWindow& w) {
         w.SetColour("qv_colour", {10, 20, 30, 255});
       },
       1, 0, 0, "qv_colour",
       [](QvExtWindow& w) {
         const QvOptionColour c = w.GetColour("qv_colour");
         return c.r == 10 && c.g == 20 && c.b == 30 && c.a == 255;
       }},
      {"the other colour button",
       [](QvExtWindow& w) {
         w.SetColour("wx_colour", {200, 0, 9, 255});
       },
       1, 0, 0, "wx_colour", [](QvExtWindow& w) { return w.GetColour("wx_colour").r == 200; }},
      {"falloff", [&](QvExtWindow& w) { w.SetFalloff("falloff", p1, p2); }, 0, 0, 0, "falloff",
       [](QvExtWindow& w) {
         float q1[2], q2[2];
         return w.GetFalloff("falloff", q1, q2) && q1[0] == 0.25f && q1[1] == 0.75f &&
                q2[0] == 0.5f && q2[1] == 0.125f;
       }},
      {"own text field", [](QvExtWindow& w) { w.SetString("qv_text", "head"); }, 0, 1, 0, "qv_text",
       [](QvExtWindow& w) { return w.GetString("qv_text") == "head"; }},
      {"toolkit text field", [](QvExtWindow& w) { w.SetString("wx_text", "body"); }, 0, 1, 0,
       "wx_text", [](QvExtWindow& w) { return w.GetString("wx_text") == "body"; }},
  };
  struct Setting {
    bool scrolled;
    int suppress;
  } const settings[] = {{false, 0}, {false, 1}, {true, 1}};
  for (const Setting& setting : settings) {
    QvExtFrameBase* window = Make(setting.scrolled);
    window->SetSuppressEcho(setting.suppress);
    const bool echo = setting.scrolled || !setting.suppress;
    for (const SetCase& c : cases) {
      const std::string label = std::string(c.what) + (setting.scrolled ? ", scrolled" : "") +
                                (setting.suppress ? ", echo suppressed" : "");
      const size_t logged = Count(ReadAll(kLogFile), "Extension frame interface event: ");
      c.set(*window);
      EXPECT_EQ(s_extension->Take(),
                std::vector<std::string>((echo ? c.echoes : 0) + c.atOnce, c.name))
          << label;
      Settle();
      EXPECT_EQ(s_extension->Take(), std::vector<std::string>(c.queued, c.name)) << label;
      // Only the user's changes are logged: neither the controls' own
      // events for a value the program set nor an echo.
      EXPECT_EQ(Count(ReadAll(kLogFile), "Extension frame interface event: "), logged) << label;
      EXPECT_TRUE(c.check(*window)) << label;
    }
  }
}

// The panel file's values are the program's, not the user's changes: a
// window's build, with the events its controls queue for them, logs nothing.
TEST_F(ExtWindowDisplayTest, BuildingAWindowLogsNoChange) {
  for (bool scrolled : {false, true}) {
    const size_t logged = Count(ReadAll(kLogFile), "Extension frame interface event: ");
    Make(scrolled);
    Settle();
    EXPECT_EQ(Count(ReadAll(kLogFile), "Extension frame interface event: "), logged) << scrolled;
  }
}

TEST_F(ExtWindowDisplayTest, MissingAndWrongClassControlsGiveTheEmptyAnswers) {
  for (bool scrolled : {false, true}) {
    QvExtFrameBase* window = Make(scrolled);
    for (const char* name : {"nothing", "apply_button", "title_label"}) {
      EXPECT_FALSE(window->GetBool(name)) << name;
      EXPECT_EQ(window->GetInt(name), 0) << name;
      EXPECT_EQ(window->GetFloat(name), 0.0f) << name;
      const QvOptionColour c = window->GetColour(name);
      EXPECT_EQ(std::vector<int>({c.r, c.g, c.b, c.a}), std::vector<int>({0, 0, 0, 255})) << name;
      float p1[2] = {7, 7}, p2[2] = {7, 7};
      EXPECT_FALSE(window->GetFalloff(name, p1, p2)) << name;
      EXPECT_EQ(p1[0] + p1[1] + p2[0] + p2[1], 28.0f) << name;
      window->SetBool(name, true);
      window->SetInt(name, 3);
      window->SetColour(name, {1, 2, 3, 255});
    }
    EXPECT_FALSE(window->FindControl("nothing"));
    EXPECT_TRUE(window->FindControl("apply_button"));
    EXPECT_EQ(window->GetString("nothing"), "NONE");
    Settle();
    EXPECT_TRUE(s_extension->Take().empty());
  }
}

TEST_F(ExtWindowDisplayTest, EnablingShowingAndListEntries) {
  QvExtFrameBase* window = Make(false);
  window->EnableControl("qv_slider", false);
  EXPECT_FALSE(window->FindControlWindow("qv_slider")->IsEnabled());
  window->EnableControl("qv_slider", true);
  EXPECT_TRUE(window->FindControlWindow("qv_slider")->IsEnabled());
  window->ShowControl("falloff", false);
  EXPECT_FALSE(window->FindControlWindow("falloff")->IsShown());
  window->ShowControl("falloff", true);
  EXPECT_TRUE(window->FindControlWindow("falloff")->IsShown());
  {
    AnsweringDialogHook boxes;
    window->ShowControl("no_such_control", false);
    EXPECT_EQ(boxes.messages, std::vector<std::string>{"Couldn't find control:no_such_control"});
  }

  EXPECT_EQ(window->GetItemCount("choice"), 3);
  EXPECT_EQ(window->GetSelection("choice"), 1);
  EXPECT_EQ(window->GetSelectionText("choice"), "MEDIUM");
  window->ClearItems("choice");
  for (const char* size : {"32", "64", "128", "256", "512", "1024"})
    window->AppendItem("choice", size);
  window->SetSelection("choice", 5);
  EXPECT_EQ(window->GetSelectionText("choice"), "1024");
  EXPECT_EQ(window->GetItemText("choice", 2), "128");

  window->AppendItem("list", "XZ");
  window->SetSelection("list", 2);
  EXPECT_EQ(window->GetItemCount("list"), 3);
  window->RemoveItem("list", 0);
  EXPECT_EQ(window->GetItemText("list", 0), "XY");
  EXPECT_EQ(window->GetSelectionText("list"), "XZ");
  window->SetSelection("list", -1);
  EXPECT_EQ(window->GetSelection("list"), -1);
  Settle();
  EXPECT_TRUE(s_extension->Take().empty());
}

TEST_F(ExtWindowDisplayTest, AWindowShownAgainComesAboveTheMainFrame) {
  auto* window = dynamic_cast<QvExtFrameBase*>(s_frame->m_api->CreateExtFrame(
      "raised", s_extension, kPanelFile, kPanel, "Raised", kQvExtToolStyle));
  ASSERT_NE(window, nullptr);
  const std::string frameTitle = s_frame->GetTitle().ToStdString();
  const auto above = [&frameTitle] { return StackPlace("Raised") > StackPlace(frameTitle); };
  window->MoveWindow(40, 40);
  window->ShowWindow(true);
  EXPECT_TRUE(QvWaitFor([window] { return window->IsShownOnScreen(); }));
  EXPECT_TRUE(QvWaitFor(above));

  // The main frame comes up over it without being activated (which would
  // raise its floating windows again); the window's command shows it
  // again, and with no window manager to bring it up it must come up
  // itself.
  QvRaiseWithoutFocus(s_frame);
  ASSERT_TRUE(QvWaitFor([&] { return !above(); }));
  window->ShowWindow(true);
  EXPECT_TRUE(QvWaitFor(above)) << StackPlace("Raised") << " " << StackPlace(frameTitle);
  window->ShowWindow(false);
  Settle();
  s_extension->Take();
}

TEST_F(ExtWindowDisplayTest, AButtonClickLogsTheLineAndReachesTheOwnerOnce) {
  ASSERT_TRUE(QvHaveXdotool());
  QvExtFrameBase* window = Make(false);
  ShowAt(window, 600, 200);
  wxWindow* button = window->FindControlWindow("apply_button");
  ASSERT_NE(button, nullptr);
  const size_t logged = Count(ReadAll(kLogFile), "Extension frame interface event: apply_button\n");
  const wxPoint at = button->ClientToScreen(wxPoint(20, 10));
  QvXdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
  Settle(100);
  QvXdo("click 1");
  EXPECT_TRUE(QvWaitFor([] { return !s_extension->calls.empty(); }));
  Settle(300);
  EXPECT_EQ(s_extension->Take(), std::vector<std::string>({"apply_button"}));
  EXPECT_EQ(Count(ReadAll(kLogFile), "Extension frame interface event: apply_button\n"),
            logged + 1);
  window->HideWindow();
}

TEST_F(ExtWindowDisplayTest, ACloseRequestOnlyTellsTheOwner) {
  for (bool scrolled : {false, true}) {
    QvExtFrameBase* window = Make(scrolled);
    ShowAt(window, 600, 200);
    EXPECT_FALSE(window->Close());  // refused: the extension decides
    Settle();
    EXPECT_EQ(s_extension->Take(), std::vector<std::string>({"closed testframe"}));
    EXPECT_TRUE(window->IsWindowShown());
    window->HideWindow();
  }
}

TEST_F(ExtWindowDisplayTest, CloseAndEscapePressTheDismissButtonTheOwnerNamed) {
  const std::vector<std::string> dismissed({"closed testframe", "apply_button"});
  for (bool scrolled : {false, true}) {
    QvExtFrameBase* window = Make(scrolled);
    window->SetDismissControl("apply_button");
    ShowAt(window, 600, 200);
    EXPECT_FALSE(window->Close());  // the window manager's close box, Alt+F4
    Settle();
    EXPECT_EQ(s_extension->Take(), dismissed);
    // Escape, wherever the focus is on the window; with a modifier it is
    // another key.
    for (bool shift : {false, true}) {
      wxKeyEvent escape(wxEVT_CHAR_HOOK);
      escape.m_keyCode = WXK_ESCAPE;
      escape.m_shiftDown = shift;
      escape.SetEventObject(window->FindControlWindow("apply_button"));
      window->GetEventHandler()->ProcessEvent(escape);
      Settle();
      EXPECT_EQ(s_extension->Take(), shift ? std::vector<std::string>() : dismissed) << shift;
    }
    window->HideWindow();
  }
}

TEST_F(ExtWindowDisplayTest, ThePointerFromAControlOntoTheBarePanelPostsNone) {
  ASSERT_TRUE(QvHaveXdotool());
  QvExtFrameBase* window = Make(false);
  ShowAt(window, 600, 200);
  wxWindow* check = window->FindControlWindow("qv_check");
  ASSERT_NE(check, nullptr);
  const wxPoint onCheck = check->ClientToScreen(wxPoint(5, 5));
  QvXdo("mousemove " + std::to_string(onCheck.x) + " " + std::to_string(onCheck.y));
  EXPECT_TRUE(QvWaitFor([] { return s_frame->ShownTipName() == "qv_check"; }))
      << s_frame->ShownTipName();
  // The margin of the panel's sizer is bare panel.
  const wxPoint bare = window->GetPanel()->ClientToScreen(wxPoint(6, 6));
  QvXdo("mousemove " + std::to_string(bare.x) + " " + std::to_string(bare.y));
  EXPECT_TRUE(QvWaitFor([] { return s_frame->ShownTipName() == "none"; }))
      << s_frame->ShownTipName();
  window->HideWindow();
  Settle();
  s_extension->Take();
}

TEST_F(ExtWindowDisplayTest, EveryControlPostsItsTipOnEnteringAndNoneOnLeaving) {
  // The toolkit's controls take the pointer in widgets of their own inside
  // them (a drop-down list's button, a list's rows, a spin control's
  // arrows); the program's own controls post their tips themselves.
  ASSERT_TRUE(QvHaveXdotool());
  struct Spot {
    const char* control;
    double across;  // where on the control, as a share of its width
  } const spots[] = {
      {"choice", 0.5},   {"list", 0.5},       {"wx_text", 0.5},    {"qv_text", 0.5},
      {"wx_check", 0.2}, {"wx_radio_b", 0.2}, {"toggle", 0.5},     {"wx_slider", 0.5},
      {"wx_spin", 0.3},  {"wx_spin", 0.9},    {"float_spin", 0.2}, {"float_spin", 0.95},
      {"qv_check", 0.2}, {"qv_slider", 0.5},
  };
  for (bool scrolled : {false, true}) {
    QvExtFrameBase* window = Make(scrolled);
    // The whole panel in sight, also in the scrolled window.
    const wxSize panel = window->GetPanel()->GetSize();
    window->SizeWindow(panel.x + 40, panel.y + 60);
    ShowAt(window, 600, 200);
    // Elsewhere: a window that posts no tips, beside the extension window
    // (the main frame, which fills the screen, clears the tip itself).
    auto* elsewhere = new wxFrame(nullptr, wxID_ANY, "Elsewhere", wxPoint(100, 100),
                                  wxSize(200, 200), wxBORDER_NONE);
    elsewhere->Show();
    QvWaitFor([elsewhere] { return elsewhere->IsShownOnScreen(); });
    Settle();
    const wxPoint nowhere = elsewhere->ClientToScreen(wxPoint(100, 100));
    ASSERT_FALSE(window->GetScreenRect().Contains(nowhere));
    const auto moveTo = [](const wxPoint& at) {
      QvXdo("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
    };
    for (const Spot& spot : spots) {
      const std::string what = std::string(spot.control) + " at " + std::to_string(spot.across) +
                               (scrolled ? ", scrolled" : "");
      moveTo(nowhere);
      ASSERT_TRUE(QvWaitFor([] { return s_frame->ShownTipName() == "none"; }))
          << what << ": " << s_frame->ShownTipName();
      wxWindow* control = window->FindControlWindow(spot.control);
      ASSERT_NE(control, nullptr) << what;
      const wxSize size = control->GetSize();
      moveTo(control->ClientToScreen(wxPoint(static_cast<int>(size.x * spot.across), size.y / 2)));
      EXPECT_TRUE(QvWaitFor([&] { return s_frame->ShownTipName() == spot.control; }))
          << what << ": " << s_frame->ShownTipName();
      moveTo(nowhere);
      EXPECT_TRUE(QvWaitFor([] { return s_frame->ShownTipName() == "none"; }))
          << what << ", left: " << s_frame->ShownTipName();
    }
    elsewhere->Destroy();
    window->HideWindow();
    Settle();
    s_extension->Take();
  }
}

TEST_F(ExtWindowDisplayTest, ScrollbarsWithoutHorizontalScrollingTakeTheVirtualWidth) {
  QvExtFrameBase* window = Make(true);
  ShowAt(window, 600, 100);
  ASSERT_NE(window->GetScrolledWindow(), nullptr);
  EXPECT_EQ(window->GetScrolledWindow()->GetName(), "panel");
  EXPECT_EQ(window->ScrollsHorizontally(), 1);
  // A frame lower than its panel: it stays lower, by 20 more, also once
  // the toolkit has settled.
  window->SizeWindow(300, 400);
  Settle();
  const int virtualWidth = window->GetScrolledWindow()->GetVirtualSize().x;
  ASSERT_GT(window->GetScrolledWindow()->GetVirtualSize().y, 420);
  window->SetScrollbars(0, 1, 0, 1);
  EXPECT_EQ(window->GetSize(), wxSize(virtualWidth + 20, 420));
  Settle();
  EXPECT_EQ(window->GetSize(), wxSize(virtualWidth + 20, 420));
  EXPECT_EQ(window->ScrollsHorizontally(), 0);
  EXPECT_EQ(window->ScrollsVertically(), 1);
  // A plain window has no scroll bars to set.
  QvExtFrameBase* plain = Make(false);
  const wxSize size = plain->GetSize();
  plain->SetScrollbars(0, 1, 0, 1);
  EXPECT_EQ(plain->GetSize(), size);
  window->HideWindow();
}

TEST_F(ExtWindowDisplayTest, AMissingPanelFileOrPanelLogsOneLineAndShowsItInAnEmptyPanel) {
  struct Case {
    const char* file;
    const char* panel;
    const char* line;
  } const cases[] = {
      {"missing.xrc", kPanel, "No panel file Data/Extensions/Test/missing.xrc for Test\n"},
      {kPanelFile, "no_such_panel",
       "No panel no_such_panel in Data/Extensions/Test/ext_window_test.xrc for Test\n"},
      // The toolkit's loader would recurse through it until the stack ran out.
      {"deep.xrc", kPanel,
       "No panel test_panel in Data/Extensions/Test/deep.xrc for Test: elements nested more than "
       "64 deep at line 2\n"},
  };
  std::string deep = "<?xml version=\"1.0\"?>\n<resource>";
  for (int i = 0; i < 50000; ++i) deep += "<object class=\"wxPanel\">";
  for (int i = 0; i < 50000; ++i) deep += "</object>";
  std::ofstream("Data/Extensions/Test/deep.xrc") << deep << "</resource>\n";
  for (const Case& c : cases) {
    const size_t logged = Count(ReadAll(kLogFile), c.line);
    QvExtFrameBase* window = Make(false, c.file, c.panel);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Count(ReadAll(kLogFile), c.line), logged + 1) << c.line;
    ASSERT_NE(window->GetPanel(), nullptr);
    // No controls: only the line of the log, so the user sees why.
    ASSERT_EQ(window->GetPanel()->GetChildren().size(), 1u);
    const wxWindow* notice = window->GetPanel()->GetChildren().front();
    EXPECT_EQ(notice->GetName(), "qv_panel_notice");
    // Wrapped, its line breaks stand where blanks were.
    std::string shown = notice->GetLabel().utf8_string();
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    EXPECT_EQ(shown + "\n", c.line);
    EXPECT_FALSE(window->FindControl("qv_check"));
    EXPECT_EQ(window->GetString("qv_check"), "NONE");
    window->SetInt("qv_slider", 3);
    // The missing panel has been told; its controls are not told again,
    // one box each.
    AnsweringDialogHook boxes;
    window->ShowControl("qv_check", false);
    EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    Settle();
    EXPECT_TRUE(s_extension->Take().empty());
  }
}

}  // namespace
