// Mirror commands. A vertex's partner is the vertex nearest to its mirror
// image, itself included and hidden ones too, within a bound on the squared
// distance; the lower index wins ties. The searches go through a grid over
// the vertices, which answers as the scan over every vertex would.
#include "app/commands/QvMirrorCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "app/QvFrameCore.h"
#include "app/commands/QvCommandSteps.h"
#include "app/commands/QvSelectionCommands.h"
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

class PartnerSearch {
 public:
  PartnerSearch(QvView& s, int queries) : m_scene(s), m_grid(s, queries) { m_grid.IncludeHidden(); }
  int Partner(int v, float bound) {
    const QvVertex m = m_scene.MirrorVertex(m_scene.m_vertices[v], -1);
    return m_grid.Nearest(m, bound, [](int) { return true; });
  }
  void Moved(int v) { m_grid.Moved(v); }

 private:
  QvView& m_scene;
  QvVertexGrid m_grid;
};

void SelectMirror(QvFrameCore* frame, bool add) {
  QvView* s = frame->GetScene();
  if (!s || !HavePlane(s)) return;
  std::vector<char> mark(static_cast<size_t>(s->m_numVertices), 0);
  PartnerSearch search(*s, QvCountSelectedVertices(*s));
  for (int v = 0; v < s->m_numVertices; ++v) {
    if (add && s->m_vertices[v].selected) mark[v] = 1;
    if (!s->m_vertices[v].selected) continue;
    const int p = search.Partner(v, kSelectionBound);
    if (p >= 0) mark[p] = 1;
  }
  for (int v = 0; v < s->m_numVertices; ++v) s->m_vertices[v].selected = mark[v];
  QvRecordThenRebuild(frame);
}

// Conform, rebuild, then record the step and refresh the main window.
void Ending(QvFrameCore* frame, QvHistoryPause& pause) {
  QvView* s = frame->GetScene();
  s->ConformVertices(-1);
  s->RebuildDisplayData();
  pause.End();
  AddDefaultHistoryStep(1);
  frame->RefreshFrame();
}

std::vector<int> Selected(const QvScene& s) {
  std::vector<int> out;
  for (int v = 0; v < s.m_numVertices; ++v)
    if (s.m_vertices[v].selected) out.push_back(v);
  return out;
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
  QvHistoryPause pause;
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
    s->m_vertices[v].selected = s->m_vertices[v].mark == -5 ? 1 : 0;
  s->ConformVertices(-1);
  s->UpdateGeometry(0, 0);
  s->RebuildDisplayData();
  pause.End();
  AddDefaultHistoryStep(1);
}

void cmd_zero_x(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s || !HavePlane(s)) return;
  QvHistoryPause pause;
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
  Ending(frame, pause);
}

void cmd_adjust_mirror(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s || !HavePlane(s)) return;
  QvHistoryPause pause;
  cmd_to_verts(frame);
  const std::vector<int> selected = Selected(*s);
  PartnerSearch search(*s, static_cast<int>(selected.size()));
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
  Ending(frame, pause);
}

void cmd_delete_mirror(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s || !HavePlane(s)) return;
  QvHistoryPause pause;
  cmd_to_verts(frame);
  for (int v = 0; v < s->m_numVertices; ++v) s->m_vertices[v].mark = 0;
  const std::vector<int> selected = Selected(*s);
  PartnerSearch search(*s, static_cast<int>(selected.size()) * 2);
  const float tolerance = s->GetTolerance();
  std::vector<int> doomed;
  for (int v : selected) {
    const int p = search.Partner(v, tolerance);
    if (p < 0 || s->m_vertices[p].mark) continue;
    // A vertex that mirrors onto itself lies on the plane: it is the
    // centre line both halves share, never the other half.
    if (search.Partner(p, tolerance) == p) continue;
    s->m_vertices[p].mark = 1;
    doomed.push_back(p);
  }
  std::sort(doomed.begin(), doomed.end());
  if (!doomed.empty()) {
    s->BeginRemovalBatch();
    for (int p : doomed) s->DissolveVertex(p, 1);
    s->EndRemovalBatch();
  }
  Ending(frame, pause);
}
