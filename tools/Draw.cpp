#include "tools/Draw.h"

#include "tools/QvToolCatalog.h"

namespace {

struct ModeKey {
  const char* hotkey;
  const char* radio;
};
const ModeKey kModeKeys[] = {
    {"drawline", "draw"}, {"drawloft", "loft"}, {"drawsweep", "sweep"}, {"eraser", "eraser"}};

// Hotkeys that press the panel button of their own name.
const char* const kButtonKeys[] = {"clearlast", "clearsel", "clearall", "toggleloft",
                                   "invert",    "preview",  "evaluate"};

struct CountStep {
  const char* hotkey;
  const char* option;
  int delta;
};
const CountStep kCountSteps[] = {{"increasepoints", "numpoints", 1},
                                 {"decreasepoints", "numpoints", -1},
                                 {"increasesweepsteps", "sweepsteps", 1},
                                 {"decreasesweepsteps", "sweepsteps", -1}};

}  // namespace

Draw::Draw() { QvAddDescHotkeys(*this, "Draw"); }

void Draw::OnOptionChanged(const std::string& name) {
  if (name == "draw") m_mode = 1;
  if (name == "loft") m_mode = 2;
  if (name == "eraser") m_mode = 3;
  if (name == "sweep") m_mode = 4;
}

int Draw::OnOptionCommand(const std::string& name) {
  (void)name;
  return 0;
}

int Draw::OnHotkeyDown(const std::string& name) {
  if (IsHotkeyRepeat(name.c_str())) return 0;
  for (const ModeKey& k : kModeKeys) {
    if (name != k.hotkey) continue;
    SetBool(k.radio, true);
    return 1;
  }
  for (const char* button : kButtonKeys) {
    if (name != button) continue;
    OnOptionChanged(name);
    return 1;
  }
  if (name == "brushsize") {
    m_eraserStart = GetInt("erasersize");
    return 1;
  }
  return 0;
}

int Draw::OnHotkeyUp(const std::string& name) {
  for (const CountStep& s : kCountSteps) {
    if (name != s.hotkey) continue;
    SetInt(s.option, GetInt(s.option) + s.delta);
    return 1;
  }
  if (name == "brushsize") {
    SetInt("erasersize", m_eraserStart);
    return 1;
  }
  return 0;
}

void Draw::Init() { QvTool::Init(); }
