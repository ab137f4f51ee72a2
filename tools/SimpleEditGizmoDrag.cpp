// Dragging a handle of SimpleEdit's gizmo: moves accumulate step by step;
// scales and rotations start every step again from the vertices as they were
// at the press, so only the last step counts. Scales and rotations work in
// the view frame (right, up, forward): an offset from the selection centre
// is taken into that frame, changed there and brought back. At the release
// the moved vertices drop onto the reference and one undo step is recorded.
#include <algorithm>
#include <cmath>

#include "scene/QvEditStep.h"
#include "tools/SimpleEdit.h"
#include "view/QvView.h"

namespace {

constexpr int kBrushMode = 4;
constexpr float kRadiansToDegrees = 180.0f / 3.14159265f;
// The "scale" and "scale local" factor is measured from 100 pixels left of
// the centre, so that it reaches 0 there.
constexpr int kScaleOrigin = 100;
// A jump of the pointer angle larger than this is a crossing of angle 0.
constexpr float kTurnJump = 330.0f;

float AngleOf(float dx, float dy) {
  float a = std::atan2(dy, dx) * kRadiansToDegrees;
  if (a < 0.0f) a += 360.0f;
  return a;
}

void Normalise(QvVertex& v) {
  const float l = QvVertex::Length(v);
  if (l > 0.0f) v.x /= l, v.y /= l, v.z /= l;
}

// The view frame: x axis right, y axis up, z axis the viewing direction,
// from the rows of the camera's modelview.
Matrix4 ViewFrame(const QvView& view) {
  float mv[16];
  view.Camera().ModelviewMatrix(mv);
  QvVertex right(mv[0], mv[4], mv[8]), up(mv[1], mv[5], mv[9]);
  Normalise(right);
  Normalise(up);
  QvVertex forward(up.y * right.z - up.z * right.y, up.z * right.x - up.x * right.z,
                   up.x * right.y - up.y * right.x);
  Normalise(forward);
  Matrix4 m;
  m.SetXAxis(right.x, right.y, right.z);
  m.SetYAxis(up.x, up.y, up.z);
  m.SetZAxis(forward.x, forward.y, forward.z);
  m.SetTranslation(0.0f, 0.0f, 0.0f);
  return m;
}

// Where the viewing ray through window point (x, y from the top) meets the
// plane through point with that normal; false when it runs along the plane.
bool UnprojectToPlane(const QvView& view, int x, int y, const float* normal, const float* point,
                      float* out) {
  const QvCameraFrame frame = view.Camera().Frame(QvCamera::kFarDraw);
  const double wx = x, wy = static_cast<double>(view.m_viewportHeight) - y;
  QvVertex nearPoint, farPoint;
  if (!QvCamera::UnprojectGL(frame, wx, wy, 0.0, nearPoint) ||
      !QvCamera::UnprojectGL(frame, wx, wy, 1.0, farPoint))
    return false;
  QvVertex dir(farPoint.x - nearPoint.x, farPoint.y - nearPoint.y, farPoint.z - nearPoint.z);
  Normalise(dir);
  const float den = dir.x * normal[0] + dir.y * normal[1] + dir.z * normal[2];
  if (std::fabs(den) < 1e-12f) return false;
  const float t = ((point[0] - nearPoint.x) * normal[0] + (point[1] - nearPoint.y) * normal[1] +
                   (point[2] - nearPoint.z) * normal[2]) /
                  den;
  out[0] = nearPoint.x + t * dir.x;
  out[1] = nearPoint.y + t * dir.y;
  out[2] = nearPoint.z + t * dir.z;
  return true;
}

}  // namespace

// ---- snapshot, frames, partners --------------------------------------------------------

void SimpleEdit::SnapshotVertices() {
  m_vertexSnapshot.clear();
  if (!m_view) return;
  m_vertexSnapshot.assign(m_view->m_vertices.begin(),
                          m_view->m_vertices.begin() + m_view->m_numVertices);
  // Without their lists, which a restore leaves alone: each step of the drag
  // then copies no list.
  for (QvVertex& v : m_vertexSnapshot) {
    std::vector<int>().swap(v.edges);
    std::vector<int>().swap(v.faces);
  }
}

// The vertices as the press found them; their edge and face lists stay the
// scene's own, which an undo in the middle of the drag may have replaced.
void SimpleEdit::RestoreVertices() {
  if (m_vertexSnapshot.empty() || !m_view) return;
  const size_t n = m_vertexSnapshot.size();
  if (static_cast<size_t>(m_view->m_numVertices) != n || m_view->m_vertices.size() < n) return;
  for (size_t i = 0; i < n; ++i) {
    QvVertex& v = m_view->m_vertices[i];
    std::vector<int> edges = std::move(v.edges), faces = std::move(v.faces);
    v = m_vertexSnapshot[i];
    v.edges = std::move(edges);
    v.faces = std::move(faces);
  }
}

void SimpleEdit::ClearVertexSnapshot() { m_vertexSnapshot.clear(); }

Matrix4 SimpleEdit::InvertFrame(const Matrix4& m) {
  Matrix4 r;
  m.Transpose3(&r);
  const float* t = m.m + 12;
  r.SetTranslation(-(t[0] * m.m[0] + t[1] * m.m[1] + t[2] * m.m[2]),
                   -(t[0] * m.m[4] + t[1] * m.m[5] + t[2] * m.m[6]),
                   -(t[0] * m.m[8] + t[1] * m.m[9] + t[2] * m.m[10]));
  return r;
}

void SimpleEdit::MirrorToPartner(int vertex) {
  if (!m_view || !m_symTrans || !m_view->m_symmetryOn) return;
  const int j = MirrorVertexOf(vertex);
  if (j < 0 || j >= m_view->m_numVertices || vertex < 0 || vertex >= m_view->m_numVertices) return;
  const QvVertex& v = m_view->m_vertices[static_cast<size_t>(vertex)];
  const QvVertex p = Mirror(v.x, v.y, v.z);
  // The normal is a direction: reflected across the plane, not moved with
  // the plane's position or its warps.
  float n[3] = {v.nx, v.ny, v.nz};
  m_view->MirrorDirection(n, v.nx, v.ny, v.nz, -1);
  QvVertex& partner = m_view->m_vertices[static_cast<size_t>(j)];
  partner.x = p.x, partner.y = p.y, partner.z = p.z;
  partner.nx = n[0], partner.ny = n[1], partner.nz = n[2];
}

// ---- soft selection as the drags read it ----------------------------------------------

int SimpleEdit::SoftAnchorOf(int vertex) const {
  if (vertex < 0 || vertex >= static_cast<int>(softanchor.size())) return -1;
  return softanchor[static_cast<size_t>(vertex)];
}

float SimpleEdit::SoftWeightOf(int vertex) const {
  if (vertex < 0 || vertex >= static_cast<int>(softweight.size())) return 0.0f;
  return softweight[static_cast<size_t>(vertex)];
}

// ---- press, steps, release ---------------------------------------------------------------

void SimpleEdit::StartGizmoDrag(int x, int y) {
  m_gizmoDrag = true;
  m_view->ProjectVertices(0);
  if (m_view->m_symmetryOn && m_symTrans) BuildMirrorVertexMap();
  SnapshotVertices();
  const int yUp = m_view->m_viewportHeight - y;
  m_pressGizmoX = m_gizmoX;
  m_pressGizmoY = m_gizmoY;
  m_pressOffsetX = x - m_gizmoX;
  m_pressOffsetY = yUp - m_gizmoY;
  m_transformed = false;
  // The rotation turns the selection by the angle the pointer has swept
  // around the centre since the press: the step angle starts at the press
  // angle, so the first step detects no crossing of angle 0.
  m_anglePrevious = AngleOf(static_cast<float>(m_pressOffsetX), static_cast<float>(m_pressOffsetY));
  m_angleStart = AngleOf(static_cast<float>(m_pressOffsetX), -static_cast<float>(m_pressOffsetY));
  m_angle = 0.0f;
  m_pressAngle = m_anglePrevious;
  m_turns = 0.0f;
}

void SimpleEdit::ApplyGizmoDrag(int x, int y) {
  const int h = m_gizmoHandle;
  if (h == 0 || m_marqueeMode == kBrushMode || !m_view) return;
  // An undo or redo while the button is held replaced the vertices the drag
  // started from: the rest of the drag leaves the restored scene alone.
  if (m_vertexSnapshot.size() != static_cast<size_t>(m_view->m_numVertices)) {
    m_vertexSnapshot.clear();
    m_transformed = false;
    return;
  }
  QvEditStep step(*m_view);
  const int H = m_view->m_viewportHeight;
  const int yUp = H - y;
  const Matrix4 frame = ViewFrame(*m_view);
  float forward[3];
  frame.GetZAxis(forward);
  const float* w = m_gizmoCentre;

  // Moves: the centre follows the pointer (along one screen axis for the
  // arrows) and the selection follows the centre in the plane through the
  // selection centre facing the viewer.
  float shift[3] = {0.0f, 0.0f, 0.0f};
  if (h >= 1 && h <= 3) {
    const int dx = h == 3 ? m_pressOffsetX : x - m_pressGizmoX;
    const int dy = h == 2 ? m_pressOffsetY : yUp - m_pressGizmoY;
    m_gizmoX = m_pressGizmoX + dx - m_pressOffsetX;
    m_gizmoY = m_pressGizmoY + dy - m_pressOffsetY;
    float p[3];
    if (!UnprojectToPlane(*m_view, m_gizmoX, H - m_gizmoY, forward, w, p)) {
      step.Changed(kQvEditPositions);
      return;
    }
    for (int k = 0; k < 3; ++k) {
      shift[k] = p[k] - w[k];
      m_gizmoCentre[k] = p[k];
    }
  } else {
    RestoreVertices();
    const int cx = m_gizmoX, cy = m_gizmoY;
    if (h == 4 || h == 7) {
      const int v = (m_pressOffsetX + m_pressGizmoX - cx) + kScaleOrigin;
      if (v != 0) m_armX = m_armY = static_cast<float>(x - cx + kScaleOrigin) / v;
    } else if (h == 5) {
      const int v = m_pressOffsetX + m_pressGizmoX - cx;
      if (v != 0) m_armX = static_cast<float>(x - cx) / v, m_armY = 1.0f;
    } else if (h == 6) {
      const int v = m_pressOffsetY + m_pressGizmoY - cy;
      if (v != 0) m_armY = static_cast<float>(yUp - cy) / v, m_armX = 1.0f;
    } else if (h == 8) {
      m_angle = AngleOf(static_cast<float>(x - cx), static_cast<float>(yUp - cy));
      m_angleStep = m_anglePrevious < m_angle ? -1 : 1;
      if (std::fabs(m_angle - m_anglePrevious) > kTurnJump) m_turns += m_angleStep * 360.0f;
      m_anglePrevious = m_angle;
    }
    if (!m_negScale) {
      if (m_armX < 0.0f) m_armX = 0.0f;
      if (m_armY < 0.0f) m_armY = 0.0f;
    }
  }

  if (h == 7) {
    ScaleEdgesLocally();
    step.Changed(kQvEditPositions);
    return;
  }

  // The map of a selected vertex, and of a soft one with weight s.
  const Matrix4 toView = InvertFrame(frame);
  const float sx = m_armX, sy = m_armY;
  // The angle swept since the press: theta + sigma (modulo 360) for the
  // selection; the soft vertices turn by their weight times the whole
  // angle, turns included.
  const float angle = m_angle + m_angleStart;
  const float softAngle = m_angle + m_turns - m_pressAngle;
  // A selected vertex takes the whole map; a soft one a weighted part of
  // it (of the angle, for the rotation).
  auto map = [&](QvVertex& p, bool soft, float weight) {
    if (h <= 3) {
      const float s = soft ? weight : 1.0f;
      p.x += s * shift[0], p.y += s * shift[1], p.z += s * shift[2];
      return;
    }
    const float r[3] = {p.x - w[0], p.y - w[1], p.z - w[2]};
    float q[3];
    toView.TransformPoint(q, r);
    if (h == 8) {
      Matrix4 turn;
      turn.SetRotation(-(soft ? weight * softAngle : angle), 0.0f, 0.0f, 1.0f);
      const float turned[3] = {q[0], q[1], q[2]};
      turn.TransformPoint(q, turned);
    } else {
      q[0] *= sx;
      q[1] *= sy;
    }
    float back[3];
    frame.TransformPoint(back, q);
    const float t[3] = {w[0] + back[0], w[1] + back[1], w[2] + back[2]};
    const float s = soft && h != 8 ? weight : 1.0f;
    p.x += s * (t[0] - p.x), p.y += s * (t[1] - p.y), p.z += s * (t[2] - p.z);
  };
  TransformSelection([&](QvVertex& p) { map(p, false, 1.0f); },
                     [&](QvVertex& p, float weight) { map(p, true, weight); });
  step.Changed(kQvEditPositions);
}

void SimpleEdit::TransformSelection(const std::function<void(QvVertex&)>& f,
                                    const std::function<void(QvVertex&, float)>& g) {
  auto& verts = m_view->m_vertices;
  const int n = m_view->m_numVertices;
  for (int i = 0; i < n; ++i) verts[static_cast<size_t>(i)].mark = 0;
  auto take = [&](int i) {
    if (i < 0 || i >= n) return;
    QvVertex& v = verts[static_cast<size_t>(i)];
    if (v.mark) return;
    f(v);
    v.mark = 1;
    MirrorToPartner(i);
    m_transformed = true;
  };
  for (int i = 0; i < n; ++i)
    if (verts[static_cast<size_t>(i)].selected) take(i);
  for (int i = 0; i < m_view->m_numEdges; ++i) {
    const QvEdge& e = m_view->m_edges[static_cast<size_t>(i)];
    if (!e.selected) continue;
    for (int end : {e.v1, e.v2})
      if (end >= 0 && end < n && !verts[static_cast<size_t>(end)].selected) take(end);
  }
  for (int i = 0; i < m_view->m_numFaces; ++i) {
    const QvFace& f = m_view->m_faces[static_cast<size_t>(i)];
    if (!f.selected) continue;
    for (int k = 0; k < f.numVerts && k < 4; ++k) take(f.v[k]);
  }
  if (!m_soft) return;
  for (int i = 0; i < n; ++i) {
    QvVertex& v = verts[static_cast<size_t>(i)];
    if (SoftAnchorOf(i) < 0 || v.mark) continue;
    g(v, SoftWeightOf(i));
    v.mark = 1;
    MirrorToPartner(i);
  }
}

void SimpleEdit::ScaleEdgesLocally() {
  auto& verts = m_view->m_vertices;
  const int n = m_view->m_numVertices;
  for (int i = 0; i < n; ++i) verts[static_cast<size_t>(i)].mark = 0;
  const float s = m_armX;
  for (int i = 0; i < m_view->m_numEdges; ++i) {
    const QvEdge& e = m_view->m_edges[static_cast<size_t>(i)];
    if (!e.selected || e.v1 < 0 || e.v2 < 0 || e.v1 >= n || e.v2 >= n) continue;
    // The middle before either end moves; a shared end already moved with
    // an earlier edge stays as it is.
    const QvVertex& a = verts[static_cast<size_t>(e.v1)];
    const QvVertex& b = verts[static_cast<size_t>(e.v2)];
    const float m[3] = {(b.x + a.x) / 2.0f, (b.y + a.y) / 2.0f, (b.z + a.z) / 2.0f};
    auto scale = [&](QvVertex& p, float weight) {
      const float t[3] = {m[0] + s * (p.x - m[0]), m[1] + s * (p.y - m[1]),
                          m[2] + s * (p.z - m[2])};
      p.x += weight * (t[0] - p.x), p.y += weight * (t[1] - p.y), p.z += weight * (t[2] - p.z);
    };
    for (int end : {e.v1, e.v2}) {
      QvVertex& v = verts[static_cast<size_t>(end)];
      if (v.selected || v.mark) continue;
      scale(v, 1.0f);
      v.mark = 1;
      MirrorToPartner(end);
      m_transformed = true;
      if (!m_soft) continue;
      for (int k = 0; k < n; ++k) {
        QvVertex& u = verts[static_cast<size_t>(k)];
        if (SoftAnchorOf(k) != end || u.mark) continue;
        scale(u, SoftWeightOf(k));
        u.mark = 1;
        MirrorToPartner(k);
      }
    }
  }
}

void SimpleEdit::EndGizmoDrag() {
  m_gizmoDrag = false;
  if (m_transformed && m_view) {
    QvEditStep step(*m_view, "multiple transform", 1);
    CommitMovedVertices();
    step.Changed(kQvEditPositions);
  }
  m_transformed = false;
}

// ---- back onto the surface -----------------------------------------------------------

void SimpleEdit::CommitVertices(const std::function<bool(int)>& moved) {
  if (!m_view) return;
  QvEditStep step(*m_view);
  m_view->ProjectVertices(0);
  bool any = false;
  const int n = m_view->m_numVertices;
  for (int i = 0; i < n; ++i) {
    if (!moved(i)) continue;
    any = true;
    m_view->PlaceVertexOnSurface(i);
    const int j = MirrorVertexOf(i);
    if (m_symTrans && m_view->m_symmetryOn && j >= 0 && j < n &&
        !m_view->m_vertices[static_cast<size_t>(j)].mark)
      MirrorToPartner(i);
  }
  if (any) step.Changed(kQvEditPositions);
}

void SimpleEdit::CommitMovedVertices() {
  CommitVertices([this](int i) { return m_view->m_vertices[static_cast<size_t>(i)].mark == 1; });
}

void SimpleEdit::CommitSoftVertices() {
  CommitVertices([this](int i) { return SoftAnchorOf(i) >= 0; });
}
