// The keywords of the configuration language: what each reads and what it
// sets. Most settings belong to the 3D view; the window ones go through the
// frame's window operations. A keyword whose numbers cannot all be read
// leaves its settings as they were.
#include <climits>
#include <cstdio>

#include "app/QvFrameCore.h"
#include "app/config/QvConfigRun.h"
#include "view/QvHotkeyUtil.h"
#include "view/QvView.h"

namespace {

using Handler = void (*)(QvConfigRun& run, QvFrameCore& frame, QvView* scene);

// Only the low 8 bits of a colour component count.
QvColour Colour(const int* v) { return QvColour{v[0] & 255, v[1] & 255, v[2] & 255}; }

// A colour of three numbers (and more that the keyword reads itself).
template <auto Field>
void SetColour(QvConfigRun& run, QvFrameCore&, QvView* scene) {
  int v[3];
  if (run.ReadInts(v, 3) && scene) scene->*Field = Colour(v);
}

// A colour with a fourth value kept in its own setting.
template <auto Field, auto Fourth>
void SetColourAnd(QvConfigRun& run, QvFrameCore&, QvView* scene) {
  int v[4];
  if (!run.ReadInts(v, 4) || !scene) return;
  scene->*Field = Colour(v);
  scene->*Fourth = v[3];
}

template <auto Field>
void SetInt(QvConfigRun& run, QvFrameCore&, QvView* scene) {
  int n;
  if (run.ReadInt(n) && scene) scene->*Field = n;
}

// An integer stored as a float setting.
template <auto Field>
void SetFloatFromInt(QvConfigRun& run, QvFrameCore&, QvView* scene) {
  int n;
  if (run.ReadInt(n) && scene) scene->*Field = static_cast<float>(n);
}

template <auto Field>
void SetFloat(QvConfigRun& run, QvFrameCore&, QvView* scene) {
  float f;
  if (run.ReadFloat(f) && scene) scene->*Field = f;
}

// A number that is read and has no effect.
void Ignore(QvConfigRun& run, QvFrameCore&, QvView*) {
  int n;
  run.ReadInt(n);
}

void LogValue(QvFrameCore& frame, const char* format, int value) {
  char line[64];
  std::snprintf(line, sizeof line, format, value);
  frame.Log(line);
}

void AppBackground(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  int v[3];
  if (!run.ReadInts(v, 3)) return;
  const QvColour c = Colour(v);
  frame.SetAppBackground(QvFrameColour{c.r, c.g, c.b});
}

// The octree's settings decide how far its build splits cells, and so how
// much memory it takes: each is held to a range in which the build stays
// sensible, with a line saying what was used instead.
int ClampSetting(QvFrameCore& frame, const char* keyword, int n, int low, int high) {
  if (n >= low && n <= high) return n;
  const int used = n < low ? low : high;
  frame.Log(std::string(keyword) + " " + std::to_string(n) +
            " is out of range: " + std::to_string(used) + " is used (" + std::to_string(low) +
            " to " + std::to_string(high) + ")\n");
  return used;
}

constexpr int kMaxOctreeSetting = 65536;

// A root from a thousandth of a unit to a thousand units across (the
// reference is scaled to unit size).
void OctreeHalfWidth(QvConfigRun& run, QvFrameCore& frame, QvView* scene) {
  int n;
  if (!run.ReadInt(n) || !scene) return;
  n = ClampSetting(frame, "OCTREEHALFWIDTH", n, 1, 1000000);
  scene->m_octreeHalfWidth = static_cast<float>(n) / 1000.0f;
}

// The smallest leaf is 1/n: below 1 that makes no sense.
void OctreeMaxLeaves(QvConfigRun& run, QvFrameCore& frame, QvView* scene) {
  int n;
  if (!run.ReadInt(n) || !scene) return;
  scene->m_octreeMaxLeaves = ClampSetting(frame, "OCTREEMAXNUMLEAVES", n, 1, kMaxOctreeSetting);
}

// A leaf of fewer than one triangle would split cells without end.
void OctreeMaxTriangles(QvConfigRun& run, QvFrameCore& frame, QvView* scene) {
  int n;
  if (!run.ReadInt(n) || !scene) return;
  scene->m_octreeMaxTris = ClampSetting(frame, "OCTREEMAXNUMTRIS", n, 1, kMaxOctreeSetting);
}

// One more, except at the top of the int range, where the counter stays.
int CountedOnce(int n) { return n < INT_MAX ? n + 1 : n; }

void StartCounter(QvConfigRun& run, QvFrameCore& frame, QvView* scene) {
  int n;
  if (!run.ReadInt(n) || !scene) return;
  scene->m_startCount = CountedOnce(n);
  LogValue(frame, "NE=%d\n", scene->m_startCount);
}

void CrashCounter(QvConfigRun& run, QvFrameCore& frame, QvView* scene) {
  int n;
  if (!run.ReadInt(n) || !scene) return;
  scene->m_crashCount = frame.m_previousRunCrashed ? CountedOnce(n) : n;
  LogValue(frame, "NC=%d\n", scene->m_crashCount);
}

void SceneWasNamed(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  int n;
  if (run.ReadInt(n)) frame.m_sceneWasNamed = n;
}

void BuildCheck(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  int n;
  if (run.ReadInt(n)) frame.m_buildCheck = n;
}

void GroupsWindow(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  int v[4];
  if (run.ReadInts(v, 4)) frame.PlaceGroupsWindow(v[0], v[1], v[2], v[3]);
}

void HistoryWindow(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  int v[4];
  if (run.ReadInts(v, 4)) frame.PlaceHistoryWindow(v[0], v[1], v[2], v[3]);
}

void ToolPalette(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  int v[2];
  if (run.ReadInts(v, 2)) frame.MoveToolPalette(v[0], v[1]);
}

void ToolOptions(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  int v[2];
  if (run.ReadInts(v, 2)) frame.PlaceToolOptions(v[0], v[1]);
}

void MaterialSpecular(QvConfigRun& run, QvFrameCore&, QvView* scene) {
  int v[4];
  if (!run.ReadInts(v, 4) || !scene) return;
  scene->m_materialSpecular = Colour(v);
  scene->m_shininess = v[3];
}

void FrameSize(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  int v[2];
  if (run.ReadInts(v, 2)) frame.SetFrameSize(v[0], v[1]);
}

// Below 1 the weld tolerance 1/n would be infinite or negative: the setting
// stays.
void SnapDistance(QvConfigRun& run, QvFrameCore& frame, QvView* scene) {
  int n;
  if (!run.ReadInt(n) || !scene) return;
  if (n < 1) {
    LogValue(frame, "SNAPDIST %d ignored: it must be at least 1\n", n);
    return;
  }
  scene->m_snapDistance = n;
  scene->m_weldTolerance = 1.0f / static_cast<float>(n);
}

void LogLevel(QvConfigRun& run, QvFrameCore&, QvView* scene) {
  int n;
  if (run.ReadInt(n) && scene) scene->m_logLevel = n;
}

void PixelShade(QvConfigRun& run, QvFrameCore& frame, QvView* scene) {
  int n;
  if (!run.ReadInt(n) || !scene) return;
  scene->m_pixelShade = n != 0 ? 1 : 0;
  frame.Log(n != 0 ? "Using pixelshaders on reference mesh\n"
                   : "Not using pixelshaders on reference mesh\n");
}

void Antialiasing(QvConfigRun& run, QvFrameCore&, QvView* scene) {
  int n;
  if (run.ReadInt(n) && scene) scene->m_antialiasing = n != 0 ? 1 : 0;
}

void RenderBoost(QvConfigRun& run, QvFrameCore& frame, QvView* scene) {
  int n;
  if (!run.ReadInt(n) || !scene) return;
  scene->m_renderBoost = n != 0 ? 1 : 0;
  frame.Log(n != 0 ? "Using renderboost\n" : "Not using renderboost\n");
}

void UseSkin(QvConfigRun& run, QvFrameCore& frame, QvView* scene) {
  std::string skin, layout, fallback;
  if (!run.NextWord(skin, QvConfigRun::kWordLength)) return;
  if (scene) scene->m_skinName = skin;
  if (!run.NextWord(layout, QvConfigRun::kWordLength)) return;
  frame.m_skinLayout = layout;
  if (run.NextWord(fallback, QvConfigRun::kWordLength)) frame.m_skinDefault = fallback;
}

void Exec(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  std::string file;
  if (run.NextWord(file, QvConfigRun::kWordLength)) frame.ExecuteConfigFile(file.c_str());
}

void HistoryLevels(QvConfigRun& run, QvFrameCore&, QvView* scene) {
  int n;
  if (run.ReadInt(n) && scene) scene->m_history.SetMaximum(n);
}

template <int Check>
void SkinButton(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  std::string name;
  if (!run.NextWord(name, QvConfigRun::kWordLength)) return;
  std::vector<std::string> words;
  if (!run.ReadBlock(Check ? "CHECKBUTTON>" : "BUTTON>", words) || !frame.TakeConfigBlock()) return;
  frame.SkinButtonBlock(Check, name, words, run.Prefix());
}

void Viewport(QvConfigRun& run, QvFrameCore&, QvView* scene) {
  int v[4];
  if (!run.ReadInts(v, 4) || !scene) return;
  for (int i = 0; i < 4; ++i) scene->m_viewportMargins[i] = v[i];
}

void Menu(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  std::string name;
  if (!run.NextWord(name, QvConfigRun::kWordLength)) return;
  std::vector<std::string> words;
  // A block the file never closes makes nothing.
  if (!run.ReadBlock("MENU>", words) || !frame.TakeConfigBlock()) return;
  if (!frame.FindMenu(name)) frame.AddMenu(name, QvJoinWords(words));
}

void MenuItem(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  std::string menu, command;
  if (!run.NextWord(menu, QvConfigRun::kWordLength) ||
      !run.NextWord(command, QvConfigRun::kWordLength))
    return;
  std::vector<std::string> words;
  if (!run.ReadBlock("MENUITEM>", words) || !frame.TakeConfigBlock()) return;
  std::vector<std::string> label, buttonLabel;
  bool inButtonLabel = false;
  int kind = kQvMenuNormal;
  int checked = 0;
  for (const std::string& word : words) {
    const bool flag = word == "CHECK" || word == "SEPARATOR" || word == "CHECKED";
    if (word == "CHECK") kind = kQvMenuCheck;
    if (word == "SEPARATOR") kind = kQvMenuSeparator;
    if (word == "CHECKED") checked = 1;
    if (inButtonLabel) {
      buttonLabel.push_back(word);
    } else if (word == "BLABEL") {
      inButtonLabel = true;
    } else if (!flag) {
      label.push_back(word);
    }
  }
  if (frame.FindMenuItem(command) || !frame.FindMenu(menu)) return;
  std::string blabel = QvJoinWords(buttonLabel);
  if (blabel.empty()) blabel = "null";
  // A name no command has yet (an extension's, such as "symoptions") gets a
  // command without callback, as an item an extension adds does: the
  // dispatcher offers its name to the extensions, and a key binds to it like
  // to any built-in command.
  if (kind != kQvMenuSeparator && !frame.FindCommand(command))
    frame.AddCommand(command, QvJoinWords(label), nullptr);
  frame.AppendMenuItem(menu, command, QvJoinWords(label), blabel, kind);
  if (kind != kQvMenuCheck) return;
  frame.SetMenuItemCheck(command, checked);
  if (frame.FindCheckButton(command)) {
    frame.Log("found checkbutton " + command + "\n");
    frame.SetCheckButtonState(command, checked);
  }
  // A toggle copies the item's state into its setting: running it applies
  // the initial state. Any other command would act (quit, clear the scene)
  // merely because a menu file was read.
  if (!QvIsToggleCommand(command)) {
    frame.Log("Not running " + command + " for its check item: it is no toggle\n");
    return;
  }
  frame.ExecuteCommand(command);
}

void HotMenu(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  for (std::string& name : frame.m_hotMenuNames) {
    std::string word;
    if (!run.NextWord(word, QvConfigRun::kWordLength)) return;
    name = word;
  }
}

void Bind(QvConfigRun& run, QvFrameCore& frame, QvView*) {
  std::string name;
  if (!run.NextWord(name, QvConfigRun::kWordLength)) return;
  int v[4];
  if (!run.ReadInts(v, 4) || !frame.TakeConfigBlock()) return;
  QvCommand* command = frame.FindCommand(name);
  if (!command) return;
  command->SetHotkey(v[0], v[1], v[2], v[3]);
  QvHotkeyUtil util;
  util.SetKey(v[0], v[1], v[2], v[3]);
  command->SetHotkeyText(util.text);
  if (QvMenuItem* item = frame.FindMenuItemById(command->m_menuId))
    frame.SetMenuItemText(item, command->m_menuText + "\t" + util.text);
  frame.Log("Shortcut set for " + name + "\n( " + command->m_menuText + "\t" + util.text + " )\n");
}

void Project(QvConfigRun& run, QvFrameCore& frame, QvView* scene) {
  std::vector<std::string> words;
  if (!run.ReadBlock("PROJECT>", words)) return;
  const std::string folder = QvJoinWords(words);
  if (scene) scene->m_projectFolder = folder;
  frame.Log("Using project " + folder + "\n");
}

struct Keyword {
  const char* word;
  Handler handler;
};

// The view: its own settings and the scene's.
using S = QvView;

// In the order a word is tested against them.
const Keyword kKeywords[] = {
    {"APPBACKGROUND", AppBackground},
    {"VIEWPORTBACKGROUND", SetColour<&S::m_backgroundColour>},
    {"POINTCOLOR", SetColourAnd<&S::m_pointColour, &S::m_pointAlpha>},
    {"BPOINTCOLOR", SetColour<&S::m_borderPointColour>},
    {"SELPOINTCOLOR", SetColour<&S::m_selPointColour>},
    {"EDGECOLOR", SetColourAnd<&S::m_edgeColour, &S::m_edgeAlpha>},
    {"BEDGECOLOR", SetColour<&S::m_borderEdgeColour>},
    {"SELEDGECOLOR", SetColour<&S::m_selEdgeColour>},
    {"MESHCOLOR", SetColourAnd<&S::m_meshColour, &S::m_meshAlpha>},
    {"SELMESHCOLOR", SetColour<&S::m_selMeshColour>},
    {"GRIDCOLOR", SetColour<&S::m_gridColour>},
    {"FOV", SetFloatFromInt<&S::m_fov>},
    {"DRAFTSIZE", SetFloatFromInt<&S::m_draftSize>},
    {"LAZYRADIUS", SetFloatFromInt<&S::m_lazyRadius>},
    {"MOUSEPAN", SetFloatFromInt<&S::m_panSpeed>},
    {"OCTREEHALFWIDTH", OctreeHalfWidth},
    {"OCTREEMAXNUMLEAVES", OctreeMaxLeaves},
    {"OCTREEMAXNUMTRIS", OctreeMaxTriangles},
    {"BATCHSIZE", SetInt<&S::m_batchSize>},
    {"NE", StartCounter},
    {"NC", CrashCounter},
    {"WS", SceneWasNamed},
    {"OBJLOAD", Ignore},
    {"MOUSEZOOM", SetFloatFromInt<&S::m_zoomSpeed>},
    {"MOUSEROTATE", SetFloatFromInt<&S::m_rotateSpeed>},
    {"MOUSETYPE", SetInt<&S::m_mouseType>},
    {"MATERIALDIFF1", SetColour<&S::m_materialDiffuse1>},
    {"MATERIALDIFF2", SetColour<&S::m_materialDiffuse2>},
    {kQvGroupsKeyword, GroupsWindow},
    {kQvHistoryKeyword, HistoryWindow},
    {kQvToolsKeyword, ToolPalette},
    {kQvToolOptionsKeyword, ToolOptions},
    {"MATERIALAMB", SetColour<&S::m_materialAmbient>},
    {"MATERIALSPEC", MaterialSpecular},
    {"SIZE", FrameSize},
    {"POINTSIZE", SetFloatFromInt<&S::m_pointSize>},
    {"BPOINTSIZE", SetFloatFromInt<&S::m_borderPointSize>},
    {"SNAPDIST", SnapDistance},
    {"SYMTOLERANCE", SetInt<&S::m_symTolerance>},
    {"SYMZEROSNAP", SetInt<&S::m_symZeroSnap>},
    {"SCREENSELPOINTSIZE", SetInt<&S::m_screenSelPointSize>},
    {"VERBOSE", LogLevel},
    {"PIXELSHADE", PixelShade},
    {"ANTIALIASING", Antialiasing},
    {"RENDERBOOST", RenderBoost},
    {"TRACKGL", Ignore},
    {"UPDATES", BuildCheck},
    {"EDGEWIDTH", SetFloat<&S::m_edgeWidth>},
    {"BEDGEWIDTH", SetFloat<&S::m_borderEdgeWidth>},
    {"USESKIN", UseSkin},
    {"EXEC", Exec},
    {"HISTORYLEVELS", HistoryLevels},
    {"<BUTTON", SkinButton<0>},
    {"<CHECKBUTTON", SkinButton<1>},
    {"VIEWPORT", Viewport},
    {"<MENU", Menu},
    {"<MENUITEM", MenuItem},
    {"HOTMENU", HotMenu},
    {"BIND", Bind},
    {"<PROJECT", Project},
};

}  // namespace

bool QvRunConfigKeyword(QvConfigRun& run, const std::string& word) {
  for (const Keyword& keyword : kKeywords) {
    if (word == keyword.word) {
      keyword.handler(run, run.Frame(), run.Frame().GetScene());
      return true;
    }
  }
  return false;
}
