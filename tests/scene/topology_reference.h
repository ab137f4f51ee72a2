// A literal, scan-everything model of the topology editing rules, used to
// check that the scene's indexed implementation derives the same faces, in
// the same order, with the same lists.
#pragma once

#include <cmath>
#include <vector>

#include "scene/QvSceneRecords.h"

// Derives triangles and quads from a graph of vertices and edges by plain scans, with positions in
// the three vectors serving as ids. Adding an edge drops the faces around its ends and marks those
// vertices dirty. Update then walks closed loops of three or four edges from each dirty vertex,
// turns new loops into faces, and can finally remove inner ones. Lists keep their insertion order
// and deletions renumber what follows, so the order of edits and scans decides the result.
struct ReferenceTopology {
  std::vector<QvVertex> vertices;
  std::vector<QvEdge> edges;
  std::vector<QvFace> faces;
  int rejectInner = 1;

  static int Index(const std::vector<int>& l, int v) {
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i] == v) return static_cast<int>(i);
    return -1;
  }
  static void Add(std::vector<int>& l, int v) {
    if (Index(l, v) == -1) l.push_back(v);
  }
  static void Remove(std::vector<int>& l, int v) {
    const int i = Index(l, v);
    if (i != -1) l.erase(l.begin() + i);
  }
  int NV() const { return static_cast<int>(vertices.size()); }
  int NE() const { return static_cast<int>(edges.size()); }
  int NF() const { return static_cast<int>(faces.size()); }

  void AddVertex(float x, float y, float z, float nx, float ny, float nz) {
    QvVertex v(x, y, z);
    v.nx = nx;
    v.ny = ny;
    v.nz = nz;
    v.dirty = 1;
    v.visible = 1;
    v.userFlag = 1;
    vertices.push_back(v);
  }
  // Searches only the two ends' edge lists, in either direction, so those lists must be current
  // and both indices valid.
  int FindEdge(int a, int b) const {
    for (int w : {a, b})
      for (int e : vertices[w].edges) {
        const QvEdge& E = edges[e];
        if ((E.v1 == a && E.v2 == b) || (E.v1 == b && E.v2 == a)) return e;
      }
    return -1;
  }
  bool Corner(int v, int f) const {
    for (int k = 0; k < faces[f].numVerts; ++k)
      if (faces[f].v[k] == v) return true;
    return false;
  }
  // Corner order is ignored, and the lowest matching face is returned. The corners passed must be
  // distinct, or a face holding fewer of them would match.
  int FindFace(int n, const std::vector<int>& c) const {
    for (int f = 0; f < NF(); ++f) {
      if (faces[f].numVerts != n) continue;
      bool all = true;
      for (int v : c) all = all && Corner(v, f);
      if (all) return f;
    }
    return -1;
  }
  int FindOther(int face, int a, int b) const {
    if (a == b) return -1;
    for (int f = 0; f < NF(); ++f) {
      if (f == face) continue;
      bool ha = false, hb = false;
      // Reading all four slots is fine for triangles, since AddFace repeats a real corner in the
      // last one.
      for (int k = 0; k < 4; ++k) {
        ha = ha || faces[f].v[k] == a;
        hb = hb || faces[f].v[k] == b;
      }
      if (ha && hb) return f;
    }
    return -1;
  }
  static void Unit(float* v) {
    const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l != 0) {
      v[0] /= l;
      v[1] /= l;
      v[2] /= l;
    }
  }
  void Normal(QvFace& f) const {
    auto dir = [&](int a, int b, float* o) {
      o[0] = vertices[b].x - vertices[a].x;
      o[1] = vertices[b].y - vertices[a].y;
      o[2] = vertices[b].z - vertices[a].z;
      Unit(o);
    };
    auto cross = [](const float* a, const float* b, float* o) {
      o[0] = a[1] * b[2] - a[2] * b[1];
      o[1] = a[2] * b[0] - a[0] * b[2];
      o[2] = a[0] * b[1] - a[1] * b[0];
    };
    float d1[3], d2[3], na[3];
    dir(f.v[0], f.v[1], d1);
    dir(f.v[0], f.v[2], d2);
    cross(d1, d2, na);
    Unit(na);
    if (f.numVerts == 4) {
      float d3[3], nb[3];
      dir(f.v[0], f.v[3], d3);
      cross(d3, d2, nb);
      Unit(nb);
      // In a flat convex quad nb is the opposite of na, because its cross product is taken the
      // other way round. For a unit square na = (0, 0, 1) and nb = (0, 0, -1), giving z = 1 + 0.5
      // * 2 = 2, which Unit brings back to 1.
      for (int k = 0; k < 3; ++k) na[k] = na[k] + 0.5f * (na[k] - nb[k]);
      Unit(na);
    }
    for (int k = 0; k < 3; ++k) f.normal[k] = na[k];
  }
  void Flip(QvFace& f) const {
    const int n = f.numVerts;
    std::reverse(f.v, f.v + n);
    std::reverse(f.uv, f.uv + n);
    // Before a flip e[k] joins corners k and k + 1; afterwards it joins corner k and the one
    // before it.
    std::reverse(f.e, f.e + n);
    for (float& c : f.normal) c = -c;
  }
  void DeleteFace(int face) {
    QvFace g = faces[face];
    for (int k = 0; k < g.numVerts; ++k) Remove(vertices[g.v[k]].faces, face);
    for (int k = 0; k < g.numVerts; ++k)
      if (g.e[k] != -1) Remove(edges[g.e[k]].faces, face);
    // The links to the face must be gone before this renumbering, or the next face would take over
    // its number and the two could not be told apart.
    for (auto& v : vertices)
      for (int& x : v.faces)
        if (x > face) --x;
    // Also catches edges that link two corners without being in the face's own edge slots. It
    // reads the face's corners, so the erase comes last.
    for (int e = 0; e < NE(); ++e)
      if (Corner(edges[e].v1, face) && Corner(edges[e].v2, face)) Remove(edges[e].faces, face);
    for (auto& e : edges)
      for (int& x : e.faces)
        if (x > face) --x;
    faces.erase(faces.begin() + face);
  }
  void DeleteAround(int v) {
    for (int f = 0; f < NF();) {
      // After a deletion the next face has slid into position f, so f only advances when nothing
      // was removed.
      if (Corner(v, f)) DeleteFace(f);
      else ++f;
    }
    vertices[v].dirty = 1;
  }
  void AddEdge(int a, int b) {
    if (a < 0 || b < 0 || a >= NV() || b >= NV()) return;
    const int e = FindEdge(a, b);
    // Adding an existing edge again still clears the faces around it and makes Update derive them
    // anew. A new edge from a vertex to itself is ignored.
    if (e != -1) {
      Add(vertices[a].edges, e);
      Add(vertices[b].edges, e);
      DeleteAround(a);
      DeleteAround(b);
    } else if (a != b) {
      QvEdge E;
      E.v1 = a;
      E.v2 = b;
      edges.push_back(E);
      vertices[a].edges.push_back(NE() - 1);
      vertices[b].edges.push_back(NE() - 1);
      DeleteAround(a);
      DeleteAround(b);
    }
  }
  void AddFace(int n, int a, int b, int c, int d) {
    QvFace f;
    f.numVerts = n;
    f.v[0] = a;
    f.v[1] = b;
    f.v[2] = c;
    f.v[3] = n == 4 ? d : c;
    f.visible = 1;
    f.e[0] = FindEdge(a, b);
    f.e[1] = FindEdge(b, c);
    if (n == 4) {
      f.e[2] = FindEdge(c, d);
      f.e[3] = FindEdge(d, a);
    } else {
      f.e[2] = FindEdge(c, a);
    }
    const int idx = NF();
    faces.push_back(f);
    for (int k = 0; k < n; ++k)
      if (f.e[k] != -1) Add(edges[f.e[k]].faces, idx);
    for (int k = 0; k < n; ++k) Add(vertices[f.v[k]].faces, idx);
    QvFace& F = faces[idx];
    Normal(F);
    // Turned where its area vector (a quad's diagonals crossed, a triangle's
    // two sides from its first corner) points against its corners' normals.
    double m[3] = {0, 0, 0};
    for (int k = 0; k < n; ++k) {
      m[0] += vertices[F.v[k]].nx;
      m[1] += vertices[F.v[k]].ny;
      m[2] += vertices[F.v[k]].nz;
    }
    auto at = [&](int k, int c) {
      const QvVertex& p = vertices[F.v[k]];
      return double(c == 0 ? p.x : c == 1 ? p.y : p.z);
    };
    double u[3], w[3];
    for (int c = 0; c < 3; ++c) {
      u[c] = n == 4 ? at(2, c) - at(0, c) : at(1, c) - at(0, c);
      w[c] = n == 4 ? at(3, c) - at(1, c) : at(2, c) - at(0, c);
    }
    const double area[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                            u[0] * w[1] - u[1] * w[0]};
    // For a unit square the diagonals (1, 1, 0) and (-1, 1, 0) give an area z of 2. Four corner
    // normals of z = -1 sum to -4, the product is -8, and the face is turned. A sum of zero leaves
    // it as it is.
    if (area[0] * m[0] + area[1] * m[1] + area[2] * m[2] < 0) Flip(F);
    for (int k = 0; k <= n - 2; ++k) {
      // Faces "below the count": the new one is not counted yet.
      faces.pop_back();
      const int other = FindOther(-1, F.v[k], F.v[k + 1]);
      faces.push_back(F);
      if (other != -1) {
        faces[idx].visited = 1;
        break;
      }
    }
  }
  // Follows edges depth first from start, never straight back to prev. The corner slots and depth
  // are passed by value, so changes stay within one call but do carry over to the later edges of
  // its loop.
  void Walk(int prev, int cur, int start, int depth, int c0, int c1, int c2, int c3) {
    for (int e = 0; e < NE(); ++e) {
      const QvEdge& E = edges[e];
      if (E.v1 != cur && E.v2 != cur) continue;
      const int d = E.v1 == cur ? E.v2 : E.v1;
      if (d == prev || depth >= 4) continue;
      if (d != start) {
        if (depth == 0) c0 = cur;
        else if (depth == 1) c1 = cur;
        else if (depth == 2) c2 = cur;
        else c3 = cur;
        Walk(cur, d, start, depth + 1, c0, c1, c2, c3);
        continue;
      }
      if (depth == 3) {
        c3 = cur;
        depth = 4;
        // A loop with an edge across either diagonal is left to the triangles. The face search is
        // needed because the same loop is met again from other corners and in the other direction.
        if (FindEdge(c0, c2) == -1 && FindEdge(c1, cur) == -1 && FindFace(4, {c0, c1, c2, cur}) == -1)
          AddFace(4, c0, c1, c2, cur);
      } else if (depth == 2) {
        c2 = cur;
        // From here on this call counts as depth 3, so its later edges recurse at depth 4 and find
        // nothing. Quads through this path come only from edges numbered before the closing one.
        depth = 3;
        if (FindFace(3, {c0, c1, cur}) == -1) AddFace(3, c0, c1, cur, c3);
      }
    }
  }
  void Update() {
    for (int i = 0; i < NV(); ++i) {
      if (!vertices[i].dirty) continue;
      vertices[i].edges.clear();
      for (int e = 0; e < NE(); ++e)
        if (edges[e].v1 == i || edges[e].v2 == i) vertices[i].edges.push_back(e);
      // With 0 as prev, a first step to vertex 0 is skipped, so from vertex 1 the triangle 0-1-2
      // is found as 1, 2, 0.
      Walk(0, i, i, 0, 0, 0, 0, 0);
      vertices[i].dirty = 0;
    }
    if (rejectInner) {
      // All faces are marked before any is deleted, since each deletion lowers the edges' face
      // counts. A face with a missing edge cannot reach the full count and stays.
      std::vector<int> mark(NF(), 0);
      for (int f = 0; f < NF(); ++f) {
        int c = 0;
        for (int k = 0; k < faces[f].numVerts; ++k)
          if (faces[f].e[k] != -1 && edges[faces[f].e[k]].faces.size() > 2) ++c;
        mark[f] = c >= faces[f].numVerts;
      }
      // Going from the highest index down keeps the remaining marks in step with the faces.
      // DeleteFace marks no vertex dirty, so a rejected face is not derived again until an edit
      // nearby.
      for (int f = NF() - 1; f >= 0; --f)
        if (mark[f]) DeleteFace(f);
    }
  }
};
