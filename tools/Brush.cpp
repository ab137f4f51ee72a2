#include "tools/Brush.h"

#include <algorithm>
#include <cmath>

#include "geometry/QvOctree.h"
#include "scene/QvEditStep.h"
#include "tools/QvToolCatalog.h"
#include "view/QvView.h"

namespace {

// The mode radios by mode number (1 to 7), and the order the mode hotkeys
// cycle through.
const char* const kModeOptions[] = {"brush_move",          "brush_relax",         "brush_inflate",
                                    "brush_screenproject", "brush_normalproject", "brush_standard",
                                    "brush_select"};
const int kModeCycle[] = {1, 2, 3, 6, 4, 5, 7};
constexpr int kModeCount = 7;
constexpr int kModeRelax = 2;
constexpr int kModeSelect = 7;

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

constexpr const char* kSize = "brush_size";
constexpr const char* kFalloff = "brush_falloff";
constexpr const char* kStrength = "brush_strength";
constexpr const char* kBrushStep = "brush";
constexpr int kNotifyReferenceLoaded = 20;

// The option fields: integers divided by a scale, or check flags.
struct IntOption {
  const char* name;
  float Brush::*field;
  float scale;
};
const IntOption kIntOptions[] = {{"brush_size", &Brush::m_size, 1.0f},
                                 {"brush_falloff", &Brush::m_falloff, 1.0f},
                                 {"brush_sizeaffect", &Brush::m_sizeAffect, 100.0f},
                                 {"brush_strengthaffect", &Brush::m_strengthAffect, 100.0f},
                                 {"brush_strength", &Brush::m_strength, 100.0f}};
struct FlagOption {
  const char* name;
  int Brush::*field;
};
const FlagOption kFlagOptions[] = {{"brush_usetablet", &Brush::m_useTablet},
                                   {"brush_useselection", &Brush::m_useSelection},
                                   {"brush_animtablet", &Brush::m_animTablet},
                                   {"brush_keepborder", &Brush::m_keepBorder},
                                   {"brush_showverts", &Brush::m_showVerts}};

// (1 - t) b + t a.
float Lerp(float a, float b, float t) { return (1.0f - t) * b + t * a; }

QvVertex Sub(const QvVertex& a, const QvVertex& b) {
  return QvVertex(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The ray from the origin along the direction meets the plane: false when
// they are parallel (nothing written).
bool IntersectRayPlane(const QvVertex& origin, const QvVertex& direction, const QvVertex& point,
                       const QvVertex& normal, QvVertex& out) {
  const float denom = QvVertex::Dot(direction, normal);
  if (std::fabs(denom) < 1e-12f) return false;
  const float t = QvVertex::Dot(Sub(point, origin), normal) / denom;
  out =
      QvVertex(origin.x + t * direction.x, origin.y + t * direction.y, origin.z + t * direction.z);
  return true;
}

// How far along the surface the point under the cursor went from `from` to
// `to` (both with their surface normals). Between two nearby points of one
// surface the step lies nearly in the tangent planes; one more than 45
// degrees out of either tangent plane left the surface for another (a wall
// seen through a slot, a part crossing in front), and its part along the
// line of sight is that depth, not a stroke: the vertices follow only the
// rest, the cursor's move across the screen.
QvVertex SurfaceStep(const QvVertex& from, const QvVertex& to, const QvVertex& eye) {
  const QvVertex step = Sub(to, from);
  const float length2 = QvVertex::Dot(step, step);
  auto outOfTangentPlane = [&](const QvVertex& at) {
    const QvVertex n(at.nx, at.ny, at.nz);
    const float n2 = QvVertex::Dot(n, n);
    const float along = QvVertex::Dot(step, n);
    return n2 > 0.0f && 2.0f * along * along > length2 * n2;
  };
  if (!(length2 > 0.0f) || !(outOfTangentPlane(from) || outOfTangentPlane(to))) return step;
  const QvVertex sight = Sub(from, eye);
  const float sight2 = QvVertex::Dot(sight, sight);
  if (!(sight2 > 0.0f)) return step;
  const float k = QvVertex::Dot(step, sight) / sight2;
  return QvVertex(step.x - k * sight.x, step.y - k * sight.y, step.z - k * sight.z);
}

}  // namespace

Brush::Brush() { QvAddDescHotkeys(*this, "Brush"); }

void Brush::OnOptionChanged(const std::string& name) {
  for (const IntOption& o : kIntOptions) {
    if (name != o.name) continue;
    this->*o.field = static_cast<float>(GetInt(o.name)) / o.scale;
    Redraw();
  }
  for (const FlagOption& o : kFlagOptions) {
    if (name != o.name) continue;
    this->*o.field = GetBool(o.name) ? 1 : 0;
    Redraw();
  }
  for (int m = 0; m < kModeCount; ++m) {
    if (name != kModeOptions[m]) continue;
    m_mode = m + 1;
    Redraw();
  }
  UpdatePressure();
}

int Brush::OnOptionCommand(const std::string& name) {
  (void)name;
  Activate();
  return 0;
}

// A held key repeats its action: stepping the size is meant to run on.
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

// The circle lists are the window side's, made once its context is current
// (Init runs before there is one, and twice).
void Brush::Init() {
  m_buttonState = 0;
  m_painting = m_hover = m_painted = 0;
  m_mode = 1;
  QvTool::Init();
}

void Brush::Cleanup() {
  if (m_releaseDisplay) m_releaseDisplay(*this);
  QvTool::Cleanup();
}

void Brush::ReadOptions() {
  for (const IntOption& o : kIntOptions)
    this->*o.field = static_cast<float>(GetInt(o.name)) / o.scale;
  for (const FlagOption& o : kFlagOptions) this->*o.field = GetBool(o.name) ? 1 : 0;
}

void Brush::SetOctreeQuery() {
  if (!m_view) return;
  m_view->EnsureReferenceOctree();
  if (QvOctree* octree = m_view->m_octree) {
    // Either side of the start, nearest first, back faces too.
    octree->cull = 0;
    octree->rayMode = RAYMODE_EITHER;
    octree->maxDistance = 100.0f;
  }
}

void Brush::ResetFlags() {
  m_buttonState = 0;
  m_painting = m_hover = m_painted = 0;
}

void Brush::Activate() {
  m_cursorX = m_cursorY = 1.0f;
  m_buttonState = 0;
  ReadOptions();
  SetOctreeQuery();
  m_affected.clear();
  m_painting = m_hover = m_painted = 0;
}

// Another tool chosen in the middle of a stroke (its key): the paint so far
// gets its undo step, as a release would give it.
void Brush::Deactivate() {
  EndDrag();
  ResetFlags();
  m_affected.clear();
}

// A command in the middle of a stroke: the paint so far gets its undo step,
// and the stroke ends; the next press starts another.
void Brush::EndDrag() {
  FinishStroke();
  m_painting = 0;
}

// What the stroke painted becomes one undo step.
void Brush::FinishStroke() {
  if (m_painted && m_view) {
    QvEditStep step(*m_view, kBrushStep, 1);
    step.Changed(m_mode == kModeSelect ? kQvEditSelection : kQvEditPositions);
  }
  m_painted = 0;
}

void Brush::OnUpdate() {
  Activate();
  ResetFlags();
}

void Brush::OnNotify(int code) {
  if (code != kNotifyReferenceLoaded) return;
  if (m_view) m_view->EnsureReferenceOctree();
  ResetFlags();
}

void Brush::Render(int pass) {
  if (m_render && m_view) m_render(*this, pass);
}

void Brush::Redraw() {
  if (m_api) m_api->Redraw();
}

void Brush::StoreCursor(int x, int y) {
  m_cursorX = static_cast<float>(x);
  m_cursorY = static_cast<float>((m_view ? m_view->m_viewportHeight : 0) - y);
}

void Brush::UpdatePressure() {
  // The pen pressure reaches the tool only through its facade.
  float p = m_view ? m_api->GetTabletPressure() : 1.0f;
  if (!(m_buttonState == 1 && m_useTablet)) p = 1.0f;
  m_pressure = p;
  const float sizeScale = Lerp(p, 1.0f, m_sizeAffect);
  m_radius = m_size * sizeScale;
  // The falloff follows the size affect, not the strength affect.
  m_falloffWidth = m_falloff * sizeScale;
  m_effStrength = m_strength * Lerp(p, 1.0f, m_strengthAffect);
}

// ---- mouse ---------------------------------------------------------------------------

void Brush::OnLMouseDown(int x, int y) {
  QvTool::OnLMouseDown(x, y);
  m_painted = 0;
  if (m_view && !KeysNow().alt && m_view->m_referenceLoaded && m_view->m_numVertices > 0) {
    QvView& v = *m_view;
    // Only a click off the part deselects: over an opening of the scan
    // the pointer is on it, with nothing seen to brush.
    if (v.PickSeenSurfaceUnderCursor(x, y) == QvView::kSeenNothing && m_mode == kModeSelect) {
      QvEditStep step(v);
      v.ClearVertexSelection();
      m_painted = 1;
      step.Changed(kQvEditSelection);
    }
  }
  StoreCursor(x, y);
  Redraw();
  m_buttonState = 1;
  if (m_view && !m_api->IsNavigating()) m_painting = 1;
}

void Brush::OnLMouseUp(int x, int y) {
  QvTool::OnLMouseUp(x, y);
  m_buttonState = 0;
  FinishStroke();
  StoreCursor(x, y);
  Redraw();
  m_painting = 0;
}

void Brush::OnRMouseDown(int x, int y) {
  QvTool::OnRMouseDown(x, y);
  if ((m_view && m_api->IsNavigating()) || KeysNow().alt) return;
  m_buttonState = 2;
  m_anchorX = x;
  m_anchorY = y;
  Redraw();
}

void Brush::OnRMouseUp(int x, int y) {
  QvTool::OnRMouseUp(x, y);
  if (!KeysNow().alt && m_view && m_view->m_referenceLoaded) {
    StoreCursor(x, y);
    Redraw();
  }
  m_buttonState = 0;
  const int size = static_cast<int>(m_size), falloff = static_cast<int>(m_falloff);
  SetInt(kSize, size);
  SetInt(kFalloff, falloff);
}

void Brush::OnMMouseDown(int x, int y) {
  QvTool::OnMMouseDown(x, y);
  if ((m_view && m_api->IsNavigating()) || KeysNow().alt) return;
  m_buttonState = 3;
  m_anchorX = x;
  m_anchorY = y;
  Redraw();
}

void Brush::OnMMouseUp(int x, int y) {
  QvTool::OnMMouseUp(x, y);
  SetInt(kStrength, static_cast<int>(m_strength * 100.0f));
  m_buttonState = 0;
}

void Brush::OnMouseMove(int x, int y) {
  QvTool::OnMouseMove(x, y);
  const bool navigating = m_view && m_api->IsNavigating();
  const int dx = x - m_anchorX, dy = y - m_anchorY;
  const bool horizontal = dx * dx > dy * dy;  // a diagonal step counts as vertical
  if (m_buttonState == 2 && !navigating) {
    const int step = horizontal ? dx : -dy;  // moving up enlarges
    float& value = KeysNow().shift ? m_falloff : m_size;
    const float least = &value == &m_falloff ? 1.0f : 10.0f;
    value = std::min(std::max(value + static_cast<float>(step), least), 250.0f);
    m_anchorX = x;
    m_anchorY = y;
    UpdatePressure();
    return;
  }
  if (m_buttonState == 3 && !navigating) {
    const float step = static_cast<float>(horizontal ? dx : -dy) / 300.0f;
    m_strength = std::min(std::max(m_strength + step, 0.0f), 1.0f);
    m_anchorX = x;
    m_anchorY = y;
    UpdatePressure();
    return;
  }
  UpdatePressure();
  m_affected.clear();
  m_hover = 0;
  StoreCursor(x, y);
  if (!m_view) return;
  QvView& v = *m_view;
  v.PickSeenSurfaceUnderCursor(x, y);
  if (!v.m_brushHitValid) return;
  m_hover = 1;
  const QvVertex previousHit = m_hit, previousMirrorHit = m_mirrorHit;
  auto copySurfacePoint = [](const QvVertex& from, QvVertex& to) {
    to.x = from.x, to.y = from.y, to.z = from.z;
    to.nx = from.nx, to.ny = from.ny, to.nz = from.nz;
  };
  copySurfacePoint(v.m_brushHit, m_hit);
  if (v.m_symmetryOn) copySurfacePoint(v.m_mirrorBrushHit, m_mirrorHit);
  ComputeWorldRadii(x, y);
  if (navigating) return;
  GatherAffected();
  if (m_painting) PaintMotion(previousHit, previousMirrorHit);
}

void Brush::ComputeWorldRadii(int x, int y) {
  QvView& v = *m_view;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  QvVertex ray, inner, outer, eye;
  v.PointRayDirection(fx, fy, ray);
  v.PointRayDirection(fx - m_radius, fy, inner);
  v.PointRayDirection(fx - m_radius - m_falloffWidth, fy, outer);
  v.GetCameraPosition(eye);
  const QvVertex normal(-ray.x, -ray.y, -ray.z);
  QvVertex at;
  if (IntersectRayPlane(eye, inner, m_hit, normal, at)) m_inner2 = QvVertex::Distance2(at, m_hit);
  if (IntersectRayPlane(eye, outer, m_hit, normal, at)) m_outer2 = QvVertex::Distance2(at, m_hit);
}

void Brush::PaintMotion(const QvVertex& previousHit, const QvVertex& previousMirrorHit) {
  QvVertex eye;
  m_view->GetCameraPosition(eye);
  const QvVertex delta = SurfaceStep(previousHit, m_hit, eye);
  QvVertex mirrorDelta;
  if (m_view->m_symmetryOn) mirrorDelta = SurfaceStep(previousMirrorHit, m_mirrorHit, eye);
  // Shift relaxes whatever the mode; the mode itself stays.
  const int mode = KeysNow().shift ? kModeRelax : m_mode;
  switch (mode) {
    case 1:
      StrokeMove(delta, mirrorDelta);
      break;
    case 2:
      StrokeRelax();
      break;
    case 3:
      StrokeInflate();
      break;
    case 4:
      StrokeScreenProject();
      break;
    case 5:
      StrokeNormalProject();
      break;
    case 6:
      StrokeStandard();
      break;
    case 7:
      StrokeSelect();
      break;
    default:
      break;
  }
}
