#include "tools/Brush.h"

#include "tools/QvToolCatalog.h"

namespace {

// The mode radios by mode number (1 to 7), and the order the mode hotkeys
// cycle through.
const char* const kModeOptions[] = {"brush_move",          "brush_relax",         "brush_inflate",
                                    "brush_screenproject", "brush_normalproject", "brush_standard",
                                    "brush_select"};
const int kModeCycle[] = {1, 2, 3, 6, 4, 5, 7};
constexpr int kModeCount = 7;

struct Toggle {
  const char* hotkey;
  const char* option;
};
const Toggle kToggles[] = {{"useselection", "brush_useselection"},
                           {"keepborder", "brush_keepborder"},
                           {"usetablet", "brush_usetablet"},
                           {"animate", "brush_animtablet"},
                           {"showverts", "brush_showverts"}};

struct Step {
  const char* hotkey;
  const char* option;
  int delta;
};
const Step kSteps[] = {{"increasesize", "brush_size", 10},
                       {"decreasesize", "brush_size", -10},
                       {"increasefalloff", "brush_falloff", 10},
                       {"decreasefalloff", "brush_falloff", -10}};

struct ModeKey {
  const char* hotkey;
  int mode;
};
const ModeKey kModeKeys[] = {{"move", 1},     {"relax", 2},    {"inflate", 3}, {"standard", 6},
                             {"sproject", 4}, {"nproject", 5}, {"select", 7}};

}  // namespace

Brush::Brush() { QvAddDescHotkeys(*this, "Brush"); }

void Brush::OnOptionChanged(const std::string& name) {
  for (int m = 0; m < kModeCount; ++m)
    if (name == kModeOptions[m]) m_mode = m + 1;
}

int Brush::OnOptionCommand(const std::string& name) {
  (void)name;
  Activate();
  return 0;
}

int Brush::OnHotkeyDown(const std::string& name) {
  for (const Toggle& t : kToggles)
    if (name == t.hotkey) SetBool(t.option, !GetBool(t.option));
  for (const Step& s : kSteps)
    if (name == s.hotkey) SetInt(s.option, GetInt(s.option) + s.delta);
  for (const ModeKey& k : kModeKeys)
    if (name == k.hotkey) SetBool(kModeOptions[k.mode - 1], true);
  if (name == "nextmode" || name == "previousmode") {
    int at = 0;
    for (int i = 0; i < kModeCount; ++i)
      if (kModeCycle[i] == m_mode) at = i;
    at = (at + (name == "nextmode" ? 1 : kModeCount - 1)) % kModeCount;
    SetBool(kModeOptions[kModeCycle[at] - 1], true);
  }
  return 1;
}

int Brush::OnHotkeyUp(const std::string& name) {
  (void)name;
  return 1;
}

void Brush::Init() {
  m_mode = 1;
  QvTool::Init();
}
