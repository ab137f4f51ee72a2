#include "tools/Extrude.h"

#include <cmath>
#include <cstddef>

#include "scene/QvEditStep.h"
#include "scene/QvNotifyCodes.h"
#include "tools/QvToolCatalog.h"
#include "tools/QvToolHandOver.h"
#include "view/QvView.h"

namespace {

const char kExtrudeStep[] = "extrude";
const char kSelectStep[] = "extrude select";
const char kHandleY[] = "moveY";
const char kHandleZ[] = "moveZ";

constexpr float kHandleScale = 0.03f;
constexpr float kHandleLineWidth = 2.0f;
constexpr int kPickSize = 20;       // pixels of the handle pick region
constexpr float kHoverPixels = 20;  // border edges nearer than this are hovered

size_t At(int i) { return static_cast<size_t>(i); }

// A border edge near enough on the screen.
int PlainBorderFilter(QvView* view, int edge, float distance, int, int) {
  return view->IsBorderEdge(edge) && distance < kHoverPixels;
}

// The same, and both end normals facing the viewer.
int FacingBorderFilter(QvView* view, int edge, float distance, int x, int y) {
  if (!PlainBorderFilter(view, edge, distance, x, y)) return 0;
  QvVertex ray;
  view->PixelRayDirection(x, y, ray);
  const QvEdge& e = view->m_edges[At(edge)];
  for (int end : {e.v1, e.v2}) {
    const QvVertex& v = view->m_vertices[At(end)];
    if (ray.x * v.nx + ray.y * v.ny + ray.z * v.nz > 0.0f) return 0;
  }
  return 1;
}

}  // namespace

Extrude::Extrude() { QvAddDescHotkeys(*this, "Extrude"); }

void Extrude::OnOptionChanged(const std::string& name) {
  if (name == "size") Redraw();
}

int Extrude::OnOptionCommand(const std::string& name) {
  (void)name;
  Activate();
  return 0;
}

int Extrude::OnHotkeyDown(const std::string& name) {
  // Held keys repeat the toggle, as the user sees it on the panel.
  if (name == "crawl" || name == "projectback" || name == "free")
    SetBool(name.c_str(), !GetBool(name.c_str()));
  return 1;
}

int Extrude::OnHotkeyUp(const std::string& name) {
  (void)name;
  return 1;
}

void Extrude::Init() {
  // Init runs again when the panel is first built: the manipulator is made
  // once and kept.
  if (!m_manipulator) {
    m_manipulator = std::make_unique<Manipulator>();
    auto* y = new MoveManipulatorWidget(kHandleY);
    y->SetDirection(0.0f, 1.0f, 0.0f);
    y->m_colour[0] = 0.0f, y->m_colour[1] = 1.0f, y->m_colour[2] = 0.0f;
    m_manipulator->AddWidget(y);
    auto* z = new MoveManipulatorWidget(kHandleZ);
    z->SetDirection(0.0f, 0.0f, 1.0f);
    z->m_colour[0] = 0.0f, z->m_colour[1] = 0.0f, z->m_colour[2] = 1.0f;
    m_manipulator->AddWidget(z);
    m_manipulator->m_scale = kHandleScale;
    m_manipulator->SetLineWidth(kHandleLineWidth);
    m_manipulator->ActivateByName(kHandleY);
  }
  m_hoverEdge = m_hoverMirrorEdge = -1;
  m_shown = m_built = 0;
  QvTool::Init();
}

void Extrude::Reset() {
  m_hoverEdge = m_hoverMirrorEdge = -1;
  m_edgeRecords.clear();
  m_cornerRecords.clear();
  m_built = m_shown = 0;
}

void Extrude::Activate() {
  // An extrusion still built would otherwise stay without its undo step.
  if (m_built && m_view) Commit();
  Reset();
  if (!m_view) return;
  QvEditStep step(*m_view);
  PlaceOnSelection();
  m_view->EnsureReferenceOctree();
  step.Changed(kQvEditSelection);
}

// On the last selected border edge, or hidden when there is none.
void Extrude::PlaceOnSelection() {
  m_shown = 0;
  for (int e = m_view->m_numEdges - 1; e >= 0; --e) {
    if (m_view->m_edges[At(e)].selected && m_view->IsBorderEdge(e)) {
      SetupManipulator(e);
      break;
    }
  }
}

// A command (undo, redo, a selection command) may have replaced the edges
// under the manipulator: between drags it follows its edge while that is
// still a selected border edge, and the selection otherwise.
void Extrude::OnUpdate() {
  if (!m_view || m_built || m_buttonState == 1) return;
  const int e = m_referenceEdge;
  if (m_shown && e >= 0 && e < m_view->m_numEdges && m_view->m_edges[At(e)].selected &&
      m_view->IsBorderEdge(e)) {
    SetupManipulator(e);
  } else {
    PlaceOnSelection();
  }
}

void Extrude::Deactivate() {
  if (m_built && m_view) Commit();
  Reset();
}

void Extrude::Render(int pass) {
  if (m_render) m_render(*this, pass);
}

void Extrude::OnNotify(int code) {
  if (code == NOTIFY_REFERENCE_LOADED && m_view) m_view->EnsureReferenceOctree();
}

void Extrude::Redraw() {
  if (m_api) m_api->Redraw();
}

bool Extrude::Navigating() const { return m_view && m_api->IsNavigating(); }

int Extrude::PickHandle(int x, int y) {
  return m_api ? m_api->PickManipulator(*m_manipulator, x, y, kPickSize) : -1;
}

void Extrude::SetRay(int x, int y) {
  QvVertex eye, dir;
  m_view->GetCameraPosition(eye);
  m_view->PointRayDirection(static_cast<float>(x), static_cast<float>(y), dir);
  Manipulator& m = *m_manipulator;
  m.m_rayOrigin[0] = eye.x, m.m_rayOrigin[1] = eye.y, m.m_rayOrigin[2] = eye.z;
  m.m_rayDirection[0] = dir.x, m.m_rayDirection[1] = dir.y, m.m_rayDirection[2] = dir.z;
}

void Extrude::ReadMode() {
  if (GetBool("crawl")) {
    m_mode = kCrawl;
  } else if (GetBool("projectback")) {
    m_mode = kProjectBack;
  } else if (GetBool("free")) {
    m_mode = kFree;
  }
}

void Extrude::Commit() {
  QvEditStep step(*m_view, kExtrudeStep, 1);
  m_built = 0;
  m_shown = 0;
  ReadMode();
  if (m_mode == kCrawl || m_mode == kProjectBack) {
    ProjectOntoReference();
    UpdateCornerFrames();
  }
  step.Changed(kQvEditRecords);
}

// ---- hover ---------------------------------------------------------------------

int Extrude::PickBorderEdgeAt(const QvVertex& p, float& distance, bool plain) {
  int x = 0, y = 0;
  m_view->ProjectPoint(p, 0, x, y);
  distance = 0.0f;
  return m_view->PickEdgeFiltered(x, y, distance, plain ? PlainBorderFilter : FacingBorderFilter);
}

void Extrude::UpdateHover(const QvVertex& p) {
  m_hoverEdge = m_hoverMirrorEdge = -1;
  if (!m_view || !m_view->m_viewNet) return;
  float distance = 0.0f;
  m_hoverEdge = PickBorderEdgeAt(p, distance, false);
  if (m_view->m_symmetryOn && m_hoverEdge >= 0) {
    const QvVertex mirrored = m_view->MirrorVertex(p, -1);
    m_hoverMirrorEdge = PickBorderEdgeAt(mirrored, distance, true);
  }
}

void Extrude::OnMouseMove(int x, int y) {
  QvTool::OnMouseMove(x, y);
  if (!m_view || KeysNow().alt) return;
  m_view->PickSurfaceUnderCursor(x, y);
  if (!Navigating() && m_view->m_numEdges > 0 && m_view->m_brushHitValid)
    UpdateHover(m_view->m_brushHit);
  if (!m_shown || !m_manipulator) return;
  if (m_buttonState == 1 && m_manipulator->AnyActive()) {
    DragStep(x, y);
  } else {
    m_manipulator->SetHover(PickHandle(x, y));
  }
  m_manipulator->m_viewScale = static_cast<float>(std::fabs(m_view->m_distance));
}

void Extrude::DragStep(int x, int y) {
  SetRay(x, y);
  m_manipulator->ComputeDrag(&m_dragCurrent[0], &m_dragCurrent[1], &m_dragCurrent[2]);
  Matrix4 step;
  m_manipulator->DragActive(m_dragStart, m_dragCurrent, &step);
  float d[3];
  for (int k = 0; k < 3; ++k) d[k] = m_dragCurrent[k] - m_dragStart[k];
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  if (length > 0.0f) {
    if (!m_built) {
      ReadMode();
      BuildRecords();
      DeselectAllEdges(false);
      BuildExtrusion(length);
    }
    if (m_built) {
      const float u[3] = {d[0] / length, d[1] / length, d[2] / length};
      OffsetExtrusion(u, length);
    }
  }
  m_manipulator->ApplyTransform(step);
  for (int k = 0; k < 3; ++k) m_dragStart[k] = m_dragCurrent[k];
}

// ---- selection -----------------------------------------------------------------

bool Extrude::AnyEdgeSelected() const {
  for (int e = 0; e < m_view->m_numEdges; ++e)
    if (m_view->m_edges[At(e)].selected) return true;
  return false;
}

void Extrude::DeselectAllEdges(bool clearMarks) {
  for (int e = 0; e < m_view->m_numEdges; ++e) {
    m_view->SetEdgeSelected(e, 0);
    if (clearMarks) m_view->m_edges[At(e)].mark = 0;
  }
}

void Extrude::RecordSelect() {
  QvEditStep step(*m_view, kSelectStep, 1);
  step.Changed(kQvEditSelection);
}

void Extrude::SelectBorderLoop(int edge) {
  QvView& v = *m_view;
  // Depth first with a stack of its own: a border of thousands of edges
  // must not nest as many calls. The start is walked from even when an
  // earlier walk marked it; marked neighbours stop the walk.
  std::vector<int> pending;
  auto visit = [&](int e) {
    v.m_edges[At(e)].mark = 1;
    const int ends[2] = {v.m_edges[At(e)].v1, v.m_edges[At(e)].v2};
    for (int end : ends) {
      // Copied: the list belongs to the scene's cache.
      const std::vector<int> around = v.EdgesAtVertex(end);
      for (auto it = around.rbegin(); it != around.rend(); ++it) {
        const int other = *it;
        if (other == e || v.m_edges[At(other)].mark || !v.IsBorderEdge(other)) continue;
        v.SetEdgeSelected(At(other), 1);
        pending.push_back(other);
      }
    }
  };
  visit(edge);
  while (!pending.empty()) {
    const int e = pending.back();
    pending.pop_back();
    if (!v.m_edges[At(e)].mark) visit(e);
  }
}

void Extrude::SelectByPress(const QvHeldKeys& keys) {
  QvView& v = *m_view;
  QvEditStep step(v);
  const bool sym = v.m_symmetryOn != 0;
  const int h = m_hoverEdge;
  const int m = sym ? m_hoverMirrorEdge : -1;
  const bool anyBefore = AnyEdgeSelected();
  if (h < 0) {
    DeselectAllEdges(true);
    if (anyBefore) RecordSelect();
  } else if (!keys.shift && !keys.ctrl) {
    DeselectAllEdges(true);
    v.SetEdgeSelected(At(h), 1);
    if (m >= 0) v.SetEdgeSelected(At(m), 1);
    if (anyBefore) RecordSelect();
  } else if (keys.shift && !keys.ctrl) {
    const int state = !v.m_edges[At(h)].selected;
    v.SetEdgeSelected(At(h), state);
    if (m >= 0) v.SetEdgeSelected(At(m), state);
    RecordSelect();
  } else if (keys.shift && keys.ctrl) {
    const bool was = v.m_edges[At(h)].selected != 0;
    v.SetEdgeSelected(At(h), 1);
    if (m >= 0) v.SetEdgeSelected(At(m), 1);
    if (!was) RecordSelect();
  }
  if (h >= 0 && v.m_edges[At(h)].selected) {
    v.SetEdgeSelected(h, 1);
    SetupManipulator(h);
  }
  step.Changed(kQvEditSelection);
  Redraw();
}

// ---- buttons -------------------------------------------------------------------

void Extrude::OnLMouseDown(int x, int y) {
  QvTool::OnLMouseDown(x, y);
  if (!m_view || !m_manipulator) return;
  const QvHeldKeys keys = KeysNow();
  const bool free = !Navigating() && !keys.alt;
  int handle = -1;
  if (free && m_shown) {
    m_buttonState = 1;
    handle = PickHandle(x, y);
    m_manipulator->SetActive(handle);
  }
  if (free && handle == -1) {
    // A press beside the handles ends the extrusion first, with its own
    // step, before the selection can move the manipulator elsewhere.
    if (m_built && m_shown) Commit();
    SelectByPress(keys);
  }
  if (!free || !m_shown) return;
  if (m_built && handle == -1) Commit();
  SetRay(x, y);
  m_manipulator->ComputeDrag(&m_dragStart[0], &m_dragStart[1], &m_dragStart[2]);
}

void Extrude::OnLMouseUp(int x, int y) {
  if (m_view && !Navigating() && !KeysNow().alt) FinishDrag();
  QvTool::OnLMouseUp(x, y);
  m_buttonState = 0;
}

// The end of a manipulator drag: the extrusion gets its step and the
// manipulator moves to its new outer edge.
void Extrude::FinishDrag() {
  if (m_view->m_numEdges == 0 || !AnyEdgeSelected()) m_built = m_shown = 0;
  if (m_shown && m_built) {
    Commit();
    m_hoverEdge = m_newReferenceEdge;
    m_edgeRecords.clear();
    m_cornerRecords.clear();
    // Without a new outer edge the manipulator stays hidden.
    if (m_newReferenceEdge >= 0 && m_newReferenceEdge < m_view->m_numEdges)
      SetupManipulator(m_newReferenceEdge);
  }
}

// A command in the middle of a manipulator drag ends it as the release
// would; the rest of the press drags nothing.
void Extrude::EndDrag() {
  if (m_buttonState != 1 || !m_view) return;
  FinishDrag();
  m_buttonState = 0;
}

void Extrude::OnMouseDClick(int x, int y) {
  if (m_view) {
    QvEditStep step(*m_view);
    const QvHeldKeys keys = KeysNow();
    if (m_built && m_shown && !Navigating() && !keys.alt) Commit();
    if (m_hoverEdge >= 0 && m_hoverEdge < m_view->m_numEdges) {
      if (m_view->m_symmetryOn && m_hoverMirrorEdge >= 0 &&
          m_hoverMirrorEdge < m_view->m_numEdges) {
        m_view->SetEdgeSelected(At(m_hoverMirrorEdge), 1);
        SelectBorderLoop(m_hoverMirrorEdge);
      }
      m_view->SetEdgeSelected(At(m_hoverEdge), 1);
      SelectBorderLoop(m_hoverEdge);
      RecordSelect();
      SetupManipulator(m_hoverEdge);
      step.Changed(kQvEditSelection);
    }
  }
  QvTool::OnMouseDClick(x, y);
}

void Extrude::OnMMouseDown(int x, int y) {
  QvTool::OnMMouseDown(x, y);
  m_buttonState = 3;
}

void Extrude::OnMMouseUp(int x, int y) {
  QvTool::OnMMouseUp(x, y);
  m_buttonState = 0;
}

void Extrude::OnRMouseDown(int x, int y) {
  QvTool::OnRMouseDown(x, y);
  m_buttonState = 2;
}

void Extrude::OnRMouseUp(int x, int y) {
  QvTool::OnRMouseUp(x, y);
  if (m_view && !KeysNow().alt && m_view->m_referenceLoaded) {
    if (m_built && m_shown && !Navigating()) Commit();
    QvHandOverTool(*m_view, m_api, "SimpleEdit");
  }
  m_buttonState = 0;
}
