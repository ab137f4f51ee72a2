// The Preferences window on a headless main frame in a working folder as
// the program provides it, its panel read from the shipped panel file into a
// table window: filling it from the view, Done, Apply and Cancel, the resets
// from the default files, the preferences file written (or not), the skin
// list and the render boost's upload.
#include "extensions/Options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "app/QvFrameFixture.h"
#include "extensions/QvExtensionCatalog.h"
#include "extensions/QvPreferencesFile.h"
#include "fixtures/QvLocaleFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRecordingApiHost.h"
#include "fixtures/QvTableExtWindow.h"

namespace {

namespace fs = std::filesystem;

// The panel file is read again after the fixture has changed the current folder, so this path has
// to be absolute to still reach the source tree. Tests read it for the shipped values, while
// relative paths reach the working copy.
const fs::path kData = fs::path(QV_SOURCE_DIR) / "Data";
const std::string kPanelFile = (kData / "Extensions" / "Options" / "mainframe.xrc").string();

// A control of the panel file: its class and, for bars, range and value.
struct PanelControl {
  std::string cls;
  // These defaults stand when the panel file leaves a tag out: a bar without min, max or value
  // runs from 0 to 100 and starts at 0.
  int min = 0, max = 100, value = 0;
  bool groupStart = false;
  std::vector<std::string> items;
};

// The controls of a panel file by window name. Every control is an object
// whose settings are leaves up to its closing tag.
std::map<std::string, PanelControl> ReadPanelFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::map<std::string, PanelControl> controls;
  // Matches an opening tag with exactly a class and then a name, both of word characters. An
  // object without a name, or with its attributes in another order or with more of them, is not
  // found.
  const std::regex object(R"re(<object class="(\w+)" name="(\w+)">)re");
  // Reads one whole number out of a control's body, so <min>5</min> sets out to 5. A missing tag,
  // or text that is not a plain integer, leaves out at the default it came with.
  auto leaf = [](const std::string& body, const std::string& tag, int& out) {
    std::smatch m;
    if (std::regex_search(body, m, std::regex("<" + tag + ">(-?\\d+)</" + tag + ">")))
      out = std::stoi(m[1]);
  };
  for (auto it = std::sregex_iterator(text.begin(), text.end(), object);
       it != std::sregex_iterator(); ++it) {
    PanelControl c;
    c.cls = (*it)[1];
    // A panel holds other objects, so its text up to the first closing tag would be its first
    // child's settings. Skipping it loses no children, because the match took only the opening tag
    // and the search goes on right after it.
    if (c.cls == "wxPanel") continue;
    const size_t start = static_cast<size_t>(it->position() + it->length());
    // The body ends at the next closing tag, which is the control's own only because controls hold
    // no nested objects. Without a closing tag, find gives npos and substr cuts the huge length
    // down to the rest of the text.
    const std::string body = text.substr(start, text.find("</object>", start) - start);
    leaf(body, "min", c.min);
    leaf(body, "max", c.max);
    leaf(body, "value", c.value);
    c.groupStart = body.find("wxRB_GROUP") != std::string::npos;
    const std::regex item("<item>([^<]*)</item>");
    for (auto i = std::sregex_iterator(body.begin(), body.end(), item); i != std::sregex_iterator();
         ++i)
      c.items.push_back((*i)[1]);
    // Controls are keyed by name, so if a name occurs twice the later object replaces the earlier
    // one.
    controls[(*it)[2]] = c;
  }
  return controls;
}

// The panel file as a table window: each control of the kind its class
// gives, with its range, start value and radio group.
void FillFromPanelFile(QvTableExtWindow& w) {
  // The scheme buttons are the panel's one radio group.
  for (const auto& [name, c] : ReadPanelFile(kPanelFile)) {
    if (c.cls == "QvSlider" || c.cls == "QvSpinCtrl") {
      // The start value goes before the range here, unlike the order in PanelControl.
      w.AddBar(name, c.value, c.min, c.max);
    } else if (c.cls == "QvColorButton") {
      w.Add(name, QvTableExtWindow::kColour);
    } else if (c.cls == "QvCheckBox") {
      w.Add(name, QvTableExtWindow::kCheck).value = c.value;
    } else if (c.cls == "QvRadioButton") {
      w.AddRadio(name, "schemes", c.value != 0);
    } else if (c.cls == "wxChoice") {
      auto& choice = w.Add(name, QvTableExtWindow::kChoice);
      choice.items = c.items;
      // A filled list starts on its first entry; an empty one has nothing to select, which -1
      // stands for.
      choice.selection = c.items.empty() ? -1 : 0;
    } else if (c.cls == "QvButton") {
      w.Add(name, QvTableExtWindow::kButton);
    } else {
      // Every class not handled above ends up as a label, so a new kind of control in the panel
      // file needs its own branch before a test can change it as what it is.
      w.Add(name, QvTableExtWindow::kLabel);
    }
  }
}

// The view: its messages and the reference's uploads counted, with the
// render boost each ran under.
class PrefsScene : public QvTestScene {
 public:
  void OnShowMessage(const char* text, const char* caption) override {
    // Joins caption and text as "Preferences: ..." so that one string shows both; a null caption
    // counts as empty, while text must not be null.
    messages.push_back(std::string(caption ? caption : "") + ": " + text);
  }
  void OnUploadReference() override {
    // The boost is read at the moment of the call, so the list shows both the order of release and
    // upload and whether the setting had already changed between them.
    uploads.push_back("upload " + std::to_string(m_renderBoost));
  }
  void OnReleaseReference() override {
    uploads.push_back("release " + std::to_string(m_renderBoost));
  }
  void OnRebuildDisplay() override { ++rebuilds; }
  void OnRender() override { ++frames; }
  std::vector<std::string> messages, uploads;
  int rebuilds = 0, frames = 0;
};

// A file that can't be opened gives an empty list, and a newline at the end of the file adds no
// empty line. A test that indexes the result relies on the file having that many lines.
std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A line without a space comes back whole, since find then gives npos.
std::string FirstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

QvColour RGB(int r, int g, int b) { return QvColour{r, g, b}; }

class OptionsTest : public ::testing::Test {
 protected:
  // Sets up everything the extension needs before Start adds it: the folder it reads, the scene,
  // the global main frame, the commands and the window maker. Start relies on all of it being in
  // place.
  OptionsTest() {
    // The working folder as the program provides it.
    const fs::path work = dir.Dir();
    // Copies the contents of Top, not the folder itself, so qorvane.cfg lies directly in the
    // working folder, where Start and Written look for it by its bare name.
    fs::copy(kData / "Top", work, fs::copy_options::recursive);
    fs::create_directories(work / "Data");
    for (const char* folder : {"Skins", "Defaults", "Extensions"})
      fs::copy(kData / folder, work / "Data" / folder, fs::copy_options::recursive);
    // Has to be taken before the folder changes, as the destructor returns to it.
    m_before = fs::current_path();
    fs::current_path(work);
    frame.SetScene(&scene);
    SetMainFrame(&frame);
    frame.RegisterCommands();
    // Must be registered under the file name the extension asks for, before Start makes the
    // window; the controls then come from the real panel file.
    windows.panels["mainframe.xrc"] = FillFromPanelFile;
    frame.m_makeExtWindow = [this](QvExtension& owner, const QvExtWindowSpec& spec) {
      return windows.Make(owner, spec);
    };
    frame.CreateHostFacade();
  }
  // Clears the global pointer while the frame still exists, and leaves the working folder before
  // the members are destroyed, with dir, declared first, going last of them.
  ~OptionsTest() override {
    SetMainFrame(nullptr);
    fs::current_path(m_before);
  }
  // A start: the shipped preferences, then the extensions.
  void Start() {
    // Runs before the extension is added, so the view already holds the shipped values when the
    // window is made and filled. Tests that change the view directly do so after Start, or this
    // would overwrite them.
    frame.ExecuteConfigFile("qorvane.cfg");
    QvRegisterExtensions();
    frame.AddExtension("Options");
    // The extension just added is the last in the frame's list; the cast gives null if that is not
    // an Options, which the next line catches.
    options = dynamic_cast<Options*>(frame.GetExtensions().back());
    ASSERT_NE(options, nullptr);
    window = static_cast<QvTableExtWindow*>(options->Window());
    ASSERT_NE(window, nullptr);
    scene.NewLogText();
  }
  // A result of 1 means the command was taken. Opening also refills the window from the view, so
  // edits left in the window from before are gone.
  void Open() { ASSERT_EQ(frame.ExecuteCommand("prefs"), 1); }
  // The user's click on a button of the window.
  void Press(const std::string& button) {
    // A click takes effect in two steps: it is reported first, then the queued events are
    // delivered. With both done here, the checks after Press see the finished work of the button.
    window->UserChanged(button);
    window->DeliverQueuedEvents();
  }
  std::vector<std::string> Written() const { return FileLines("qorvane.cfg"); }
  // Reads the source tree's copy and not the working one, so comparing it with the working file
  // shows whether a test's steps wrote anything different.
  std::string Shipped() const { return ReadFileText((kData / "Top" / "qorvane.cfg").string()); }
  QvOptionColour Swatch(const std::string& name) const { return window->controls.at(name).colour; }

  QvTempDir dir;
  PrefsScene scene;
  QvTestFrame frame;
  QvTableExtWindows windows;
  Options* options = nullptr;
  QvTableExtWindow* window = nullptr;

 private:
  fs::path m_before;
};

// One expected control. The range counts only for "int" rows; the zeros in the other rows are
// fillers that are not compared.
struct Expected {
  const char* name;
  const char* cls;  // "int": a slider or a spin control
  int min, max;
};

}  // namespace

TEST(OptionsPanel, TheFileHasEveryControlOfBothGroupsWithItsClassAndRange) {
  const auto controls = ReadPanelFile(kPanelFile);
  const Expected expected[] = {
      {"material_shine", "int", 0, 128},
      {"alpha_mesh", "int", 0, 255},
      {"alpha_edge", "int", 0, 255},
      {"alpha_vertex", "int", 0, 255},
      {"col_material_ambient", "QvColorButton", 0, 0},
      {"col_material_specular", "QvColorButton", 0, 0},
      {"col_material_diffuse_2", "QvColorButton", 0, 0},
      {"col_material_diffuse_1", "QvColorButton", 0, 0},
      {"col_mesh", "QvColorButton", 0, 0},
      {"col_selected_mesh", "QvColorButton", 0, 0},
      {"col_selected_edge", "QvColorButton", 0, 0},
      {"col_edge", "QvColorButton", 0, 0},
      {"col_border_edge", "QvColorButton", 0, 0},
      {"col_selected_vertex", "QvColorButton", 0, 0},
      {"col_vertex", "QvColorButton", 0, 0},
      {"col_border_vertex", "QvColorButton", 0, 0},
      {"col_background", "QvColorButton", 0, 0},
      {"col_grid", "QvColorButton", 0, 0},
      {"opt_max_history_entries", "int", 1, 500},
      {"opt_screen_select_tolerance", "int", 1, 50},
      {"symmetry_tolerance", "int", 1, 1000},
      {"symmetry_snap", "int", 0, 1000},
      {"opt_point_size", "int", 1, 20},
      {"opt_border_point_size", "int", 1, 20},
      {"opt_draft_point_size", "int", 1, 20},
      {"opt_lazy_radius", "int", 0, 500},
      {"opt_edge_width", "int", 1, 10},
      {"opt_border_edge_width", "int", 1, 10},
      {"opt_fov", "int", 5, 120},
      {"opt_vertex_snap_tolerance", "int", 1, 10000},
      {"opt_zoom", "int", 1, 100},
      {"opt_rotate", "int", 1, 100},
      {"opt_pan", "int", 1, 100},
      {"opt_pixelshade", "QvCheckBox", 0, 0},
      {"opt_renderboost", "QvCheckBox", 0, 0},
      {"opt_antialiasing", "QvCheckBox", 0, 0},
      {"opt_model1", "QvRadioButton", 0, 0},
      {"opt_model2", "QvRadioButton", 0, 0},
      {"opt_model3", "QvRadioButton", 0, 0},
      {"opt_skin", "wxChoice", 0, 0},
      {"opt_done", "QvButton", 0, 0},
      {"opt_apply", "QvButton", 0, 0},
      {"opt_cancel", "QvButton", 0, 0},
      {"opt_reset_bg", "QvButton", 0, 0},
      {"opt_reset_vertex", "QvButton", 0, 0},
      {"opt_reset_edge", "QvButton", 0, 0},
      {"opt_reset_mesh", "QvButton", 0, 0},
      {"opt_reset_material", "QvButton", 0, 0},
      {"opt_reset", "QvButton", 0, 0},
  };
  for (const Expected& e : expected) {
    const auto it = controls.find(e.name);
    // Stops the test here, since the iterator is dereferenced next. Controls that are in the file
    // but not in the table go unnoticed.
    ASSERT_NE(it, controls.end()) << e.name;
    const PanelControl& c = it->second;
    if (std::string(e.cls) == "int") {
      EXPECT_TRUE(c.cls == "QvSlider" || c.cls == "QvSpinCtrl") << e.name << ": " << c.cls;
      EXPECT_EQ(c.min, e.min) << e.name;
      EXPECT_EQ(c.max, e.max) << e.name;
    } else {
      EXPECT_EQ(c.cls, e.cls) << e.name;
    }
  }
  // One group of three scheme buttons, none on until the view fills them.
  EXPECT_TRUE(controls.at("opt_model1").groupStart);
  // A wxRB_GROUP on either of these would start a new group and split the three buttons, so that
  // two schemes could be on at once.
  EXPECT_FALSE(controls.at("opt_model2").groupStart);
  EXPECT_FALSE(controls.at("opt_model3").groupStart);
  for (const char* scheme : {"opt_model1", "opt_model2", "opt_model3"})
    EXPECT_EQ(controls.at(scheme).value, 0) << scheme;
}

TEST(OptionsPanel, InitMakesTheWindowAndTheEditMenuItem) {
  QvTestScene scene;
  QvRecordingApiHost host(&scene);
  QvAPI api;
  api.SetHost(&host);
  Options options;
  options.SetAPIAndName(&api, "Options");
  options.Init();
  // Compares the whole list of calls, so a missing, extra or reordered call fails as much as a
  // wrong argument does.
  EXPECT_EQ(host.calls,
            std::vector<std::string>({"CreateExtWindow mainframe mainframe.xrc panel Preferences "
                                      "15 plain",
                                      "AppendMenuSeparator edit_menu prefs_sep",
                                      "AddCommandItem edit_menu (none) -1 prefs Preferences 0"}));
  ASSERT_EQ(host.windows.windows.size(), 1u);
  const QvTableExtWindow& window = *host.windows.windows[0];
  EXPECT_EQ(window.centred, 1);
  // Init only makes and centres the window; it stays hidden until the prefs command arrives below.
  // A command of another extension must be answered with false.
  EXPECT_FALSE(window.shown);
  EXPECT_FALSE(options.OnCommand("morpher_store"));
  EXPECT_TRUE(options.OnCommand("prefs"));
  EXPECT_TRUE(window.shown);
}

TEST_F(OptionsTest, PrefsFillsTheWindowFromTheViewAndShowsIt) {
  Start();
  // 5.9 would round to 6, so the 5 expected below proves that the fraction is cut off.
  scene.m_pointSize = 5.9f;  // shown by its integer part
  Open();
  EXPECT_TRUE(window->shown);
  EXPECT_EQ(window->GetInt("opt_fov"), 35);
  EXPECT_EQ(window->GetInt("opt_point_size"), 5);
  EXPECT_EQ(window->GetInt("opt_max_history_entries"), 50);
  EXPECT_EQ(window->GetInt("opt_vertex_snap_tolerance"), 200);
  EXPECT_EQ(window->GetInt("alpha_mesh"), 80);
  EXPECT_EQ(window->GetInt("material_shine"), 24);
  const QvOptionColour bg = Swatch("col_background");
  EXPECT_EQ(std::vector<int>({bg.r, bg.g, bg.b}), std::vector<int>({43, 45, 50}));
  EXPECT_TRUE(window->GetBool("opt_pixelshade"));
  EXPECT_TRUE(window->GetBool("opt_renderboost"));
  EXPECT_TRUE(window->GetBool("opt_antialiasing"));
  EXPECT_TRUE(window->GetBool("opt_model1"));
  EXPECT_FALSE(window->GetBool("opt_model2"));
  EXPECT_EQ(options->SkinNames(), std::vector<std::string>({"default"}));
  EXPECT_EQ(window->GetSelectionText("opt_skin"), "default");
}

TEST_F(OptionsTest, DoneAfterTheShippedStartWritesTheShippedFileBack) {
  Start();
  Open();
  Press("opt_done");
  EXPECT_FALSE(window->shown);
  const std::vector<std::string> written = Written();
  ASSERT_EQ(written.size(), 39u);
  EXPECT_EQ(written[0], "SIZE 1280 990");
  const std::vector<std::string> shipped = FileLines((kData / "Top" / "qorvane.cfg").string());
  ASSERT_EQ(shipped.size(), 39u);
  // Compares the keywords line by line first, so a line out of order is named by its index before
  // the comparison of the whole text, which would only show that something differs.
  for (size_t i = 0; i < 39; ++i) EXPECT_EQ(FirstWord(written[i]), FirstWord(shipped[i])) << i;
  // The start read the shipped values, so they come back as they were.
  EXPECT_EQ(ReadFileText("qorvane.cfg"), Shipped());
}

TEST_F(OptionsTest, DoneWritesWhatTheWindowShows) {
  // Made before Start so that the folder is there when the skin list is read. The list is sorted,
  // which puts "default" at 0 and "studio" at 1, the index selected below.
  fs::create_directories("Data/Skins/studio");
  Start();
  // The bar shows 1 for 1.5, and Done takes the window's value back: the view ends at exactly 1.0
  // and the file gets EDGEWIDTH 1. Pressing Done therefore drops fractions even from settings the
  // user did not touch.
  scene.m_edgeWidth = 1.5f;
  Open();
  EXPECT_EQ(window->GetInt("opt_edge_width"), 1);
  window->SetInt("opt_fov", 50);
  window->SetInt("opt_max_history_entries", 120);
  window->SetColour("col_grid", QvOptionColour{1, 2, 3, 255});
  window->SetSelection("opt_skin", 1);
  ASSERT_EQ(window->GetSelectionText("opt_skin"), "studio");
  Press("opt_done");
  const std::vector<std::string> w = Written();
  ASSERT_EQ(w.size(), 39u);
  EXPECT_EQ(w[0], "SIZE 1280 990");
  // The chosen name is written together with the two paths built from it, and the EXEC line
  // further down must name the same layout file.
  EXPECT_EQ(w[1], "USESKIN studio Data/Skins/studio/layout.cfg Data/Skins/studio/default.cfg");
  EXPECT_EQ(w[4], "GRIDCOLOR 1 2 3");
  EXPECT_EQ(w[9], "FOV 50");
  EXPECT_EQ(w[14], "EDGEWIDTH 1");
  EXPECT_EQ(w[25], "HISTORYLEVELS 120");
  EXPECT_EQ(w[32], "EXEC Data/Skins/studio/layout.cfg");
  // The view took the window's values.
  EXPECT_EQ(scene.m_edgeWidth, 1.0f);
  EXPECT_EQ(scene.m_fov, 50.0f);
  EXPECT_EQ(scene.m_history.Maximum(), 120);
  EXPECT_EQ(scene.m_skinName, "studio");
  EXPECT_EQ(scene.m_gridColour.b, 3);
}

TEST_F(OptionsTest, ASchemeWithoutAButtonLeavesTheButtonsAndIsWrittenAsItIs) {
  Start();
  // Only 1, 2 and 3 have buttons, so with 7 none is on. Apply must read that as "no choice made"
  // and keep 7, not write 0 or the first scheme.
  scene.m_mouseType = 7;
  Open();
  for (const char* scheme : {"opt_model1", "opt_model2", "opt_model3"})
    EXPECT_FALSE(window->GetBool(scheme)) << scheme;
  Press("opt_apply");
  EXPECT_EQ(Written()[29], "MOUSETYPE 7");
  EXPECT_EQ(scene.m_mouseType, 7);
  // A scheme chosen in the window wins.
  window->SetBool("opt_model3", true);
  Press("opt_apply");
  EXPECT_EQ(Written()[29], "MOUSETYPE 3");
  scene.m_mouseType = 2;
  Open();
  EXPECT_EQ(std::vector<bool>({window->GetBool("opt_model1"), window->GetBool("opt_model2"),
                               window->GetBool("opt_model3")}),
            std::vector<bool>({false, true, false}));
}

TEST_F(OptionsTest, ApplyThenCancelKeepsTheValuesInTheViewAndTheFile) {
  Start();
  Open();
  window->SetInt("opt_fov", 60);
  Press("opt_apply");
  EXPECT_TRUE(window->shown);
  EXPECT_EQ(scene.m_fov, 60.0f);
  EXPECT_EQ(Written()[9], "FOV 60");
  // Cancel closes the window but does not take back what an earlier Apply has put into the view
  // and the file.
  Press("opt_cancel");
  EXPECT_FALSE(window->shown);
  EXPECT_EQ(scene.m_fov, 60.0f);
  EXPECT_EQ(Written()[9], "FOV 60");
}

TEST_F(OptionsTest, CancelAloneAppliesNothing) {
  Start();
  Open();
  window->SetInt("opt_fov", 70);
  Press("opt_cancel");
  EXPECT_EQ(scene.m_fov, 35.0f);
  EXPECT_EQ(ReadFileText("qorvane.cfg"), Shipped());
}

TEST_F(OptionsTest, ACloseRequestCancelsAndPrefsReopensTheWindow) {
  Start();
  Open();
  window->SetInt("opt_fov", 70);
  // Closing must act as Cancel does: the 70 typed into the window reaches neither the view nor the
  // file, and reopening shows the view's 35 again.
  window->UserClosed();  // the close box, Alt+F4 or Escape
  EXPECT_FALSE(window->shown);
  EXPECT_EQ(scene.m_fov, 35.0f);
  EXPECT_EQ(ReadFileText("qorvane.cfg"), Shipped());
  Open();
  EXPECT_TRUE(window->shown);
  EXPECT_EQ(window->GetInt("opt_fov"), 35);
}

TEST_F(OptionsTest, AResetThenCancelChangesTheViewButNotTheFile) {
  Start();
  // The view starts with red 200, which Open copies into the window. The reset takes the window's
  // values into the view, runs the default file, which sets 43, and fills the window from the view
  // again.
  scene.m_backgroundColour = RGB(200, 0, 0);
  Open();
  // This edit is not applied yet, but the reset passes it to the view along with the rest. As the
  // background file has no vertex colour, 9 stays in both the view and the window.
  window->SetColour("col_vertex", QvOptionColour{9, 9, 9, 255});  // not in the file
  Press("opt_reset_bg");
  EXPECT_TRUE(window->shown);
  EXPECT_EQ(scene.m_backgroundColour.r, 43);
  EXPECT_EQ(Swatch("col_background").r, 43);
  // What the file does not name keeps the value the window showed.
  EXPECT_EQ(scene.m_pointColour.r, 9);
  EXPECT_EQ(Swatch("col_vertex").r, 9);
  // Cancel does not restore the red 200: the reset has already changed the view, and only the file
  // is left as it was.
  Press("opt_cancel");
  EXPECT_EQ(scene.m_backgroundColour.r, 43);
  EXPECT_EQ(ReadFileText("qorvane.cfg"), Shipped());
}

TEST_F(OptionsTest, EveryResetButtonRunsItsDefaultFile) {
  fs::create_directories("Data/Skins/studio");
  Start();
  Open();
  struct Case {
    const char* button;
    // The wrong value has to go in through the window, because a reset first takes the window's
    // values into the view and would replace one set in the view directly.
    std::function<void()> spoil;  // through the window
    std::function<bool()> restored;
  } cases[] = {
      {"opt_reset_bg",
       [&] {
         window->SetColour("col_grid", {0, 0, 0, 255});
       },
       [&] { return scene.m_gridColour.r == 66; }},
      {"opt_reset_vertex", [&] { window->SetInt("alpha_vertex", 3); },
       [&] { return scene.m_pointAlpha == 255; }},
      {"opt_reset_edge",
       [&] {
         window->SetColour("col_selected_edge", {0, 0, 0, 255});
       },
       [&] { return scene.m_selEdgeColour.g == 210; }},
      {"opt_reset_mesh", [&] { window->SetInt("alpha_mesh", 3); },
       [&] { return scene.m_meshAlpha == 80; }},
      {"opt_reset_material", [&] { window->SetInt("material_shine", 99); },
       [&] { return scene.m_shininess == 24; }},
      {"opt_reset", [&] { window->SetInt("opt_fov", 90); },
       [&] { return scene.m_fov == 35.0f && window->GetInt("opt_fov") == 35; }},
  };
  // All cases share one open window, so each starts from what the reset before it left behind.
  for (const Case& c : cases) {
    c.spoil();
    Press(c.button);
    EXPECT_TRUE(c.restored()) << c.button;
  }
  // The options' reset keeps the skin the window showed.
  window->SetSelection("opt_skin", 1);
  Press("opt_reset");
  EXPECT_EQ(scene.m_skinName, "studio");
  EXPECT_EQ(window->GetSelectionText("opt_skin"), "studio");
  // After seven resets the file still has its shipped text, since a reset does not write it.
  EXPECT_EQ(ReadFileText("qorvane.cfg"), Shipped());
}

TEST_F(OptionsTest, DefaultFilesHoldTheShippedValuesOfTheirGroupOnly) {
  Start();
  const std::vector<std::string> shipped = FileLines((kData / "Top" / "qorvane.cfg").string());
  struct Case {
    const char* file;
    std::vector<std::string> keywords;
  } cases[] = {
      {"Data/Defaults/qv_colors_bg.cfg", {"VIEWPORTBACKGROUND", "GRIDCOLOR"}},
      {"Data/Defaults/qv_colors_vertex.cfg", {"POINTCOLOR", "BPOINTCOLOR", "SELPOINTCOLOR"}},
      {"Data/Defaults/qv_colors_edge.cfg", {"EDGECOLOR", "BEDGECOLOR", "SELEDGECOLOR"}},
      {"Data/Defaults/qv_colors_mesh.cfg", {"MESHCOLOR", "SELMESHCOLOR"}},
      {"Data/Defaults/qv_colors_material.cfg",
       {"MATERIALDIFF1", "MATERIALDIFF2", "MATERIALSPEC", "MATERIALAMB"}},
      {"Data/Defaults/qv_default.cfg",
       {"SNAPDIST", "POINTSIZE", "LAZYRADIUS", "BPOINTSIZE", "DRAFTSIZE", "FOV",
        "SCREENSELPOINTSIZE", "EDGEWIDTH", "BEDGEWIDTH", "HISTORYLEVELS", "MOUSEPAN", "MOUSEZOOM",
        "MOUSEROTATE", "MOUSETYPE", "SYMTOLERANCE", "SYMZEROSNAP", "PIXELSHADE", "RENDERBOOST",
        "ANTIALIASING"}},
  };
  // Each round puts marker values everywhere, runs one default file and compares the preferences
  // text before and after. Lines of the file's own group must turn into the shipped ones, and all
  // others must stay as they were.
  for (const Case& c : cases) {
    // Every setting the preferences hold, away from the shipped look.
    for (QvColour* colour :
         {&scene.m_backgroundColour, &scene.m_gridColour, &scene.m_pointColour,
          &scene.m_borderPointColour, &scene.m_selPointColour, &scene.m_edgeColour,
          &scene.m_borderEdgeColour, &scene.m_selEdgeColour, &scene.m_meshColour,
          &scene.m_selMeshColour, &scene.m_materialDiffuse1, &scene.m_materialDiffuse2,
          &scene.m_materialSpecular, &scene.m_materialAmbient})
      *colour = RGB(1, 2, 3);
    // The markers have to differ from the shipped values, or a setting the default file fails to
    // restore would look restored. A setting added to the preferences needs a marker here too.
    scene.m_pointAlpha = scene.m_edgeAlpha = scene.m_meshAlpha = scene.m_shininess = 9;
    for (float* f : {&scene.m_pointSize, &scene.m_borderPointSize, &scene.m_draftSize,
                     &scene.m_lazyRadius, &scene.m_edgeWidth, &scene.m_borderEdgeWidth,
                     &scene.m_fov, &scene.m_panSpeed, &scene.m_zoomSpeed, &scene.m_rotateSpeed})
      *f = 17.0f;
    scene.m_snapDistance = 7;
    scene.m_screenSelPointSize = scene.m_symTolerance = scene.m_symZeroSnap = 33;
    scene.m_mouseType = 3;
    scene.m_history.SetMaximum(222);
    scene.m_pixelShade = scene.m_renderBoost = scene.m_antialiasing = 0;
    // Taken after the markers are set and before the file runs. Both texts have the same line
    // order as the shipped file, so the index i picks the matching shipped line.
    std::istringstream before(QvPreferencesText(scene));
    frame.ExecuteConfigFile(c.file);
    std::istringstream after(QvPreferencesText(scene));
    EXPECT_EQ(scene.LogText().find(std::string("Couldn't find ") + c.file), std::string::npos);
    std::string was, now;
    for (size_t i = 0; std::getline(before, was) && std::getline(after, now); ++i) {
      const bool mine =
          std::find(c.keywords.begin(), c.keywords.end(), FirstWord(was)) != c.keywords.end();
      // With the background file, "GRIDCOLOR 1 2 3" must become the shipped grid line, while "FOV
      // 17" must still read "FOV 17".
      EXPECT_EQ(now, mine ? shipped[i] : was) << c.file << ", line " << i + 1;
    }
  }
}

TEST_F(OptionsTest, AReadOnlyPreferencesFileIsReportedWithItsPath) {
  Start();
  // Without write permission the file can still be read but not written, so Done applies the
  // values and then fails at the saving step.
  ASSERT_EQ(::chmod("qorvane.cfg", 0444), 0);
  Open();
  window->SetInt("opt_fov", 44);
  Press("opt_done");
  // The report must give the full path even though the extension works with a relative one, so the
  // user can tell which file is meant.
  const std::string path = (fs::current_path() / "qorvane.cfg").string();
  EXPECT_NE(scene.LogText().find("Couldn't write the preferences file " + path + ": "),
            std::string::npos);
  ASSERT_EQ(scene.messages.size(), 1u);
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // the caption.
  EXPECT_EQ(scene.messages[0].rfind("Preferences: ", 0), 0u);
  EXPECT_NE(scene.messages[0].find(path), std::string::npos);
  EXPECT_EQ(ReadFileText("qorvane.cfg"), Shipped());
  EXPECT_EQ(scene.m_fov, 44.0f);  // applied all the same
  EXPECT_FALSE(window->shown);
  ::chmod("qorvane.cfg", 0644);
}

TEST_F(OptionsTest, AFileThatCannotBeMadeIsReportedToo) {
  Start();
  // Set after Start, as the extension object does not exist before. The folders in the path are
  // missing, so creating the file fails, unlike the read-only case, where the file is there.
  options->m_preferencesPath = "no/such/folder/qorvane.cfg";
  Open();
  Press("opt_apply");
  EXPECT_NE(scene.LogText().find("Couldn't write the preferences file " +
                                 (fs::current_path() / "no/such/folder/qorvane.cfg").string()),
            std::string::npos);
  EXPECT_EQ(scene.messages.size(), 1u);
}

TEST_F(OptionsTest, SkinListHoldsTheSkinFoldersAndKeepsItsEntriesWithoutThem) {
  for (const char* folder : {"zeta", ".hidden", "alpha", "two words"})
    fs::create_directories(fs::path("Data/Skins") / folder);
  WriteFileText("Data/Skins/readme.txt", "not a skin\n");
  Start();
  Open();
  // Of the entries made above only "alpha" and "zeta" join "default", in sorted order. The hidden
  // folder, the plain file and the folder with a space are left out; a space would also split the
  // name in the space-separated USESKIN line.
  const std::vector<std::string> skins = {"alpha", "default", "zeta"};
  EXPECT_EQ(options->SkinNames(), skins);
  EXPECT_EQ(window->controls.at("opt_skin").items, skins);
  EXPECT_EQ(window->GetSelectionText("opt_skin"), "default");
  // With the whole skin folder gone, opening again must keep the earlier entries and not empty the
  // list.
  fs::rename("Data/Skins", "Data/Skins_gone");
  Open();
  EXPECT_EQ(window->controls.at("opt_skin").items, skins);
  fs::rename("Data/Skins_gone", "Data/Skins");
  // A skin the list does not hold: nothing is selected, and the view keeps
  // its skin rather than take none.
  scene.m_skinName = "vanished";
  Open();
  EXPECT_EQ(window->GetSelection("opt_skin"), -1);
  Press("opt_apply");
  EXPECT_EQ(scene.m_skinName, "vanished");
  // The paths are built from the name alone, so they are written even though no such folder
  // exists.
  EXPECT_EQ(Written()[1],
            "USESKIN vanished Data/Skins/vanished/layout.cfg Data/Skins/vanished/default.cfg");
}

TEST_F(OptionsTest, ARenderBoostChangeUploadsTheReferenceAgainInTheNewForm) {
  Start();
  scene.InstallReferenceMesh(QvMakeModel({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}), "r.obj", 1, 0);
  // Drops whatever installing the mesh recorded, so that only the work of the buttons is counted.
  scene.uploads.clear();
  Open();
  window->SetBool("opt_renderboost", false);
  Press("opt_apply");
  // The release must run while the old boost, 1, is still set, and the upload after it has become
  // 0. With the setting changed first, the list would start with "release 0".
  EXPECT_EQ(scene.uploads, std::vector<std::string>({"release 1", "upload 0"}));
  EXPECT_EQ(scene.m_renderBoost, 0);
  Press("opt_apply");  // no change, no upload
  EXPECT_EQ(scene.uploads.size(), 2u);
  Press("opt_reset");  // the default file turns it on again
  EXPECT_EQ(scene.uploads,
            std::vector<std::string>({"release 1", "upload 0", "release 0", "upload 1"}));
  EXPECT_EQ(scene.m_renderBoost, 1);
  EXPECT_TRUE(window->GetBool("opt_renderboost"));
}

TEST(PreferencesFile, FloatsAreWrittenByTheirIntegerPartInTheCForm) {
  QvCommaLocale comma;
  QvTestScene scene;
  scene.m_edgeWidth = 1.5f;
  scene.m_fov = 35.99f;
  // Cutting towards zero gives -2, where rounding down would give -3; likewise 35.99 must give 35
  // and not 36.
  scene.m_lazyRadius = -2.7f;
  // Four digits are needed to show that no thousands separator gets in under the foreign locale.
  scene.m_history.SetMaximum(1000);
  std::istringstream text(QvPreferencesText(scene));
  std::map<std::string, std::string> lines;
  std::string line;
  int count = 0;
  while (std::getline(text, line)) {
    lines[FirstWord(line)] = line;
    // Counted apart from the map, because lines with the same keyword would share one entry there.
    ++count;
  }
  EXPECT_EQ(count, 39);
  EXPECT_EQ(lines["EDGEWIDTH"], "EDGEWIDTH 1");
  EXPECT_EQ(lines["FOV"], "FOV 35");
  EXPECT_EQ(lines["LAZYRADIUS"], "LAZYRADIUS -2");
  EXPECT_EQ(lines["HISTORYLEVELS"], "HISTORYLEVELS 1000");
}

TEST_F(OptionsTest, ApplyAndDoneShowTheSettingsOnceAndMakeNoUndoStep) {
  Start();
  Open();
  for (const char* button : {"opt_apply", "opt_done"}) {
    window->SetInt("opt_point_size", 7);
    const int entries = scene.m_history.Count();
    // Clears what opening or the previous button added, so the counts below belong to this press
    // alone. However many settings are taken over, they must end in one rebuild and one frame.
    scene.rebuilds = scene.frames = 0;
    Press(button);
    // Pressing the second button applies the same 7 again: it still rebuilds once, and neither
    // press may add an entry to the history.
    EXPECT_EQ(scene.m_history.Count(), entries) << button;
    EXPECT_EQ(scene.rebuilds, 1) << button;
    EXPECT_EQ(scene.frames, 1) << button;
    EXPECT_FLOAT_EQ(scene.m_pointSize, 7.0f) << button;
  }
}
