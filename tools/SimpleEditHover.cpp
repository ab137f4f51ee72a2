// SimpleEdit: what lies under the pointer, and its mirror partners.
#include <algorithm>
#include <cmath>

#include "tools/SimpleEdit.h"
#include "view/QvScreenPick.h"
#include "view/QvView.h"

namespace {

constexpr float kNone = 1000.0f;        // the distance of "nothing found"
constexpr float kOverride = 100000.0f;  // the threshold with the override

float Dist(const QvVertex& a, float x, float y, float z) {
  return std::sqrt(QvVertex::Distance2(a, QvVertex(x, y, z)));
}

}  // namespace

// The searches go through the scene's spatial index, which answers as the
// scans in index order did: strictly nearer replaces, so the lower index
// keeps a tie, and only distances below 1000 count.

int SimpleEdit::PickNearestVertex(const QvVertex& p, float& distance) const {
  distance = kNone;
  if (!m_view) return -1;
  const int best = m_view->SpatialIndex().NearestVertex(p, kNone, QvIndexMetric::kDistance);
  if (best >= 0) {
    const QvVertex& v = m_view->m_vertices[static_cast<size_t>(best)];
    distance = Dist(p, v.x, v.y, v.z);
  }
  return best;
}

int SimpleEdit::PickEdgeNearPoint(const QvVertex& p, float& distance) const {
  distance = kNone;
  if (!m_view) return -1;
  return m_view->SpatialIndex().NearestEdge(p, kNone, &distance);
}

int SimpleEdit::PickNearestFace(const QvVertex& p, float& distance) const {
  distance = kNone;
  if (!m_view || !m_view->m_viewMesh) return -1;
  const int best = m_view->SpatialIndex().NearestFace(p, kNone, QvIndexMetric::kDistance);
  if (best >= 0) {
    const QvFace& f = m_view->m_faces[static_cast<size_t>(best)];
    distance = Dist(p, f.cx, f.cy, f.cz);
  }
  return best;
}

bool SimpleEdit::PicksOnScreen() const { return m_view && m_view->m_screenSpaceSelection; }

float SimpleEdit::ScreenPickPixels() const {
  return m_view ? static_cast<float>(std::max(0, m_view->m_screenSelPointSize)) : 0.0f;
}

void SimpleEdit::PickOnScreen(const QvVertex& p, float& dV, float& dE, float& dF) {
  QvView& v = *m_view;
  QvScreenPick pick(v, p, ScreenPickPixels());
  if (m_selVerts) m_hoverVertex = pick.Vertex(dV);
  if (m_selFaces) m_hoverFace = v.m_viewMesh ? pick.Face(dF) : -1;
  if (!m_selEdges) return;
  // A vertex in reach that is nearer than any face centre is taken whatever
  // the edges: they are not searched then.
  const bool vertexWins =
      m_selVerts && m_hoverVertex >= 0 && (!m_selFaces || m_hoverFace < 0 || dV < dF);
  m_hoverEdge = vertexWins ? -1 : pick.Edge(dE);
}

void SimpleEdit::UpdateHover(const QvVertex& p, bool override) {
  m_hoverType = 0;
  m_cursor = m_marqueeMode == 4 ? m_brushCursor : m_defaultCursor;
  m_edgeCursor = 0;
  if (!m_view || !m_view->m_viewNet) return;
  float dV = kNone, dE = kNone, dF = kNone;
  // With the override any distance is near enough, so there is nothing to
  // measure on screen.
  const bool onScreen = PicksOnScreen() && !override;
  if (onScreen) {
    PickOnScreen(p, dV, dE, dF);
  } else {
    if (m_selVerts) m_hoverVertex = PickNearestVertex(p, dV);
    if (m_selEdges) m_hoverEdge = PickEdgeNearPoint(p, dE);
    if (m_selFaces) m_hoverFace = PickNearestFace(p, dF);
  }
  // On screen every element drawn within the pick distance is in reach, the
  // nearest taking it, but an edge never beats a vertex in reach (it runs
  // through its ends); in the scene the snap distance rules as it always did.
  const float t0 = override ? kOverride : onScreen ? kNone : m_view->m_weldTolerance;
  const float afterVertex = onScreen ? 0.0f : t0 / 15.0f;
  const float edgeShare = onScreen ? 1.0f : 0.25f;
  float t = t0;
  if (dF < t && m_hoverFace != -1 && m_selFaces) m_hoverType = 3, t = dF;
  if (dV < t && m_hoverVertex != -1 && m_selVerts) m_hoverType = 1, t = afterVertex;
  if (dE < t * edgeShare && m_hoverEdge != -1 && m_selEdges) {
    m_hoverType = 2;
    const QvEdge& e = m_view->m_edges[static_cast<size_t>(m_hoverEdge)];
    const QvVertex& a = m_view->m_vertices[static_cast<size_t>(e.v1)];
    const QvVertex& b = m_view->m_vertices[static_cast<size_t>(e.v2)];
    const QvVertex m((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
    const float toMid = QvVertex::Distance2(p, m);
    const float toEnd = std::fmin(QvVertex::Distance2(p, a), QvVertex::Distance2(p, b));
    m_edgeCursor = toMid <= toEnd ? 1 : 2;
    m_cursor = m_edgeCursor == 1 ? m_ringCursor : m_loopCursor;
  }
  if (m_hoverVertex == -1 && m_hoverEdge == -1 && m_hoverFace == -1) m_hoverType = 0;
}

float SimpleEdit::SymmetricTolerance() const {
  return m_view ? static_cast<float>(m_view->m_symTolerance) * 0.001f : 0.0f;
}

QvVertex SimpleEdit::Mirror(float x, float y, float z) const {
  if (m_view->GetActiveSymPlane() < 0) return QvVertex(x, y, z);
  const QvVertex m = m_view->MirrorVertex(QvVertex(x, y, z), -1);
  return QvVertex(m.x, m.y, m.z);
}

int SimpleEdit::VertexFoundAt(const QvVertex& q) const {
  // The nearest vertex (the scene's point query: squared distances below
  // 10000, every record) counts only within the tolerance; searching below
  // a bound just over the tolerance finds the same vertex or none.
  const float bound = PartnerBound();
  const int v = m_view->SpatialIndex().NearestVertex(q, bound, QvIndexMetric::kSquared,
                                                     static_cast<int>(m_view->m_vertices.size()),
                                                     [](int) { return true; });
  if (v < 0) return -1;
  const QvVertex& found = m_view->m_vertices[static_cast<size_t>(v)];
  return Dist(q, found.x, found.y, found.z) <= m_symTolerance ? v : -1;
}

float SimpleEdit::PartnerBound() const {
  // Any squared distance at or above this has a float square root above the
  // tolerance.
  const double t = m_symTolerance;
  return static_cast<float>(std::min(10000.0, t * t * (1.0 + 1e-5) + 1e-30));
}

int SimpleEdit::EdgeFoundFor(int edge, int& firstFound) const {
  const QvEdge& e = m_view->m_edges[static_cast<size_t>(edge)];
  const QvVertex& a = m_view->m_vertices[static_cast<size_t>(e.v1)];
  const QvVertex& b = m_view->m_vertices[static_cast<size_t>(e.v2)];
  firstFound = VertexFoundAt(Mirror(a.x, a.y, a.z));
  const int w = VertexFoundAt(Mirror(b.x, b.y, b.z));
  if (firstFound < 0 || w < 0 || firstFound == w) return -1;
  return m_view->FindEdge(firstFound, w);
}

int SimpleEdit::FaceFoundFor(int face) const {
  const QvFace& f = m_view->m_faces[static_cast<size_t>(face)];
  const QvVertex q = Mirror(f.cx, f.cy, f.cz);
  if (m_view->m_numFaces == 0) return -1;
  // Every face takes part, hidden ones too. Face 0 is the first candidate
  // whatever its distance, so a centre that compares with nothing there
  // (not a number) leaves no partner at all.
  const QvFace& first = m_view->m_faces[0];
  if (std::isnan(QvVertex::Distance2(q, QvVertex(first.cx, first.cy, first.cz)))) return -1;
  const int best =
      m_view->SpatialIndex().NearestFace(q, PartnerBound(), QvIndexMetric::kSquared, true);
  if (best < 0) return -1;
  const QvFace& g = m_view->m_faces[static_cast<size_t>(best)];
  return std::sqrt(QvVertex::Distance2(q, QvVertex(g.cx, g.cy, g.cz))) <= m_symTolerance ? best
                                                                                         : -1;
}

void SimpleEdit::UpdateSymmetricHover() {
  if (!m_view || !m_view->m_symmetryOn) return;
  m_symTolerance = SymmetricTolerance();
  if (m_hoverType == 1 && m_hoverVertex >= 0 && m_hoverVertex < m_view->m_numVertices) {
    const QvVertex& v = m_view->m_vertices[static_cast<size_t>(m_hoverVertex)];
    m_partnerVertex = VertexFoundAt(Mirror(v.x, v.y, v.z));
  } else if (m_hoverType == 2 && m_hoverEdge >= 0 && m_hoverEdge < m_view->m_numEdges) {
    int u = -1;
    m_partnerEdge = EdgeFoundFor(m_hoverEdge, u);
    m_partnerReversed = 1;
    if (m_partnerEdge >= 0 && m_view->m_edges[static_cast<size_t>(m_partnerEdge)].v1 == u)
      m_partnerReversed = 0;
  } else if (m_hoverType == 3 && m_hoverFace >= 0 && m_hoverFace < m_view->m_numFaces) {
    m_partnerFace = FaceFoundFor(m_hoverFace);
  }
}

int SimpleEdit::FindMirrorElement(int i, int type) {
  if (!m_view || i < 0) return -1;
  m_symTolerance = SymmetricTolerance();
  int found = -1;
  if (type == 1 && i < m_view->m_numVertices) {
    const QvVertex& v = m_view->m_vertices[static_cast<size_t>(i)];
    found = VertexFoundAt(Mirror(v.x, v.y, v.z));
  } else if (type == 2 && i < m_view->m_numEdges) {
    int u = -1;
    found = EdgeFoundFor(i, u);
  } else if (type == 3 && i < m_view->m_numFaces) {
    found = FaceFoundFor(i);
  }
  return found == i ? -1 : found;
}

void SimpleEdit::BuildMirrorVertexMap() {
  const int n = m_view ? m_view->m_numVertices : 0;
  m_mirrorMap.assign(static_cast<size_t>(n), -1);
  if (!m_view || !m_view->m_symmetryOn) return;
  for (int i = 0; i < n; ++i) m_mirrorMap[static_cast<size_t>(i)] = FindMirrorElement(i, 1);
}

int SimpleEdit::MirrorVertexOf(int vertex) const {
  if (vertex < 0 || vertex >= static_cast<int>(m_mirrorMap.size())) return -1;
  return m_mirrorMap[static_cast<size_t>(vertex)];
}
