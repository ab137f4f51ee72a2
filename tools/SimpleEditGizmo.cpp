// SimpleEdit's transform gizmo: the selection centre it sits on, which
// handle lies under the pointer, and the shapes pass 5 draws. The gizmo is
// flat, in window pixels with y up, and every dimension is a fraction of the
// gizmo size S.
#include "tools/SimpleEditGizmo.h"

#include <cmath>

#include "tools/SimpleEdit.h"
#include "view/QvView.h"

namespace {

constexpr int kBrushMode = 4;

const char* const kHandleLabels[9] = {"",        "move",    "move h",      "move v", "scale",
                                      "scale h", "scale v", "scale local", "rotate"};

// The gizmo's dimensions for size S: arm length a, arrowhead length b,
// square side q, half arrowhead and half square height e, the squares' inset
// from the arm ends t, and the three ring radii.
struct GizmoMetrics {
  explicit GizmoMetrics(int size) {
    const float s = static_cast<float>(size);
    a = s / 3.5f;
    b = s / 26.6666666666f;
    q = s / 40.0f;
    e = s / 80.0f;
    t = s / 10.0f;
    r1 = s / 30.0f;
    r2 = s / 15.0f;
    r3 = s / 10.0f;
  }
  float a, b, q, e, t, r1, r2, r3;
};

float Distance2D(float x0, float y0, float x1, float y1) {
  return std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
}

QvGizmoShape Shape(QvGizmoShape::Kind kind, int handle, int current, float r, float g, float b,
                   std::initializer_list<float> xy) {
  QvGizmoShape s;
  s.kind = kind;
  s.handle = handle;
  const bool lit = handle != 0 && handle == current;
  const float colour[4] = {lit ? 1.0f : r, lit ? 1.0f : g, lit ? 0.0f : b, 1.0f};
  for (int k = 0; k < 4; ++k) s.colour[k] = colour[k];
  int i = 0;
  for (auto it = xy.begin(); it != xy.end() && i < 4; it += 2, ++i) {
    s.x[i] = *it;
    s.y[i] = *(it + 1);
  }
  s.count = i;
  return s;
}

}  // namespace

bool SimpleEdit::GizmoShown() const {
  return m_transform && m_marqueeMode != kBrushMode && m_gizmoCount != 0;
}

void SimpleEdit::AccumulateSelectionCentre() {
  m_gizmoCount = 0;
  m_selectedPositions = 0;
  if (!m_view) return;
  auto add = [this](int vertex) {
    if (vertex < 0 || vertex >= m_view->m_numVertices) return;
    const QvVertex& v = m_view->m_vertices[static_cast<size_t>(vertex)];
    m_gizmoCentre[0] += v.x;
    m_gizmoCentre[1] += v.y;
    m_gizmoCentre[2] += v.z;
    ++m_gizmoCount;
  };
  for (int i = 0; i < m_view->m_numVertices; ++i)
    if (m_view->m_vertices[static_cast<size_t>(i)].selected) add(i);
  // Edge ends and face corners count once per element that holds them, so
  // shared vertices weigh more in the mean.
  for (int i = 0; i < m_view->m_numEdges; ++i) {
    const QvEdge& e = m_view->m_edges[static_cast<size_t>(i)];
    if (!e.selected) continue;
    for (int end : {e.v1, e.v2})
      if (end >= 0 && end < m_view->m_numVertices &&
          !m_view->m_vertices[static_cast<size_t>(end)].selected)
        add(end);
  }
  for (int i = 0; i < m_view->m_numFaces; ++i) {
    const QvFace& f = m_view->m_faces[static_cast<size_t>(i)];
    if (!f.selected) continue;
    for (int k = 0; k < f.numVerts && k < 4; ++k) add(f.v[k]);
  }
  m_selectedPositions = m_gizmoCount;
}

void SimpleEdit::UpdateGizmoCentre() {
  if (m_gizmoDrag || !m_view) return;
  m_gizmoCentre[0] = m_gizmoCentre[1] = m_gizmoCentre[2] = 0.0f;
  AccumulateSelectionCentre();
  m_centreSource.valid = true;
  m_centreSource.geometry = m_view->m_geometryRevision;
  m_centreSource.selection = m_view->m_selectionRevision;
  m_centreSource.vertices = m_view->m_numVertices;
  m_centreSource.edges = m_view->m_numEdges;
  m_centreSource.faces = m_view->m_numFaces;
  m_centreSource.records = m_view->m_vertices.size();
  if (m_gizmoCount < 2) {
    m_gizmoCount = 0;
    return;
  }
  for (float& c : m_gizmoCentre) c /= static_cast<float>(m_gizmoCount);
  ProjectGizmoCentre();
}

void SimpleEdit::RefreshGizmoCentre() {
  if (m_gizmoDrag || !m_view) return;
  const CentreSource& c = m_centreSource;
  if (c.valid && c.geometry == m_view->m_geometryRevision &&
      c.selection == m_view->m_selectionRevision && c.vertices == m_view->m_numVertices &&
      c.edges == m_view->m_numEdges && c.faces == m_view->m_numFaces &&
      c.records == m_view->m_vertices.size())
    return;
  UpdateGizmoCentre();
}

void SimpleEdit::ProjectGizmoCentre() {
  // The facade's projection gives y from the top.
  QvVertexView centre;
  centre.x = m_gizmoCentre[0], centre.y = m_gizmoCentre[1], centre.z = m_gizmoCentre[2];
  int window[2] = {0, 0};
  m_api->ProjectToWindow(centre, window, 0);
  m_gizmoX = window[0];
  m_gizmoY = m_view->m_viewportHeight - window[1];
}

void SimpleEdit::HitTestGizmo(int x, int y) {
  // In brush mode the code is cleared as well: a code left from before
  // would turn every brush press into a gizmo press that does nothing.
  if (!m_transform || (m_marqueeMode == kBrushMode && !m_gizmoDrag)) m_gizmoHandle = 0;
  if (m_gizmoDrag || m_marqueeMode == kBrushMode || !m_transform) return;
  m_gizmoHandle = 0;
  if (m_gizmoCount == 0 || !m_view) return;
  const float mx = static_cast<float>(x);
  const float my = static_cast<float>(m_view->m_viewportHeight - y);
  const float cx = static_cast<float>(m_gizmoX), cy = static_cast<float>(m_gizmoY);
  const GizmoMetrics g(m_gizmoSize);
  const float d = Distance2D(cx, cy, mx, my);
  // A distance exactly on a ring belongs to no handle.
  if (d < g.r1) m_gizmoHandle = 1;
  if (d > g.r1 && d < g.r2) m_gizmoHandle = 4;
  if (d > g.r2 && d < g.r3) m_gizmoHandle = 8;
  const float arm = g.a + g.b / 2.0f;           // middle of an arrowhead
  const float square = g.a - g.t + g.q / 2.0f;  // middle of a square
  const float rho = g.q + g.e;
  const struct {
    float x, y;
    int code;
  } points[] = {{cx + arm, cy, 2},
                {cx, cy + arm, 3},
                {cx + square, cy, 5},
                {cx, cy + square, 6},
                {cx + square, cy + square, 7}};
  for (const auto& p : points)
    if (Distance2D(p.x, p.y, mx, my) < rho) m_gizmoHandle = p.code;
}

QvGizmoDrawing QvBuildGizmoDrawing(const SimpleEdit& tool) {
  QvGizmoDrawing d;
  if (!tool.GizmoShown()) return d;
  const GizmoMetrics g(tool.m_gizmoSize);
  const float cx = static_cast<float>(tool.m_gizmoX), cy = static_cast<float>(tool.m_gizmoY);
  const float ax = cx + tool.m_armX * g.a, ay = cy + tool.m_armY * g.a;
  const int h = tool.m_gizmoHandle;
  using K = QvGizmoShape;
  d.shapes.push_back(Shape(K::kArm, 0, h, 1, 1, 1, {cx, cy, ax, cy}));
  d.shapes.push_back(Shape(K::kArm, 0, h, 1, 1, 1, {cx, cy, cx, ay}));
  const struct {
    int code;
    float radius, r, g, b;
  } rings[] = {
      {1, g.r1, 1.0f, 0.2f, 0.2f}, {4, g.r2, 0.2f, 1.0f, 0.1f}, {8, g.r3, 0.2f, 0.2f, 1.0f}};
  for (const auto& ring : rings) {
    QvGizmoShape s = Shape(K::kCircle, ring.code, h, ring.r, ring.g, ring.b, {cx, cy});
    s.radius = ring.radius;
    d.shapes.push_back(s);
  }
  const float e = g.e, q = g.q;
  const float x0 = ax - g.t, y0 = ay - g.t;  // lower-left corners of the squares
  d.shapes.push_back(
      Shape(K::kTriangle, 2, h, 1, 0.2f, 0.2f, {ax + g.b, cy, ax, cy + e, ax, cy - e}));
  d.shapes.push_back(
      Shape(K::kTriangle, 3, h, 1, 0.2f, 0.2f, {cx, ay + g.b, cx - e, ay, cx + e, ay}));
  d.shapes.push_back(Shape(K::kQuad, 7, h, 0.2f, 1, 0.1f,
                           {x0, y0 + 2 * e, x0, y0, x0 + q, y0, x0 + q, y0 + 2 * e}));
  d.shapes.push_back(Shape(K::kQuad, 5, h, 0.2f, 1, 0.1f,
                           {x0, cy + e, x0, cy - e, x0 + q, cy - e, x0 + q, cy + e}));
  d.shapes.push_back(Shape(K::kQuad, 6, h, 0.2f, 1, 0.1f,
                           {cx + e, y0 + q, cx - e, y0 + q, cx - e, y0, cx + e, y0}));
  if (h >= 1 && h <= 8) {
    d.label = kHandleLabels[h];
    d.labelX = cx + g.t;
    d.labelY = static_cast<float>(tool.GetView()->m_viewportHeight) - cy - g.t;
  }
  return d;
}
