// What the controls of the Bake windows do: the map file pickers and their
// output types, the cage and reference files, the settings that shape the
// cage (which gather it again at once), the cage distance, the graphics-card
// occlusion's sky, the occlusion dummies, the buttons that close the windows
// or reset the octree parameters, the configuration files and "generate",
// which starts a bake.
#include <chrono>
#include <string>
#include <vector>

#include "api/QvAPI.h"
#include "extensions/bake/Bake.h"
#include "extensions/bake/BakeFileDialog.h"
#include "extensions/bake/BakeMapFiles.h"
#include "extensions/bake/BakeProjectPaths.h"
#include "extensions/bake/BakeSkylight.h"
#include "scene/QvFileIo.h"
#include "scene/QvSceneFileDialogs.h"
#include "view/QvExtWindow.h"
#include "view/QvView.h"

namespace {

// ---- file dialogs ---------------------------------------------------------------------------

const char kTgaWildcard[] = "Targa image files (*.tga)|*.tga";
// Both extensions of TIFF files: a name typed with either keeps it.
const char kTiffWildcard[] = "Tiff image files (*.tiff;*.tif)|*.tiff;*.tif";
const char kObjWildcard[] = "Alias OBJ files (*.obj)|*.obj";
const char kReferenceWildcard[] = "Alias OBJ files (*.obj)|*.obj|PLY files (*.ply)|*.ply";

// A map's file button: its dialog's title, the log line before the chosen
// path, and for the maps written as TGA or TIFF the pair of radio buttons
// that says which, with the output type it sets.
struct MapPicker {
  int map;  // BakeMapKind
  const char* title;
  const char* logLine;
  const char* tgaRadio;   // null: always TGA
  const char* tiffRadio;  // null: always TGA
  int BakeMapOptions::*type;
};

const MapPicker kMapPickers[] = {
    {kBakeNormalMap, "Save normal map as", "Save normalmap as \n", nullptr, nullptr, nullptr},
    {kBakeColourMap, "Save color map as", "Save colormap as \n", nullptr, nullptr, nullptr},
    {kBakeCavityMap, "Save cavity map as", "Save cavitymap as \n", nullptr, nullptr, nullptr},
    {kBakeDisplacementMap, "Save displacement map as", "Save dispmap as \n", "displacementtype1",
     "displacementtype2", &BakeMapOptions::displacementType},
    {kBakeOcclusionMap, "Save ambient occlusion map as", "Save aomap as \n", "aotype1", "aotype2",
     &BakeMapOptions::occlusionType},
    {kBakeSoftOcclusionMap, "Save ambient occlusion map as", "Save aomap as \n", "saotype1",
     "saotype2", &BakeMapOptions::softOcclusionType},
};

// ---- controls by name -------------------------------------------------------------------------

// The Advanced Parameters window's settings that shape the cage.
struct FlagSetting {
  const char* control;
  int BakeTangentSettings::*setting;
};
const FlagSetting kTangentFlags[] = {
    {"fliptangent", &BakeTangentSettings::flipTangent},
    {"flipbitangent", &BakeTangentSettings::flipBitangent},
    {"flipnormal", &BakeTangentSettings::flipNormal},
    {"swaptangentbitangent", &BakeTangentSettings::swapTangentBitangent},
};
const char* const kTriangleModes[] = {"tri1", "tri2", "tri3", "tri4"};
// The cage subdivision's options, which matter only while "subdiv" is on.
const char* const kCageSubdivisionOptions[] = {"smoothuvs", "keepborder", "keepuvborder",
                                               "subdivlevels"};

const char kDummyList[] = "dummylist";
const char kUseCustomReference[] = "usecustomref";

// The octree parameters' defaults.
constexpr int kDefaultMaxTriangles = 50;
constexpr int kDefaultMaxDivisions = 10000;
// The sky of the graphics-card occlusion: quality x 100 + 1 directions on a
// sphere of this radius.
constexpr float kSkyRadius = 10.0f;

bool Bool(QvExtWindow* window, const char* name) { return window && window->GetBool(name); }

// The entry of "intersectrule" and "samples" that "generate" understands.
struct ChoiceValue {
  const char* text;
  int value;
  const char* logLine;
};
const ChoiceValue kIntersectRules[] = {
    {"INSIDE CAGE", 1, "Intersection rule: INSIDE CAGE\n"},
    {"OUTSIDE CAGE", 2, "Intersection rule: OUTSIDE CAGE\n"},
    {"BOTH SIDES", 3, "Intersection rule: BOTH SIDES\n"},
};
const ChoiceValue kSamplingLevels[] = {
    {"LOW", kBakeSamplingLow, "Sampling: LOW\n"},
    {"MEDIUM", kBakeSamplingMedium, "Sampling: MEDIUM\n"},
    {"HIGH", kBakeSamplingHigh, "Sampling: HIGH\n"},
};

template <size_t N>
const ChoiceValue* FindChoice(const ChoiceValue (&values)[N], const std::string& text) {
  for (const ChoiceValue& v : values)
    if (text == v.text) return &v;
  return nullptr;
}

const char kNoReference[] = "No reference mesh loaded.";
const char kInvalidCage[] = "Mesh is NOT valid.\n";
const char kErrorCaption[] = "Error";

}  // namespace

// ---- dispatch
// ------------------------------------------------------------------------------------

void Bake::OnControlEvent(const std::string& name) {
  if (!m_api) return;
  // The Subdivision Parameters window belongs to the subdivision.
  if (name.rfind("subd_", 0) == 0 || name == "donesubdparams" || name == "defaultsubdparams") {
    RunSubdivisionControl(name);
    return;
  }
  // The bars and radio buttons of a window announce their first values
  // while it is built and still hidden; those events are the program's, not
  // the user's, and change nothing (they would empty the map paths and
  // gather a cage at start-up).
  for (QvExtWindow* window :
       {m_windows.generateMaps, m_windows.advancedParameters, m_windows.octreeParameters})
    if (window && window->FindControl(name) && !window->IsWindowShown()) return;
  if (OnMapFileControl(name) || OnCageOrReferenceControl(name) || OnCageSettingControl(name) ||
      OnGenerateMapsControl(name) || OnParameterWindowControl(name))
    return;
  // Other names are not Bake's concern.
}

// ---- output files ----------------------------------------------------------------------------

bool Bake::OnMapFileControl(const std::string& name) {
  for (const MapPicker& p : kMapPickers) {
    if (name == BakeMapControlsOf(p.map).pickFile) {
      PickMapFile(p.map);
      return true;
    }
    // Choosing the other format empties the path shown; the generator reads
    // the window.
    if (p.tgaRadio && (name == p.tgaRadio || name == p.tiffRadio)) {
      if (m_windows.generateMaps)
        m_windows.generateMaps->SetString(BakeMapControlsOf(p.map).outputPath, "");
      return true;
    }
  }
  return false;
}

void Bake::PickMapFile(int map) {
  const MapPicker* picker = nullptr;
  for (const MapPicker& p : kMapPickers)
    if (p.map == map) picker = &p;
  QvExtWindow* window = m_windows.generateMaps;
  if (!picker || !window) return;
  m_api->PullSettings();
  const char* pathControl = BakeMapControlsOf(map).outputPath;
  const std::string current = window->GetString(pathControl);
  const std::string folder = BakeProjectFolder(m_api->m_projectFolder, "Textures");
  // A map with a choice of format offers the one its radio buttons select,
  // TGA first; with neither on no dialog opens.
  struct Offer {
    const char* wildcard;
    int type;
  };
  std::vector<Offer> offers;
  if (!picker->tgaRadio)
    offers.push_back({kTgaWildcard, kBakeOutputTga});
  else {
    if (window->GetBool(picker->tgaRadio)) offers.push_back({kTgaWildcard, kBakeOutputTga});
    if (window->GetBool(picker->tiffRadio)) offers.push_back({kTiffWildcard, kBakeOutputTiff});
  }
  for (const Offer& offer : offers) {
    // The name typed is offered in the format of the dialog, and the answer
    // is taken in it too.
    std::string chosen;
    if (!BakeAskForFile(*m_api, kBakeSaveDialog, picker->title, folder,
                        BakeMapFilePath(current, offer.type), offer.wildcard, chosen,
                        kBakeMapFileKind))
      continue;
    chosen = BakeMapFilePath(chosen, offer.type);
    m_maps.options.outputPath[map] = chosen;
    if (picker->type) m_maps.options.*(picker->type) = offer.type;
    Log(picker->logLine);
    Log(chosen + "\n");
    window->SetString(pathControl, chosen);
  }
}

// ---- cage and reference files -------------------------------------------------------------------

bool Bake::OnCageOrReferenceControl(const std::string& name) {
  if (name == "setcagefile") {
    PickCageFile();
  } else if (name == "setreffile") {
    PickReferenceFile();
  } else if (name == "cagefile") {
    // Typed: taken when the entry is done (CommitCageFile), not at every key.
  } else if (name == "usecustomcage") {
    // The file typed last is the custom cage, whether or not its entry was
    // done before the box was clicked.
    if (!CommitCageFile()) Regather();
  } else if (name == kUseCustomReference) {
    m_reference.referenceOctree.reset();
    m_reference.useCustomReference = Bool(m_windows.generateMaps, kUseCustomReference) ? 1 : 0;
    if (!m_reference.useCustomReference && m_reference.customReference) FreeCustomReference();
  } else {
    return false;
  }
  return true;
}

void Bake::PickCageFile() {
  QvExtWindow* window = m_windows.generateMaps;
  if (!window) return;
  m_api->PullSettings();
  const std::string current = window->GetString("cagefile");
  const std::string folder = BakeProjectFolder(m_api->m_projectFolder, "Scenes");
  std::string chosen;
  if (BakeAskForFile(*m_api, kBakeOpenDialog, "Use custom cage", folder, current, kObjWildcard,
                     chosen, kBakeCageFileKind)) {
    window->SetString("cagefile", chosen);
    // A file picked again is read again (it may have changed on disk).
    CommitCageFile(true);
    return;
  }
  if (window->GetBool(kUseCustomReference)) Regather();
}

void Bake::OnControlCommitted(const std::string& name) {
  QvExtWindow* window = m_windows.generateMaps;
  if (!m_api || !window || !window->IsWindowShown()) return;
  if (name == "cagefile")
    CommitCageFile();
  else if (name == "reffile")
    TakeReferenceFileText();
}

bool Bake::TakeCageFileText(bool always) {
  QvExtWindow* window = m_windows.generateMaps;
  if (!window || !window->FindControl("cagefile")) return false;
  const std::string path = window->GetString("cagefile");
  if (!always && path == m_cage.customCagePath) return false;
  m_cage.customCagePath = path;
  // Picked again, the file is read again.
  if (always) m_cage.customCageModel.reset();
  Log("Use custom cage: \n");
  Log(path + "\n");
  return true;
}

bool Bake::CommitCageFile(bool always) {
  if (!TakeCageFileText(always)) return false;
  Regather();
  return true;
}

void Bake::PickReferenceFile() {
  QvExtWindow* window = m_windows.generateMaps;
  if (!window) return;
  m_api->PullSettings();
  const std::string current = window->GetString("reffile");
  const std::string folder = BakeProjectFolder(m_api->m_projectFolder, "Meshes");
  std::string chosen;
  if (!BakeAskForFile(*m_api, kBakeOpenDialog, "Use custom reference mesh", folder, current,
                      kReferenceWildcard, chosen, kQvReferenceFileKind))
    return;
  window->SetString("reffile", chosen);
  // A file picked again is read again (it may have changed on disk).
  TakeReferenceFileText(true);
}

bool Bake::TakeReferenceFileText(bool always) {
  QvExtWindow* window = m_windows.generateMaps;
  if (!window || !window->FindControl("reffile")) return false;
  const std::string path = window->GetString("reffile");
  if (!always && path == m_reference.customReferencePath) return false;
  m_reference.customReferencePath = path;
  Log("Use custom reference: \n");
  Log(path + "\n");
  // The next bake prepares the new file: the old one and its octree go.
  m_reference.referenceOctree.reset();
  m_reference.useCustomReference = window->GetBool(kUseCustomReference) ? 1 : 0;
  if (m_reference.useCustomReference && m_reference.customReference) FreeCustomReference();
  return true;
}

void Bake::FreeCustomReference() {
  Log("Free custom reference mesh...\n");
  if (m_reference.customReference) {
    if (m_reference.referenceModel == m_reference.customReference.get())
      m_reference.referenceModel = nullptr;
    m_reference.customReference.reset();
  }
  Log("done\n");
}

// ---- settings that shape the cage
// ------------------------------------------------------------------

bool Bake::OnCageSettingControl(const std::string& name) {
  BakeTangentSettings& tangent = m_settings.tangent;
  if (name == "tangenttonormal" || name == "bitangenttonormal") {
    tangent.axis = name == "tangenttonormal" ? 1 : 2;
    Regather();
    return true;
  }
  for (const FlagSetting& f : kTangentFlags)
    if (name == f.control) {
      tangent.*(f.setting) = Bool(m_windows.advancedParameters, f.control) ? 1 : 0;
      Regather();
      return true;
    }
  for (int mode = 0; mode < 4; ++mode)
    if (name == kTriangleModes[mode]) {
      m_settings.triangleMode = mode + 1;
      Regather();
      return true;
    }
  if (name == "subdiv") {
    Regather();
    return true;
  }
  for (const char* option : kCageSubdivisionOptions)
    if (name == option) {
      if (Bool(m_windows.generateMaps, "subdiv")) Regather();
      return true;
    }
  return false;
}

// ---- the rest of the Generate Maps window
// ------------------------------------------------------------

bool Bake::OnGenerateMapsControl(const std::string& name) {
  QvExtWindow* window = m_windows.generateMaps;
  if (name == "cagedist") {
    m_cage.cageDistance = static_cast<float>(window ? window->GetInt("cagedist") : 0) / 1000.0f;
    m_maps.options.cageDistance = m_cage.cageDistance;
    RunDeleteCageLists();
    m_api->Redraw();
  } else if (name == "quality" || name == "hemisphere" || name == "coverage" ||
             name == BakeMapControlsOf(kBakeOcclusionMap).generate) {
    if (name == BakeMapControlsOf(kBakeOcclusionMap).generate)
      m_maps.options.generate[kBakeOcclusionMap] = Bool(window, name.c_str()) ? 1 : 0;
    RegenerateSkylights();
    m_api->Redraw();
  } else if (name == "loadaodummy") {
    LoadDummy();
  } else if (name == "deleteaodummy") {
    DeleteDummy();
  } else if (name == "close") {
    if (window) window->HideWindow();
    m_api->EmptyHookB();
    m_cage.cageTriangles.clear();
    m_cage.cageValid = 0;
    m_display.bakeWindowOpen = 0;
    // The cage and the dummies go from the view now, not at the next frame.
    m_api->Redraw();
  } else if (name == "generate") {
    Generate();
  } else {
    return false;
  }
  return true;
}

void Bake::RegenerateSkylights() {
  QvExtWindow* window = m_windows.generateMaps;
  m_maps.quality = window ? window->GetInt("quality") : 0;
  m_maps.hemisphere = Bool(window, "hemisphere") ? 1 : 0;
  const int coverage = window ? window->GetInt("coverage") : 100;
  m_maps.skylightDirections = ::GenerateSkylightSamples(m_maps.quality * 100 + 1, kSkyRadius,
                                                        m_maps.hemisphere, coverage, *this);
}

void Bake::LoadDummy() {
  QvExtWindow* window = m_windows.generateMaps;
  if (!window) return;
  m_api->PullSettings();
  const std::string folder = BakeProjectFolder(m_api->m_projectFolder, "Meshes");
  std::string chosen;
  if (!BakeAskForFile(*m_api, kBakeOpenDialog, "Load ambient occlusion dummy", folder, "",
                      kObjWildcard, chosen))
    return;
  Log("Load aodummy from \n");
  Log(chosen + "\n");
  window->AppendItem(kDummyList, chosen);
  window->SetSelection(kDummyList, 0);
  RunLoadOcclusionDummies();
}

void Bake::DeleteDummy() {
  QvExtWindow* window = m_windows.generateMaps;
  if (!window || window->GetItemCount(kDummyList) <= 0) return;
  const int selected = window->GetSelection(kDummyList);
  if (selected >= 0) window->RemoveItem(kDummyList, selected);
  if (window->GetItemCount(kDummyList) > 0) window->SetSelection(kDummyList, 0);
  RunLoadOcclusionDummies();
}

// ---- the Advanced and Octree Parameters windows
// ---------------------------------------------------

bool Bake::OnParameterWindowControl(const std::string& name) {
  if (name == "tssaveconf") {
    SaveConfiguration();
  } else if (name == "tsloadconf") {
    LoadConfiguration();
  } else if (name == "tsdone") {
    if (m_windows.advancedParameters) m_windows.advancedParameters->HideWindow();
  } else if (name == "doneoctreeparams") {
    m_api->EmptyHookB();
    if (m_windows.octreeParameters) m_windows.octreeParameters->HideWindow();
    // The next bake or preview builds it with the new parameters.
    m_reference.referenceOctree.reset();
  } else if (name == "defaultoctreeparams") {
    if (QvExtWindow* w = m_windows.octreeParameters) {
      w->SetInt("maxtris", kDefaultMaxTriangles);
      w->SetInt("maxdivs", kDefaultMaxDivisions);
    }
    m_reference.referenceOctree.reset();
  } else {
    return false;
  }
  return true;
}

// ---- "generate"
// ------------------------------------------------------------------------------------

void Bake::ReadMapOptions() {
  QvExtWindow* window = m_windows.generateMaps;
  if (!window) return;
  BakeMapOptions& options = m_maps.options;
  for (int i = 0; i < BakeMapControlCount(); ++i) {
    const BakeControl control = BakeMapControlAt(i);
    switch (control.kind) {
      case BakeControlKind::kInt:
        options.Take(control.name, window->GetInt(control.name));
        break;
      case BakeControlKind::kBool:
        options.Take(control.name, window->GetBool(control.name) ? 1 : 0);
        break;
      case BakeControlKind::kChoiceIndex:
        options.Take(control.name, window->GetSelection(control.name));
        break;
      case BakeControlKind::kText:
      case BakeControlKind::kChoiceText:
        options.Take(control.name, control.kind == BakeControlKind::kText
                                       ? window->GetString(control.name)
                                       : window->GetSelectionText(control.name));
        break;
    }
  }
  options.cageDistance = m_cage.cageDistance;
  options.sampling = m_settings.sampling;
  // Each map is written in the format the window shows, under a name that
  // says so; the window shows the name the file gets.
  BakeConformMapPaths(options);
  for (int map = 0; map < kBakeMapKindCount; ++map) {
    const char* control = BakeMapControlsOf(map).outputPath;
    if (window->FindControl(control) && window->GetString(control) != options.outputPath[map])
      window->SetString(control, options.outputPath[map]);
  }
}

void Bake::Generate() {
  if (!m_view || !m_view->m_referenceLoaded || !m_view->m_reference) {
    Log(std::string(kNoReference) + "\n");
    m_api->MessageBox(kNoReference, kErrorCaption);
    return;
  }
  // A reference file typed since the last bake replaces the one prepared.
  TakeReferenceFileText();
  if (!m_reference.referenceOctree && !RunPrepareReference()) return;
  // The scene may have changed since the window opened (an edit, a new
  // reference), and a cage file may have been typed since: the cage is
  // gathered again for every bake, from the cage file typed last. One box
  // says that it cannot be baked and why.
  TakeCageFileText();
  if (!RegatherHoldingMessages()) {
    Log("Mesh is NOT valid...\n");
    m_api->MessageBox((std::string(kInvalidCage) + m_cage.invalidReason).c_str(), kErrorCaption);
    return;
  }
  QvExtWindow* window = m_windows.generateMaps;
  m_settings.intersectRule = 1;
  const std::string rule = window ? window->GetSelectionText("intersectrule") : std::string();
  if (const ChoiceValue* v = FindChoice(kIntersectRules, rule)) {
    m_settings.intersectRule = v->value;
    Log(v->logLine);
  }
  const std::string sampling = window ? window->GetSelectionText("samples") : std::string();
  if (const ChoiceValue* v = FindChoice(kSamplingLevels, sampling)) {
    m_settings.sampling = v->value;
    Log(v->logLine);
  }
  Log("Mesh is valid...\n");
  Log("Generating maps...\n");
  const auto start = std::chrono::steady_clock::now();
  ReadMapOptions();
  m_maps.filesWritten = m_maps.filesFailed = 0;
  // The bake is timed without the boxes it has to show: they come after.
  m_maps.heldMessages.clear();
  {
    const BakeFlagScope hold(m_maps.holdMessages);
    RunGenerateMaps();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Log("Maps created in  " + QvFixedText(seconds) + " seconds " +
      BakeMapFilesText(m_maps.filesWritten, m_maps.filesFailed));
  Log("\n");
  Log("done\n");
  std::vector<std::pair<std::string, std::string>> messages;
  messages.swap(m_maps.heldMessages);
  for (const auto& m : messages) m_api->MessageBox(m.first.c_str(), m.second.c_str());
}
