// Bake's start-up (menus, windows, lists, default paths, the occlusion
// programs) and its answers to the extension protocol.
#include "extensions/bake/Bake.h"

#include "api/QvAPI.h"
#include "extensions/QvExtensionCatalog.h"
#include "extensions/bake/BakeProjectPaths.h"
#include "view/QvExtWindow.h"
#include "view/QvView.h"

namespace {

// ---- menus ---------------------------------------------------------------------------------

enum MenuEntryKind { kPlainItem, kCheckItem, kSeparator };

struct MenuEntry {
  MenuEntryKind kind;
  const char* name;   // the command, or the separator's name
  const char* label;  // none for a separator
  int check;          // the check state set right after the item is added; -1: none
};

const MenuEntry kSubdivisionMenuEntries[] = {
    {kCheckItem, kBakeCmdSubdPreview, "Preview", -1},
    {kCheckItem, kBakeCmdSubdWire, "Show Wireframe", 1},
    {kPlainItem, kBakeCmdSubdSave, "Save", -1},
    {kPlainItem, kBakeCmdSubdParams, "Preferences", -1},
};

const MenuEntry kBakeMenuEntries[] = {
    {kPlainItem, kBakeCmdGenerateMaps, "Generate Maps", -1},
    {kPlainItem, kBakeCmdOctreeParams, "Octree Parameters", -1},
    {kPlainItem, kBakeCmdTangentParams, "Advanced Parameters", -1},
    {kSeparator, "bake_separator1", nullptr, -1},
    {kCheckItem, kBakeCmdShowTangents, "Show Vertex Tangents", 0},
    {kCheckItem, kBakeCmdShowCage, "Show Cage", 1},
    {kCheckItem, kBakeCmdShowCageWire, "Show Wireframe On Cage", 1},
    {kCheckItem, kBakeCmdShowDummies, "Show Ambient Occlusion Dummies", 1},
};

const char kHelpMenu[] = "help_menu";

template <size_t N>
void AddMenuEntries(QvAPI& api, const char* menu, const MenuEntry (&entries)[N]) {
  for (const MenuEntry& e : entries) {
    if (e.kind == kSeparator) {
      api.AddMenuSeparator(menu, e.name);
      continue;
    }
    if (e.kind == kCheckItem)
      api.AddCheckMenuItem(menu, e.name, e.label);
    else
      api.AddMenuItem(menu, e.name, e.label);
    if (e.check >= 0) api.SetCheckState(e.name, e.check);
  }
}

// ---- windows ---------------------------------------------------------------------------------

struct WindowEntry {
  QvExtWindow* BakeWindows::*slot;
  const char* frame;
  const char* panelFile;
  const char* title;
  bool scrolled;
  // The button whose press the window's close box and Escape stand for.
  const char* dismiss;
};

// In the order they are made.
const WindowEntry kWindowEntries[] = {
    {&BakeWindows::generateMaps, kBakeGenerateMapsFrame, "mainframe.xrc", "Generate Maps", true,
     "close"},
    {&BakeWindows::octreeParameters, kBakeOctreeFrame, "octreeparams.xrc", "Octree Parameters",
     false, "doneoctreeparams"},
    {&BakeWindows::subdivisionParameters, kBakeSubdivisionFrame, "subdparams.xrc",
     "Subdivision Parameters", false, "donesubdparams"},
    {&BakeWindows::advancedParameters, kBakeAdvancedFrame, "advancedparams.xrc",
     "Advanced Parameters", false, "tsdone"},
};

const char kPanel[] = "panel";
// Where the windows come up; the Generate Maps window's height before its
// scroll bars fit it (its width follows the panel).
constexpr int kWindowX = 200, kWindowY = 50;
constexpr int kGenerateMapsWidth = 10, kGenerateMapsHeight = 800;

const char* PanelFileOf(QvExtWindow* BakeWindows::*slot) {
  for (const WindowEntry& e : kWindowEntries)
    if (e.slot == slot) return e.panelFile;
  return "";
}

// ---- choice lists ------------------------------------------------------------------------------

const char* const kSubdivisionOrders[] = {"MUD", "ZTL"};
constexpr int kBothSides = 2;        // "intersectrule": item of "BOTH SIDES"
constexpr int kNormalPrecision = 1;  // "precision": item of "NORMAL"
const char kDefaultMapSize[] = "1024";

template <class Text>
std::vector<std::string> Entries(int count, Text text) {
  std::vector<std::string> entries;
  for (int i = 0; i < count; ++i) entries.emplace_back(text(i));
  return entries;
}

int IndexOf(const std::vector<std::string>& entries, const std::string& text) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == text) return static_cast<int>(i);
  return -1;
}

// ---- log lines
// -----------------------------------------------------------------------------------

const char kRenderBoostOn[] = "Bake renderboost ON\n";
const char kRenderBoostOff[] = "Bake renderboost OFF\n";

// The occlusion programs' files below the base folder.
const char kShaderFolder[] = "/Data/Shaders/";
const char kOcclusionShader[] = "QVAO";
const char kAccumulationShader[] = "QVAccum";

}  // namespace

Bake::Bake() = default;

// ---- Init
// ------------------------------------------------------------------------------------------

void Bake::Init() {
  QvExtension::Init();
  if (!m_api) return;
  AddMenus();
  CreateWindows();
  FillChoiceLists();
  // Nothing is prepared yet: the reference and its octree are taken when a
  // bake or a preview first needs them.
  m_reference.referenceModel = nullptr;
  m_reference.referenceOctree.reset();
  m_view = m_api->GetScene();
  m_api->PullSettings();
  m_cage.customCagePath.clear();
  SetDefaultMapPaths();
  Log(m_view && m_view->m_renderBoost ? kRenderBoostOn : kRenderBoostOff);
}

void Bake::AddMenus() {
  // Both before the help menu, so the bar reads "Subdivision", "Bake", help.
  m_api->InsertMenuBefore(kHelpMenu, kBakeSubdivisionMenu, "Subdivision");
  AddMenuEntries(*m_api, kBakeSubdivisionMenu, kSubdivisionMenuEntries);
  m_api->InsertMenuBefore(kHelpMenu, kBakeMenu, "Bake");
  AddMenuEntries(*m_api, kBakeMenu, kBakeMenuEntries);
}

void Bake::CreateWindows() {
  for (const WindowEntry& e : kWindowEntries) {
    const int style = kQvExtToolStyle | (e.scrolled ? kQvExtResizeBorder : 0);
    m_windows.*e.slot =
        e.scrolled
            ? m_api->CreateScrolledExtFrame(e.frame, this, e.panelFile, kPanel, e.title, style)
            : m_api->CreateExtFrame(e.frame, this, e.panelFile, kPanel, e.title, style);
    if (QvExtWindow* w = m_windows.*e.slot) w->SetDismissControl(e.dismiss);
  }
  if (QvExtWindow* w = m_windows.generateMaps) {
    // The width becomes the panel's plus room for the scroll bar, the height
    // 820; only the vertical direction scrolls, a pixel per unit.
    w->MoveWindow(kWindowX, kWindowY);
    w->SizeWindow(kGenerateMapsWidth, kGenerateMapsHeight);
    w->SetScrollbars(0, 1, 0, 1);
  }
  for (QvExtWindow* w :
       {m_windows.octreeParameters, m_windows.subdivisionParameters, m_windows.advancedParameters})
    if (w) w->MoveWindow(kWindowX, kWindowY);
  if (m_windows.generateMaps) m_windows.generateMaps->HideWindow();
  if (m_windows.octreeParameters) m_windows.octreeParameters->HideWindow();
}

void Bake::FillChoice(QvExtWindow* window, const char* panelFile, const char* control,
                      const std::vector<std::string>& entries, int selected) {
  if (!window) return;
  window->ClearItems(control);
  for (const std::string& entry : entries) window->AppendItem(control, entry);
  window->SetSelection(control, selected);
  if (window->GetItemCount(control) != static_cast<int>(entries.size()))
    Log("Bake: " + std::string(panelFile) + " has no choice list \"" + control + "\"\n");
}

void Bake::FillChoiceLists() {
  QvExtWindow* maps = m_windows.generateMaps;
  const char* mapsFile = PanelFileOf(&BakeWindows::generateMaps);
  FillChoice(m_windows.subdivisionParameters, PanelFileOf(&BakeWindows::subdivisionParameters),
             "subd_compat", Entries(2, [](int i) { return kSubdivisionOrders[i]; }), 0);
  FillChoice(maps, mapsFile, "intersectrule",
             Entries(BakeIntersectRuleChoiceCount(), BakeIntersectRuleText), kBothSides);
  FillChoice(maps, mapsFile, "samples", Entries(BakeSamplingChoiceCount(), BakeSamplingText),
             kBakeSamplingLow);
  const std::vector<std::string> filters = Entries(BakeFilterChoiceCount(), BakeFilterChoiceText);
  for (int map = 0; map < kBakeMapKindCount; ++map)
    FillChoice(maps, mapsFile, BakeMapControlsOf(map).filter, filters, kBakeFilterNone);
  FillChoice(maps, mapsFile, "precision", Entries(BakePrecisionChoiceCount(), BakePrecisionText),
             kNormalPrecision);
  m_api->PullSettings();
  const std::vector<std::string> sizes = Entries(BakeMapSizeCount(), BakeMapSizeText);
  for (const char* control : {"width", "height"})
    FillChoice(maps, mapsFile, control, sizes, IndexOf(sizes, kDefaultMapSize));
}

void Bake::SetDefaultMapPaths() {
  // Without a project the bare names: nothing at the file system's root is
  // looked at.
  const auto paths = BakeDefaultMapPaths(m_api->m_projectFolder);
  for (int map = 0; map < kBakeMapKindCount; ++map) {
    const std::string& path = paths[static_cast<size_t>(map)];
    m_maps.options.outputPath[map] = path;
    if (m_windows.generateMaps)
      m_windows.generateMaps->SetString(BakeMapControlsOf(map).outputPath, path);
  }
}

// ---- the GL start
// ---------------------------------------------------------------------------------

void Bake::StartGL() {
  LoadOcclusionPrograms();
  QvExtension::StartGL();
}

void Bake::LoadOcclusionPrograms() {
  if (!m_api) return;
  // A program that fails to load stays 0; the graphics-card occlusion then
  // refuses to run.
  m_api->PullSettings();
  const std::string folder = m_api->m_basePath + kShaderFolder;
  const std::string occlusion = folder + kOcclusionShader;
  const std::string accumulation = folder + kAccumulationShader;
  m_display.occlusionProgram =
      m_api->LoadShader((occlusion + ".vert").c_str(), (occlusion + ".frag").c_str());
  m_display.accumulationProgram =
      m_api->LoadShader((accumulation + ".vert").c_str(), (accumulation + ".frag").c_str());
}

// ---- the protocol
// ------------------------------------------------------------------------------------

void Bake::OnMMouseUp(int x, int y) {
  if (!m_api || m_api->GetHeldKeys().alt) return;
  if (!m_view || !m_view->m_referenceLoaded || !m_view->m_reference) return;
  m_view->PickSurfaceUnderCursor(x, y);
}

// ---- the kernels' report
// ------------------------------------------------------------------------------

void Bake::Log(const char* text) {
  if (m_api && text) m_api->Log(text);
}

void Bake::LogVerbose(int level, const char* text) {
  if (m_api && text) m_api->LogVerbose(level, text);
}

void Bake::SetProgress(int percent, const char* text) {
  if (m_api) m_api->SetProgress(percent, text);
}

QV_EXTENSION_CLASS(Bake)
