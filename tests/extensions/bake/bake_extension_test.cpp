// The Bake extension's start-up and its answers to the extension protocol,
// run against a recording host whose windows are tables filled from the
// shipped panel files.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "api/QvAPIGraphics.h"
#include "extensions/bake/Bake.h"
#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "fixtures/QvRecordingApiHost.h"

namespace {

namespace fs = std::filesystem;
using Table = QvTableExtWindow;

// Ends in a slash because file names are appended to it directly.
const std::string kBakeFolder = std::string(QV_SOURCE_DIR) + "/Data/Extensions/Bake/";
const char* const kPanelFiles[] = {"mainframe.xrc", "octreeparams.xrc", "subdparams.xrc",
                                   "advancedparams.xrc"};

// ---- panel files ------------------------------------------------------------------------

struct PanelControl {
  std::string name, cls;
  int min = 0, max = 0, value = 0;  // bars: range and start; check boxes, radios: on/off
};

// Gives `otherwise` when the child is absent or empty. Text that does not start with a number
// makes std::stoi throw.
int IntChild(const TiXmlElement* e, const char* child, int otherwise) {
  const TiXmlElement* c = e->FirstChildElement(child);
  return c && c->GetText() ? std::stoi(c->GetText()) : otherwise;
}

// Walks the tree depth first, adding a parent before its children. Names that occur twice are kept
// twice, which the check for doubled controls relies on.
void CollectControls(const TiXmlElement* e, std::vector<PanelControl>& out) {
  for (const TiXmlElement* c = e->FirstChildElement("object"); c;
       c = c->NextSiblingElement("object")) {
    const char* name = c->Attribute("name");
    // Unnamed objects and the outer "panel" are not listed themselves, but the recursion below
    // still goes into them.
    if (name && std::string(name) != "panel") {
      PanelControl control;
      control.name = name;
      control.cls = c->Attribute("class") ? c->Attribute("class") : "";
      control.min = IntChild(c, "min", 0);
      control.max = IntChild(c, "max", 100);
      // A bar carries "value", a check box or radio button "checked". The first one found wins,
      // and with neither the start is 0.
      control.value = IntChild(c, "value", IntChild(c, "checked", 0));
      out.push_back(control);
    }
    CollectControls(c, out);
  }
}

// Every named object of a panel file, in file order.
std::vector<PanelControl> PanelControls(const std::string& file) {
  TiXmlDocument doc;
  // A file that cannot be read gives an empty list rather than an error, so callers that need the
  // controls must check the size.
  if (!doc.LoadFile((kBakeFolder + file).c_str()) || !doc.RootElement()) return {};
  std::vector<PanelControl> controls;
  CollectControls(doc.RootElement(), controls);
  return controls;
}

// The table kind that stands for a class of the panel files.
bool KindOf(const std::string& cls, Table::Kind& kind) {
  const std::pair<const char*, Table::Kind> kinds[] = {
      {"QvCheckBox", Table::kCheck},  {"QvRadioButton", Table::kRadio},
      {"QvSlider", Table::kBar},      {"QvSpinCtrl", Table::kBar},
      {"QvTextCtrl", Table::kText},   {"wxChoice", Table::kChoice},
      {"wxListBox", Table::kList},    {"QvButton", Table::kButton},
      {"QvStaticText", Table::kLabel}};
  // On an unknown class `kind` is left untouched, so it may be read only after a true result.
  for (const auto& k : kinds)
    if (cls == k.first) {
      kind = k.second;
      return true;
    }
  return false;
}

// Fills a table window with the panel file's controls, leaving out `omit`.
void FillFromPanelFile(Table& window, const std::string& file, const std::string& omit = "") {
  for (const PanelControl& c : PanelControls(file)) {
    Table::Kind kind;
    // Skips the omitted name and classes without a table kind, such as wxPanel groups. `kind` is
    // set once this line is passed.
    if (c.name == omit || !KindOf(c.cls, kind)) continue;
    // AddBar takes the start value before the range, unlike the order of the fields in
    // PanelControl.
    Table::Control& control = kind == Table::kBar ? window.AddBar(c.name, c.value, c.min, c.max)
                                                  : window.Add(c.name, kind);
    // Choice and list boxes are added without entries, so whatever a test later finds in them was
    // put there by the extension.
    if (kind == Table::kCheck || kind == Table::kRadio) control.value = c.value;
  }
}

// ---- the facade's GL side, writing down the programs asked for ---------------------------

class RecordingGraphics : public QvAPIGraphics {
 public:
  RecordingGraphics(std::vector<std::string>& loads, bool succeed)
      : m_loads(loads), m_succeed(succeed) {}
  QvShaderProgram LoadShader(const char* vertex, const char* fragment) override {
    // Recorded whether or not the load is to succeed, so a test can count the attempts.
    m_loads.push_back(std::string(vertex) + " " + fragment);
    QvShaderProgram program;
    // The program number is the count of loads so far: 1 for the first, 2 for the second. On
    // failure the program keeps its default value.
    if (m_succeed) program.program = static_cast<int>(m_loads.size());
    return program;
  }

 private:
  // A reference to the test's own vector, because the facade takes ownership of this object. The
  // vector must be alive whenever a shader is loaded.
  std::vector<std::string>& m_loads;
  bool m_succeed;
};

class BakeExtensionTest : public ::testing::Test {
 protected:
  // Wires scene, host, facade and Bake together but does not call Init, so a test can still change
  // panels, graphics or settings before start-up.
  BakeExtensionTest() : host(&scene) {
    facade.SetHost(&host);
    scene.m_api = &facade;
    // Only a recognisable prefix for the shader paths; the recording graphics opens no file.
    scene.m_basePath = "/base";
    // The lambda copies the pointer, which stays good because the names are string literals.
    for (const char* file : kPanelFiles)
      host.windows.panels[file] = [file](Table& w) { FillFromPanelFile(w, file); };
    bake.SetAPIAndName(&facade, "Bake");
    bake.m_extensionsDir = std::string(QV_SOURCE_DIR) + "/Data/Extensions/";
  }

  // The host's calls of one kind ("CreateExtWindow" ...) or, with none, the
  // menu calls.
  std::vector<std::string> Calls(const std::string& kind) const {
    std::vector<std::string> out;
    // rfind from position 0 can match only at the start of the call, so this is a prefix test. An
    // empty kind matches every recorded call.
    for (const std::string& call : host.calls)
      if (call.rfind(kind, 0) == 0) out.push_back(call);
    return out;
  }
  // Takes a pointer to member, so one helper serves all window slots. The cast holds because this
  // host's windows are tables.
  Table* Window(QvExtWindow* BakeWindows::*slot) {
    return static_cast<Table*>(bake.m_windows.*slot);
  }
  std::vector<std::string> Items(Table* window, const std::string& name) {
    std::vector<std::string> items;
    for (int i = 0; i < window->GetItemCount(name); ++i)
      items.push_back(window->GetItemText(name, i));
    return items;
  }

  // The order of these members matters. The host is built with the scene's address, and
  // destruction runs backwards, so Bake goes before the facade, host and scene it is connected to.
  QvTestScene scene;
  QvRecordingApiHost host;
  QvAPI facade;
  Bake bake;
};

// ---- construction and Init ---------------------------------------------------------------

TEST_F(BakeExtensionTest, StartsWithItsOwnSettings) {
  Bake a, b;
  // Both objects exist before `a` is changed, so a setting shared between them would show up in
  // `b`.
  a.m_settings.triangleMode = 3;
  a.m_settings.tangent.flipNormal = 1;
  // Each Bake keeps its own settings.
  EXPECT_EQ(b.m_settings.triangleMode, 1);
  EXPECT_EQ(b.m_settings.tangent.axis, 1);
  EXPECT_EQ(b.m_settings.tangent.flipTangent, 0);
  EXPECT_EQ(b.m_settings.tangent.flipBitangent, 0);
  EXPECT_EQ(b.m_settings.tangent.flipNormal, 0);
  EXPECT_EQ(b.m_settings.tangent.swapTangentBitangent, 0);
  EXPECT_EQ(b.m_display.showVertexTangents, 0);
  EXPECT_EQ(b.m_display.showCage, 1);
  EXPECT_EQ(b.m_display.showCageWire, 1);
  EXPECT_EQ(b.m_display.showDummies, 1);
  EXPECT_EQ(b.m_cage.cageValid, 0);
  EXPECT_EQ(b.m_maps.options.displacementType, kBakeOutputTga);
  EXPECT_EQ(b.m_maps.options.occlusionType, kBakeOutputTga);
  EXPECT_EQ(b.m_maps.options.softOcclusionType, kBakeOutputTga);
  EXPECT_EQ(b.m_reference.referenceModel, nullptr);
  EXPECT_EQ(b.m_display.previewBatchCount, 0);
}

TEST_F(BakeExtensionTest, InitAddsBothMenusBeforeHelpWithTheirItemsAndMarks) {
  bake.Init();
  std::vector<std::string> menu;
  // Everything except window creation is kept, so an unexpected menu call of another kind also
  // fails the comparison.
  for (const std::string& call : host.calls)
    if (call.rfind("CreateExtWindow", 0) != 0) menu.push_back(call);
  // The order counts, including each mark straight after its item. The marks of the four show
  // items repeat the display defaults: tangents off; cage, cage wire and dummies on.
  const std::vector<std::string> expected = {
      "InsertBarMenuBefore help_menu subdmenu Subdivision",
      "AddCommandItem subdmenu (none) -1 subdpreview Preview 1",
      "AddCommandItem subdmenu (none) -1 subdwire Show Wireframe 1",
      "SetCheckState subdwire 1",
      "AddCommandItem subdmenu (none) -1 subdsave Save 0",
      "AddCommandItem subdmenu (none) -1 subdparams Preferences 0",
      "InsertBarMenuBefore help_menu bakemenu Bake",
      "AddCommandItem bakemenu (none) -1 genmaps Generate Maps 0",
      "AddCommandItem bakemenu (none) -1 octreeparams Octree Parameters 0",
      "AddCommandItem bakemenu (none) -1 tsparams Advanced Parameters 0",
      "AppendMenuSeparator bakemenu bake_separator1",
      "AddCommandItem bakemenu (none) -1 showvt Show Vertex Tangents 1",
      "SetCheckState showvt 0",
      "AddCommandItem bakemenu (none) -1 showtris Show Cage 1",
      "SetCheckState showtris 1",
      "AddCommandItem bakemenu (none) -1 showwire Show Wireframe On Cage 1",
      "SetCheckState showwire 1",
      "AddCommandItem bakemenu (none) -1 showdummies Show Ambient Occlusion Dummies 1",
      "SetCheckState showdummies 1",
  };
  EXPECT_EQ(menu, expected);
  // "subdpreview" keeps no mark.
  EXPECT_EQ(host.checks.count("subdpreview"), 0u);
  // The menus come before the windows.
  ASSERT_FALSE(host.calls.empty());
  // The filtered list says nothing about the windows, so the unfiltered record is checked to begin
  // with the first menu.
  EXPECT_EQ(host.calls.front(), expected.front());
}

TEST_F(BakeExtensionTest, InitMakesTheFourWindowsHiddenInOrder) {
  bake.Init();
  const int tool = kQvExtToolStyle;
  // The style is built from the constants, so the expected text follows if their values change.
  const std::string resizable = std::to_string(kQvExtToolStyle | kQvExtResizeBorder);
  // Only the Generate Maps window can be resized and scrolls; the other three are plain tool
  // windows.
  EXPECT_EQ(
      Calls("CreateExtWindow"),
      std::vector<std::string>({
          "CreateExtWindow mainframe mainframe.xrc panel Generate Maps " + resizable + " scrolled",
          "CreateExtWindow octreeparams octreeparams.xrc panel Octree Parameters " +
              std::to_string(tool) + " plain",
          "CreateExtWindow subdparams subdparams.xrc panel Subdivision Parameters " +
              std::to_string(tool) + " plain",
          "CreateExtWindow tsframe advancedparams.xrc panel Advanced Parameters " +
              std::to_string(tool) + " plain",
      }));
  // Goes through the slots by pointer to member. All four windows share one starting position and
  // have this Bake as owner.
  for (auto slot : {&BakeWindows::generateMaps, &BakeWindows::octreeParameters,
                    &BakeWindows::subdivisionParameters, &BakeWindows::advancedParameters}) {
    Table* w = Window(slot);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->shown) << w->GetFrameName();
    EXPECT_EQ(w->x, 200) << w->GetFrameName();
    EXPECT_EQ(w->y, 50) << w->GetFrameName();
    EXPECT_EQ(w->GetOwner(), &bake);
  }
  Table* maps = Window(&BakeWindows::generateMaps);
  EXPECT_EQ(maps->width, 10);
  EXPECT_EQ(maps->height, 800);
  // One inner list means the scrollbars were set exactly once.
  EXPECT_EQ(maps->scrollbars, std::vector<std::vector<int>>({{0, 1, 0, 1}}));
}

TEST_F(BakeExtensionTest, InitFillsEveryChoiceListAndSelectsItsDefault) {
  bake.Init();
  Table* maps = Window(&BakeWindows::generateMaps);
  Table* subd = Window(&BakeWindows::subdivisionParameters);
  // Powers of two from 32 to 8192, shared by width and height.
  const std::vector<std::string> sizes = {"32",   "64",   "128",  "256", "512",
                                          "1024", "2048", "4096", "8192"};
  const std::vector<std::string> filters = {"NONE", "GAUSSIAN BLUR", "SHARPEN"};
  struct Case {
    Table* window;
    const char* control;
    std::vector<std::string> entries;
    const char* selected;
  };
  // The six map filters share one list and one default, so a new map kind needs a row here as
  // well.
  const Case cases[] = {
      {subd, "subd_compat", {"MUD", "ZTL"}, "MUD"},
      {maps, "intersectrule", {"INSIDE CAGE", "OUTSIDE CAGE", "BOTH SIDES"}, "BOTH SIDES"},
      {maps, "samples", {"LOW", "MEDIUM", "HIGH"}, "LOW"},
      {maps, "nmfilter", filters, "NONE"},
      {maps, "dispfilter", filters, "NONE"},
      {maps, "aofilter", filters, "NONE"},
      {maps, "saofilter", filters, "NONE"},
      {maps, "clfilter", filters, "NONE"},
      {maps, "cvfilter", filters, "NONE"},
      {maps, "precision", {"LOW", "NORMAL", "HIGH"}, "NORMAL"},
      {maps, "width", sizes, "1024"},
      {maps, "height", sizes, "1024"},
  };
  for (const Case& c : cases) {
    // The panel files' own entries are never copied into the tables, so these come from Init
    // alone.
    EXPECT_EQ(Items(c.window, c.control), c.entries) << c.control;
    EXPECT_EQ(c.window->GetSelectionText(c.control), c.selected) << c.control;
  }
  // The message that Init writes for a panel lacking a choice control must not appear with the
  // complete files.
  EXPECT_EQ(scene.LogText().find("has no choice list"), std::string::npos);
}

TEST_F(BakeExtensionTest, APanelWithoutAChoiceListIsNamedInTheLogAndInitGoesOn) {
  // Replaces the fixture's filler before Init runs, giving a main window that lacks just the
  // "precision" control.
  host.windows.panels["mainframe.xrc"] = [](Table& w) {
    FillFromPanelFile(w, "mainframe.xrc", "precision");
  };
  // LogText returns the whole log, so its length is noted to cut off what was written earlier.
  const size_t seen = scene.LogText().size();
  bake.Init();
  const std::string log = scene.LogText().substr(seen);
  EXPECT_NE(log.find("Bake: mainframe.xrc has no choice list \"precision\"\n"), std::string::npos)
      << log;
  Table* maps = Window(&BakeWindows::generateMaps);
  // The other choices, the map paths and the render mode line show that Init ran on past the
  // missing control.
  EXPECT_EQ(maps->GetSelectionText("width"), "1024");
  EXPECT_EQ(maps->GetString("normalmapfile"), "normalmap.tga");
  EXPECT_NE(log.find("Bake renderboost "), std::string::npos);
}

TEST_F(BakeExtensionTest, DefaultMapPathsFollowTheProjectsTexturesFolder) {
  // Both arrays are indexed by map kind, so their entries must stay in the order of the kinds and
  // number kBakeMapKindCount.
  const char* const names[] = {"normalmap.tga", "dispmap.tga",  "aomap.tga",
                               "saomap.tga",    "colormap.tga", "cavitymap.tga"};
  const char* const controls[] = {
      "normalmapfile", "displacementmapfile", "ambientocclusionmapfile", "sambientocclusionmapfile",
      "colormapfile",  "cavitymapfile"};
  QvTempDir bare, withTextures;
  // Only this folder gets a Textures subfolder; `bare` exists but stays empty.
  fs::create_directories(withTextures.Path("Textures"));
  struct Case {
    std::string project;
    std::string prefix;
  };
  // "NONE", an empty path and a project without Textures all give bare file names. Only the last
  // case gets a prefix, slash included.
  const Case cases[] = {
      {"NONE", ""},
      {"", ""},
      {bare.Dir(), ""},
      {withTextures.Dir(), withTextures.Path("Textures/")},
  };
  for (const Case& c : cases) {
    // Each case starts with its own host, facade and Bake, so no window or path is left over from
    // the case before. Only the scene is shared.
    QvRecordingApiHost caseHost(&scene);
    QvAPI caseFacade;
    caseFacade.SetHost(&caseHost);
    for (const char* file : kPanelFiles)
      caseHost.windows.panels[file] = [file](Table& w) { FillFromPanelFile(w, file); };
    Bake caseBake;
    caseBake.SetAPIAndName(&caseFacade, "Bake");
    caseBake.m_extensionsDir = bake.m_extensionsDir;
    // Must be set before Init, which derives the default paths from it.
    scene.m_projectFolder = c.project;
    caseBake.Init();
    QvExtWindow* maps = caseBake.m_windows.generateMaps;
    ASSERT_NE(maps, nullptr);
    for (int map = 0; map < kBakeMapKindCount; ++map) {
      EXPECT_EQ(maps->GetString(controls[map]), c.prefix + names[map]) << c.project;
      // The path must stand in the options as well as in the window's text field, so both are
      // checked.
      EXPECT_EQ(caseBake.m_maps.options.outputPath[map], c.prefix + names[map]) << c.project;
    }
  }
}

TEST_F(BakeExtensionTest, InitLogsTheRenderModeAndLeavesTheReferenceUnprepared) {
  for (int boost : {1, 0}) {
    // This host gets no panel fillers, and the test looks at nothing inside the windows.
    QvRecordingApiHost caseHost(&scene);
    QvAPI caseFacade;
    caseFacade.SetHost(&caseHost);
    Bake caseBake;
    caseBake.SetAPIAndName(&caseFacade, "Bake");
    // A leftover path, so that the last check shows Init clearing it rather than finding it empty.
    caseBake.m_cage.customCagePath = "left.obj";
    scene.m_renderBoost = boost;
    const size_t seen = scene.LogText().size();
    caseBake.Init();
    const std::string log = scene.LogText().substr(seen);
    EXPECT_NE(log.find(boost ? "Bake renderboost ON\n" : "Bake renderboost OFF\n"),
              std::string::npos)
        << log;
    // Init has to find the view by way of the facade and its host; nothing here hands the scene to
    // Bake directly.
    EXPECT_EQ(caseBake.m_view, &scene);
    EXPECT_EQ(caseBake.m_reference.referenceModel, nullptr);
    EXPECT_EQ(caseBake.m_reference.referenceOctree, nullptr);
    EXPECT_EQ(caseBake.m_cage.customCagePath, "");
  }
}

// ---- the GL start ----------------------------------------------------------------------------

TEST_F(BakeExtensionTest, TheGLStartLoadsTheOcclusionProgramsFromTheBaseFolder) {
  std::vector<std::string> loads;
  // Installed before Init, so that a program loaded too early would be recorded and caught.
  facade.SetGraphics(std::make_unique<RecordingGraphics>(loads, true));
  bake.Init();
  EXPECT_TRUE(loads.empty());  // no GL context yet
  int started = 0;
  // Counts the calls, so that a start run twice is noticed as well as one left out.
  bake.m_startGL = [&started] { ++started; };
  bake.StartGL();
  // The occlusion pair comes first and the accumulation pair second, which is why they get program
  // numbers 1 and 2 below.
  EXPECT_EQ(loads, std::vector<std::string>(
                       {"/base/Data/Shaders/QVAO.vert /base/Data/Shaders/QVAO.frag",
                        "/base/Data/Shaders/QVAccum.vert /base/Data/Shaders/QVAccum.frag"}));
  EXPECT_EQ(bake.m_display.occlusionProgram.program, 1);
  EXPECT_EQ(bake.m_display.accumulationProgram.program, 2);
  EXPECT_EQ(started, 1);
}

TEST_F(BakeExtensionTest, AProgramThatFailsToLoadStaysZero) {
  std::vector<std::string> loads;
  facade.SetGraphics(std::make_unique<RecordingGraphics>(loads, false));
  bake.Init();
  bake.StartGL();
  // The second program is still tried after the first has failed.
  EXPECT_EQ(loads.size(), 2u);
  EXPECT_EQ(bake.m_display.occlusionProgram.program, 0);
  EXPECT_EQ(bake.m_display.accumulationProgram.program, 0);
}

// ---- the protocol ------------------------------------------------------------------------------

TEST_F(BakeExtensionTest, CommandsAreNotYetHandledAndHotkeysAnswerTrue) {
  bake.Init();
  // Two real menu commands and an unknown name all get the same answer.
  for (const char* name : {"genmaps", "showvt", "nothing"})
    EXPECT_FALSE(bake.OnCommand(name)) << name;
  EXPECT_TRUE(bake.OnHotkeyDown("any"));
  EXPECT_TRUE(bake.OnHotkeyUp("any"));
  // The hotkey answers do not depend on a known key: the table is empty, and asking adds nothing
  // to it.
  EXPECT_TRUE(bake.m_hotkeys.empty());
}

// Looking down -z onto a square of half size 1 at z = 0, 800 x 600.
class BakePickTest : public BakeExtensionTest {
 protected:
  // Puts the model into the scene by hand, so the loaded flag, octree size and view that the pick
  // needs must be set here too.
  void LoadSquare() {
    QvModelDesc desc;
    desc.vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    desc.triangles = {{{0, 1, 2}, {-1, -1, -1}, ""}, {{0, 2, 3}, {-1, -1, -1}, ""}};
    // The old reference is released before the pointer to it is overwritten.
    scene.ReleaseReference();
    scene.m_reference = QvMakeModel(desc);
    scene.m_referenceLoaded = 1;
    scene.m_octreeHalfWidth = 6.0f;
    // Makes pixel (400, 300) the exact centre of the view, so the picking ray runs along the z
    // axis to the origin.
    scene.m_viewportWidth = 800;
    scene.m_viewportHeight = 600;
    scene.m_rotX = 0;
    scene.m_rotY = 0;
    scene.ResetView();
    // Cleared so that a hit found afterwards can only come from the release under test.
    scene.m_brushHitValid = 0;
  }
};

TEST_F(BakePickTest, MiddleReleasePicksTheReferenceUnlessAltIsHeld) {
  bake.Init();
  LoadSquare();
  host.keys.alt = 1;
  // The same pixel as in the second release, so Alt is the only difference between a miss and a
  // hit.
  bake.OnMMouseUp(400, 300);
  EXPECT_EQ(scene.m_brushHitValid, 0);
  host.keys.alt = 0;
  bake.OnMMouseUp(400, 300);
  ASSERT_EQ(scene.m_brushHitValid, 1);
  // The origin lies on the diagonal shared by both triangles, so either one gives the same point.
  // The z bound is tighter because the square lies exactly at z = 0.
  EXPECT_NEAR(scene.m_brushHit.x, 0.0f, 1e-3);
  EXPECT_NEAR(scene.m_brushHit.y, 0.0f, 1e-3);
  EXPECT_NEAR(scene.m_brushHit.z, 0.0f, 1e-5);
}

TEST_F(BakePickTest, MiddleReleaseWithoutAReferencePicksNothing) {
  bake.Init();
  LoadSquare();
  // The square stays in the scene; only the flag says there is no reference, and the pick must
  // obey it.
  scene.m_referenceLoaded = 0;
  bake.OnMMouseUp(400, 300);
  EXPECT_EQ(scene.m_brushHitValid, 0);
  // A release must also do nothing on a Bake that was never given a facade or initialised.
  Bake uninitialised;  // no facade, no view
  uninitialised.OnMMouseUp(400, 300);
  EXPECT_EQ(scene.m_brushHitValid, 0);
}

// ---- the panel files -----------------------------------------------------------------------

enum Start { kOff, kOn, kAny };

// kOff and kOn are 0 and 1, the same numbers a parsed check box holds. For a bar, `start` is a
// plain number and kAny has no meaning, so a start of 2 would still be checked.
struct ExpectedControl {
  const char* file;
  const char* name;
  std::vector<const char*> classes;
  int min, max, start;  // bars; for check boxes and radios start is kOn/kOff
};

const std::vector<const char*> kBool = {"QvCheckBox"};
const std::vector<const char*> kRadioClass = {"QvRadioButton"};
// Bars are recognised by comparing with this very list, and that compares pointers, not text. A
// bar row must therefore use kNumber itself; a list written out in the row may skip the range
// check.
const std::vector<const char*> kNumber = {"QvSlider", "QvSpinCtrl"};
const std::vector<const char*> kPath = {"QvTextCtrl"};
const std::vector<const char*> kChoiceClass = {"wxChoice"};
const std::vector<const char*> kButtonClass = {"QvButton"};

std::vector<ExpectedControl> ExpectedControls() {
  const char* m = "mainframe.xrc";
  const char* a = "advancedparams.xrc";
  const char* o = "octreeparams.xrc";
  const char* s = "subdparams.xrc";
  // The zeros for min and max outside the kNumber rows are fillers that no check reads.
  std::vector<ExpectedControl> e = {
      {m, "generatenormalmap", kBool, 0, 0, kOn},
      {m, "generatedisplacementmap", kBool, 0, 0, kOff},
      {m, "generateambientoclusionmap", kBool, 0, 0, kOff},
      {m, "generatesoftwareambientoclusionmap", kBool, 0, 0, kOff},
      {m, "generatecolormap", kBool, 0, 0, kOff},
      {m, "generatecavitymap", kBool, 0, 0, kOff},
      {m, "tangentspacenormalmap", kBool, 0, 0, kOn},
      {m, "flipred", kBool, 0, 0, kOff},
      {m, "flipgreen", kBool, 0, 0, kOff},
      {m, "swapredgreen", kBool, 0, 0, kOff},
      {m, "displacementtype1", kRadioClass, 0, 0, kOn},
      {m, "displacementtype2", kRadioClass, 0, 0, kOff},
      {m, "aotype1", kRadioClass, 0, 0, kOn},
      {m, "aotype2", kRadioClass, 0, 0, kOff},
      {m, "saotype1", kRadioClass, 0, 0, kOn},
      {m, "saotype2", kRadioClass, 0, 0, kOff},
      {m, "rendergroups", kRadioClass, 0, 0, kOn},
      {m, "rendervcolors", kRadioClass, 0, 0, kOff},
      {m, "rendertexture", kRadioClass, 0, 0, kOff},
      {m, "width", kChoiceClass, 0, 0, kAny},
      {m, "height", kChoiceClass, 0, 0, kAny},
      {m, "samples", kChoiceClass, 0, 0, kAny},
      {m, "intersectrule", kChoiceClass, 0, 0, kAny},
      {m, "precision", kChoiceClass, 0, 0, kAny},
      {m, "exaggeratedetails", kNumber, 0, 100, 0},
      {m, "edgeextent", kNumber, 0, 64, 4},
      {m, "multithreading", kBool, 0, 0, kOn},
      {m, "cagedist", kNumber, 0, 500, 20},
      {m, "searchdist", kNumber, 1, 2000, 50},
      {m, "usecustomcage", kBool, 0, 0, kOff},
      {m, "cagefile", kPath, 0, 0, kAny},
      {m, "setcagefile", kButtonClass, 0, 0, kAny},
      {m, "subdiv", kBool, 0, 0, kOff},
      {m, "subdivlevels", kNumber, 0, 3, 1},
      {m, "smoothuvs", kBool, 0, 0, kOn},
      {m, "keepborder", kBool, 0, 0, kOff},
      {m, "keepuvborder", kBool, 0, 0, kOn},
      {m, "usecustomref", kBool, 0, 0, kOff},
      {m, "reffile", kPath, 0, 0, kAny},
      {m, "setreffile", kButtonClass, 0, 0, kAny},
      {m, "quality", kNumber, 1, 10, 3},
      {m, "coverage", kNumber, 0, 100, 100},
      {m, "hemisphere", kBool, 0, 0, kOff},
      {m, "cosine", kBool, 0, 0, kOff},
      {m, "normalize", kBool, 0, 0, kOff},
      {m, "sampleoffset", kNumber, 0, 1000, 100},
      {m, "saosamples", kNumber, 0, 1024, 64},
      {m, "saospread", kNumber, 0, 360, 180},
      {m, "saohemisphere", kBool, 0, 0, kOff},
      {m, "saolambertian", kBool, 0, 0, kOff},
      {m, "saonormalize", kBool, 0, 0, kOff},
      {m, "saosearchdistance", kNumber, 0, 10000, 500},
      {m, "dummylist", {"wxListBox"}, 0, 0, kAny},
      {m, "loadaodummy", kButtonClass, 0, 0, kAny},
      {m, "deleteaodummy", kButtonClass, 0, 0, kAny},
      {m, "generate", kButtonClass, 0, 0, kAny},
      {m, "close", kButtonClass, 0, 0, kAny},
      {a, "tangenttonormal", kRadioClass, 0, 0, kOn},
      {a, "bitangenttonormal", kRadioClass, 0, 0, kOff},
      {a, "fliptangent", kBool, 0, 0, kOff},
      {a, "flipbitangent", kBool, 0, 0, kOff},
      {a, "flipnormal", kBool, 0, 0, kOff},
      {a, "swaptangentbitangent", kBool, 0, 0, kOff},
      {a, "tri1", kRadioClass, 0, 0, kOn},
      {a, "tri2", kRadioClass, 0, 0, kOff},
      {a, "tri3", kRadioClass, 0, 0, kOff},
      {a, "tri4", kRadioClass, 0, 0, kOff},
      {a, "tssaveconf", kButtonClass, 0, 0, kAny},
      {a, "tsloadconf", kButtonClass, 0, 0, kAny},
      {a, "tsdone", kButtonClass, 0, 0, kAny},
      {o, "maxtris", kNumber, 1, 1000, 50},
      {o, "maxdivs", kNumber, 1, 100000, 10000},
      {o, "doneoctreeparams", kButtonClass, 0, 0, kAny},
      {o, "defaultoctreeparams", kButtonClass, 0, 0, kAny},
      {s, "subd_levels", kNumber, 1, 5, 3},
      {s, "subd_smoothuvs", kBool, 0, 0, kOn},
      {s, "subd_keepuvborder", kBool, 0, 0, kOn},
      {s, "subd_multithreading", kBool, 0, 0, kOn},
      {s, "subd_conform", kBool, 0, 0, kOn},
      {s, "subd_enhancedconform", kBool, 0, 0, kOn},
      {s, "subd_smoothshade", kBool, 0, 0, kOn},
      {s, "subd_saveuvs", kBool, 0, 0, kOn},
      {s, "subd_keepmeshborder", kBool, 0, 0, kOff},
      {s, "subd_useselection", kBool, 0, 0, kOff},
      {s, "subd_conformonraymiss", kBool, 0, 0, kOff},
      {s, "subd_compat", kChoiceClass, 0, 0, kAny},
      {s, "donesubdparams", kButtonClass, 0, 0, kAny},
      {s, "defaultsubdparams", kButtonClass, 0, 0, kAny},
  };
  for (int map = 0; map < kBakeMapKindCount; ++map) {
    // The names come from Bake's own table, so the panel file is checked against what the
    // extension will look up. Each map kind adds a path, a file button, a filter and its power.
    const BakeMapControlNames& n = BakeMapControlsOf(map);
    e.push_back({m, n.outputPath, kPath, 0, 0, kAny});
    e.push_back({m, n.pickFile, kButtonClass, 0, 0, kAny});
    e.push_back({m, n.filter, kChoiceClass, 0, 0, kAny});
    e.push_back({m, n.filterPower, kNumber, 0, 100, 100});
  }
  return e;
}

TEST(BakePanelFiles, EveryControlStandsOnceInItsFileWithItsClassRangeAndStart) {
  std::vector<std::vector<PanelControl>> files;
  for (const char* file : kPanelFiles) {
    files.push_back(PanelControls(file));
    // An unreadable file gives an empty list, so this reports the file itself before each of its
    // controls is reported missing.
    EXPECT_GT(files.back().size(), 5u) << file;
  }
  for (const ExpectedControl& e : ExpectedControls()) {
    int found = 0;
    // All files are searched, not just the expected one, so a control that was moved or copied to
    // another panel is found and named.
    for (size_t f = 0; f < files.size(); ++f) {
      for (const PanelControl& c : files[f]) {
        if (c.name != e.name) continue;
        ++found;
        EXPECT_STREQ(kPanelFiles[f], e.file) << e.name << " stands in the wrong file";
        bool classOk = false;
        for (const char* cls : e.classes) classOk |= c.cls == cls;
        EXPECT_TRUE(classOk) << e.name << " is a " << c.cls;
        // Only bars have a range to compare; the other classes go on to the on/off check unless
        // their start is kAny.
        if (e.classes == kNumber) {
          EXPECT_EQ(c.min, e.min) << e.name;
          EXPECT_EQ(c.max, e.max) << e.name;
          EXPECT_EQ(c.value, e.start) << e.name;
        } else if (e.start != kAny) {
          EXPECT_EQ(c.value, e.start) << e.name;
        }
      }
    }
    // 0 means the control is missing and 2 that it stands twice, in one file or across two.
    EXPECT_EQ(found, 1) << e.name;
  }
  // Every named object is a group or of a class the windows' accessors take.
  Table::Kind kind;
  // The check the other way round: a control absent from the table above must still be of a known
  // class, since the filler for the test windows would drop it without a word.
  for (size_t f = 0; f < files.size(); ++f)
    for (const PanelControl& c : files[f])
      EXPECT_TRUE(c.cls == "wxPanel" || KindOf(c.cls, kind))
          << kPanelFiles[f] << " " << c.name << " " << c.cls;
}

TEST(BakePanelFiles, HotkeysAndTheExampleConfigurationShip) {
  // Only the presence of the hotkeys file is checked, not what it holds.
  EXPECT_TRUE(fs::is_regular_file(kBakeFolder + "hotkeys"));
  // The text is compared whole, so the number of lines and the final newline count too.
  EXPECT_EQ(ReadFileText(kBakeFolder + "Conf/default.qbc"), "1\n0\n0\n0\n0\n1\n");
}

}  // namespace
