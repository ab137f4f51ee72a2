// The topology commands. They change vertices and edges and leave the faces
// to the geometry update, which rebuilds them from the closed edge cycles.
// Those that remove records run inside a removal batch: nothing is
// renumbered until the command is done, and the result is that of removing
// one record at a time.
#include "app/commands/QvTopologyCommands.h"

#include <algorithm>
#include <vector>

#include "app/QvFrameCore.h"
#include "app/commands/QvCommandSteps.h"
#include "app/commands/QvSelectionCommands.h"
#include "scene/QvEdgeGrid.h"
#include "scene/QvVertexGrid.h"
#include "view/QvView.h"

namespace {

constexpr float kGrabReach = 100.0f;  // plain distance

// Removal batch for the lifetime of the object.
class RemovalBatch {
 public:
  explicit RemovalBatch(QvScene& s) : m_s(s) { m_s.BeginRemovalBatch(); }
  ~RemovalBatch() { End(); }
  void End() {
    if (m_open) m_s.EndRemovalBatch();
    m_open = false;
  }

 private:
  QvScene& m_s;
  bool m_open = true;
};

// The corner of a triangle that is not an end of the edge p-q.
int CornerOffEdge(const QvScene& s, int face, int p, int q) {
  const QvFace& f = s.m_faces[face];
  for (int k = 0; k < f.numVerts; ++k) {
    if (f.v[k] != p && f.v[k] != q) return f.v[k];
  }
  return -1;
}

// The lowest edge above `edge` that a removal batch has not removed (the
// edge count when none).
int NextLiveEdge(const QvScene& s, int edge) {
  int next = edge + 1;
  while (next < s.m_numEdges && s.IsEdgeRemoved(next)) ++next;
  return next;
}

int NextLiveVertex(const QvScene& s, int vertex) {
  int next = vertex + 1;
  while (next < s.m_numVertices && s.IsVertexRemoved(next)) ++next;
  return next;
}

bool SpinQualifies(const QvScene& s, int e) {
  if (s.IsEdgeRemoved(e)) return false;
  const QvEdge& edge = s.m_edges[e];
  if (!edge.selected || edge.mark != 1 || edge.faces.size() != 2) return false;
  return s.m_faces[edge.faces[0]].numVerts == 3 && s.m_faces[edge.faces[1]].numVerts == 3;
}

// The vertices and the corners of the faces around them.
void AddCornersAround(const QvScene& s, const int* vertices, int count, std::vector<int>& out) {
  for (int i = 0; i < count; ++i) {
    const int v = vertices[i];
    if (v < 0 || v >= s.m_numVertices) continue;
    out.push_back(v);
    for (int f : s.m_vertices[v].faces) {
      if (f < 0 || f >= s.m_numFaces) continue;
      const QvFace& face = s.m_faces[f];
      out.insert(out.end(), face.v, face.v + face.numVerts);
    }
  }
}

// The faces with P or Q as a corner, removed at once, and both marked for
// the geometry update, P first: what removing the faces around P and then
// around Q leaves.
void DeleteFacesAroundBoth(QvScene& s, int p, int q) {
  std::vector<int> faces;
  for (int v : {p, q}) {
    for (int f : s.m_vertices[v].faces)
      if (f >= 0 && f < s.m_numFaces && s.FaceCornerOfVertex(v, f)) faces.push_back(f);
  }
  s.DeleteFaces(faces);
  s.MarkVertexDirty(p);
  s.MarkVertexDirty(q);
}

}  // namespace

void cmd_delete_edge(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  {
    RemovalBatch batch(*s);
    // Rounds in index order. One at a time, a deletion moves the next
    // record into the freed slot, where the round does not look again: in
    // the batch nothing moves, so that next record waits for the next round
    // itself. Deleting selects nothing, so each round goes through the
    // selected edges the last one passed over.
    std::vector<int> ends;
    std::vector<int> pending = s->SelectedEdges();
    while (!pending.empty()) {
      std::vector<int> passed;
      for (size_t i = 0; i < pending.size(); ++i) {
        const int e = pending[i];
        if (s->IsEdgeRemoved(e) || !s->m_edges[e].selected) continue;
        for (int v : {s->m_edges[e].v1, s->m_edges[e].v2}) {
          s->m_vertices[v].mark = 1;
          ends.push_back(v);
        }
        s->DeleteEdge(e, 1);
        if (i + 1 < pending.size() && pending[i + 1] == NextLiveEdge(*s, e))
          passed.push_back(pending[++i]);
      }
      pending.swap(passed);
    }
    // Ends left with fewer than three edges are dissolved: gone when
    // isolated or dangling, joined through when between two edges. Only
    // the ends carry the mark, in rounds as above.
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    pending.swap(ends);
    while (!pending.empty()) {
      std::vector<int> passed;
      for (size_t i = 0; i < pending.size(); ++i) {
        const int v = pending[i];
        if (s->IsVertexRemoved(v) || s->m_vertices[v].mark != 1) continue;
        s->m_vertices[v].mark = 0;
        if (s->EdgesAtVertex(v).size() >= 3) continue;
        s->DissolveVertex(v, 1);
        if (i + 1 < pending.size() && pending[i + 1] == NextLiveVertex(*s, v))
          passed.push_back(pending[++i]);
      }
      pending.swap(passed);
    }
  }
  step.Changed(kQvEditRecords);
  frame->RefreshFrame();
}

void cmd_spin_edges(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  // Only selected edges spin, and spinning selects none and makes only the
  // spun edge (marked 0, never to spin again), so the selected edges are
  // every edge the scan can stop at.
  const std::vector<int> candidates = s->SelectedEdges();
  for (int e : candidates) s->m_edges[e].mark = 1;
  {
    RemovalBatch batch(*s);
    std::vector<int> spunEdges;
    size_t at = 0;
    while (at < candidates.size()) {
      const int e = candidates[at];
      if (!SpinQualifies(*s, e)) {
        ++at;
        continue;
      }
      const QvEdge& edge = s->m_edges[e];
      const int p = edge.v1, q = edge.v2;
      const int a = CornerOffEdge(*s, edge.faces[0], p, q);
      const int b = CornerOffEdge(*s, edge.faces[1], p, q);
      const int around[4] = {p, q, a, b};
      std::vector<int> touched;
      AddCornersAround(*s, around, 4, touched);
      s->DeleteEdge(e, 1);
      s->AddEdge(a, b, 1);
      const int spun = s->FindEdge(a, b);
      if (spun != -1) {
        s->m_edges[spun].mark = 0;
        spunEdges.push_back(spun);
      }
      AddCornersAround(*s, around, 4, touched);
      // Only edges between corners of the faces that went or came can have
      // changed their faces; every edge below the lowest of them was passed
      // over before and still would be, so the scan goes on from there
      // rather than from the first edge.
      int next = e;
      for (int v : touched) {
        const std::vector<int>& edgesAt = s->EdgesAtVertex(v);
        if (!edgesAt.empty()) next = std::min(next, edgesAt.front());
      }
      at = static_cast<size_t>(std::lower_bound(candidates.begin(), candidates.end(), next) -
                               candidates.begin());
    }
    // The spun edges stay to the end (none of them can spin again); they
    // are selected in index order, their flags moving with them when the
    // batch closes.
    std::sort(spunEdges.begin(), spunEdges.end());
    spunEdges.erase(std::unique(spunEdges.begin(), spunEdges.end()), spunEdges.end());
    for (int e : spunEdges) s->SetEdgeSelected(e, 1);
  }
  step.Changed(kQvEditRecords);
}

void cmd_connect_edges(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_filter_edges(frame);
  {
    RemovalBatch batch(*s);
    // Its end derives the faces of the edges made here, inside the batch.
    QvEditStep derive(*s);
    const int firstNew = s->m_numVertices;
    const int facesBefore = s->m_numFaces;
    // The selected edges in index order, the i-th split by the new vertex
    // firstNew + i.
    const std::vector<int> split = s->SelectedEdges();
    auto midpointOf = [&split, firstNew](int e) {
      const auto at = std::lower_bound(split.begin(), split.end(), e);
      return at != split.end() && *at == e ? firstNew + static_cast<int>(at - split.begin()) : -1;
    };
    for (int e : split) {
      const QvVertex& a = s->m_vertices[s->m_edges[e].v1];
      const QvVertex& b = s->m_vertices[s->m_edges[e].v2];
      s->m_brushHit.x = a.x + (b.x - a.x) * 0.5f;
      s->m_brushHit.y = a.y + (b.y - a.y) * 0.5f;
      s->m_brushHit.z = a.z + (b.z - a.z) * 0.5f;
      s->AddVertexAtPick(1);
      s->SetVertexSelected(s->m_numVertices - 1, 1);
    }
    // Only the faces that were there before: a face made from the new edges
    // would count them as split sides. A face with a split side has that
    // edge's ends as corners, so the corner faces of the ends are every
    // candidate; they are taken in index order.
    std::vector<int> faces;
    for (int e : split) {
      for (int v : {s->m_edges[e].v1, s->m_edges[e].v2}) {
        for (int f : s->m_vertices[v].faces)
          if (f >= 0 && f < facesBefore) faces.push_back(f);
      }
    }
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    for (int f : faces) {
      if (s->IsFaceRemoved(f)) continue;
      const int n = s->m_faces[f].numVerts;
      int mid[4] = {-1, -1, -1, -1};
      int splitSides = 0;
      for (int k = 0; k < n && k < 4; ++k) {
        const int side = s->EdgeOfFaceSide(f, k);
        if (side != -1 && (mid[k] = midpointOf(side)) != -1) ++splitSides;
      }
      if (n == 4 && splitSides == 4) {
        for (int k = 0; k < 4; ++k) s->AddEdge(mid[k], mid[(k + 1) % 4], 1);
        continue;
      }
      for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
          if (mid[i] != -1 && mid[j] != -1) s->AddEdge(mid[i], mid[j], 1);
        }
      }
    }
    for (size_t i = 0; i < split.size(); ++i) {
      const int m = firstNew + static_cast<int>(i);
      const int e = split[i];
      const int w = s->m_edges[e].v2;
      s->DeleteFacesAroundVertex(w);
      s->DeleteFacesAroundVertex(m);
      s->MoveEdgeEnd(e, m);
      s->AddEdge(m, w, 1);
      s->DeleteFacesAroundVertex(w);
      s->DeleteFacesAroundVertex(m);
      const int half = s->FindEdge(m, w);
      if (half != -1) s->SetEdgeSelected(half, 1);
    }
    s->ConformVertices(-1);
    derive.Changed(kQvEditTopology);
  }
  step.Changed(kQvEditRecords);
  frame->RefreshFrame();
}

void cmd_connect_ring(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_select_ring(frame);
  cmd_connect_edges(frame);  // its step is the one step
  frame->RefreshFrame();
}

void cmd_grab_edges(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_filter_verts(frame);
  // Joining edges renumbers no vertex and selects none, and moves none but
  // by conforming, which tells the scene's spatial index: the searches may
  // go through it, and the step leaves it standing.
  const std::vector<int> selected = s->SelectedVertices();
  QvEdgeGrid grid(*s, static_cast<int>(selected.size()), true);
  for (int p : selected) {
    // The nearest edge not ending at P onto which P projects inside. The
    // search reads edges and positions only, so it may come before the
    // faces around P go.
    const int best = grid.Nearest(s->m_vertices[p], kGrabReach, [s, p](int e) {
      return s->m_edges[e].v1 != p && s->m_edges[e].v2 != p;
    });
    if (best == -1) {
      s->DeleteFacesAroundVertex(p);
      continue;
    }
    const int far = s->m_edges[best].v2;
    // The faces around P, and those around the far end that the new edge
    // would take away, go in one removal: the same faces as removing them
    // one end at a time (moving the edge's end changes no face), with one
    // shift of the faces above them.
    DeleteFacesAroundBoth(*s, p, far);
    s->MoveEdgeEnd(best, p);
    s->AddEdge(p, far, 1);
    grid.Changed(best);
    grid.Changed(s->FindEdge(p, far));
  }
  s->ConformVertices(-1);
  // The faces around vertices that found no edge come back.
  step.Changed(kQvEditJoins | kQvEditTopology);
  frame->RefreshFrame();
}

void cmd_merge_to_closest_verts(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  {
    RemovalBatch batch(*s);
    QvVertexGrid grid(*s, QvCountSelectedVertices(*s), true);
    // Vertices are only ever deselected, and nothing is renumbered inside
    // the batch, so the vertices selected now are the only ones to visit.
    for (int v : s->SelectedVertices()) {
      if (!s->m_vertices[v].selected) continue;
      const int n = grid.NearestUnconnected(v, false);
      if (n == -1) {
        // Nothing to merge onto (every other vertex is joined to it): it is
        // passed over, so that the repetition ends.
        s->SetVertexSelected(v, 0);
        continue;
      }
      QvVertex& to = s->m_vertices[v];
      const QvVertex& from = s->m_vertices[n];
      to.x = from.x;
      to.y = from.y;
      to.z = from.z;
      to.nx = from.nx;
      to.ny = from.ny;
      to.nz = from.nz;
      s->DeselectVertex(v);
      s->DeselectVertex(n);
      grid.Remove(n);
      grid.Moved(v);
      s->WeldVertex(n, v, 1);
    }
  }
  step.Changed(kQvEditRecords);
}

void cmd_reverse_normals(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  for (int f : s->SelectedFaces()) s->FlipFace(f);
  step.Changed(kQvEditRecords);
  frame->RefreshFrame();
}

void cmd_rebuild_normals(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame);
  s->UpdateFaceNormalsFromVertices();
  s->OrientFacesToVertexNormals();
  step.Changed(kQvEditRecords);
  frame->RefreshFrame();
}

void cmd_add_to_group(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s || !s->m_referenceLoaded) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  const int g = s->GetActiveGroup();
  for (int v : s->SelectedVertices()) s->m_vertices[v].group = g;
  for (int e : s->SelectedEdges()) s->m_edges[e].group = g;
  for (int f : s->SelectedFaces()) s->m_faces[f].group = g;
  step.Changed(kQvEditRecords);
  frame->RefreshFrame();
}

void cmd_force_refresh(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  {
    RemovalBatch batch(*s);
    for (int v : s->SelectedVertices()) {
      s->MarkVertexDirty(v);
      s->DeleteFacesAroundVertex(v);
    }
  }
  // The faces derived anew is the command itself, with its progress.
  step.ShowProgress();
  step.Changed(kQvEditTopology);
  frame->RefreshFrame();
}

void cmd_conform_verts(QvFrameCore* frame) {
  QvView* s = frame->GetScene();
  if (!s) return;
  QvCommandStep step(frame, QvCommandStep::kRunsCommands);
  cmd_to_verts(frame);
  s->ConformVertices(-1);
  step.Changed(kQvEditRecords);
  frame->RefreshFrame();
}
