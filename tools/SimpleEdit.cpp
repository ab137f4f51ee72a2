#include "tools/SimpleEdit.h"

#include "tools/QvToolCatalog.h"

namespace {

// The marquee radios by marquee mode (1 to 4).
const char* const kMarqueeOptions[] = {"selmode_rect", "selmode_circle", "selmode_lasso",
                                       "selmode_brush"};

// Check options whose change is logged as "<name>=<state>".
const char* const kLoggedChecks[] = {"selverts", "seledges",  "selfaces", "backfaces",
                                     "soft",     "symselect", "symtrans", "transform",
                                     "negscale", "excludesym"};

// Hotkeys that turn a check option over.
struct Toggle {
  const char* hotkey;
  const char* option;
};
const Toggle kToggles[] = {{"backfaces", "backfaces"}, {"selverts", "selverts"},
                           {"seledges", "seledges"},   {"selfaces", "selfaces"},
                           {"transform", "transform"}, {"negscale", "negscale"},
                           {"symtrans", "symtrans"},   {"symsel", "symselect"},
                           {"soft", "soft"},           {"excludesym", "excludesym"}};

// Hotkeys that choose one element type: selverts, seledges, selfaces.
struct ElementMode {
  const char* hotkey;
  bool verts, edges, faces;
};
const ElementMode kElementModes[] = {{"vertexmode", true, false, false},
                                     {"edgemode", false, true, false},
                                     {"facemode", false, false, true}};

struct MarqueeKey {
  const char* hotkey;
  int mode;
};
const MarqueeKey kMarqueeKeys[] = {
    {"selrect", 1}, {"selcircle", 2}, {"sellasso", 3}, {"selbrush", 4}};

constexpr int kGizmoStep = 10;
constexpr int kGizmoMin = 200;
constexpr int kGizmoMax = 1000;

}  // namespace

SimpleEdit::SimpleEdit() { QvAddSpecHotkeys(*this, "SimpleEdit"); }

void SimpleEdit::OnOptionChanged(const std::string& name) {
  for (const char* check : kLoggedChecks)
    if (name == check) Log(name + "=" + std::to_string(GetBool(check) ? 1 : 0) + "\n");
  if (name == "softsize") Log("softsize=" + std::to_string(GetInt("softsize")) + "\n");
  for (int m = 0; m < 4; ++m)
    if (name == kMarqueeOptions[m]) m_marqueeMode = m + 1;
}

int SimpleEdit::OnOptionCommand(const std::string& name) {
  (void)name;
  return 0;
}

int SimpleEdit::OnHotkeyDown(const std::string& name) {
  // The manipulator size follows a held key; everything else acts once.
  if (name == "manipsize+" || name == "manipsize-") {
    m_gizmoSize += name == "manipsize+" ? kGizmoStep : -kGizmoStep;
    if (m_gizmoSize > kGizmoMax) m_gizmoSize = kGizmoMax;
    if (m_gizmoSize < kGizmoMin) m_gizmoSize = kGizmoMin;
    return 1;
  }
  if (IsHotkeyRepeat(name.c_str())) return 0;
  for (const Toggle& t : kToggles) {
    if (name != t.hotkey) continue;
    SetBool(t.option, !GetBool(t.option));
    return 1;
  }
  for (const ElementMode& e : kElementModes) {
    if (name != e.hotkey) continue;
    SetBool("selverts", e.verts);
    SetBool("seledges", e.edges);
    SetBool("selfaces", e.faces);
    return 1;
  }
  for (const MarqueeKey& k : kMarqueeKeys) {
    if (name != k.hotkey) continue;
    SetBool(kMarqueeOptions[k.mode - 1], true);
    return 1;
  }
  if (name == "togglebrushsel") {
    m_savedMarqueeMode = m_marqueeMode;
    SetBool("selmode_brush", true);
    return 1;
  }
  if (name == "brushradius") {
    m_radiusStart = GetInt(m_marqueeMode == 4 ? "brushsize" : "softsize");
    m_radiusDrag = true;
    return 1;
  }
  return 0;
}

int SimpleEdit::OnHotkeyUp(const std::string& name) {
  if (name == "togglebrushsel") {
    m_marqueeMode = m_savedMarqueeMode;
    if (m_marqueeMode >= 1 && m_marqueeMode <= 3) SetBool(kMarqueeOptions[m_marqueeMode - 1], true);
    return 1;
  }
  if (name == "brushradius") {
    SetInt(m_marqueeMode == 4 ? "brushsize" : "softsize", m_radiusStart);
    m_radiusDrag = false;
    return 1;
  }
  return 0;
}

void SimpleEdit::Init() {
  m_marqueeMode = 1;
  QvTool::Init();
}
