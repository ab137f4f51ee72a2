// Mirror commands. A vertex's partner is the vertex nearest to its mirror
// image, itself included and hidden ones too, within a bound on the squared
// distance; the lower index wins ties. The searches go through a grid over
// the vertices, which answers as the scan over every vertex would.
#include "app/commands/QvMirrorCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "app/QvFrameCore.h"
#include "app/commands/QvCommandSteps.h"
#include "app/commands/QvSelectionCommands.h"
#include "scene/QvCellGrid.h"
#include "scene/QvVertexGrid.h"
#include "view/QvView.h"

namespace {

// The bound of the selection commands' partner search.
constexpr float kSelectionBound = 10000.0f;
const char* const kNoPlane = "No active symmetry plane\n";

// Without an active plane a point has no mirror image: the commands then
// change nothing and say so once.
bool HavePlane(QvView* s) {
  if (s->GetActiveSymPlane() >= 0) return true;
  s->Log(kNoPlane);
  return false;
}

std::vector<int> Selected(QvScene& s) { return s.SelectedVertices(); }

// The partner search. The images of the selected vertices usually lie
// close together, so a grid is made only over the vertices near the box of
// those images; an answer nearer than the margin around the box is the
// answer over every vertex, as anything outside lies farther. Only a query
// that finds nothing that near asks a grid over the whole mesh. The
// vertices near the box come from the scene's spatial index when it is
// current, or always when `index` is set (a command that leaves it for the
// next); otherwise from a scan.
class PartnerSearch {
 public:
  PartnerSearch(QvView& s, const std::vector<int>& selected, bool index) : m_scene(s) {
    m_images.reserve(selected.size());
    for (int v : selected) m_images.push_back(s.MirrorVertex(s.m_vertices[v], -1));
    m_queries = static_cast<int>(selected.size());
    if (m_queries <= kQvScanQueries) return;  // the whole-mesh search scans
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const QvVertex& m : m_images) {
      const double c[3] = {m.x, m.y, m.z};
      for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(c[a])) continue;
        lo[a] = std::min(lo[a], c[a]);
        hi[a] = std::max(hi[a], c[a]);
      }
    }
    if (lo[0] > hi[0] || lo[1] > hi[1] || lo[2] > hi[2]) return;
    const double diagonal =
        std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
    m_margin = std::max(diagonal * 0.1, 1e-4);
    for (int a = 0; a < 3; ++a) {
      m_lo[a] = lo[a];
      m_hi[a] = hi[a];
    }
    double glo[3], ghi[3];
    for (int a = 0; a < 3; ++a) {
      glo[a] = lo[a] - m_margin;
      ghi[a] = hi[a] + m_margin;
    }
    auto inside = [&](int v) {
      const QvVertex& p = s.m_vertices[v];
      return p.x >= glo[0] && p.x <= ghi[0] && p.y >= glo[1] && p.y <= ghi[1] && p.z >= glo[2] &&
             p.z <= ghi[2];
    };
    QvSceneIndex& spatial = s.SpatialIndex();
    if (index || spatial.VertexTreeCurrent()) {
      // A sphere a little wider than the box's, then the box itself.
      double centre[3], radius2 = 0.0, scale = 0.0;
      for (int a = 0; a < 3; ++a) {
        centre[a] = 0.5 * (glo[a] + ghi[a]);
        radius2 += 0.25 * (ghi[a] - glo[a]) * (ghi[a] - glo[a]);
        scale = std::max({scale, std::fabs(glo[a]), std::fabs(ghi[a])});
      }
      const double radius = std::sqrt(radius2) * (1.0 + 1e-5) + scale * 1e-5 + 1e-30;
      std::vector<int> around;
      spatial.VerticesInSphere(
          QvVertex(static_cast<float>(centre[0]), static_cast<float>(centre[1]),
                   static_cast<float>(centre[2])),
          static_cast<float>(radius), around, true);
      for (int v : around)
        if (inside(v)) m_near.push_back(v);
    } else {
      for (int v = 0; v < s.m_numVertices; ++v)
        if (inside(v)) m_near.push_back(v);
    }
    if (m_near.empty()) return;
    m_grid.Fit(glo, ghi, static_cast<int>(m_near.size()), 0.0);
    m_grid.Fill(static_cast<int>(m_near.size()), [&](int k, auto emit) {
      const QvVertex& p = s.m_vertices[m_near[k]];
      const double c[3] = {p.x, p.y, p.z};
      int cell[3], unused[3];
      if (m_grid.CellRange(c, c, cell, unused)) emit(m_grid.Index(cell[0], cell[1], cell[2]));
    });
    m_stale.assign(m_near.size(), 0);
    m_local = true;
  }

  // The partner of v, from its image as it is now.
  int Partner(int v, float bound) {
    const QvVertex m = m_scene.MirrorVertex(m_scene.m_vertices[v], -1);
    if (m_local && Inside(m)) {
      int best = -1;
      float bestD = bound;
      auto consider = [&](int w) {
        const float d = QvVertex::Distance2(m, m_scene.m_vertices[w]);
        if (d < bestD || (best != -1 && d == bestD && w < best)) {
          bestD = d;
          best = w;
        }
      };
      for (int w : m_moved) consider(w);
      const double q[3] = {m.x, m.y, m.z};
      int cell[3], unused[3];
      if (m_grid.CellRange(q, q, cell, unused)) {
        m_grid.Search(
            cell,
            [&](int k) {
              if (!m_stale[k]) consider(m_near[k]);
            },
            [&](double reach) {
              return reach * reach * (1.0 - 1e-6) <= static_cast<double>(bestD);
            });
        const double limit = m_margin * (1.0 - 1e-6);
        if (best != -1 && static_cast<double>(bestD) <= limit * limit) return best;
        if (best == -1 && static_cast<double>(bound) <= limit * limit) return -1;
      }
    }
    return Whole().Nearest(m, bound, [](int) { return true; });
  }

  void Moved(int v) {
    const auto it = std::lower_bound(m_near.begin(), m_near.end(), v);
    if (it != m_near.end() && *it == v) m_stale[it - m_near.begin()] = 1;
    if (std::find(m_moved.begin(), m_moved.end(), v) == m_moved.end()) m_moved.push_back(v);
    if (m_whole) m_whole->Moved(v);
  }

 private:
  bool Inside(const QvVertex& m) const {
    return m.x >= m_lo[0] && m.x <= m_hi[0] && m.y >= m_lo[1] && m.y <= m_hi[1] && m.z >= m_lo[2] &&
           m.z <= m_hi[2];
  }
  QvVertexGrid& Whole() {
    if (!m_whole) {
      m_whole = std::make_unique<QvVertexGrid>(m_scene, m_queries);
      m_whole->IncludeHidden();
      for (int v : m_moved) m_whole->Moved(v);
    }
    return *m_whole;
  }

  QvView& m_scene;
  std::vector<QvVertex> m_images;
  int m_queries = 0;
  bool m_local = false;
  double m_lo[3] = {0, 0, 0}, m_hi[3] = {0, 0, 0};
  double m_margin = 0.0;
  std::vector<int> m_near;  // ascending: the vertices within the margin of the box
  std::vector<char> m_stale;
  std::vector<int> m_moved;
  QvCellGrid m_grid;
  std::unique_ptr<QvVertexGrid> m_whole;
};

void SelectMirror(QvFrameCore* frame, bool add) {
  QvView* s = frame->GetScene();
  if (!s || !HavePlane(s)) return;
  QvCommandStep step(frame);
  // The partners of the selected vertices (and, adding, those vertices
  // too) become the selection; only these vertices change.
  const std::vector<int> selected = Selected(*s);
  std::vector<int> partners;
  PartnerSearch search(*s, selected, true);
  for (int v : selected) {
    const int p = search.Partner(v, kSelectionBound);
    if (p >= 0) partners.push_back(p);
  }
  if (!add)
    for (int v : selected) s->SetVertexSelected(v, 0);
  for (int p : partners) s->SetVertexSelected(p, 1);
  step.Changed(kQvEditSelection);
}

// The moved vertices conformed; the command's one step, and the main
// window refreshed.
void Ending(QvFrameCore* frame, QvCommandStep& step) {
  frame->GetScene()->ConformVertices(-1);
  step.Changed(kQvEditRecords);
  frame->RefreshFrame();
}

// Equal positions compare equal whatever the sign of a zero.
struct PositionKey {
  float x, y, z;
  bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionHash {
  size_t operator()(const PositionKey& k) const {
    uint32_t b[3];
    const float c[3] = {k.x + 0.0f, k.y + 0.0f, k.z + 0.0f};
    std::memcpy(b, c, sizeof b);
    return (static_cast<size_t>(b[0]) * 73856093u) ^ (static_cast<size_t>(b[1]) * 19349663u) ^
           (static_cast<size_t>(b[2]) * 83492791u);
  }
};

}  // namespace

void cmd_select_mirror(QvFrameCore* frame) { SelectMirror(frame, false); }

void cmd_select_mirroradd(QvFrameCore* frame) { SelectMirror(frame, true); }

void cmd_mirror_x(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s || !HavePlane(s)) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  cmd_filter_verts(frame);
  cmd_to_shell(frame);
  const int n = s->m_numVertices;
  for (int v = 0; v < n; ++v) s->m_vertices[v].mark = 0;
  // copyOf[i]: the vertex that mirrors i. A vertex on the plane is its own
  // mirror: a copy of it would be welded straight back onto it, so none is
  // made and the two halves share it.
  std::vector<int> copyOf(static_cast<size_t>(n), -1);
  int k = 0;
  for (int i = 0; i < n; ++i) {
    if (!s->m_vertices[i].selected) continue;
    const QvVertex original = s->m_vertices[i];
    const QvVertex m = s->MirrorVertex(original, -1);
    if (s->m_onPlane) {
      copyOf[i] = i;
      continue;
    }
    QvVertex normal(original.nx, original.ny, original.nz);
    const QvVertex mn = s->MirrorVertex(normal, -1);
    s->m_brushHit = m;
    s->m_brushHit.nx = mn.x;
    s->m_brushHit.ny = mn.y;
    s->m_brushHit.nz = mn.z;
    s->AddVertexAtPick(0);
    const int c = s->m_numVertices - 1;
    s->MarkVertexDirty(c);
    s->m_vertices[c].group = original.group;
    s->m_vertices[c].mark = -5;
    s->m_vertices[i].mark = k;
    copyOf[i] = c;
    ++k;
  }
  // The copied edges, made in the order of their ends' indices.
  for (int a = 0; a < n; ++a) {
    if (copyOf[a] < 0) continue;
    std::vector<int> others;
    for (int e : s->EdgesAtVertex(a)) {
      const int b = s->EdgeOtherVertex(a, e);
      if (b >= 0 && b < n && b != a && copyOf[b] >= 0) others.push_back(b);
    }
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    for (int b : others)
      if (s->FindEdge(copyOf[a], copyOf[b]) == -1) s->AddEdge(copyOf[a], copyOf[b], 0);
  }
  // Copies at exactly the same place become one, the last of them.
  std::unordered_map<PositionKey, std::vector<int>, PositionHash> same;
  for (int c = n; c < s->m_numVertices; ++c) {
    const QvVertex& p = s->m_vertices[c];
    same[PositionKey{p.x, p.y, p.z}].push_back(c);
  }
  std::vector<std::vector<int>> groups;
  for (auto& entry : same)
    if (entry.second.size() > 1) groups.push_back(entry.second);
  if (!groups.empty()) {
    s->BeginRemovalBatch();
    for (const std::vector<int>& g : groups)
      for (size_t j = 0; j + 1 < g.size(); ++j) s->WeldVertex(g[j], g.back(), 0);
    s->EndRemovalBatch();
  }
  for (int v = 0; v < s->m_numVertices; ++v)
    s->SetVertexSelected(v, s->m_vertices[v].mark == -5 ? 1 : 0);
  s->ConformVertices(-1);
  step.Changed(kQvEditTopology);
}

void cmd_zero_x(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s || !HavePlane(s)) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  for (int v : Selected(*s)) {
    QvVertex& p = s->m_vertices[v];
    const QvVertex m = s->MirrorVertex(p, -1);
    QvVertex mid;
    s->VerticesWithinSnap(p, m, &mid);
    p.x = mid.x;
    p.y = mid.y;
    p.z = mid.z;
  }
  Ending(frame, step);
}

void cmd_adjust_mirror(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s || !HavePlane(s)) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  const std::vector<int> selected = Selected(*s);
  PartnerSearch search(*s, selected, false);
  const float tolerance = s->GetTolerance();
  for (int v : selected) {
    const int p = search.Partner(v, tolerance);
    if (p < 0) continue;
    const QvVertex m = s->MirrorVertex(s->m_vertices[v], -1);
    QvVertex& q = s->m_vertices[p];
    q.x = m.x;
    q.y = m.y;
    q.z = m.z;
    search.Moved(p);
  }
  Ending(frame, step);
}

void cmd_delete_mirror(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s || !HavePlane(s)) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  // The doomed partners are gathered in a list of their own: the vertex
  // marks, which a tool may be holding across the command, stay as they are.
  const std::vector<int> selected = Selected(*s);
  PartnerSearch search(*s, selected, false);
  const float tolerance = s->GetTolerance();
  std::vector<int> partners, nearPlane;
  for (int v : selected) {
    const int p = search.Partner(v, tolerance);
    if (p < 0) continue;
    // A vertex that mirrors onto itself lies on the plane: it is the
    // centre line both halves share, never the other half.
    if (p == v) continue;
    partners.push_back(p);
    const QvVertex image = s->MirrorVertex(s->m_vertices[p], -1);
    if (QvVertex::Distance2(image, s->m_vertices[p]) < tolerance) nearPlane.push_back(p);
  }
  // A partner within the tolerance of its own image is spared when it is
  // its own partner. Nothing moves during the searches, so those partners'
  // images, which lie back by the selection, are searched together near
  // it rather than through a grid over the whole mesh.
  std::vector<int> doomed;
  if (!nearPlane.empty()) {
    PartnerSearch back(*s, nearPlane, false);
    std::vector<int> spared;
    for (int p : nearPlane)
      if (back.Partner(p, tolerance) == p) spared.push_back(p);
    std::sort(spared.begin(), spared.end());
    for (int p : partners)
      if (!std::binary_search(spared.begin(), spared.end(), p)) doomed.push_back(p);
  } else {
    doomed = std::move(partners);
  }
  // Two selected vertices may share a partner: it goes once.
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  if (!doomed.empty()) {
    s->BeginRemovalBatch();
    for (int p : doomed) s->DissolveVertex(p, 1);
    s->EndRemovalBatch();
  }
  Ending(frame, step);
}
