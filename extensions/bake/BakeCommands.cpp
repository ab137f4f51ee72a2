// The commands of the "Bake" and "Subdivision" menus: the Generate Maps
// window opened with a fresh sky and cage, the parameter windows, and the
// check items that say what is drawn. The subdivision's own commands go to
// the subdivision.
#include <string>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "scene/QvFileIo.h"
#include "view/QvExtWindow.h"

namespace {

// The check items whose state Bake mirrors.
struct ShowItem {
  const char* command;
  int BakeDisplayState::*flag;
};
const ShowItem kShowItems[] = {
    {kBakeCmdShowTangents, &BakeDisplayState::showVertexTangents},
    {kBakeCmdShowCage, &BakeDisplayState::showCage},
    {kBakeCmdShowCageWire, &BakeDisplayState::showCageWire},
    {kBakeCmdShowDummies, &BakeDisplayState::showDummies},
};

const char* const kSubdivisionCommands[] = {kBakeCmdSubdPreview, kBakeCmdSubdWire, kBakeCmdSubdSave,
                                            kBakeCmdSubdParams};

const char kDefaultMapSize[] = "1024";

}  // namespace

bool Bake::OnCommand(const std::string& name) {
  if (!m_api) return false;
  if (name == kBakeCmdGenerateMaps) {
    OpenGenerateMaps();
    return true;
  }
  if (name == kBakeCmdOctreeParams) {
    m_api->EmptyHookA();
    if (m_windows.octreeParameters) m_windows.octreeParameters->ShowWindow(true);
    return true;
  }
  if (name == kBakeCmdTangentParams) {
    if (m_windows.advancedParameters) m_windows.advancedParameters->ShowWindow(true);
    return true;
  }
  for (const ShowItem& item : kShowItems)
    if (name == item.command) {
      m_display.*(item.flag) = m_api->GetCheckState(item.command) ? 1 : 0;
      m_api->Redraw();
      return true;
    }
  for (const char* command : kSubdivisionCommands)
    if (name == command) {
      RunSubdivisionCommand(name);
      return true;
    }
  return false;
}

void Bake::OpenGenerateMaps() {
  // A shown preview goes first (the command this executes removes it).
  if (m_api->GetCheckState(kBakeCmdSubdPreview)) m_api->SetCheckState(kBakeCmdSubdPreview, 0);
  m_api->PullSettings();
  QvExtWindow* window = m_windows.generateMaps;
  if (window)
    m_maps.options.generate[kBakeOcclusionMap] =
        window->GetBool(BakeMapControlsOf(kBakeOcclusionMap).generate) ? 1 : 0;
  RegenerateSkylights();
  // Every opening starts from 1024 x 1024.
  std::vector<std::string> sizes;
  int selected = 0;
  for (int i = 0; i < BakeMapSizeCount(); ++i) {
    sizes.emplace_back(BakeMapSizeText(i));
    if (sizes.back() == kDefaultMapSize) selected = i;
  }
  for (const char* control : {"width", "height"})
    FillChoice(window, "mainframe.xrc", control, sizes, selected);
  if (window) window->ShowWindow(true);
  m_api->EmptyHookA();
  m_cage.cageDistance = static_cast<float>(window ? window->GetInt("cagedist") : 0) / 1000.0f;
  m_maps.options.cageDistance = m_cage.cageDistance;
  Log("Cage distance: " + QvFixedText(m_cage.cageDistance) + "\n");
  m_display.showVertexTangents = m_api->GetCheckState(kBakeCmdShowTangents) ? 1 : 0;
  Regather();
  m_display.bakeWindowOpen = 1;
  m_api->Redraw();
}
