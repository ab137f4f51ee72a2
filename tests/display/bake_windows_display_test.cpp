// The Bake extension in a main frame built as the program builds it (fresh
// home and data folder, the shipped configuration, the bunny loaded): its
// menus stand in the menu bar before Help, its four windows are built hidden
// from the shipped panel files with every control of its class, the panel
// files load without a word from the toolkit's resource loader, the
// occlusion programs load at the GL start, and the Generate Maps window
// takes the panel's width plus the scroll bar's room by 820. Each window is
// shown once for a screenshot (build/tests/display/bake/<frame>.png).
#include <gtest/gtest.h>
#include <tinyxml.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "app/gui/QorvaneFrmApp.h"
#include "app/gui/Qv3DFrame.h"
#include "display/QvDisplayInput.h"
#include "display/QvMainFrameRun.h"
#include "extensions/bake/Bake.h"
#include "extensions/gui/QvExtFrame.h"
#include "view/gui/Qv3DGLCanvas.h"

namespace fs = std::filesystem;

namespace {

const char* const kLogFile = "qorvane_log.txt";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The index of the first line at or after `from` that starts with `start`;
// -1 for none.
int FindLine(const std::vector<std::string>& lines, const std::string& start, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i)
    if (lines[static_cast<size_t>(i)].rfind(start, 0) == 0) return i;
  return -1;
}

// Keeps whatever the toolkit logs while it is the active log target.
class CollectingLog : public wxLog {
 public:
  std::vector<std::string> messages;

 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& text) override {
    messages.push_back(text.ToStdString());
  }
};

struct WindowCase {
  QvExtWindow* BakeWindows::*slot;
  const char* frame;
  const char* panelFile;
  const char* title;
  bool scrolled;
};

const WindowCase kWindows[] = {
    {&BakeWindows::generateMaps, "mainframe", "mainframe.xrc", "Generate Maps", true},
    {&BakeWindows::octreeParameters, "octreeparams", "octreeparams.xrc", "Octree Parameters",
     false},
    {&BakeWindows::subdivisionParameters, "subdparams", "subdparams.xrc", "Subdivision Parameters",
     false},
    {&BakeWindows::advancedParameters, "tsframe", "advancedparams.xrc", "Advanced Parameters",
     false},
};

// Every named object of a panel file with its class, in file order.
void NamedObjects(const TiXmlElement* node, std::vector<std::pair<std::string, std::string>>& out) {
  for (const TiXmlElement* child = node->FirstChildElement("object"); child;
       child = child->NextSiblingElement("object")) {
    if (const char* name = child->Attribute("name"))
      out.emplace_back(name, child->Attribute("class") ? child->Attribute("class") : "");
    NamedObjects(child, out);
  }
}

class BakeWindowsDisplayTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_frame = QvStartMainFrame("qv_bake_windows_", s_scratch);
    ASSERT_TRUE(s_frame && !s_frame->StartupFailed());
    s_bake = QvFindExtension<Bake>(s_frame);
    ASSERT_NE(s_bake, nullptr);
    ASSERT_EQ(s_frame->GetCanvas()->LoadReferenceMesh(QV_SOURCE_DIR "/Data/Samples/bunny.obj", 1),
              1);
    QvWaitFor([] { return false; }, 500);
  }
  static void TearDownTestSuite() { QvEndMainFrame(s_frame, s_scratch); }

  static QvExtFrameBase* Window(const WindowCase& c) {
    return dynamic_cast<QvExtFrameBase*>(s_bake->m_windows.*c.slot);
  }

  // Generate Maps shown on top and scrolled to its top (window set to it);
  // null when it is missing, does not scroll or does not come up.
  static wxScrolledWindow* ShowGenerateMapsAtTop(QvExtFrameBase*& window) {
    window = Window(kWindows[0]);
    wxScrolledWindow* scrolled = window ? window->GetScrolledWindow() : nullptr;
    if (!scrolled) return nullptr;
    window->ShowWindow(true);
    window->Raise();
    QvExtFrameBase* shown = window;
    if (!QvWaitFor([shown] { return shown->IsShownOnScreen(); })) return nullptr;
    scrolled->Scroll(0, 0);
    return scrolled;
  }

  // Shows the window on top, takes a picture of it, hides it again.
  static void Screenshot(QvExtFrameBase* window, const std::string& name) {
    window->ShowWindow(true);
    window->Raise();
    ASSERT_TRUE(QvWaitFor([window] { return window->IsShownOnScreen(); }));
    QvWaitFor([] { return false; }, 400);
    const wxRect r = window->GetScreenRect();
    const std::string folder = std::string(QV_BINARY_DIR) + "/bake";
    fs::create_directories(folder);
    std::ostringstream command;
    command << "timeout 30 import -window root -crop " << r.width << "x" << r.height << "+" << r.x
            << "+" << r.y << " +repage " << folder << "/" << name << ".png";
    EXPECT_EQ(std::system(command.str().c_str()), 0) << command.str();
  }

  static std::string s_scratch;
  static Qv3DFrame* s_frame;
  static Bake* s_bake;
};

std::string BakeWindowsDisplayTest::s_scratch;
Qv3DFrame* BakeWindowsDisplayTest::s_frame = nullptr;
Bake* BakeWindowsDisplayTest::s_bake = nullptr;

TEST_F(BakeWindowsDisplayTest, StartUpLogsTheExtensionAndLoadsTheOcclusionProgramsAtTheGLStart) {
  const std::vector<std::string> log = Lines(ReadAll(kLogFile));
  const int added = FindLine(log, "Add extension Bake");
  ASSERT_GE(added, 0);
  const int boost = FindLine(log, "Bake renderboost ", added);
  ASSERT_GE(boost, 0);
  EXPECT_EQ(log[static_cast<size_t>(boost)], "Bake renderboost ON");  // RENDERBOOST 1 as shipped
  const int checking = FindLine(log, "Linux checking OpenGL extensions...");
  ASSERT_GT(checking, boost);
  // The view's own programs load first; then Bake's two, in this order,
  // from the base folder.
  int at = checking;
  for (const char* program : {"QVAO", "QVAccum"}) {
    const std::string files = std::string("/Data/Shaders/") + program;
    do {
      at = FindLine(log, "Loading shader ", at + 1);
    } while (at >= 0 && log[static_cast<size_t>(at)].find(files + ".vert") == std::string::npos);
    ASSERT_GE(at, 0) << program;
    const std::string& line = log[static_cast<size_t>(at)];
    EXPECT_NE(line.find(files + ".vert (vertex) + "), std::string::npos) << line;
    EXPECT_NE(line.find(files + ".frag (fragment)"), std::string::npos) << line;
    ASSERT_LT(at + 1, static_cast<int>(log.size()));
    EXPECT_EQ(log[static_cast<size_t>(at) + 1], "Shader created succesfully.") << program;
  }
  EXPECT_NE(s_bake->m_display.occlusionProgram.program, 0);
  EXPECT_NE(s_bake->m_display.accumulationProgram.program, 0);
  // No error at start-up, the panels all there.
  for (const std::string& line : log) {
    EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    EXPECT_EQ(line.rfind("No panel", 0), std::string::npos) << line;
  }
}

TEST_F(BakeWindowsDisplayTest, MenuBarReadsSubdivisionThenBakeBeforeHelp) {
  wxMenuBar* bar = s_frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  std::vector<std::string> titles;
  for (size_t i = 0; i < bar->GetMenuCount(); ++i)
    titles.push_back(bar->GetMenuLabelText(i).ToStdString());
  // Bake's two menus side by side; extensions started after it put theirs
  // between them and Help.
  const auto subdivision = std::find(titles.begin(), titles.end(), "Subdivision");
  ASSERT_NE(subdivision, titles.end());
  ASSERT_NE(subdivision + 1, titles.end());
  EXPECT_EQ(*(subdivision + 1), "Bake");
  EXPECT_EQ(titles.back(), "Help");
  QvAPI* api = s_frame->m_api;
  const std::pair<const char*, int> checks[] = {{"subdpreview", 0}, {"subdwire", 1},
                                                {"showvt", 0},      {"showtris", 1},
                                                {"showwire", 1},    {"showdummies", 1}};
  for (const auto& check : checks) EXPECT_EQ(api->GetCheckState(check.first), check.second);
}

TEST_F(BakeWindowsDisplayTest, WindowsAreBuiltHiddenFromTheirPanelFiles) {
  for (const WindowCase& c : kWindows) {
    QvExtFrameBase* window = Window(c);
    ASSERT_NE(window, nullptr) << c.frame;
    EXPECT_EQ(window->GetFrameName(), c.frame);
    EXPECT_EQ(window->GetTitle(), c.title);
    EXPECT_FALSE(window->IsShown()) << c.frame;
    EXPECT_EQ(window->GetParent(), s_frame);
    EXPECT_EQ(window->GetScrolledWindow() != nullptr, c.scrolled) << c.frame;
    const long style = window->GetWindowStyleFlag();
    for (long flag : {wxCAPTION, wxFRAME_FLOAT_ON_PARENT, wxFRAME_TOOL_WINDOW, wxFRAME_NO_TASKBAR})
      EXPECT_TRUE(style & flag) << c.frame;
    EXPECT_EQ((style & wxRESIZE_BORDER) != 0, c.scrolled) << c.frame;
    EXPECT_FALSE(style & wxCLOSE_BOX) << c.frame;
    EXPECT_EQ(window->GetPosition(), wxPoint(200, 50)) << c.frame;

    // Every named object of the panel file is on the panel, of its class.
    TiXmlDocument file;
    ASSERT_TRUE(file.LoadFile((std::string("Data/Extensions/Bake/") + c.panelFile).c_str()))
        << c.panelFile;
    std::vector<std::pair<std::string, std::string>> named;
    NamedObjects(file.RootElement(), named);
    int objects = 0;
    for (const auto& [name, cls] : named) {
      if (name == "panel") continue;
      wxWindow* control = window->FindControlWindow(name);
      ASSERT_NE(control, nullptr) << c.panelFile << " " << name;
      EXPECT_EQ(control->GetClassInfo()->GetClassName(), wxString(cls))
          << c.panelFile << " " << name;
      ++objects;
    }
    EXPECT_GT(objects, 5) << c.panelFile;
  }
  // The lists Init filled.
  QvExtWindow* maps = s_bake->m_windows.generateMaps;
  EXPECT_EQ(maps->GetSelectionText("width"), "1024");
  EXPECT_EQ(maps->GetSelectionText("intersectrule"), "BOTH SIDES");
  EXPECT_EQ(s_bake->m_windows.subdivisionParameters->GetSelectionText("subd_compat"), "MUD");
  EXPECT_EQ(maps->GetString("normalmapfile"), "normalmap.tga");
}

TEST_F(BakeWindowsDisplayTest, PanelFilesLoadWithoutAWordFromTheResourceLoader) {
  auto collector = std::make_unique<CollectingLog>();
  CollectingLog* log = collector.get();
  wxLog* previous = wxLog::SetActiveTarget(collector.get());
  wxFrame host(s_frame, wxID_ANY, "panels");
  wxXmlResource* resources = wxXmlResource::Get();
  for (const WindowCase& c : kWindows) {
    const wxString file = wxString("Data/Extensions/Bake/") + c.panelFile;
    ASSERT_TRUE(resources->Load(file)) << c.panelFile;
    wxPanel* panel = resources->LoadPanel(&host, "panel");
    EXPECT_NE(panel, nullptr) << c.panelFile;
    resources->Unload(file);
    wxLog::FlushActive();
  }
  wxLog::SetActiveTarget(previous);
  EXPECT_TRUE(log->messages.empty()) << log->messages.front();
  QvWaitFor([] { return false; }, 100);
}

TEST_F(BakeWindowsDisplayTest, GenerateMapsTakesThePanelsWidthAndEightHundredTwenty) {
  QvExtFrameBase* window = Window(kWindows[0]);
  ASSERT_NE(window, nullptr);
  window->ShowWindow(true);
  ASSERT_TRUE(QvWaitFor([window] { return window->IsShownOnScreen(); }));
  QvWaitFor([] { return false; }, 300);
  const int panelWidth = window->GetPanel()->GetSize().x;
  EXPECT_EQ(window->GetSize(), wxSize(panelWidth + 20, 820));
  // Only the vertical direction scrolls, through a panel taller than the window.
  EXPECT_EQ(window->ScrollsHorizontally(), 0);
  EXPECT_EQ(window->ScrollsVertically(), 1);
  EXPECT_GT(window->GetPanel()->GetSize().y, 820);
  // Scrolled to the end, the last buttons come into the window.
  wxScrolledWindow* scrolled = window->GetScrolledWindow();
  ASSERT_NE(scrolled, nullptr);
  EXPECT_GE(scrolled->GetVirtualSize().y, window->GetPanel()->GetSize().y);
  scrolled->Scroll(0, window->GetPanel()->GetSize().y);
  int viewX = 0, viewY = 0;
  scrolled->GetViewStart(&viewX, &viewY);
  EXPECT_GT(viewY, 0);
  wxWindow* close = window->FindControlWindow("close");
  ASSERT_NE(close, nullptr);
  const wxRect inView(wxPoint(0, 0), scrolled->GetClientSize());
  const wxPoint closeAt = scrolled->ScreenToClient(close->GetScreenPosition());
  EXPECT_TRUE(inView.Contains(wxRect(closeAt, close->GetSize())))
      << closeAt.x << "," << closeAt.y << " in " << inView.width << "x" << inView.height;
  scrolled->Scroll(0, 0);
  window->ShowWindow(false);
}

// A notch of the wheel over the panel and an arrow key move Generate Maps
// by about what a list of the desktop moves: neither a few pixels nor a
// page.
TEST_F(BakeWindowsDisplayTest, GenerateMapsScrollsALineOfControlsPerNotchAndArrow) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "no xdotool";
  QvExtFrameBase* window = nullptr;
  wxScrolledWindow* scrolled = ShowGenerateMapsAtTop(window);
  ASSERT_NE(scrolled, nullptr);
  const auto pixels = [scrolled] {
    int x = 0, y = 0, unitX = 0, unitY = 0;
    scrolled->GetViewStart(&x, &y);
    scrolled->GetScrollPixelsPerUnit(&unitX, &unitY);
    return y * unitY;
  };
  // Over the panel's left margin, clear of its controls.
  const wxPoint over = scrolled->ClientToScreen(wxPoint(3, scrolled->GetClientSize().y / 2));
  ASSERT_TRUE(QvXdo("mousemove --sync " + std::to_string(over.x) + " " + std::to_string(over.y)));
  // The keys come to the panel with the focus on a section's title.
  wxWindow* title = window->FindControlWindow("title_maps");
  ASSERT_NE(title, nullptr);
  title->SetFocus();
  struct Case {
    const char* input;
    int sign;
  } const cases[] = {{"click 5", 1}, {"click 4", -1}, {"key Down", 1}, {"key Up", -1}};
  int before = pixels();
  for (const Case& c : cases) {
    if (c.sign < 0) {
      ASSERT_GT(before, 0) << c.input;
    }
    ASSERT_TRUE(QvXdo(c.input)) << c.input;
    EXPECT_TRUE(QvWaitFor([&] { return pixels() != before; }, 2000)) << c.input;
    QvWaitFor([] { return false; }, 200);  // a second scroll would come now
    const int moved = (pixels() - before) * c.sign;
    const bool wheel = c.input[0] == 'c';
    EXPECT_GE(moved, wheel ? 40 : 15) << c.input;
    EXPECT_LE(moved, wheel ? 120 : 60) << c.input;
    before = pixels();
  }
  // In a text field the arrows stay the field's.
  wxWindow* field = window->FindControlWindow("normalmapfile");
  ASSERT_NE(field, nullptr);
  field->SetFocus();
  ASSERT_TRUE(QvWaitFor([field] { return wxWindow::FindFocus() == field; }));
  ASSERT_TRUE(QvXdo("key Down"));
  QvWaitFor([] { return false; }, 200);
  EXPECT_EQ(pixels(), before);
  scrolled->Scroll(0, 0);
  window->ShowWindow(false);
}

// The wheel over a choice of Generate Maps scrolls the panel, as over its
// margin, and leaves the choice as it was: the toolkit's own choices would
// turn to their next entry, so scrolling through the window would change
// whatever setting passed under the pointer.
TEST_F(BakeWindowsDisplayTest, TheWheelOverAChoiceScrollsThePanelAndKeepsTheChoice) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "no xdotool";
  QvExtFrameBase* window = nullptr;
  wxScrolledWindow* scrolled = ShowGenerateMapsAtTop(window);
  ASSERT_NE(scrolled, nullptr);
  auto* choice = dynamic_cast<wxChoice*>(window->FindControlWindow("saofilter"));
  ASSERT_NE(choice, nullptr);
  const int chosen = choice->GetSelection();
  ASSERT_GE(chosen, 0);
  ASSERT_GT(static_cast<int>(choice->GetCount()), chosen + 1);  // there is a next entry
  const auto viewStart = [scrolled] {
    int x = 0, y = 0;
    scrolled->GetViewStart(&x, &y);
    return y;
  };
  const wxPoint over =
      choice->ClientToScreen(wxPoint(choice->GetSize().x / 2, choice->GetSize().y / 2));
  ASSERT_TRUE(QvXdo("mousemove --sync " + std::to_string(over.x) + " " + std::to_string(over.y)));
  ASSERT_TRUE(QvXdo("click 5"));
  EXPECT_TRUE(QvWaitFor([&] { return viewStart() > 0; }, 2000));
  QvWaitFor([] { return false; }, 200);  // a change of the choice would have come now
  EXPECT_EQ(choice->GetSelection(), chosen);
  scrolled->Scroll(0, 0);
  window->ShowWindow(false);
}

// Opened one after the other from the menu, Advanced Parameters and Octree
// Parameters, built at the same place, come up side by side, neither over
// the other.
TEST_F(BakeWindowsDisplayTest, ParameterWindowsOpenedTogetherDoNotCoverEachOther) {
  QvExtFrameBase* advanced = Window(kWindows[3]);
  QvExtFrameBase* octree = Window(kWindows[1]);
  ASSERT_NE(advanced, nullptr);
  ASSERT_NE(octree, nullptr);
  ASSERT_EQ(advanced->GetPosition(), octree->GetPosition());
  ASSERT_EQ(s_frame->ExecuteCommand("tsparams"), 1);
  ASSERT_EQ(s_frame->ExecuteCommand("octreeparams"), 1);
  ASSERT_TRUE(QvWaitFor([&] { return advanced->IsShownOnScreen() && octree->IsShownOnScreen(); }));
  EXPECT_NE(advanced->GetPosition(), octree->GetPosition());
  EXPECT_FALSE(advanced->GetScreenRect().Intersects(octree->GetScreenRect()))
      << advanced->GetScreenRect().x << "," << advanced->GetScreenRect().y << " "
      << octree->GetScreenRect().x << "," << octree->GetScreenRect().y;
  // Shown again on its own, a window stays where it went.
  const wxPoint moved = octree->GetPosition();
  advanced->ShowWindow(false);
  octree->ShowWindow(false);
  ASSERT_EQ(s_frame->ExecuteCommand("octreeparams"), 1);
  EXPECT_EQ(octree->GetPosition(), moved);
  octree->ShowWindow(false);
  octree->MoveWindow(200, 50);
}

TEST_F(BakeWindowsDisplayTest, ScreenshotsOfTheFourWindows) {
  if (std::system("command -v import >/dev/null 2>&1") != 0) GTEST_SKIP() << "no import";
  int x = 20;
  for (const WindowCase& c : kWindows) {
    QvExtFrameBase* window = Window(c);
    ASSERT_NE(window, nullptr);
    window->MoveWindow(x, 40);
    Screenshot(window, c.frame);
    if (c.scrolled) {
      // The rest of the panel, scrolled to the middle and to the end.
      wxScrolledWindow* scrolled = window->GetScrolledWindow();
      const int height = window->GetPanel()->GetSize().y;
      scrolled->Scroll(0, height / 2 - 300);
      Screenshot(window, std::string(c.frame) + "_middle");
      scrolled->Scroll(0, height);
      Screenshot(window, std::string(c.frame) + "_end");
      scrolled->Scroll(0, 0);
    }
    x += window->GetSize().x + 20;
  }
  for (const WindowCase& c : kWindows) Window(c)->ShowWindow(false);
  for (const WindowCase& c : kWindows) Window(c)->MoveWindow(200, 50);
}

TEST_F(BakeWindowsDisplayTest, GenerateMapsOpensTheBakeWindowAndItsCloseButtonEndsIt) {
  if (!QvHaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
  QvExtFrameBase* window = Window(kWindows[0]);
  ASSERT_NE(window, nullptr);
  s_bake->m_windows.generateMaps->SetSelection("width", 7);  // 4096
  ASSERT_EQ(s_frame->ExecuteCommand("genmaps"), 1);
  ASSERT_TRUE(QvWaitFor([window] { return window->IsShownOnScreen(); }));
  EXPECT_EQ(s_bake->m_display.bakeWindowOpen, 1);
  EXPECT_EQ(s_bake->m_windows.generateMaps->GetSelectionText("width"), "1024");
  EXPECT_EQ(s_bake->m_maps.skylightDirections.size(), 301u);  // quality 3 as shipped
  EXPECT_NE(ReadAll(kLogFile).find("Cage distance: 0.020000\n"), std::string::npos);
  // The user scrolls to the end and presses "close".
  window->Raise();
  wxScrolledWindow* scrolled = window->GetScrolledWindow();
  ASSERT_NE(scrolled, nullptr);
  scrolled->Scroll(0, window->GetPanel()->GetSize().y);
  QvWaitFor([] { return false; }, 300);
  wxWindow* close = window->FindControlWindow("close");
  ASSERT_NE(close, nullptr);
  const wxRect r = close->GetScreenRect();
  EXPECT_TRUE(QvXdo("mousemove --sync " + std::to_string(r.x + r.width / 2) + " " +
                    std::to_string(r.y + r.height / 2) + " click 1"));
  EXPECT_TRUE(QvWaitFor([window] { return !window->IsShown(); }));
  EXPECT_EQ(s_bake->m_display.bakeWindowOpen, 0);
  EXPECT_EQ(s_bake->m_cage.cageValid, 0);
  EXPECT_TRUE(s_bake->m_cage.cageTriangles.empty());
  scrolled->Scroll(0, 0);
}

}  // namespace
