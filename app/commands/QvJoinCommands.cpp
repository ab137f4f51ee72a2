// Straightening, snapping to the reference, welding, merging, grabbing and
// collapsing. Each converts the selection first, records no step of its own
// while it works and records one step at its end. Searches go through grids
// rather than over every vertex, and removals through one removal batch.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "app/QvDialogs.h"
#include "app/QvFrameCore.h"
#include "app/commands/QvCommandSteps.h"
#include "app/commands/QvMirrorCommands.h"
#include "app/commands/QvSelectionCommands.h"
#include "geometry/QvGeom.h"
#include "geometry/QvObjModel.h"
#include "scene/QvCellGrid.h"
#include "scene/QvVertexGrid.h"
#include "view/QvView.h"

namespace {

const char* const kWeldCaption = "Weld Verts";
const char* const kWeldMessage = "Weld Tolerance:";
const char* const kGrabCaption = "Grab Verts";
const char* const kGrabMessage = "Grab Tolerance:";
const char* const kSnapping = "Snapping Vertices...";
constexpr float kGrabTolerance = 1.0f;
// The nearest reference corner must lie closer than this squared distance.
constexpr float kSnapBound = 10000.0f;

std::vector<int> Selected(QvScene& s) { return s.SelectedVertices(); }

void MoveTo(QvVertex& v, double x, double y, double z) {
  v.x = static_cast<float>(x);
  v.y = static_cast<float>(y);
  v.z = static_cast<float>(z);
}

struct Union {
  std::vector<int> parent;
  explicit Union(size_t n) : parent(n) { std::iota(parent.begin(), parent.end(), 0); }
  int Find(int a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  }
  void Join(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
};

// The unique reference corners of the visible groups, in the order a scan
// over the groups' triangles first meets them, with a grid over them: the
// nearest corner is the one that scan would keep (first found on ties).
class CornerIndex {
 public:
  explicit CornerIndex(const QvObjModel& model) : m_model(model) {
    std::vector<char> seen(static_cast<size_t>(model.vertexCount) + 1, 0);
    for (const QvObjGroup* g = model.groups; g; g = g->next) {
      if (!g->visible || g->triangles.empty()) continue;
      for (int t : g->triangles) {
        if (t < 0 || t >= static_cast<int>(model.triangles.size())) continue;
        for (int c = 0; c < 3; ++c) {
          const int r = model.triangles[t].vertexIndices[c];
          if (r <= 0 || r > static_cast<int>(model.vertexCount) || seen[r]) continue;
          seen[r] = 1;
          m_corners.push_back(r);
        }
      }
    }
    if (m_corners.empty()) return;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int r : m_corners)
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], static_cast<double>(Pos(r)[a]));
        hi[a] = std::max(hi[a], static_cast<double>(Pos(r)[a]));
      }
    m_grid.Fit(lo, hi, static_cast<int>(m_corners.size()), 0.0);
    m_grid.Fill(static_cast<int>(m_corners.size()), [&](int k, auto emit) {
      const float* p = Pos(m_corners[k]);
      const double c[3] = {p[0], p[1], p[2]};
      int cell[3], unused[3];
      if (m_grid.CellRange(c, c, cell, unused)) emit(m_grid.Index(cell[0], cell[1], cell[2]));
    });
  }
  const float* Pos(int r) const { return &m_model.vertices[3 * static_cast<size_t>(r)]; }
  // The nearest corner's reference vertex, or 0 when none lies in range.
  int Nearest(const QvVertex& v) const {
    int best = -1;
    float bestD = kSnapBound;
    auto consider = [&](int k) {
      const float* p = Pos(m_corners[k]);
      const float dx = v.x - p[0], dy = v.y - p[1], dz = v.z - p[2];
      const float d = dx * dx + dy * dy + dz * dz;
      if (d < bestD || (best != -1 && d == bestD && k < best)) {
        bestD = d;
        best = k;
      }
    };
    const double q[3] = {v.x, v.y, v.z};
    int cell[3], unused[3];
    if (m_grid.Empty()) return 0;
    if (!m_grid.CellRange(q, q, cell, unused)) {
      for (int k : m_grid.Items()) consider(k);
    } else {
      m_grid.Search(cell, consider, [&](double reach) {
        return reach * reach * (1.0 - 1e-6) <= static_cast<double>(bestD);
      });
    }
    return best < 0 ? 0 : m_corners[best];
  }

 private:
  const QvObjModel& m_model;
  std::vector<int> m_corners;
  QvCellGrid m_grid;
};

}  // namespace

void cmd_straighten(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  const std::vector<int> sel = Selected(*s);
  if (sel.size() < 2) return;
  int endA = -1, endB = -1;
  float best = 0.0f;
  for (size_t i = 0; i + 1 < sel.size(); ++i)
    for (size_t j = i + 1; j < sel.size(); ++j) {
      const float d = QvVertex::Distance2(s->m_vertices[sel[i]], s->m_vertices[sel[j]]);
      if (d > best) {
        best = d;
        endA = sel[i];
        endB = sel[j];
      }
    }
  if (endA >= 0) {
    const QvVertex a = s->m_vertices[endA], b = s->m_vertices[endB];
    for (int v : sel) {
      if (v == endA || v == endB) continue;
      QvVertex foot;
      QvGeom::ClosestPointOnSegment(foot, a, b, s->m_vertices[v]);
      MoveTo(s->m_vertices[v], foot.x, foot.y, foot.z);
    }
  }
  s->ConformVertices(-1);
  step.Changed(kQvEditRecords);
  frame->RefreshFrame();
}

void cmd_snapref(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  if (s->m_reference && s->m_referenceLoaded) {
    s->SetProgress(0, kSnapping);
    const CornerIndex corners(*s->m_reference);
    const int n = s->m_numVertices;
    int shown = 0;
    for (int i = 0; i < n; ++i) {
      const int percent = static_cast<int>((100.0 / n) * i);
      if (percent != shown) s->SetProgress(shown = percent, kSnapping);
      QvVertex& v = s->m_vertices[i];
      if (!v.selected) continue;
      // With no corner in range the vertex keeps its place.
      const int r = corners.Nearest(v);
      if (r == 0) continue;
      const float* p = corners.Pos(r);
      MoveTo(v, p[0], p[1], p[2]);
    }
  }
  step.Changed(kQvEditRecords);
  s->SetProgress(100, kSnapping);
  frame->RefreshFrame();
}

// The groups of selected vertices joined by chains of distances of at most
// the tolerance, each in index order; single vertices are left out.
std::vector<std::vector<int>> QvWeldClusters(const QvScene& s, const std::vector<int>& sel,
                                             float tolerance) {
  std::vector<std::vector<int>> out;
  if (!(tolerance >= 0.0f) || sel.size() < 2) return out;
  // Cells a tolerance wide: partners lie in neighbouring cells.
  const double cell = std::max(static_cast<double>(tolerance), 1e-6);
  auto key = [&](double c) {
    const double k = std::floor(c / cell);
    return static_cast<int64_t>(std::max(-1e15, std::min(1e15, k)));
  };
  struct Hash {
    // Unsigned products wrap by definition; the keys of infinite or huge
    // coordinates (held at 1e15) would overflow signed ones.
    size_t operator()(const std::array<int64_t, 3>& k) const {
      return static_cast<size_t>(static_cast<uint64_t>(k[0]) * 73856093u) ^
             static_cast<size_t>(static_cast<uint64_t>(k[1]) * 19349663u) ^
             static_cast<size_t>(static_cast<uint64_t>(k[2]) * 83492791u);
    }
  };
  std::unordered_map<std::array<int64_t, 3>, std::vector<int>, Hash> cells;
  std::vector<std::array<int64_t, 3>> keys(sel.size());
  for (size_t i = 0; i < sel.size(); ++i) {
    const QvVertex& p = s.m_vertices[sel[i]];
    keys[i] = {key(p.x), key(p.y), key(p.z)};
    cells[keys[i]].push_back(static_cast<int>(i));
  }
  Union u(sel.size());
  for (size_t i = 0; i < sel.size(); ++i) {
    const QvVertex& p = s.m_vertices[sel[i]];
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          auto it = cells.find({keys[i][0] + dx, keys[i][1] + dy, keys[i][2] + dz});
          if (it == cells.end()) continue;
          for (int j : it->second) {
            if (j <= static_cast<int>(i)) continue;
            const float d = std::sqrt(QvVertex::Distance2(p, s.m_vertices[sel[j]]));
            if (d <= tolerance) u.Join(static_cast<int>(i), j);
          }
        }
  }
  std::unordered_map<int, size_t> slot;
  for (size_t i = 0; i < sel.size(); ++i) {
    const int r = u.Find(static_cast<int>(i));
    auto it = slot.find(r);
    if (it == slot.end()) {
      slot[r] = out.size();
      out.push_back({sel[i]});
    } else {
      out[it->second].push_back(sel[i]);
    }
  }
  out.erase(std::remove_if(out.begin(), out.end(), [](const auto& c) { return c.size() < 2; }),
            out.end());
  return out;
}

// A weld joins the edges of two vertices, so the survivors are the only
// places where two edges can come to join the same pair: of each such set
// only the highest-index edge stays, as the mesh-wide sweep would keep.
// Runs inside the welds' removal batch, while their numbers hold.
void RemoveDuplicatesAt(QvScene& s, std::vector<int> survivors) {
  std::sort(survivors.begin(), survivors.end());
  survivors.erase(std::unique(survivors.begin(), survivors.end()), survivors.end());
  std::vector<int> doomed;
  for (int v : survivors) {
    if (v < 0 || v >= s.m_numVertices) continue;
    const std::vector<int> at = s.EdgesAtVertex(v);  // ascending
    for (size_t i = 0; i < at.size(); ++i) {
      const int far = s.EdgeOtherVertex(v, at[i]);
      for (size_t j = i + 1; j < at.size(); ++j)
        if (s.EdgeOtherVertex(v, at[j]) == far) {
          doomed.push_back(at[i]);
          break;
        }
    }
  }
  std::sort(doomed.begin(), doomed.end());
  doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
  for (int e : doomed) s.DeleteEdge(e, 0);
}

// Moves the vertices to their centroid and welds them all onto the last,
// leaving the faces to one geometry update afterwards: updating after each
// weld would search the growing survivor's cycles again and again.
namespace {

void WeldAtCentroid(QvScene& s, const std::vector<int>& group) {
  double x = 0.0, y = 0.0, z = 0.0;
  for (int v : group) {
    x += s.m_vertices[v].x;
    y += s.m_vertices[v].y;
    z += s.m_vertices[v].z;
  }
  const double n = static_cast<double>(group.size());
  for (int v : group) MoveTo(s.m_vertices[v], x / n, y / n, z / n);
  for (size_t j = 0; j + 1 < group.size(); ++j) s.WeldVertex(group[j], group.back(), 0);
}

}  // namespace

void cmd_weld_verts(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  const std::vector<int> sel = Selected(*s);
  if (sel.size() > 1) {
    float tolerance = s->m_weldTolerance;
    if (!AskFloat(frame, tolerance, kWeldCaption, kWeldMessage)) return;
    // Each cluster of close vertices becomes one vertex at its own centroid.
    const std::vector<std::vector<int>> clusters = QvWeldClusters(*s, sel, tolerance);
    if (!clusters.empty()) {
      std::vector<int> survivors;
      s->BeginRemovalBatch();
      for (const std::vector<int>& c : clusters) {
        WeldAtCentroid(*s, c);
        survivors.push_back(c.back());
      }
      RemoveDuplicatesAt(*s, survivors);
      s->EndRemovalBatch();
    }
  }
  s->ConformVertices(-1);
  step.Changed(kQvEditTopology);
}

void cmd_merge_verts(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  const std::vector<int> sel = Selected(*s);
  if (!sel.empty()) {
    {
      // The faces before the conforming, which moves the vertices onto them.
      QvEditStep weld(*s);
      s->BeginRemovalBatch();
      WeldAtCentroid(*s, sel);
      RemoveDuplicatesAt(*s, {sel.back()});
      s->EndRemovalBatch();
      weld.Changed(kQvEditTopology);
    }
    s->ConformVertices(-1);
  }
  step.Changed(kQvEditRecords);
}

void cmd_grab_verts(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  float tolerance = kGrabTolerance;
  // Cancel keeps the tolerance it started with and goes on.
  AskFloat(frame, tolerance, kGrabCaption, kGrabMessage);
  std::vector<int> survivors;
  s->BeginRemovalBatch();
  {
    // Grabbing only deselects, so the vertices selected now are the only
    // ones to visit.
    const std::vector<int> selected = s->SelectedVertices();
    QvVertexGrid grid(*s, static_cast<int>(selected.size()), true);
    for (int i : selected) {
      if (s->IsVertexRemoved(i) || !s->m_vertices[i].selected) continue;
      const int p = grid.NearestUnconnected(i, false);
      s->SetVertexSelected(i, 0);
      if (p < 0) continue;
      s->SetVertexSelected(p, 0);
      const float d = std::sqrt(QvVertex::Distance2(s->m_vertices[p], s->m_vertices[i]));
      if (d > tolerance) continue;
      grid.Remove(p);
      s->WeldVertex(p, i, 0);
      survivors.push_back(i);
    }
    RemoveDuplicatesAt(*s, survivors);
  }
  s->EndRemovalBatch();
  step.Changed(survivors.empty() ? kQvEditRecords : kQvEditTopology);
}

void cmd_collapse_edges(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_filter_edges(frame);
  s->BeginRemovalBatch();
  // Rounds in index order. Removing an edge moves the next one into its
  // place, where the round no longer looks: the next edge (and one more
  // when the weld takes an edge below) waits for the next round. Collapsing
  // selects no edge, so each round goes through the selected edges the last
  // one passed over.
  std::vector<int> pending = s->SelectedEdges();
  while (!pending.empty()) {
    std::vector<int> passed;
    for (size_t k = 0; k < pending.size(); ++k) {
      const int i = pending[k];
      if (s->IsEdgeRemoved(i) || !s->m_edges[i].selected) continue;
      const int a = s->m_edges[i].v1, b = s->m_edges[i].v2;
      int skip = 1;
      if (a == b || a < 0 || b < 0) {
        s->DeleteEdge(i, 0);
      } else {
        QvVertex& vb = s->m_vertices[b];
        const QvVertex& va = s->m_vertices[a];
        MoveTo(vb, va.x + (vb.x - va.x) * 0.5f, va.y + (vb.y - va.y) * 0.5f,
               va.z + (vb.z - va.z) * 0.5f);
        s->SelectVertex(b);
        s->DeleteEdge(i, 0);
        const int joining = s->FindEdge(a, b);
        skip = joining != -1 && joining < i ? 2 : 1;
        s->WeldVertex(a, b, 0);
      }
      // The next `skip` edges still there wait, selected or not; listed
      // edges removed meanwhile (the weld's joining edge) are dropped.
      for (int next = i + 1; skip > 0 && next < s->m_numEdges; ++next) {
        if (s->IsEdgeRemoved(next)) continue;
        --skip;
        while (k + 1 < pending.size() && pending[k + 1] < next) ++k;
        if (k + 1 < pending.size() && pending[k + 1] == next) passed.push_back(pending[++k]);
      }
    }
    pending.swap(passed);
  }
  // The conforming and the sweep for duplicate edges run inside the batch
  // too: the records keep their order through it, so they find what they
  // would find after it, and one compaction at its end pays for both the
  // collapses and the duplicates.
  s->ConformVertices(-1);
  s->RemoveDuplicateEdges(1);
  s->EndRemovalBatch();
  step.Changed(kQvEditTopology);
  frame->RefreshFrame();
}
