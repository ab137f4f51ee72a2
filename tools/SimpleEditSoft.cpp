// SimpleEdit's soft selection: every vertex within the soft radius of the
// selection gets an anchor (the selection vertex it is measured from), a
// weight falling from 1 at the selection to 0 at the radius, and a colour.
// Distances are straight lines in 3D between vertex positions.
//
// The candidates of a selection vertex are found through a hash of cells
// one radius wide, so a vertex within the radius lies in the 27 cells
// around it; the passes still visit the selection in the same order and
// keep the earlier candidate on equal distances, so the tables come out as
// a comparison of every pair would leave them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tools/SimpleEdit.h"
#include "view/QvView.h"

namespace {

class RadiusCells {
 public:
  explicit RadiusCells(float radius) : m_cell(static_cast<double>(radius) * 1.001 + 1e-12) {}

  void Add(int index, const QvVertex& p) {
    int64_t c[3];
    if (!CellOf(p, c)) return;
    m_cells[Key(c[0], c[1], c[2])].push_back(index);
    const float q[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      m_lo[a] = std::min(m_lo[a], static_cast<float>(q[a] - 2.0 * m_cell));
      m_hi[a] = std::max(m_hi[a], static_cast<float>(q[a] + 2.0 * m_cell));
    }
  }

  // Whether some point is listed in the 27 cells around p (after Seal).
  bool Near(const QvVertex& p) const {
    // Most of a large mesh lies far from a selection: a box test first.
    if (p.x < m_lo[0] || p.x > m_hi[0] || p.y < m_lo[1] || p.y > m_hi[1] || p.z < m_lo[2] ||
        p.z > m_hi[2])
      return false;
    int64_t c[3];
    return CellOf(p, c) && m_near.count(Key(c[0], c[1], c[2])) != 0;
  }
  // Marks the neighbourhoods of the listed cells for Near.
  void Seal() {
    m_near.clear();
    for (const auto& cell : m_cells) {
      const int64_t k = static_cast<int64_t>(cell.first);
      const int64_t c[3] = {(k & 0x1FFFFF) - kBias, ((k >> 21) & 0x1FFFFF) - kBias,
                            ((k >> 42) & 0x1FFFFF) - kBias};
      for (int64_t i = c[0] - 1; i <= c[0] + 1; ++i)
        for (int64_t j = c[1] - 1; j <= c[1] + 1; ++j)
          for (int64_t l = c[2] - 1; l <= c[2] + 1; ++l) m_near.insert(Key(i, j, l));
    }
  }

  // Visits every listed point of the 27 cells around p (each once; a cell's
  // points in the order they were added).
  template <typename Visit>
  void Around(const QvVertex& p, Visit visit) const {
    int64_t c[3];
    if (!CellOf(p, c)) return;
    for (int64_t i = c[0] - 1; i <= c[0] + 1; ++i)
      for (int64_t j = c[1] - 1; j <= c[1] + 1; ++j)
        for (int64_t k = c[2] - 1; k <= c[2] + 1; ++k) {
          auto it = m_cells.find(Key(i, j, k));
          if (it == m_cells.end()) continue;
          for (int v : it->second) visit(v);
        }
  }

 private:
  bool CellOf(const QvVertex& p, int64_t c[3]) const {
    const double q[3] = {p.x, p.y, p.z};
    for (int a = 0; a < 3; ++a) {
      const double f = std::floor(q[a] / m_cell);
      if (!std::isfinite(f) || std::fabs(f) > 1e6) return false;
      c[a] = static_cast<int64_t>(f);
    }
    return true;
  }
  // Cells within a million of the origin, 21 bits per axis.
  static constexpr int64_t kBias = 1 << 20;
  static uint64_t Key(int64_t i, int64_t j, int64_t k) {
    return (static_cast<uint64_t>(i + kBias) & 0x1FFFFF) |
           ((static_cast<uint64_t>(j + kBias) & 0x1FFFFF) << 21) |
           ((static_cast<uint64_t>(k + kBias) & 0x1FFFFF) << 42);
  }

  double m_cell;
  std::unordered_map<uint64_t, std::vector<int>> m_cells;
  std::unordered_set<uint64_t> m_near;
  // The box of the listed points, grown by two cells.
  float m_lo[3] = {1e30f, 1e30f, 1e30f}, m_hi[3] = {-1e30f, -1e30f, -1e30f};
};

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

  // Pass 1: each unselected vertex from its nearest other shown selected
  // vertex (the lower index on equal distances), when within the radius.
  RadiusCells selected(r);
  bool anySelected = false;
  for (int i = 0; i < n; ++i) {
    const QvVertex& v = view.m_vertices[i];
    if (v.selected && v.visible) selected.Add(i, v), anySelected = true;
  }
  if (anySelected) {
    selected.Seal();
    for (int u = 0; u < n; ++u) {
      const QvVertex& pu = view.m_vertices[u];
      if (pu.selected || !selected.Near(pu)) continue;
      int best = -1;
      float bestD2 = 0.0f;
      selected.Around(pu, [&](int s) {
        if (s == u) return;
        const float d2 = QvVertex::Distance2(pu, view.m_vertices[s]);
        if (best < 0 || d2 < bestD2 || (d2 == bestD2 && s < best)) best = s, bestD2 = d2;
      });
      if (best < 0 || !accepted(u, best)) continue;
      const float d = Distance(pu, view.m_vertices[best]);
      if (d <= r) take(u, best, d);
    }
  }

  // Passes 2 and 3: the ends of the selected edges, then the corners of the
  // selected faces, in index order, reach every vertex within the radius but
  // the element's own; a nearer one takes over, an equal one does not.
  RadiusCells all(r);
  bool allBuilt = false;
  auto spreadFrom = [&](int s, const int* own, int ownCount) {
    if (s < 0 || s >= n) return;
    if (!allBuilt) {
      for (int i = 0; i < n; ++i) all.Add(i, view.m_vertices[i]);
      allBuilt = true;
    }
    const QvVertex& ps = view.m_vertices[s];
    all.Around(ps, [&](int u) {
      for (int k = 0; k < ownCount; ++k)
        if (own[k] == u) return;
      const float d = Distance(view.m_vertices[u], ps);
      if (d > r || !accepted(u, s)) return;
      if (softanchor[u] == -1 || d < softdist[u]) take(u, s, d);
    });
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
