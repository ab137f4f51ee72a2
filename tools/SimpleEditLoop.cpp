// SimpleEdit: a new edge loop across the selected edges. A Shift + middle
// press near the end of a selected edge seeds a walk over the faces next to
// the selection: every face with two (or three) selected sides gets a rung
// between their midpoints, and the slide parameter spreads from the pressed
// edge over the rungs, flipped where two neighbouring edges run against each
// other. Dragging slides the parameter; the release splits every selected
// edge and joins the new vertices along the rungs.
#include <cmath>
#include <cstddef>

#include "geometry/QvGeom.h"
#include "scene/QvEditStep.h"
#include "tools/SimpleEdit.h"
#include "view/QvView.h"

namespace {

const char kConnectStep[] = "simpleedit connect faces";

// Sketch point values of a rung end.
constexpr int kEdgeValue = 0;  // the edge it sits on
constexpr int kFlipValue = 2;  // 1: the neighbour's parameter runs the other way
constexpr int kSeedValue = 5;  // 1: the pressed edge or its mirror partner

size_t At(int i) { return static_cast<size_t>(i); }

}  // namespace

bool SimpleEdit::SymmetricSeeding() const {
  return m_view && m_view->m_symmetryOn && (m_symTrans || (m_symSelect && m_seedPartnerEdge != -1));
}

void SimpleEdit::EdgeParameterAt(int edge, const QvVertex& p) {
  if (!m_view || edge < 0 || edge >= m_view->m_numEdges) return;
  const QvEdge& e = m_view->m_edges[At(edge)];
  const QvVertex& a = m_view->m_vertices[At(e.v1)];
  const QvVertex& b = m_view->m_vertices[At(e.v2)];
  const float d1 = std::sqrt(QvVertex::Distance2(p, a));
  const float d2 = std::sqrt(QvVertex::Distance2(p, b));
  const float total = d1 + d2;
  if (total == 0.0f) {
    m_slideT = 0.0f;
    return;
  }
  float unused = 0.0f;
  // The ratio of the distances, not the projection: the pointer rarely lies
  // on the edge itself.
  if (QvGeom::PointSegmentDistance(p, a, b, &unused, nullptr)) {
    m_slideT = d1 / total;
  } else {
    m_slideT = d1 < d2 ? 0.0f : 1.0f;
  }
}

QvVertex SimpleEdit::PointOnEdge(int edge, float t) const {
  const QvEdge& e = m_view->m_edges[At(edge)];
  const QvVertex& a = m_view->m_vertices[At(e.v1)];
  const QvVertex& b = m_view->m_vertices[At(e.v2)];
  return QvVertex(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

void SimpleEdit::WalkEdgeLoopSym(int seed) {
  if (!m_view) return;
  QvView& v = *m_view;
  const bool sym = SymmetricSeeding();
  if (sym) Log(m_partnerReversed ? "symedgeflipped=1\n" : "symedgeflipped=0\n");
  const int partner = sym ? m_seedPartnerEdge : -1;

  m_loopPreview.Clear();
  m_edgeReached.assign(At(v.m_numEdges), 0);
  m_midpoints.Clear();
  m_midpoints.AddLine(1.0f, 3, nullptr);
  for (int i = 0; i < v.m_numEdges; ++i) v.m_edges[At(i)].mark = -1;
  for (int i = 0; i < v.m_numVertices; ++i) v.m_vertices[At(i)].mark = -1;

  int count = 0;
  for (int i = 0; i < v.m_numEdges; ++i) {
    QvEdge& e = v.m_edges[At(i)];
    if (!e.selected) continue;
    const QvVertex& a = v.m_vertices[At(e.v1)];
    const QvVertex& b = v.m_vertices[At(e.v2)];
    QvSketchPoint p;
    p.x = (a.x + b.x) * 0.5f, p.y = (a.y + b.y) * 0.5f, p.z = (a.z + b.z) * 0.5f;
    p.nx = (a.nx + b.nx) * 0.5f, p.ny = (a.ny + b.ny) * 0.5f, p.nz = (a.nz + b.nz) * 0.5f;
    p.r = 1.0f;
    p.SetInt(kEdgeValue, i);
    const bool isSeed = i == seed || (partner != -1 && i == partner);
    p.SetInt(kSeedValue, isSeed ? 1 : 0);
    if (isSeed) m_edgeReached[At(i)] = 1;
    m_midpoints.AddPointFull(p);
    e.mark = count++;
  }

  QvSketchLine* mids = m_midpoints.GetCurrentLine();
  for (int f = 0; f < v.m_numFaces; ++f) {
    const QvFace& face = v.m_faces[At(f)];
    const int sides = face.numVerts == 4 ? 4 : 3;
    int side[4] = {-1, -1, -1, -1};
    int selected = 0;
    for (int k = 0; k < sides; ++k) {
      side[k] = v.EdgeOfFaceSide(f, k);
      if (side[k] >= 0 && v.m_edges[At(side[k])].selected) ++selected;
    }
    if (selected >= 4) continue;
    for (int k = 0; k < sides; ++k) {
      for (int l = k + 1; l < sides; ++l) {
        const int j = side[k], kk = side[l];
        if (j < 0 || kk < 0 || !v.m_edges[At(j)].selected || !v.m_edges[At(kk)].selected) continue;
        const QvEdge& ej = v.m_edges[At(j)];
        const QvEdge& ek = v.m_edges[At(kk)];
        int flip = 1;
        if (ej.v1 == ek.v1 || ej.v2 == ek.v2) {
          flip = 0;
        } else if (ej.v1 == ek.v2 || ej.v2 == ek.v1) {
          flip = 1;
        } else if (v.FindEdge(ej.v1, ek.v1) != -1) {
          flip = 0;  // opposite sides whose first ends are joined run alike
        }
        const float values[10] = {static_cast<float>(j), static_cast<float>(kk),
                                  static_cast<float>(flip)};
        m_loopPreview.AddLine(1.0f, 3, values);
        for (int edge : {j, kk}) {
          QvSketchPoint p;
          mids->GetPoint(v.m_edges[At(edge)].mark, p);
          int pointFlip = flip, isSeed = 0;
          if (edge == seed) {
            pointFlip = 0, isSeed = 1;
          } else if (partner != -1 && edge == partner) {
            pointFlip = m_partnerReversed, isSeed = 1;
          }
          p.r = 1.0f, p.g = pointFlip ? 0.0f : 1.0f, p.b = 0.0f;
          p.SetInt(kEdgeValue, edge);
          p.SetInt(kFlipValue, pointFlip);
          p.SetInt(kSeedValue, isSeed);
          m_loopPreview.AddPointFull(p);
        }
        m_loopPreview.SelectLine(-1);
      }
    }
  }

  m_edgeSlide.assign(At(v.m_numEdges), m_slideT);
  if (partner != -1 && m_partnerReversed) m_edgeSlide[At(partner)] = 1.0f - m_slideT;
  PropagateLoop();
  UpdateLoopPreview();
}

void SimpleEdit::MarkEdgeLoopFrom() {
  if (!m_view) return;
  const size_t n = At(m_view->m_numEdges);
  const bool sym = SymmetricSeeding();
  const int partner = sym ? m_seedPartnerEdge : -1;
  m_edgeReached.assign(n, 0);
  if (m_seedEdge >= 0 && At(m_seedEdge) < n) m_edgeReached[At(m_seedEdge)] = 1;
  if (partner >= 0 && At(partner) < n) m_edgeReached[At(partner)] = 1;
  m_edgeSlide.assign(n, m_slideT);
  if (partner >= 0 && At(partner) < n && m_partnerReversed)
    m_edgeSlide[At(partner)] = 1.0f - m_slideT;
  PropagateLoop();
  UpdateLoopPreview();
}

void SimpleEdit::PropagateLoop() {
  const size_t n = m_edgeReached.size();
  auto reached = [&](int e) { return e >= 0 && At(e) < n && m_edgeReached[At(e)]; };
  bool changed = m_loopPreview.GetCount() > 0;
  while (changed) {
    changed = false;
    for (int r = 0; r < m_loopPreview.GetCount(); ++r) {
      QvSketchLine* rung = m_loopPreview.GetLine(r);
      if (rung->GetCount() < 2) continue;
      QvSketchPoint& p = rung->points[0];
      QvSketchPoint& q = rung->points[1];
      const int a = p.GetInt(kEdgeValue), b = q.GetInt(kEdgeValue);
      if (a < 0 || b < 0 || At(a) >= n || At(b) >= n) continue;
      if (reached(a) && !reached(b)) {
        m_edgeReached[At(b)] = 1;
        m_edgeSlide[At(b)] = q.GetInt(kFlipValue) ? 1.0f - m_edgeSlide[At(a)] : m_edgeSlide[At(a)];
      } else if (reached(b) && !reached(a)) {
        m_edgeReached[At(a)] = 1;
        m_edgeSlide[At(a)] = p.GetInt(kFlipValue) ? 1.0f - m_edgeSlide[At(b)] : m_edgeSlide[At(b)];
      } else {
        continue;
      }
      p.r = q.r = 1.0f, p.g = q.g = 1.0f, p.b = q.b = 0.0f;
      changed = true;
    }
  }
}

void SimpleEdit::UpdateLoopPreview() {
  if (!m_view) return;
  const size_t n = m_edgeReached.size();
  for (int r = 0; r < m_loopPreview.GetCount(); ++r) {
    for (QvSketchPoint& p : m_loopPreview.GetLine(r)->points) {
      const int e = p.GetInt(kEdgeValue);
      if (e < 0 || At(e) >= n || e >= m_view->m_numEdges || !m_edgeReached[At(e)]) continue;
      const QvVertex q = PointOnEdge(e, m_edgeSlide[At(e)]);
      p.x = q.x, p.y = q.y, p.z = q.z;
    }
  }
}

int SimpleEdit::FindNextLoopEdge(int face, int edge) const {
  if (!m_view || !m_view->IsEdgeOfFace(edge, face)) return -1;
  const QvFace& f = m_view->m_faces[At(face)];
  const QvEdge& e = m_view->m_edges[At(edge)];
  for (int k = 0; k < (f.numVerts == 4 ? 4 : 3); ++k) {
    const int other = m_view->EdgeOfFaceSide(face, k);
    if (other < 0 || other == edge) continue;
    const QvEdge& o = m_view->m_edges[At(other)];
    if (o.v1 != e.v1 && o.v1 != e.v2 && o.v2 != e.v1 && o.v2 != e.v2) return other;
  }
  return -1;
}

void SimpleEdit::RebuildAfterEdgeOp() {
  QvView& v = *m_view;
  QvEditStep step(v, kConnectStep, 1);
  for (int i = 0; i < v.m_numEdges; ++i) v.m_edges[At(i)].mark = -1;
  for (int i = 0; i < v.m_numVertices; ++i) v.m_vertices[At(i)].mark = -1;
  const int firstNew = v.m_numVertices;

  // Every selected edge is split, reached or not; an unreached one at the
  // common parameter.
  const int edges = v.m_numEdges;
  for (int i = 0; i < edges; ++i) {
    QvEdge& e = v.m_edges[At(i)];
    if (!e.selected) continue;
    const float t = At(i) < m_edgeSlide.size() ? m_edgeSlide[At(i)] : m_slideT;
    const QvVertex p = PointOnEdge(i, t);
    const QvVertex& a = v.m_vertices[At(e.v1)];
    const QvVertex& b = v.m_vertices[At(e.v2)];
    v.m_brushHit.x = p.x, v.m_brushHit.y = p.y, v.m_brushHit.z = p.z;
    // The conform below sets the real surface normal.
    v.m_brushHit.nx = a.nx + t * (b.nx - a.nx);
    v.m_brushHit.ny = a.ny + t * (b.ny - a.ny);
    v.m_brushHit.nz = a.nz + t * (b.nz - a.nz);
    v.AddVertexAtPick(0);
    v.SelectVertex(v.m_numVertices - 1);
    v.m_vertices[At(v.m_numVertices - 1)].mark = i;
    v.m_edges[At(i)].mark = v.m_numVertices - 1;
    v.DeselectEdge(i);
  }

  // Join the new vertices across each face, pairwise over its split sides.
  // The pairs are taken first: joining changes the face list.
  std::vector<std::pair<int, int>> joins;
  for (int f = 0; f < v.m_numFaces; ++f) {
    const int sides = v.m_faces[At(f)].numVerts == 4 ? 4 : 3;
    int made[4] = {-1, -1, -1, -1};
    int split = 0;
    for (int k = 0; k < sides; ++k) {
      const int e = v.EdgeOfFaceSide(f, k);
      if (e >= 0 && e < edges && v.m_edges[At(e)].mark != -1) made[k] = v.m_edges[At(e)].mark;
      if (made[k] != -1) ++split;
    }
    if (split >= 4) continue;
    for (int k = 0; k < sides; ++k)
      for (int l = k + 1; l < sides; ++l)
        if (made[k] != -1 && made[l] != -1) joins.emplace_back(made[k], made[l]);
  }
  for (const auto& [s, t] : joins) {
    v.AddEdge(s, t, 0, 1);
    const int joined = v.FindEdge(s, t);
    if (joined >= 0) v.SetEdgeSelected(At(joined), 1);
  }

  // Each split edge keeps its first end and ends at the new vertex; a new
  // edge runs on to the old second end.
  for (int s = firstNew; s < v.m_numVertices; ++s) {
    const int e = v.m_vertices[At(s)].mark;
    const int w = v.m_edges[At(e)].v2;
    v.DeleteFacesAroundVertex(w);
    v.DeleteFacesAroundVertex(s);
    v.MoveEdgeEnd(e, s);
    v.AddEdge(s, w, 0, 1);
    v.DeleteFacesAroundVertex(w);
    v.DeleteFacesAroundVertex(s);
  }
  v.InvalidateTopologyCaches();

  // Only the new vertices go onto the surface: vertices the user selected
  // elsewhere stay where they are.
  for (int s = firstNew; s < v.m_numVertices; ++s) v.ConformSelectedVertices(s);

  // The new vertices are the last ones: removing duplicate edges renumbers
  // no vertex.
  // Each pass derives the faces at its own end, with its progress.
  for (int pass = 0; pass < 2; ++pass) {
    QvEditStep derive(v);
    derive.ShowProgress();
    for (int s = firstNew; s < v.m_numVertices; ++s) {
      v.DeselectVertex(s);
      v.MarkVertexDirty(s);
      v.DeleteFacesAroundVertex(s);
    }
    if (pass == 0) v.RemoveDuplicateEdges(0);
    derive.Changed(kQvEditTopology);
  }
  step.Changed(kQvEditRecords);
}

void SimpleEdit::OnMMouseUp(int x, int y) {
  QvTool::OnMMouseUp(x, y);
  if (!Keys().alt && CanEdit() && m_buttonState == 3 && m_selEdges && m_seedEdge != -1) {
    QvEditStep step(*m_view);
    RebuildAfterEdgeOp();
    m_loopPreview.Clear();
    m_midpoints.Clear();
    step.Changed(kQvEditRecords);
  }
  m_buttonState = 0;
  m_seedEdge = -1;
}

bool SimpleEdit::SlideEdgeLoop(int x, int y, const QvHeldKeys& keys) {
  if (keys.alt || !CanEdit() || m_buttonState != 3 || !m_selEdges || m_seedEdge == -1) return false;
  m_view->PickSurfaceUnderCursor(x, y);
  if (!m_view->m_brushHitValid || m_hoverEdge < 0 || m_hoverEdge >= m_view->m_numEdges) return true;
  m_view->SetEdgeSelected(At(m_hoverEdge), 1);
  EdgeParameterAt(m_hoverEdge, m_view->m_brushHit);
  MarkEdgeLoopFrom();
  return true;
}
