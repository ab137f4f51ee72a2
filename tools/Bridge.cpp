#include "tools/Bridge.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "scene/QvEditStep.h"
#include "tools/QvToolCatalog.h"
#include "tools/QvToolHandOver.h"
#include "view/QvView.h"

namespace {

constexpr const char* kBridgeStep = "bridge";
// The free-vertex search takes nothing at or beyond this squared distance.
constexpr float kFreeVertexBound = 1000.0f;

float Distance(const QvVertex& a, const QvVertex& b) {
  return std::sqrt(QvVertex::Distance2(a, b));
}

// Whether the window segments a-b and c-d meet (ends included), collinear
// overlaps counting; segments count as parallel when the denominator is
// below 1e-8.
bool SegmentsCross(const QvVertex& a, const QvVertex& b, const QvVertex& c, const QvVertex& d) {
  const double rx = b.screenX - a.screenX, ry = b.screenY - a.screenY;
  const double sx = d.screenX - c.screenX, sy = d.screenY - c.screenY;
  const double qx = c.screenX - a.screenX, qy = c.screenY - a.screenY;
  const double denom = rx * sy - ry * sx;
  if (std::fabs(denom) < 1e-8) {
    if (std::fabs(qx * ry - qy * rx) >= 1e-8) return false;  // parallel, apart
    const double len2 = rx * rx + ry * ry;
    if (len2 <= 0.0) return false;
    const double t0 = (qx * rx + qy * ry) / len2;
    const double t1 = ((d.screenX - a.screenX) * rx + (d.screenY - a.screenY) * ry) / len2;
    return std::fmax(t0, t1) >= 0.0 && std::fmin(t0, t1) <= 1.0;
  }
  const double t = (qx * sy - qy * sx) / denom;
  const double u = (qx * ry - qy * rx) / denom;
  return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

// Möller-Trumbore: the ray parameter of the hit with triangle a-b-c, or a
// negative value for none.
double RayTriangle(const double o[3], const double d[3], const QvVertex& a, const QvVertex& b,
                   const QvVertex& c) {
  const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
  const double e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
  const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                       d[0] * e2[1] - d[1] * e2[0]};
  const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
  if (std::fabs(det) < 1e-14) return -1.0;
  const double inv = 1.0 / det;
  const double s[3] = {o[0] - a.x, o[1] - a.y, o[2] - a.z};
  const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
  if (u < 0.0 || u > 1.0) return -1.0;
  const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2],
                       s[0] * e1[1] - s[1] * e1[0]};
  const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
  if (v < 0.0 || u + v > 1.0) return -1.0;
  return (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
}

bool AllSet(const int q[4]) { return q[0] >= 0 && q[1] >= 0 && q[2] >= 0 && q[3] >= 0; }

}  // namespace

Bridge::Bridge() { QvAddDescHotkeys(*this, "Bridge"); }

void Bridge::OnOptionChanged(const std::string& name) {
  if (name == "edges") m_mode = 1;
  if (name == "faces") m_mode = 2;
}

int Bridge::OnOptionCommand(const std::string& name) {
  (void)name;
  Activate();
  return 0;
}

int Bridge::OnHotkeyDown(const std::string& name) {
  if (!IsHotkeyRepeat(name.c_str()) && (name == "edges" || name == "faces"))
    SetBool(name.c_str(), true);
  return 1;
}

int Bridge::OnHotkeyUp(const std::string& name) {
  (void)name;
  return 1;
}

void Bridge::Init() {
  QvTool::Init();
  // Edges after start-up whatever the panel shows, until an option is used.
  m_mode = 1;
}

void Bridge::Activate() {
  ClearCorners();
  m_buttonState = 0;
  m_pressRecord.SetOwner(GetAPI());
}

void Bridge::OnUpdate() { Activate(); }

// Another tool chosen before the button came up (its key): what the press
// made keeps its undo step, as the release would give it.
void Bridge::Deactivate() { EndDrag(); }

// A command before the button came up: the same, and the rest of the press
// bridges nothing.
void Bridge::EndDrag() {
  FinishPress();
  m_buttonState = 0;
}

// What the press bridged becomes one undo step.
void Bridge::FinishPress() {
  if (m_created && m_view) {
    QvEditStep step(*m_view, kBridgeStep, 1);
    step.Changed(kQvEditRecords);
  }
  m_created = 0;
}

void Bridge::Render(int pass) {
  if (m_render && m_view) m_render(*this, pass);
}

void Bridge::ClearCorners() {
  for (int k = 0; k < 4; ++k) m_corners[k] = m_mirrorCorners[k] = -1;
}

void Bridge::ClearMarks() {
  for (int i = 0; i < m_view->m_numVertices; ++i) m_view->m_vertices[i].mark = 0;
}

int Bridge::FindFreeVertex(const QvVertex& p) const {
  const QvView& v = *m_view;
  int best = -1;
  float bestD = kFreeVertexBound;
  for (int i = 0; i < v.m_numVertices; ++i) {
    const QvVertex& q = v.m_vertices[i];
    // Vertices of hidden groups are not there to bridge.
    if (q.mark != 0 || !q.visible) continue;
    const float d = QvVertex::Distance2(p, q);
    if (d < bestD && v.IsBorderVertex(i)) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

void Bridge::OrderQuad(int q[4]) {
  m_view->ProjectVertices(0);
  const QvVertex* p = m_view->m_vertices.data();
  for (int k = 0; k < 4; ++k) {
    const int a = q[k], b = q[(k + 1) % 4], c = q[(k + 2) % 4];
    if (Distance(p[a], p[c]) < Distance(p[a], p[b])) std::swap(q[(k + 1) % 4], q[(k + 2) % 4]);
  }
  if (SegmentsCross(p[q[0]], p[q[1]], p[q[2]], p[q[3]])) std::swap(q[0], q[3]);
  if (SegmentsCross(p[q[0]], p[q[3]], p[q[1]], p[q[2]])) std::swap(q[0], q[2]);
}

bool Bridge::CursorInsideQuad(const int q[4], int x, int y) {
  m_view->ProjectVertices(0);
  const float h = static_cast<float>(m_view->m_viewportHeight);
  const float cx = static_cast<float>(x), cy = h - static_cast<float>(y);
  int crossings = 0;
  for (int k = 0; k < 4; ++k) {
    const QvVertex& a = m_view->m_vertices[q[k]];
    const QvVertex& b = m_view->m_vertices[q[(k + 1) % 4]];
    const float ax = a.screenX, ay = h - a.screenY;
    const float bx = b.screenX, by = h - b.screenY;
    if ((ay > cy) == (by > cy)) continue;
    // The side's x at the cursor's height; the cursor counts to its left.
    const float sideX = ax + (cy - ay) * (bx - ax) / (by - ay);
    if (cx < sideX) ++crossings;
  }
  return (crossings & 1) != 0;
}

bool Bridge::CursorOverFace(int x, int y) const {
  const QvView& v = *m_view;
  QvVertex eye, dir;
  const_cast<QvView&>(v).GetCameraPosition(eye);
  const_cast<QvView&>(v).PixelRayDirection(x, y, dir);
  const double o[3] = {eye.x, eye.y, eye.z};
  const double d[3] = {dir.x, dir.y, dir.z};
  for (int f = 0; f < v.m_numFaces; ++f) {
    const QvFace& face = v.m_faces[f];
    const int n = face.numVerts;
    if (n != 3 && n != 4) continue;
    bool inRange = true;
    for (int k = 0; k < n; ++k) inRange = inRange && face.v[k] >= 0 && face.v[k] < v.m_numVertices;
    if (!inRange) continue;
    const QvVertex& a = v.m_vertices[face.v[0]];
    const QvVertex& b = v.m_vertices[face.v[1]];
    const QvVertex& c = v.m_vertices[face.v[2]];
    // Front-facing as drawn: the winding's normal looks back at the eye.
    const double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const double e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const double nrm[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                           e1[0] * e2[1] - e1[1] * e2[0]};
    if (nrm[0] * d[0] + nrm[1] * d[1] + nrm[2] * d[2] >= 0.0) continue;
    if (RayTriangle(o, d, a, b, c) > 0.0) return true;
    if (n == 4 && RayTriangle(o, d, a, c, v.m_vertices[face.v[3]]) > 0.0) return true;
  }
  return false;
}

void Bridge::FindMirroredCorners() {
  for (int& m : m_mirrorCorners) m = -1;
  QvView& v = *m_view;
  if (!v.m_symmetryOn) return;
  const float tol = v.GetTolerance();
  for (int k = 0; k < 4; ++k) {
    if (m_corners[k] < 0) return;
    const QvVertex m = v.MirrorVertex(v.m_vertices[m_corners[k]], -1);
    int best = -1;
    float bestD = tol * tol;
    for (int i = 0; i < v.m_numVertices; ++i) {
      const QvVertex& q = v.m_vertices[i];
      if (q.mark != 0 || !q.visible) continue;
      const float d = QvVertex::Distance2(m, q);
      if (d < bestD && v.IsBorderVertex(i)) {
        bestD = d;
        best = i;
      }
    }
    m_mirrorCorners[k] = best;
  }
}

bool Bridge::FindEdgeCandidates() {
  QvView& v = *m_view;
  ClearCorners();
  for (int k = 0; k < 2; ++k) {
    m_corners[k] = FindFreeVertex(v.m_brushHit);
    if (m_corners[k] >= 0) v.m_vertices[m_corners[k]].mark = 1;
  }
  return m_corners[0] >= 0 && m_corners[1] >= 0;
}

bool Bridge::FindQuadCandidates(int x, int y) {
  QvView& v = *m_view;
  ClearCorners();
  for (int k = 0; k < 4; ++k) {
    m_corners[k] = FindFreeVertex(v.m_brushHit);
    if (m_corners[k] >= 0) v.m_vertices[m_corners[k]].mark = 1;
  }
  if (!AllSet(m_corners)) return false;
  OrderQuad(m_corners);
  if (!CursorInsideQuad(m_corners, x, y) || CursorOverFace(x, y)) {
    ClearCorners();
    return false;
  }
  if (!MakesNewQuad(m_corners)) {
    ClearCorners();
    return false;
  }
  FindMirroredCorners();
  if (v.m_symmetryOn && AllSet(m_mirrorCorners) && !MakesNewQuad(m_mirrorCorners))
    for (int& m : m_mirrorCorners) m = -1;
  return true;
}

bool Bridge::MakesNewQuad(const int q[4]) const {
  return m_view->FindQuad(q[0], q[1], q[2], q[3]) == -1 && ClosesOneQuad(q);
}

// Past a rung of a quad already made, the four border vertices nearest the
// pointer are often three of one row and one of the other, and they may
// well surround the pointer: joined, they would cut the quad beside them
// into triangles or leave an edge with three faces. Only a loop that adds
// one clean quad bridges the slot.
bool Bridge::ClosesOneQuad(const int q[4]) const {
  const QvView& v = *m_view;
  for (int k = 0; k < 4; ++k) {
    if (q[k] < 0 || q[k] >= v.m_numVertices) return false;
    for (int j = 0; j < k; ++j)
      if (q[j] == q[k]) return false;
  }
  if (v.FindEdge(q[0], q[2]) != -1 || v.FindEdge(q[1], q[3]) != -1) return false;
  bool isNew[4];
  int added = 0;
  for (int k = 0; k < 4; ++k) {
    const int e = v.FindEdge(q[k], q[(k + 1) % 4]);
    isNew[k] = e == -1;
    if (isNew[k])
      ++added;
    else if (v.m_edges[e].faces.size() >= 2)
      return false;
  }
  if (added == 0) return false;
  // Two new sides meeting at a corner that already has edges: the other
  // three corners run along one border and that corner sits alone across
  // the gap. A loose vertex there is the fourth corner of a filled notch.
  if (added == 2)
    for (int k = 0; k < 4; ++k)
      if (isNew[k] && isNew[(k + 1) % 4] && !v.m_vertices[q[(k + 1) % 4]].edges.empty())
        return false;

  // The neighbours of a corner once the new sides are in.
  auto neighbours = [&](int corner) {
    std::vector<int> around;
    for (int e : v.m_vertices[corner].edges) {
      const int other = v.EdgeOtherVertex(corner, e);
      if (other >= 0) around.push_back(other);
    }
    for (int k = 0; k < 4; ++k)
      if (isNew[k]) {
        if (q[k] == corner) around.push_back(q[(k + 1) % 4]);
        if (q[(k + 1) % 4] == corner) around.push_back(q[k]);
      }
    std::sort(around.begin(), around.end());
    around.erase(std::unique(around.begin(), around.end()), around.end());
    return around;
  };
  auto joined = [&](int a, int b) {
    if (v.FindEdge(a, b) != -1) return true;
    for (int k = 0; k < 4; ++k)
      if (isNew[k] && ((q[k] == a && q[(k + 1) % 4] == b) || (q[k] == b && q[(k + 1) % 4] == a)))
        return true;
    return false;
  };
  // Every cycle of three or four edges through a new side becomes a face;
  // the only one allowed is the quad itself.
  for (int k = 0; k < 4; ++k) {
    if (!isNew[k]) continue;
    const int a = q[k], b = q[(k + 1) % 4];
    const std::vector<int> aroundA = neighbours(a), aroundB = neighbours(b);
    for (int c : aroundB) {
      if (c == a) continue;
      if (std::binary_search(aroundA.begin(), aroundA.end(), c)) return false;
      for (int d : aroundA) {
        if (d == b || d == c || !joined(c, d)) continue;
        if (c != q[(k + 2) % 4] || d != q[(k + 3) % 4]) return false;
      }
    }
  }
  return true;
}

bool Bridge::AddBridgeEdge(int a, int b, int update) {
  const int before = m_view->m_numEdges;
  m_view->AddEdge(a, b, update);
  return m_view->m_numEdges > before;
}

void Bridge::RecordEdge(int a, int b) {
  QvSketchPoint p;
  p.SetInt(0, a);
  p.SetInt(1, b);
  m_pressRecord.AddPointFull(p);
}

bool Bridge::InPressRecord(int vertex) const {
  for (int line = 0; line < m_pressRecord.GetCount(); ++line) {
    for (int i = 0; i < m_pressRecord.GetPointCount(line); ++i) {
      QvSketchPoint p;
      m_pressRecord.GetPoint(line, i, p);
      if (p.GetInt(0) == vertex || p.GetInt(1) == vertex) return true;
    }
  }
  return false;
}

bool Bridge::AddQuad(const int q[4], bool updateLastOnly) {
  bool added = false;
  for (int k = 0; k < 4; ++k) {
    const int update = !updateLastOnly || k == 3;
    added = AddBridgeEdge(q[k], q[(k + 1) % 4], update) || added;
  }
  return added;
}

void Bridge::BridgeCandidateQuads(bool updateLastOnly) {
  if (AddQuad(m_corners, updateLastOnly)) m_created = 1;
  // The mirror image is looked at again with the first quad in: near the
  // plane the two may share corners and sides.
  if (m_view->m_symmetryOn && AllSet(m_mirrorCorners) && MakesNewQuad(m_mirrorCorners) &&
      AddQuad(m_mirrorCorners, updateLastOnly))
    m_created = 1;
  ClearCorners();
}

void Bridge::OnLMouseDown(int x, int y) {
  QvTool::OnLMouseDown(x, y);
  m_created = 0;
  if (!m_view || KeysNow().alt || !m_view->m_referenceLoaded || m_view->m_numVertices == 0) {
    m_buttonState = 1;
    return;
  }
  QvView& v = *m_view;
  v.PickSeenSurfaceUnderCursor(x, y);
  if (!v.m_brushHitValid) {
    m_buttonState = 1;
    return;
  }
  ClearMarks();
  const bool sym = v.m_symmetryOn != 0;
  if (m_mode == 1) {
    QvEditStep step(v);
    m_pressRecord.Clear();
    m_pressRecord.AddLine(2.0f, 3, nullptr);
    if (FindEdgeCandidates()) {
      const int a = m_corners[0], b = m_corners[1];
      // An edge that is already there is no change to record.
      if (AddBridgeEdge(a, b, 1)) m_created = 1;
      RecordEdge(a, b);
      FindMirroredCorners();
      const int ma = m_mirrorCorners[0], mb = m_mirrorCorners[1];
      if (sym && ma >= 0 && mb >= 0) {
        if (AddBridgeEdge(ma, mb, 1)) m_created = 1;
        RecordEdge(ma, mb);
      }
    }
    step.Changed(kQvEditRecords);
  } else if (FindQuadCandidates(x, y)) {
    BridgeCandidateQuads(false);
  }
  m_buttonState = 1;
}

void Bridge::OnLMouseUp(int x, int y) {
  QvTool::OnLMouseUp(x, y);
  m_buttonState = 0;
  FinishPress();
}

void Bridge::OnMMouseDown(int x, int y) {
  QvTool::OnMMouseDown(x, y);
  m_buttonState = 3;
}

void Bridge::OnMMouseUp(int x, int y) {
  QvTool::OnMMouseUp(x, y);
  m_buttonState = 0;
}

void Bridge::OnRMouseDown(int x, int y) {
  QvTool::OnRMouseDown(x, y);
  m_buttonState = 2;
}

void Bridge::OnRMouseUp(int x, int y) {
  QvTool::OnRMouseUp(x, y);
  if (m_view && !KeysNow().alt && m_view->m_referenceLoaded) {
    QvHandOverTool(*m_view, m_api, "SimpleEdit");
  }
  m_buttonState = 0;
}

void Bridge::OnMouseMove(int x, int y) {
  QvTool::OnMouseMove(x, y);
  if (!m_view || !m_view->m_referenceLoaded) return;
  QvView& v = *m_view;
  v.PickSeenSurfaceUnderCursor(x, y);
  if (KeysNow().alt || v.m_numVertices < 1 || !v.m_brushHitValid) return;
  const bool sym = v.m_symmetryOn != 0;
  if (m_buttonState == 0) {
    ClearMarks();
    if (m_mode == 1) {
      if (FindEdgeCandidates()) FindMirroredCorners();
    } else {
      FindQuadCandidates(x, y);
    }
    return;
  }
  if (m_buttonState != 1) return;
  ClearMarks();
  if (m_mode == 1) {
    QvEditStep step(v);
    if (FindEdgeCandidates()) {
      const int a = m_corners[0], b = m_corners[1];
      if (InPressRecord(a) || InPressRecord(b)) {
        m_corners[0] = m_corners[1] = -1;
      } else {
        FindMirroredCorners();
        if (AddBridgeEdge(a, b, 1)) m_created = 1;
        RecordEdge(a, b);
        const int ma = m_mirrorCorners[0], mb = m_mirrorCorners[1];
        if (sym && ma >= 0 && mb >= 0 && !InPressRecord(ma) && !InPressRecord(mb)) {
          if (AddBridgeEdge(ma, mb, 1)) m_created = 1;
          RecordEdge(ma, mb);
        }
      }
    }
    step.Changed(kQvEditRecords);
  } else if (FindQuadCandidates(x, y)) {
    BridgeCandidateQuads(true);
  }
}
