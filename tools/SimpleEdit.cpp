#include "tools/SimpleEdit.h"

#include <cstdio>

#include "scene/QvEditStep.h"
#include "tools/QvToolCatalog.h"
#include "view/QvView.h"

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

// Hotkeys that choose one element type. Each sets the three options in the
// order of its own row, and their log lines come in that order.
struct ElementMode {
  const char* hotkey;
  struct {
    const char* option;
    bool on;
  } steps[3];
};
const ElementMode kElementModes[] = {
    {"vertexmode", {{"selverts", true}, {"seledges", false}, {"selfaces", false}}},
    {"edgemode", {{"seledges", true}, {"selverts", false}, {"selfaces", false}}},
    {"facemode", {{"seledges", false}, {"selverts", false}, {"selfaces", true}}}};

struct MarqueeKey {
  const char* hotkey;
  int mode;
};
const MarqueeKey kMarqueeKeys[] = {
    {"selrect", 1}, {"selcircle", 2}, {"sellasso", 3}, {"selbrush", 4}};

constexpr int kGizmoStep = 10;
constexpr int kGizmoMin = 200;
constexpr int kGizmoMax = 1000;

// Notifications after which the hovered elements may no longer exist: the
// topology changed (13) and the two whole-mesh replacements (44, 45).
constexpr int kHoverResetCodes[] = {13, 44, 45};

}  // namespace

SimpleEdit::SimpleEdit() { QvAddDescHotkeys(*this, "SimpleEdit"); }

void SimpleEdit::OnOptionChanged(const std::string& name) {
  m_cursor = m_defaultCursor;
  m_marqueeActive = false;
  for (const char* check : kLoggedChecks) {
    if (name != check) continue;
    const bool on = GetBool(check);
    Log(name + "=" + std::to_string(on ? 1 : 0) + "\n");
    if (name == "selverts") m_selVerts = on;
    if (name == "seledges") m_selEdges = on;
    if (name == "selfaces") m_selFaces = on;
    if (name == "backfaces") m_backfaces = on;
    if (name == "soft") m_soft = on, RecomputeSoft();
    if (name == "symselect" || name == "symtrans") {
      m_symSelect = GetBool("symselect");
      m_symTrans = GetBool("symtrans");
    }
    if (name == "transform") m_transform = on;
    if (name == "negscale") m_negScale = on;
    if (name == "excludesym") m_excludeSym = on, RecomputeSoft();
  }
  if (name == "softsize") {
    Log("softsize=" + std::to_string(GetInt("softsize")) + "\n");
    RecomputeSoft();
  }
  if (name == "symtresh") {
    // Logged only: partners use the view's symmetry tolerance.
    char line[64];
    std::snprintf(line, sizeof line, "Symmetry treshold=%f\n", GetInt("symtresh") / 10000.0f);
    Log(line);
  }
  for (int m = 0; m < 4; ++m) {
    if (name != kMarqueeOptions[m]) continue;
    m_marqueeMode = m + 1;
    m_lasso.Clear();
  }
}

int SimpleEdit::OnOptionCommand(const std::string& name) {
  (void)name;
  ResetHover();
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
    for (const auto& step : e.steps) SetBool(step.option, step.on);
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
    m_radiusStartX = m_lastMouseX;
    m_radiusStart = GetInt(m_marqueeMode == 4 ? "brushsize" : "softsize");
    if (m_marqueeMode != 4) m_softRadius = m_radiusStart;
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
    // Only the release of a drag this key began writes the radius back: the
    // key may have gone down with Ctrl held for a command and come up alone.
    if (!m_radiusDrag) return 1;
    if (m_marqueeMode == 4) {
      SetInt("brushsize", m_brushRadius);
    } else {
      SetInt("softsize", m_softRadius);
    }
    m_radiusDrag = false;
    return 1;
  }
  return 0;
}

void SimpleEdit::Init() {
  m_marqueeActive = false;
  m_loopCursor = LoadCursor("cursor_loop.png", 1, 1);
  m_ringCursor = LoadCursor("cursor_ring.png", 1, 1);
  m_brushCursor = LoadCursor("cursor_brush.png", 11, 11);
  QvTool::Init();
  m_symTolerance = 0.0f;
  m_degree = 3.14159265358979f / 180.0f;
  m_defaultCursor = m_cursor;
  m_edgeCursor = 0;
  m_lastRingLoop = 0;
  m_backfaces = false;
  m_marqueeMode = 1;
  for (QvSketch* s : {&m_loopPreview, &m_lasso, &m_midpoints}) s->SetOwner(GetAPI());
}

void SimpleEdit::Activate() {
  m_marqueeActive = false;
  m_selVerts = GetBool("selverts");
  m_selEdges = GetBool("seledges");
  m_selFaces = GetBool("selfaces");
  m_backfaces = GetBool("backfaces");
  m_soft = GetBool("soft");
  m_symSelect = GetBool("symselect");
  m_symTrans = GetBool("symtrans");
  m_transform = GetBool("transform");
  m_negScale = GetBool("negscale");
  m_excludeSym = GetBool("excludesym");
  m_brushRadius = GetInt("brushsize");
  RecomputeSoft();
  m_partnerReversed = 0;
  m_buttonState = 0;
  m_gizmoHandle = 0;
  m_centreSource.valid = false;
}

// Another tool chosen in the middle of a drag (its key): the transform or
// vertex move so far keeps its undo step, as a release would give it.
void SimpleEdit::Deactivate() {
  EndDrag();
  m_buttonState = 0;
}

// A command in the middle of a drag: the transform or vertex move so far
// gets its undo step, and the rest of the press moves nothing (a marquee
// still selects on the release).
void SimpleEdit::EndDrag() {
  if (m_gizmoDrag) EndGizmoDrag();
  m_gizmoDrag = false;
  if (m_buttonState != 1) return;
  if (m_view && m_view->m_vertexDragged) {
    QvEditStep step(*m_view, "vertex move", 1);
    step.Changed(kQvEditPositions);
    m_view->m_vertexDragged = 0;
  }
  m_snapTarget = m_partnerSnapTarget = m_dragPartner = -1;
  m_dragEnded = true;
}

void SimpleEdit::OnUpdate() {
  m_centreSource.valid = false;
  RecomputeSoft();
  m_midpoints.Clear();
  m_loopPreview.Clear();
  m_hoverType = 0;
  // The command may have moved or taken back the selection (an undo in the
  // middle of a gizmo drag): the gizmo is placed afresh, its arms at rest,
  // so that the next paint shows it right before the pointer moves.
  if (!m_gizmoDrag) m_armX = m_armY = 1.0f;
  if (m_transform) UpdateGizmoCentre();
}

void SimpleEdit::OnNotify(int code) {
  for (int c : kHoverResetCodes)
    if (code == c) ResetHover();
}

void SimpleEdit::ResetHover() {
  m_partnerVertex = m_partnerEdge = m_partnerFace = -1;
  m_hoverVertex = m_hoverEdge = m_hoverFace = -1;
  m_hoverType = 0;
  RecomputeSoft();
  m_midpoints.Clear();
  m_loopPreview.Clear();
}

void SimpleEdit::Render(int pass) {
  if (m_render && m_view) m_render(*this, pass);
}

bool SimpleEdit::SnapTargetShown(bool ctrl) const {
  return ctrl && m_view && m_snapTarget >= 0 && m_snapTarget < m_view->m_numVertices &&
         m_buttonState == 1 && m_selectedVertexCount == 1;
}
