// Literal models of the topology, merge and bridge commands, written as the
// rules read: one removal at a time with every index above it renumbered,
// the spin scan started again from the first edge after every spin, and a
// scan of every vertex or edge for each nearest search. The commands are
// checked against them on random meshes.
#pragma once

#include <vector>

#include "geometry/QvGeom.h"
#include "view/QvView.h"

namespace topo_ref {

// Works in two stages: deleting the selected edges marks their ends 1, then a marked vertex left
// with fewer than three edges is dissolved. One with two edges goes, one with three stays.
inline void DeleteEdges(QvScene& s) {
  for (int v = 0; v < s.m_numVertices; ++v) s.m_vertices[v].mark = 0;
  bool deleted = true;
  while (deleted && s.m_numEdges > 0) {
    deleted = false;
    for (int e = 0; e < s.m_numEdges; ++e) {
      if (!s.m_edges[e].selected) continue;
      s.m_vertices[s.m_edges[e].v1].mark = 1;
      s.m_vertices[s.m_edges[e].v2].mark = 1;
      // The next edge moves into slot e and the loop steps past it, so passes repeat until one
      // deletes nothing. With edges 4 and 5 selected, the old 5 becomes 4 and goes on the next
      // pass.
      s.DeleteEdge(e, 1);
      deleted = true;
    }
  }
  bool found = true;
  while (found && s.m_numVertices > 0) {
    found = false;
    for (int v = 0; v < s.m_numVertices; ++v) {
      if (s.m_vertices[v].mark != 1) continue;
      found = true;
      // Cleared before the count, so a vertex that keeps three or more edges is not found again
      // and the outer loop can end.
      s.m_vertices[v].mark = 0;
      int count = 0;
      for (int e = 0; e < s.m_numEdges; ++e)
        if (s.m_edges[e].v1 == v || s.m_edges[e].v2 == v) ++count;
      if (count < 3) s.DissolveVertex(v, 1);
    }
  }
}

// Mark 1 means not yet spun, 0 means the result of a spin. A result cannot be spun back, which
// lets the restarts come to an end, and the last loop selects the edges marked 0.
inline void SpinEdges(QvScene& s) {
  for (int e = 0; e < s.m_numEdges; ++e) s.m_edges[e].mark = 1;
  for (int e = 0; e < s.m_numEdges; ++e) {
    const QvEdge& edge = s.m_edges[e];
    if (!edge.selected || edge.mark != 1 || edge.faces.size() != 2) continue;
    const QvFace& f0 = s.m_faces[edge.faces[0]];
    const QvFace& f1 = s.m_faces[edge.faces[1]];
    if (f0.numVerts != 3 || f1.numVerts != 3) continue;
    // The ends and opposite corners are copied as plain indices because DeleteEdge changes the
    // arrays that edge, f0 and f1 refer to. For triangles 0 1 2 and 1 0 3 on edge 0 1, a is 2 and
    // b is 3.
    const int p = edge.v1, q = edge.v2;
    int a = -1, b = -1;
    for (int k = 0; k < 3 && a < 0; ++k)
      if (f0.v[k] != p && f0.v[k] != q) a = f0.v[k];
    for (int k = 0; k < 3 && b < 0; ++k)
      if (f1.v[k] != p && f1.v[k] != q) b = f1.v[k];
    s.DeleteEdge(e, 1);
    s.AddEdge(a, b, 1);
    const int spun = s.FindEdge(a, b);
    if (spun != -1) s.m_edges[spun].mark = 0;
    e = -1;  // from the first edge again
  }
  for (int e = 0; e < s.m_numEdges; ++e)
    if (s.m_edges[e].mark == 0) s.SetEdgeSelected(e, 1);
}

inline int FirstSelected(const QvScene& s) {
  for (int v = 0; v < s.m_numVertices; ++v)
    if (s.m_vertices[v].selected) return v;
  return -1;
}

// The selection must be vertices only (the commands convert it first).
inline void MergeToClosest(QvScene& s) {
  for (int v = FirstSelected(s); v != -1; v = FirstSelected(s)) {
    const int n = s.NearestUnconnectedVertex(v);
    if (n == -1) {
      // Without this the same vertex would be found again and the loop would not end.
      s.SetVertexSelected(v, 0);
      continue;
    }
    QvVertex& to = s.m_vertices[v];
    const QvVertex& from = s.m_vertices[n];
    to.x = from.x;
    to.y = from.y;
    to.z = from.z;
    to.nx = from.nx;
    to.ny = from.ny;
    to.nz = from.nz;
    s.DeselectVertex(v);
    s.DeselectVertex(n);
    s.WeldVertex(n, v, 1);
  }
}

// Each pair meets at its midpoint, x 1 and 3 giving 2, and takes mark 1. A nearest vertex that is
// missing or already merged ends the whole loop, not just this turn. The last loop turns marks
// into the selection, so leftover vertices are deselected.
inline void MergeWithClosest(QvScene& s) {
  for (int v = 0; v < s.m_numVertices; ++v) s.m_vertices[v].mark = 0;
  for (;;) {
    int v = -1;
    for (int i = 0; i < s.m_numVertices && v < 0; ++i)
      if (s.m_vertices[i].selected && s.m_vertices[i].mark == 0) v = i;
    if (v < 0) break;
    const int n = s.NearestUnconnectedVertex(v);
    if (n == -1 || s.m_vertices[n].mark != 0) break;
    QvVertex& keep = s.m_vertices[v];
    QvVertex& gone = s.m_vertices[n];
    keep.x = (keep.x + gone.x) * 0.5f;
    keep.y = (keep.y + gone.y) * 0.5f;
    keep.z = (keep.z + gone.z) * 0.5f;
    s.DeselectVertex(v);
    s.DeselectVertex(n);
    keep.mark = gone.mark = 1;
    s.WeldVertex(n, v, 1);
  }
  for (int v = 0; v < s.m_numVertices; ++v) {
    s.SetVertexSelected(v, s.m_vertices[v].mark);
    s.m_vertices[v].mark = 0;
  }
}

inline void BridgeVerts(QvScene& s) {
  for (int v = FirstSelected(s); v != -1; v = FirstSelected(s)) {
    const int w = s.NearestSelectedUnconnectedVertex(v);
    // Stops with v and the other remaining vertices still selected, whereas BridgeToClosest
    // deselects a vertex without a partner and goes on.
    if (w == -1) break;
    s.DeselectVertex(v);
    s.DeselectVertex(w);
    s.AddEdge(v, w, 1);
  }
}

inline void BridgeToClosest(QvScene& s) {
  for (int v = FirstSelected(s); v != -1; v = FirstSelected(s)) {
    const int n = s.NearestUnconnectedVertex(v);
    s.SetVertexSelected(v, 0);
    if (n == -1) continue;
    s.SetVertexSelected(n, 0);
    s.AddEdge(n, v, 1);
  }
}

// Routes the nearest edge that does not touch p, and lies less than 100 units away, through each
// selected vertex p. Edge 2 5 with p 8 becomes 2 8 and 8 5.
inline void GrabEdges(QvScene& s) {
  const int count = s.m_numVertices;
  for (int p = 0; p < count; ++p) {
    if (!s.m_vertices[p].selected) continue;
    s.DeleteFacesAroundVertex(p);
    int best = -1;
    float bestDistance = 100.0f;
    for (int e = 0; e < s.m_numEdges; ++e) {
      const QvEdge& edge = s.m_edges[e];
      if (edge.v1 == p || edge.v2 == p) continue;
      float d = 0.0f;
      if (QvGeom::PointSegmentDistance(s.m_vertices[p], s.m_vertices[edge.v1],
                                       s.m_vertices[edge.v2], &d, nullptr) &&
          d < bestDistance) {
        bestDistance = d;
        best = e;
      }
    }
    if (best == -1) continue;
    const int far = s.m_edges[best].v2;
    s.m_edges[best].v2 = p;
    s.InvalidateTopologyCaches();
    s.AddEdge(p, far, 1);
  }
  s.UpdateGeometry(0, 0);
}

// Every edge and vertex marked -1, a midpoint added on each selected edge,
// then every face that was there before scanned for its split sides.
inline void ConnectEdges(QvScene& s) {
  s.ClearVertexSelection();
  s.ClearFaceSelection();
  s.BeginRemovalBatch();
  const int firstNew = s.m_numVertices;
  const int facesBefore = s.m_numFaces;
  for (int e = 0; e < s.m_numEdges; ++e) s.m_edges[e].mark = -1;
  for (int v = 0; v < s.m_numVertices; ++v) s.m_vertices[v].mark = -1;
  const int edgeCount = s.m_numEdges;
  for (int e = 0; e < edgeCount; ++e) {
    if (!s.m_edges[e].selected) continue;
    const QvVertex& a = s.m_vertices[s.m_edges[e].v1];
    const QvVertex& b = s.m_vertices[s.m_edges[e].v2];
    s.m_brushHit.x = a.x + (b.x - a.x) * 0.5f;
    s.m_brushHit.y = a.y + (b.y - a.y) * 0.5f;
    s.m_brushHit.z = a.z + (b.z - a.z) * 0.5f;
    s.AddVertexAtPick(1);
    const int m = s.m_numVertices - 1;
    s.SetVertexSelected(m, 1);
    // Edge and midpoint refer to each other through their marks: the face scan goes from edge to
    // midpoint, the split loop from midpoint back to edge.
    s.m_vertices[m].mark = e;
    s.m_edges[e].mark = m;
  }
  for (int f = 0; f < facesBefore; ++f) {
    if (s.IsFaceRemoved(f)) continue;
    const int n = s.m_faces[f].numVerts;
    int mid[4] = {-1, -1, -1, -1};
    int split = 0;
    for (int k = 0; k < n && k < 4; ++k) {
      const int side = s.EdgeOfFaceSide(f, k);
      if (side != -1 && s.m_edges[side].mark != -1) {
        mid[k] = s.m_edges[side].mark;
        ++split;
      }
    }
    // Four midpoints are joined in a ring, without the two diagonals that the pair loop below
    // would add. Two split sides give one edge there, three give three.
    if (n == 4 && split == 4) {
      for (int k = 0; k < 4; ++k) s.AddEdge(mid[k], mid[(k + 1) % 4], 1);
      continue;
    }
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (mid[i] != -1 && mid[j] != -1) s.AddEdge(mid[i], mid[j], 1);
  }
  // The edges are cut only now, since the face scan needs whole sides and this loop deletes the
  // faces around m and w. The old edge keeps v1 and ends at m, and a new one runs from m to w.
  for (int m = firstNew; m < s.m_numVertices; ++m) {
    const int e = s.m_vertices[m].mark;
    if (e < 0 || e >= s.m_numEdges) continue;
    const int w = s.m_edges[e].v2;
    s.DeleteFacesAroundVertex(w);
    s.DeleteFacesAroundVertex(m);
    s.MoveEdgeEnd(e, m);
    s.AddEdge(m, w, 1);
    s.DeleteFacesAroundVertex(w);
    s.DeleteFacesAroundVertex(m);
    const int half = s.FindEdge(m, w);
    if (half != -1) s.SetEdgeSelected(half, 1);
  }
  s.ConformVertices(-1);
  s.UpdateGeometry(0, 0);
  s.EndRemovalBatch();
}

// The ring of every selected edge selected (marks cleared first, walks in
// index order), then connected.
inline void ConnectRing(QvScene& s) {
  for (int e = 0; e < s.m_numEdges; ++e) s.m_edges[e].mark = 0;
  // The starting edges are listed before the first walk and the ring is selected after the last,
  // so edges that join the selection start no walks themselves.
  std::vector<int> selected, marked;
  for (int e = 0; e < s.m_numEdges; ++e)
    if (s.m_edges[e].selected) selected.push_back(e);
  for (int e : selected) s.WalkEdgeRing(e, 1, &marked);
  for (int e : marked) s.SetEdgeSelected(e, 1);
  ConnectEdges(s);
}

}  // namespace topo_ref
