// The deleting and welding rules written out literally over the literal
// topology model: whole-array scans, renumbering in the documented order.
// The scene's implementation reorders and indexes; it must end up with the
// same records. Five mended faults are part of the model: a vertex
// dissolved between two neighbours already joined leaves no second edge
// between them, a removed vertex takes along faces and self-joining edges
// that still name it, a triangle's copy of a corner in v[3] is renumbered
// with the corners, and a weld removes every edge between its two vertices,
// not only the first.
#pragma once

#include <cmath>
#include <vector>

#include "scene/topology_reference.h"

struct ReferenceWeld : ReferenceTopology {
  bool Ends(int e, int v) const { return edges[e].v1 == v || edges[e].v2 == v; }

  void DeleteEdge(int edge, int update) {
    if (edge < 0 || edge >= NE()) return;
    const int v1 = edges[edge].v1, v2 = edges[edge].v2;
    edges[edge].faces.clear();
    Remove(vertices[v1].edges, edge);
    Remove(vertices[v2].edges, edge);
    for (auto& f : faces) {
      f.deleteMark = 0;
      for (int k = 0; k < f.numVerts; ++k)
        if (f.e[k] == edge) f.deleteMark = 1;
    }
    for (int f = 0; f < NF();) {
      if (faces[f].deleteMark)
        DeleteFace(f);
      else
        ++f;
    }
    for (auto& v : vertices)
      for (int& x : v.edges)
        if (x > edge) --x;
    for (auto& f : faces)
      for (int k = 0; k < f.numVerts; ++k)
        if (f.e[k] > edge) --f.e[k];
    DeleteAround(v1);
    DeleteAround(v2);
    edges.erase(edges.begin() + edge);
    if (update) Update();
  }

  int LowestAt(int v) const {
    for (int e = 0; e < NE(); ++e)
      if (Ends(e, v)) return e;
    return -1;
  }

  void DeleteAllAt(int v, int update) {
    for (int e = LowestAt(v); e != -1; e = LowestAt(v)) {
      const int a = edges[e].v1, b = edges[e].v2;
      DeleteEdge(e, update);
      DeleteAround(a);
      DeleteAround(b);
    }
  }

  void Erase(int v, int update) {
    DeleteAllAt(v, 0);
    for (int f = 0; f < NF();) {
      if (Corner(v, f))
        DeleteFace(f);
      else
        ++f;
    }
    vertices.erase(vertices.begin() + v);
    for (auto& e : edges) {
      if (e.v1 > v) --e.v1;
      if (e.v2 > v) --e.v2;
    }
    for (auto& f : faces)
      for (int k = 0; k < (f.numVerts == 3 ? 4 : f.numVerts); ++k)
        if (f.v[k] > v) --f.v[k];
    if (update) Update();
  }

  void DeleteVertexWithEdges(int v, int update) {
    if (v < 0 || v >= NV()) return;
    vertices[v].faces.clear();
    vertices[v].edges.clear();
    for (int e = 0; e < NE(); ++e) {
      if (!Ends(e, v)) continue;
      const int a = edges[e].v1, b = edges[e].v2;
      DeleteAround(a);
      DeleteAround(b);
    }
    DeleteAllAt(v, update);
    Erase(v, update);
  }

  // Whether the far ends of the two edges at v are one vertex or are joined
  // by a third edge: dissolving v then deletes both edges rather than make a
  // second edge between the same two vertices.
  bool JoinedOtherwise(int v, int first, int second) const {
    const int a = edges[first].v1 == v ? edges[first].v2 : edges[first].v1;
    const int b = edges[second].v1 == v ? edges[second].v2 : edges[second].v1;
    if (a == b) return true;
    for (int e = 0; e < NE(); ++e) {
      if (e != first && e != second && Ends(e, a) && Ends(e, b)) return true;
    }
    return false;
  }

  void DissolveVertex(int v, int update) {
    if (v < 0 || v >= NV()) return;
    vertices[v].faces.clear();
    vertices[v].edges.clear();
    int count = 0, first = -1, second = -1;
    for (int e = 0; e < NE(); ++e) {
      if (!Ends(e, v)) continue;
      ++count;
      if (count == 1) first = e;
      if (count == 2) second = e;
      const int a = edges[e].v1, b = edges[e].v2;
      DeleteAround(a);
      DeleteAround(b);
    }
    if (count == 2 && !JoinedOtherwise(v, first, second)) {
      const int w = edges[second].v1 == v ? edges[second].v2 : edges[second].v1;
      DeleteEdge(second, update);
      QvEdge& kept = edges[first];
      int o;
      if (kept.v1 == v) {
        kept.v1 = w;
        o = kept.v2;
      } else {
        kept.v2 = w;
        o = kept.v1;
      }
      DeleteAround(w);
      DeleteAround(o);
    } else {
      DeleteAllAt(v, update);
    }
    Erase(v, update);
  }

  void RemoveDuplicateEdges(int update) {
    for (auto& e : edges) e.mark = 0;
    for (int j = 0; j < NE(); ++j) {
      for (int k = j + 1; k < NE(); ++k) {
        const QvEdge &a = edges[j], &b = edges[k];
        if ((a.v1 == b.v1 && a.v2 == b.v2) || (a.v1 == b.v2 && a.v2 == b.v1)) edges[j].mark = 1;
        if (a.v1 == a.v2) edges[j].mark = 1;
        if (b.v1 == b.v2) edges[k].mark = 1;
      }
    }
    for (int e = 0; e < NE();) {
      if (edges[e].mark)
        DeleteEdge(e, 1);
      else
        ++e;
    }
    if (update) Update();
  }

  void WeldVertex(int from, int to, int update) {
    for (int e = FindEdge(from, to); e != -1; e = FindEdge(from, to)) DeleteEdge(e, 1);
    DeleteAround(from);
    DeleteAround(to);
    for (auto& edge : edges) {
      if (edge.v1 == from) {
        edge.v1 = to;
        DeleteAround(from);
        DeleteAround(to);
      } else if (edge.v2 == from) {
        edge.v2 = to;
        DeleteAround(from);
        DeleteAround(to);
      }
    }
    DeleteAround(to);
    DissolveVertex(from, 1);
    if (update) RemoveDuplicateEdges(1);
  }

  void WeldCoincident(float tolerance, int update) {
    for (bool again = true; again && NV() > 0;) {
      again = false;
      for (int i = 0; i < NV() && !again; ++i)
        for (int j = i + 1; j < NV() && !again; ++j) {
          const float dx = vertices[i].x - vertices[j].x, dy = vertices[i].y - vertices[j].y,
                      dz = vertices[i].z - vertices[j].z;
          if (std::sqrt(dx * dx + dy * dy + dz * dz) < tolerance) {
            WeldVertex(i, j, 0);
            again = true;
          }
        }
    }
    if (update) Update();
  }

  void DeleteSelected() {
    for (int f = 0; f < NF();) {
      if (faces[f].selected)
        DeleteFace(f);
      else
        ++f;
    }
    for (int e = 0; e < NE();) {
      if (edges[e].selected)
        DeleteEdge(e, 1);
      else
        ++e;
    }
    for (int v = 0; v < NV();) {
      if (vertices[v].selected)
        DissolveVertex(v, 1);
      else
        ++v;
    }
  }
};
