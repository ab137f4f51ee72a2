// SimpleEdit's soft selection: every vertex within the soft radius of the
// selection gets an anchor (the selection vertex it is measured from), a
// weight falling from 1 at the selection to 0 at the radius, and a colour.
// Distances are straight lines in 3D between vertex positions.
//
// The candidates of a selection vertex come from the scene's spatial index
// (the vertices within the radius); the passes still visit the selection in
// the same order and keep the earlier candidate on equal distances, so the
// tables come out as a comparison of every pair would leave them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/QvSceneIndex.h"
#include "tools/SimpleEdit.h"
#include "view/QvView.h"

namespace {

float Distance(const QvVertex& a, const QvVertex& b) {
  return std::sqrt(QvVertex::Distance2(a, b));
}

}  // namespace

void SimpleEdit::ComputeSoftSelection() {
  if (!m_soft || !m_view) return;
  QvView& view = *m_view;
  const int n = view.m_numVertices;
  softcount = n;
  // The panel keeps "softsize" at 1 or more; a radius of zero would make
  // every weight 0 / 0, so it never goes below a thousandth.
  softradius = static_cast<float>(std::max(GetInt("softsize"), 1)) / 1000.0f;
  const float r = softradius;
  softanchor.assign(static_cast<size_t>(n), -1);
  softdist.assign(static_cast<size_t>(n), -1.0f);
  softweight.assign(static_cast<size_t>(n), -1.0f);
  softcolor.assign(static_cast<size_t>(n) * 4, 0.0f);
  if (n == 0) return;

  auto take = [&](int u, int s, float d) {
    softanchor[u] = s;
    softdist[u] = d;
    const float w = 1.0f - d / r;
    softweight[u] = w;
    float* c = &softcolor[static_cast<size_t>(u) * 4];
    c[0] = (1.0f - w) + w;
    c[1] = (1.0f - w) + 0.4f * w;
    c[2] = 0.4f * (1.0f - w) + w;
    c[3] = 0.0f;
  };

  // With "excludesym", a selection vertex does not reach across the active
  // plane: a pair strictly on opposite sides is rejected, and a vertex
  // within the symmetry tolerance of the plane counts as on it, pairing
  // with both sides. Without a plane nothing is filtered.
  const int plane = view.GetActiveSymPlane();
  const bool filter = m_excludeSym && plane >= 0;
  float unit = 1.0f, tolerance = 0.0f;
  if (filter) {
    const float* nrm = view.m_symPlanes[static_cast<size_t>(plane)].normal;
    unit = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
    tolerance = view.GetTolerance();
  }
  std::vector<signed char> side;
  if (filter) {
    side.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const float d = view.SymPlaneDistance(view.m_vertices[i]) * unit;
      side[i] = d > tolerance ? 1 : (d < -tolerance ? -1 : 0);
    }
  }
  auto accepted = [&](int u, int s) { return !filter || side[u] * side[s] >= 0; };

  // The index answers within a radius a hair wider than R; the distance
  // test below decides.
  QvSceneIndex& index = view.SpatialIndex();
  const float reach = r * 1.0001f + 1e-12f;
  std::vector<int> around;

  // Pass 1: each unselected vertex from its nearest other shown selected
  // vertex (the lower index on equal distances), when within the radius.
  // Only vertices within the radius of a shown selected vertex can qualify.
  std::vector<char> nearSelection(static_cast<size_t>(n), 0);
  bool anySelected = false;
  for (int i = 0; i < n; ++i) {
    const QvVertex& v = view.m_vertices[i];
    if (!v.selected || !v.visible) continue;
    anySelected = true;
    index.VerticesInSphere(v, reach, around, true);
    for (int u : around) nearSelection[u] = 1;
  }
  if (anySelected) {
    for (int u = 0; u < n; ++u) {
      const QvVertex& pu = view.m_vertices[u];
      if (pu.selected || !nearSelection[u]) continue;
      const int best =
          index.NearestVertex(pu, reach * reach, QvIndexMetric::kSquared, n,
                              [&](int s) { return s != u && view.m_vertices[s].selected; });
      if (best < 0 || !accepted(u, best)) continue;
      const float d = Distance(pu, view.m_vertices[best]);
      if (d <= r) take(u, best, d);
    }
  }

  // Passes 2 and 3: the ends of the selected edges, then the corners of the
  // selected faces, in index order, reach every vertex within the radius but
  // the element's own (shown or not); a nearer one takes over, an equal one
  // does not.
  auto spreadFrom = [&](int s, const int* own, int ownCount) {
    if (s < 0 || s >= n) return;
    const QvVertex& ps = view.m_vertices[s];
    index.VerticesInSphere(ps, reach, around, true);
    for (int u : around) {
      bool isOwn = false;
      for (int k = 0; k < ownCount; ++k) isOwn = isOwn || own[k] == u;
      if (isOwn) continue;
      const float d = Distance(view.m_vertices[u], ps);
      if (d > r || !accepted(u, s)) continue;
      if (softanchor[u] == -1 || d < softdist[u]) take(u, s, d);
    }
  };
  bool anyEdge = false;
  for (int i = 0; i < view.m_numEdges; ++i) {
    const QvEdge& e = view.m_edges[i];
    if (!e.selected) continue;
    anyEdge = true;
    const int own[2] = {e.v1, e.v2};
    spreadFrom(e.v1, own, 2);
    spreadFrom(e.v2, own, 2);
  }
  for (int i = 0; i < view.m_numFaces; ++i) {
    const QvFace& f = view.m_faces[i];
    if (!f.selected) continue;
    const int corners = f.numVerts == 3 ? 3 : 4;
    for (int c = 0; c < corners; ++c) spreadFrom(f.v[c], f.v, corners);
  }

  // The ends of selected edges move with the selection: never soft.
  if (anyEdge) {
    for (int i = 0; i < view.m_numEdges; ++i) {
      const QvEdge& e = view.m_edges[i];
      if (!e.selected) continue;
      if (e.v1 >= 0 && e.v1 < n) softanchor[e.v1] = -1;
      if (e.v2 >= 0 && e.v2 < n) softanchor[e.v2] = -1;
    }
  }
}

bool SimpleEdit::SoftColoursShown() const {
  return m_soft && m_view && softcount == m_view->m_numVertices && softcount > 0 &&
         softanchor.size() == static_cast<size_t>(softcount) &&
         softcolor.size() == static_cast<size_t>(softcount) * 4;
}
