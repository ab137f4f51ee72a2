// A literal model of the Catmull-Clark working mesh and its level passes,
// step by step as the rules are written: edges found through a map of vertex
// pairs, one growable list per vertex, uv and edge, every point computed by
// walking its lists, the level-start positions kept in a full copy, the
// placement scratch of the ring order held per face side. The tests check
// that the flat QvSubdivMesh gives the same numbering, the same lists and
// bit for bit the same points.
#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "extensions/bake/QvSubdivRecords.h"

// Vertices and uvs are added first, then faces, then one pass is run. The pass moves and extends
// vertices and uvs and fills newFaces, but faces, edges and the lists go on describing the level
// it started from. A further level therefore needs a newly filled mesh.
struct ReferenceSubdivMesh {
  // Side k runs from corner k to corner (k + 1) % count, and edges[k] is its index in the edge
  // list. A triangle leaves the fourth slot at 0, so loops must stop at count.
  struct Sides {
    int count = 0;
    int edges[4] = {0, 0, 0, 0};
    int newIndex[4] = {0, 0, 0, 0};  // the ring order's new point per side
  };
  struct Xyz {
    float x = 0.0f, y = 0.0f, z = 0.0f;
  };

  std::vector<QvSubdivVertex> vertices, originalPositions, facePoints, edgePoints;
  std::vector<QvSubdivUv> uvs, originalUvs, faceUvPoints, edgeUvPoints;
  std::vector<QvSubdivFace> faces, newFaces;
  std::vector<Sides> faceSides, faceUvSides;
  std::vector<QvSubdivEdge> edges, uvEdges;
  // The keys hold the smaller index first, so both directions of a side find the same edge.
  std::map<std::pair<int, int>, int> edgeOfPair, uvEdgeOfPair;
  // The outer index is the vertex or edge number. The inner order is the order in which AddFace
  // met the items, and it decides the order of the float sums, so changing it can change the last
  // bits of a point.
  std::vector<std::vector<int>> vertexEdges, vertexFaces, edgeFaces;
  std::vector<std::vector<int>> uvUvEdges, uvFaces, uvEdgeFaces;
  // One triangle anywhere sets this, and the mud passes then use StandardFaces for the whole mesh,
  // not just for that face.
  int hasTriangles = 0;

  // ---- filling ----
  void AddVertex(float x, float y, float z, int wire) {
    QvSubdivVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.wire = wire;
    // Points given as input carry 0 here, while the face and edge points made by a pass carry 1.
    v.faceUse = 0;
    vertices.push_back(v);
    // The empty lists grow in step with the vertices because AddFace indexes them directly. A face
    // may therefore name only vertices and uvs that were added before it.
    vertexEdges.emplace_back();
    vertexFaces.emplace_back();
  }
  void AddUv(float u, float v) {
    uvs.push_back({u, v});
    uvUvEdges.emplace_back();
    uvFaces.emplace_back();
  }
  // Pair(5, 2) and Pair(2, 5) both give (2, 5). Equal ends give (a, a), which is a valid key of
  // its own.
  static std::pair<int, int> Pair(int a, int b) {
    return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
  }
  static int Find(const std::map<std::pair<int, int>, int>& m, int a, int b) {
    auto it = m.find(Pair(a, b));
    return it == m.end() ? -1 : it->second;
  }
  int FindEdge(int a, int b) const { return Find(edgeOfPair, a, b); }
  int FindUvEdge(int a, int b) const { return Find(uvEdgeOfPair, a, b); }
  // Returns the index of the edge between a and b, adding it when no face has used it yet. Edges
  // are thus numbered by first use, and a new edge gets its empty face list at the same moment so
  // that both share one index.
  static int AddEdgeTo(std::vector<QvSubdivEdge>& list, std::map<std::pair<int, int>, int>& m,
                       std::vector<std::vector<int>>& faceLists, int a, int b) {
    const int found = Find(m, a, b);
    if (found != -1) return found;
    // The edge keeps the direction of the first face that used it, although its key is sorted. A
    // later face running the other way does not turn it round.
    list.push_back({a, b});
    const int e = static_cast<int>(list.size()) - 1;
    m[Pair(a, b)] = e;
    faceLists.emplace_back();
    return e;
  }
  // Keeps each edge once in a point's list, at the place where it was first met. Two faces sharing
  // a side both try to attach it, and an edge from a point to itself is attached twice by the same
  // side, yet the valence counts it once.
  static void Attach(std::vector<int>& l, int e) {
    for (int x : l)
      if (x == e) return;
    l.push_back(e);
  }
  // Records the face, then derives its position edges and its uv edges in two separate rounds.
  // count may be at most 4, the size of the corner arrays, and vi and ti must both hold count
  // valid indices.
  void AddFace(int count, const int* vi, const int* ti, int selected) {
    QvSubdivFace face;
    face.count = count;
    for (int k = 0; k < count; ++k) {
      face.vertices[k] = vi[k];
      face.uvs[k] = ti[k];
    }
    face.selected = selected;
    faces.push_back(face);
    const int f = static_cast<int>(faces.size()) - 1;
    Sides sides;
    sides.count = count;
    for (int k = 0; k < count; ++k) {
      // The remainder closes the loop: in a quad, side 3 joins corner 3 to corner 0.
      const int a = vi[k], b = vi[(k + 1) % count];
      const int e = AddEdgeTo(edges, edgeOfPair, edgeFaces, a, b);
      // Faces are appended without a check for repeats. A face with corners 0, 1, 1 has the sides
      // 0-1, 1-1 and 1-0, so edge 0-1 lists it twice and no longer counts as a border.
      edgeFaces[e].push_back(f);
      Attach(vertexEdges[a], e);
      Attach(vertexEdges[b], e);
      sides.edges[k] = e;
    }
    if (count == 3) hasTriangles = 1;
    for (int k = 0; k < count; ++k) vertexFaces[vi[k]].push_back(f);
    faceSides.push_back(sides);
    Sides uvSides;
    uvSides.count = count;
    for (int k = 0; k < count; ++k) {
      // Uv edges join uv indices, not vertices. Along a uv seam one position edge can therefore
      // answer to two uv edges with one face each, which makes the seam a border for uvs only.
      const int a = ti[k], b = ti[(k + 1) % count];
      const int e = AddEdgeTo(uvEdges, uvEdgeOfPair, uvEdgeFaces, a, b);
      uvEdgeFaces[e].push_back(f);
      Attach(uvUvEdges[a], e);
      Attach(uvUvEdges[b], e);
      uvSides.edges[k] = e;
    }
    if (count == 3) hasTriangles = 1;
    for (int k = 0; k < count; ++k) uvFaces[ti[k]].push_back(f);
    faceUvSides.push_back(uvSides);
  }

  // An edge of three faces counts as interior, just like one of two.
  int IsBorderEdge(int e) const { return edgeFaces[e].size() < 2; }
  int IsBorderUvEdge(int e) const { return uvEdgeFaces[e].size() < 2; }
  // One border edge is enough. A vertex without edges gives 0, so PointSteps has to test for the
  // empty list itself before it divides by the valence.
  int IsBorderVertex(int v) const {
    for (int e : vertexEdges[v])
      if (edgeFaces[e].size() < 2) return 1;
    return 0;
  }
  int IsBorderUv(int uv) const {
    for (int e : uvUvEdges[uv])
      if (uvEdgeFaces[e].size() < 2) return 1;
    return 0;
  }

  // ---- point helpers, positions ----
  Xyz P(int i) const { return {vertices[i].x, vertices[i].y, vertices[i].z}; }
  // Reads the level-start copy, which is filled only while PointSteps runs.
  Xyz P0(int i) const {
    return {originalPositions[i].x, originalPositions[i].y, originalPositions[i].z};
  }
  static Xyz Mid(Xyz a, Xyz b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
  }
  // The mean of the corners, read from vertices, so it has to be taken before any vertex moves.
  // The new point is not a wire point, whatever its corners are.
  QvSubdivVertex FacePoint(int f) const {
    const QvSubdivFace& face = faces[f];
    float x = 0.0f, y = 0.0f, z = 0.0f;
    for (int k = 0; k < face.count; ++k) {
      x += P(face.vertices[k]).x;
      y += P(face.vertices[k]).y;
      z += P(face.vertices[k]).z;
    }
    QvSubdivVertex r;
    r.x = x / face.count;
    r.y = y / face.count;
    r.z = z / face.count;
    r.wire = 0;
    r.faceUse = 1;
    return r;
  }
  // Needs the face points of the whole level. An interior edge gives the mean of its midpoint and
  // of the average of its face points: midpoint x 1 with face points at 0 and 4 gives (1 + 2) *
  // 0.5 = 1.5.
  QvSubdivVertex EdgePoint(int e) const {
    const int a = edges[e].a, b = edges[e].b;
    const Xyz m = Mid(P(a), P(b));
    QvSubdivVertex r;
    // Only an edge with both ends on the wire passes the mark on to its new point.
    r.wire = vertices[a].wire != 0 && vertices[b].wire != 0 ? 1 : 0;
    r.faceUse = 1;
    // A border edge takes the plain midpoint, so the border curve does not depend on the faces
    // inside it.
    if (edgeFaces[e].size() < 2) {
      r.x = m.x;
      r.y = m.y;
      r.z = m.z;
      return r;
    }
    float x = 0.0f, y = 0.0f, z = 0.0f;
    for (int f : edgeFaces[e]) {
      x += facePoints[f].x;
      y += facePoints[f].y;
      z += facePoints[f].z;
    }
    // The divisor is the length of the list, so a fin edge averages three face points, and a face
    // listed twice weighs twice.
    const float n = static_cast<float>(edgeFaces[e].size());
    r.x = (m.x + x / n) * 0.5f;
    r.y = (m.y + y / n) * 0.5f;
    r.z = (m.z + z / n) * 0.5f;
    return r;
  }
  Xyz AverageFacePoints(int v) const {
    // An interior vertex can still have a single face: with the face 0, 1, 1 alone, vertex 0 has
    // one edge that lists the face twice. The vertex's own position then stands in for the
    // average; it has not been moved yet at this point.
    if (vertexFaces[v].size() < 2) return P(v);
    Xyz s;
    for (int f : vertexFaces[v]) {
      s.x += facePoints[f].x;
      s.y += facePoints[f].y;
      s.z += facePoints[f].z;
    }
    const float n = static_cast<float>(vertexFaces[v].size());
    return {s.x / n, s.y / n, s.z / n};
  }
  // Works on the level-start positions because PointSteps moves vertices one after another. With
  // the current ones, the result would depend on which neighbours had already moved.
  Xyz AverageEdgeMidpoints(int v, bool borderOnly) const {
    Xyz s;
    int n = 0;
    for (int e : vertexEdges[v]) {
      if (borderOnly && !IsBorderEdge(e)) continue;
      const Xyz m = Mid(P0(edges[e].a), P0(edges[e].b));
      s.x += m.x;
      s.y += m.y;
      s.z += m.z;
      ++n;
    }
    // Keeps the division from running on zero. PointSteps calls this only for vertices with at
    // least one matching edge.
    if (n == 0) return Xyz();
    return {s.x / n, s.y / n, s.z / n};
  }

  // ---- point helpers, uvs ----
  QvSubdivUv FaceUvPoint(int f) const {
    const QvSubdivFace& face = faces[f];
    float u = 0.0f, v = 0.0f;
    for (int k = 0; k < face.count; ++k) {
      u += uvs[face.uvs[k]].u;
      v += uvs[face.uvs[k]].v;
    }
    return {u / face.count, v / face.count};
  }
  // The rule of EdgePoint applied to uv edges. At a seam each side has a uv edge with one face, so
  // its midpoint is used even where the position edge is interior.
  QvSubdivUv EdgeUvPoint(int e) const {
    const QvSubdivUv& a = uvs[uvEdges[e].a];
    const QvSubdivUv& b = uvs[uvEdges[e].b];
    const QvSubdivUv m = {(a.u + b.u) * 0.5f, (a.v + b.v) * 0.5f};
    if (uvEdgeFaces[e].size() < 2) return m;
    float u = 0.0f, v = 0.0f;
    for (int f : uvEdgeFaces[e]) {
      u += faceUvPoints[f].u;
      v += faceUvPoints[f].v;
    }
    const float n = static_cast<float>(uvEdgeFaces[e].size());
    return {(m.u + u / n) * 0.5f, (m.v + v / n) * 0.5f};
  }
  // Has no shortcut for a single face, unlike AverageFacePoints. The division needs a non-empty
  // list, which holds because the caller skips uvs without edges and AddFace fills both lists
  // together.
  QvSubdivUv AverageFaceUvPoints(int uv) const {
    float u = 0.0f, v = 0.0f;
    for (int f : uvFaces[uv]) {
      u += faceUvPoints[f].u;
      v += faceUvPoints[f].v;
    }
    const float n = static_cast<float>(uvFaces[uv].size());
    return {u / n, v / n};
  }
  // Reads originalUvs for the same reason that AverageEdgeMidpoints reads the copied positions.
  QvSubdivUv AverageUvEdgeMidpoints(int uv, bool borderOnly) const {
    float u = 0.0f, v = 0.0f;
    int n = 0;
    for (int e : uvUvEdges[uv]) {
      if (borderOnly && !IsBorderUvEdge(e)) continue;
      const QvSubdivUv& a = originalUvs[uvEdges[e].a];
      const QvSubdivUv& b = originalUvs[uvEdges[e].b];
      u += (a.u + b.u) * 0.5f;
      v += (a.v + b.v) * 0.5f;
      ++n;
    }
    if (n == 0) return {0.0f, 0.0f};
    return {u / n, v / n};
  }

  // ---- the common steps of every pass ----
  void PointSteps(bool withUvs, int smoothUvs, int keepBorder, int keepUvBorder) {
    facePoints.clear();
    edgePoints.clear();
    faceUvPoints.clear();
    edgeUvPoints.clear();
    newFaces.clear();
    // The copies must be taken before the first point moves. The order below matters as well: face
    // points first, edge points from them, and only then the old vertices, since both kinds of new
    // point read the unmoved positions.
    originalPositions = vertices;
    if (withUvs) originalUvs = uvs;
    for (size_t f = 0; f < faces.size(); ++f) facePoints.push_back(FacePoint(static_cast<int>(f)));
    if (withUvs)
      for (size_t f = 0; f < faces.size(); ++f)
        faceUvPoints.push_back(FaceUvPoint(static_cast<int>(f)));
    for (size_t e = 0; e < edges.size(); ++e) edgePoints.push_back(EdgePoint(static_cast<int>(e)));
    if (withUvs)
      for (size_t e = 0; e < uvEdges.size(); ++e)
        edgeUvPoints.push_back(EdgeUvPoint(static_cast<int>(e)));
    const int nV = static_cast<int>(originalPositions.size());
    for (int v = 0; v < nV; ++v) {
      const Xyz p = P0(v);
      if (IsBorderVertex(v)) {
        // Border vertices then stay exactly where they are, while border edge points are still
        // placed at their midpoints.
        if (keepBorder) continue;
        // With two border edges this comes to 3/4 of the vertex and 1/8 of each border neighbour.
        // For x = 0 with both neighbours at 4, the midpoints average 2 and the vertex goes to 1.
        const Xyz b = AverageEdgeMidpoints(v, true);
        vertices[v].x = (b.x + p.x) * 0.5f;
        vertices[v].y = (b.y + p.y) * 0.5f;
        vertices[v].z = (b.z + p.z) * 0.5f;
      } else {
        // Leaves a loose vertex in place; its valence of 0 would otherwise be the divisor below.
        if (vertexEdges[v].empty()) continue;  // no face uses it
        const Xyz f = AverageFacePoints(v);
        const Xyz r = AverageEdgeMidpoints(v, false);
        // n counts edges, not faces. For n = 4 the result is (f + 2r + p) / 4; for n = 3 the
        // vertex's own position drops out.
        const float n = static_cast<float>(vertexEdges[v].size());
        vertices[v].x = (f.x + 2.0f * r.x + (n - 3.0f) * p.x) / n;
        vertices[v].y = (f.y + 2.0f * r.y + (n - 3.0f) * p.y) / n;
        vertices[v].z = (f.z + 2.0f * r.z + (n - 3.0f) * p.z) / n;
      }
    }
    const int nUV = static_cast<int>(uvs.size());
    // Without smoothUvs the old uvs keep their values, but the face and edge uv points computed
    // above are still added by the pass.
    if (withUvs && smoothUvs && nUV > 0) {
      for (int i = 0; i < nUV; ++i) {
        const QvSubdivUv p = originalUvs[i];
        // The interior rule is tried first here, and a border uv moves only when keepUvBorder is
        // 0. The formulas are those of the positions.
        if (!IsBorderUv(i)) {
          if (uvUvEdges[i].empty()) continue;  // no face uses it
          const QvSubdivUv f = AverageFaceUvPoints(i);
          const QvSubdivUv r = AverageUvEdgeMidpoints(i, false);
          const float n = static_cast<float>(uvUvEdges[i].size());
          uvs[i].u = (f.u + 2.0f * r.u + (n - 3.0f) * p.u) / n;
          uvs[i].v = (f.v + 2.0f * r.v + (n - 3.0f) * p.v) / n;
        } else if (!keepUvBorder) {
          const QvSubdivUv b = AverageUvEdgeMidpoints(i, true);
          uvs[i].u = (b.u + p.u) * 0.5f;
          uvs[i].v = (b.v + p.v) * 0.5f;
        }
      }
    }
    originalPositions.clear();
    originalUvs.clear();
  }

  // Standard numbering: face points then edge points.
  void AppendStandard(bool withUvs) {
    // Old points keep their indices, face point f lands at nV + f and edge point e at nV + nF + e.
    // StandardAround computes its indices from this layout, so the two must change together.
    for (const auto& p : facePoints) vertices.push_back(p);
    for (const auto& p : edgePoints) vertices.push_back(p);
    if (withUvs) {
      for (const auto& p : faceUvPoints) uvs.push_back(p);
      for (const auto& p : edgeUvPoints) uvs.push_back(p);
    }
  }

  // The new points of face f by the standard numbering: c corners, e edge
  // points per side, fp the face point (vertex and uv).
  struct Around {
    int c[4], e[4], fp, t[4], te[4], tfp;
  };
  // nV and nUV must be the counts from before AppendStandard, otherwise every new index is
  // shifted.
  Around StandardAround(int f, int nV, int nF, int nUV) const {
    Around a{};
    const QvSubdivFace& face = faces[f];
    for (int k = 0; k < face.count; ++k) {
      a.c[k] = face.vertices[k];
      // With 9 vertices and 4 faces, the point of edge 3 is 9 + 4 + 3 = 16.
      a.e[k] = nV + nF + faceSides[f].edges[k];
      a.t[k] = face.uvs[k];
      a.te[k] = nUV + nF + faceUvSides[f].edges[k];
    }
    a.fp = nV + f;
    a.tfp = nUV + f;
    return a;
  }
  // The new face inherits the selection of its parent. Without uvs the t arguments are ignored, so
  // callers may pass whatever their Around holds.
  void Quad(int selected, bool withUvs, int v0, int v1, int v2, int v3, int t0, int t1, int t2,
            int t3) {
    QvSubdivFace q;
    q.count = 4;
    q.vertices[0] = v0;
    q.vertices[1] = v1;
    q.vertices[2] = v2;
    q.vertices[3] = v3;
    if (withUvs) {
      q.uvs[0] = t0;
      q.uvs[1] = t1;
      q.uvs[2] = t2;
      q.uvs[3] = t3;
    }
    q.selected = selected;
    newFaces.push_back(q);
  }
  // (ck, ek, f, ek-1) for k in order.
  void StandardFaces(const Around& a, int f, bool withUvs) {
    const int m = faces[f].count;
    for (int k = 0; k < m; ++k) {
      // The side before corner k. Adding m keeps the value from going negative: for k = 0 in a
      // quad it is 3.
      const int p = (k + m - 1) % m;
      Quad(faces[f].selected, withUvs, a.c[k], a.e[k], a.fp, a.e[p], a.t[k], a.te[k], a.tfp,
           a.te[p]);
    }
  }
  // (c0, e0, f, e3), (e0, c1, e1, f), (e3, f, e2, c3), (f, e1, c2, e2)
  void MudGridFaces(const Around& a, int f, bool withUvs) {
    // Needs a quad, since it reads corner 3 and side 3; StandardPass comes here only when the mesh
    // has no triangle. The child at corner 3 precedes the one at corner 2, so the four follow the
    // rows of a 2 by 2 grid.
    const int s = faces[f].selected;
    Quad(s, withUvs, a.c[0], a.e[0], a.fp, a.e[3], a.t[0], a.te[0], a.tfp, a.te[3]);
    Quad(s, withUvs, a.e[0], a.c[1], a.e[1], a.fp, a.te[0], a.t[1], a.te[1], a.tfp);
    Quad(s, withUvs, a.e[3], a.fp, a.e[2], a.c[3], a.te[3], a.tfp, a.te[2], a.t[3]);
    Quad(s, withUvs, a.fp, a.e[1], a.c[2], a.e[2], a.tfp, a.te[1], a.t[2], a.te[2]);
  }
  // Quad: (c0, e0, f, e3), (e0, c1, e1, f), (f, e1, c2, e2), (e3, f, e2, c3);
  // triangle: (c0, e0, f, e2), (e0, c1, e1, f), (e2, f, e1, c2).
  void ZtlFaces(const Around& a, int f, bool withUvs) {
    const int s = faces[f].selected;
    if (faces[f].count == 4) {
      Quad(s, withUvs, a.c[0], a.e[0], a.fp, a.e[3], a.t[0], a.te[0], a.tfp, a.te[3]);
      Quad(s, withUvs, a.e[0], a.c[1], a.e[1], a.fp, a.te[0], a.t[1], a.te[1], a.tfp);
      Quad(s, withUvs, a.fp, a.e[1], a.c[2], a.e[2], a.tfp, a.te[1], a.t[2], a.te[2]);
      Quad(s, withUvs, a.e[3], a.fp, a.e[2], a.c[3], a.te[3], a.tfp, a.te[2], a.t[3]);
    } else {
      // In a triangle side 2 leads back to corner 0, so e[2] takes the place that e[3] has in a
      // quad.
      Quad(s, withUvs, a.c[0], a.e[0], a.fp, a.e[2], a.t[0], a.te[0], a.tfp, a.te[2]);
      Quad(s, withUvs, a.e[0], a.c[1], a.e[1], a.fp, a.te[0], a.t[1], a.te[1], a.tfp);
      Quad(s, withUvs, a.e[2], a.fp, a.e[1], a.c[2], a.te[2], a.tfp, a.te[1], a.t[2]);
    }
  }

  // ---- the passes ----
  void StandardPass(bool withUvs, bool mud, int smoothUvs, int keepBorder, int keepUvBorder) {
    // The counts are taken before the pass appends anything, because StandardAround needs the old
    // sizes as offsets.
    const int nV = static_cast<int>(vertices.size());
    const int nUV = static_cast<int>(uvs.size());
    const int nF = static_cast<int>(faces.size());
    PointSteps(withUvs, smoothUvs, keepBorder, keepUvBorder);
    AppendStandard(withUvs);
    for (int f = 0; f < nF; ++f) {
      const Around a = StandardAround(f, nV, nF, nUV);
      if (mud && !hasTriangles)
        MudGridFaces(a, f, withUvs);
      else
        StandardFaces(a, f, withUvs);
    }
  }
  void SubdividePreview(int keepBorder) { StandardPass(false, false, 0, keepBorder, 0); }
  void SubdivideCage(int smoothUvs, int keepBorder, int keepUvBorder) {
    StandardPass(true, false, smoothUvs, keepBorder, keepUvBorder);
  }
  void SubdivideMud(int keepBorder) { StandardPass(false, true, 0, keepBorder, 0); }
  void SubdivideMudUv(int smoothUvs, int keepBorder, int keepUvBorder) {
    StandardPass(true, true, smoothUvs, keepBorder, keepUvBorder);
    CompactUvs();
  }
  // Numbers new points as the faces reach them: for each face its edge points not placed yet, then
  // its face point. Two quads sharing a side over 6 vertices get 6 to 9 and 10 for the first, then
  // 11 to 13 and 14 for the second.
  void ZtlPass(bool withUvs, int smoothUvs, int keepBorder, int keepUvBorder) {
    PointSteps(withUvs, smoothUvs, keepBorder, keepUvBorder);
    const int nF = static_cast<int>(faces.size());
    // Placing face and side of every edge point, -1 before.
    std::vector<int> placedFace(edges.size(), -1), placedSide(edges.size(), 0);
    std::vector<int> uvPlacedFace(uvEdges.size(), -1), uvPlacedSide(uvEdges.size(), 0);
    for (int f = 0; f < nF; ++f) {
      Around a{};
      const QvSubdivFace& face = faces[f];
      for (int k = 0; k < face.count; ++k) {
        const int e = faceSides[f].edges[k];
        if (placedFace[e] == -1) {
          vertices.push_back(edgePoints[e]);
          faceSides[f].newIndex[k] = static_cast<int>(vertices.size()) - 1;
          placedFace[e] = f;
          placedSide[e] = k;
        } else {
          // The edge was placed by an earlier face, or by an earlier side of this one, so the
          // index stored there is already final.
          faceSides[f].newIndex[k] = faceSides[placedFace[e]].newIndex[placedSide[e]];
        }
        a.c[k] = face.vertices[k];
        a.e[k] = faceSides[f].newIndex[k];
      }
      // The face point follows the edge points of its own face; swapping the two would renumber
      // everything after it.
      vertices.push_back(facePoints[f]);
      a.fp = static_cast<int>(vertices.size()) - 1;
      if (withUvs) {
        for (int k = 0; k < face.count; ++k) {
          // Uv edges have their own placing record, because at a seam the second face needs a new
          // uv point where the position point is shared.
          const int e = faceUvSides[f].edges[k];
          if (uvPlacedFace[e] == -1) {
            uvs.push_back(edgeUvPoints[e]);
            faceUvSides[f].newIndex[k] = static_cast<int>(uvs.size()) - 1;
            uvPlacedFace[e] = f;
            uvPlacedSide[e] = k;
          } else {
            faceUvSides[f].newIndex[k] = faceUvSides[uvPlacedFace[e]].newIndex[uvPlacedSide[e]];
          }
          a.t[k] = face.uvs[k];
          a.te[k] = faceUvSides[f].newIndex[k];
        }
        uvs.push_back(faceUvPoints[f]);
        a.tfp = static_cast<int>(uvs.size()) - 1;
      }
      ZtlFaces(a, f, withUvs);
    }
  }
  void SubdivideZtl(int keepBorder) { ZtlPass(false, 0, keepBorder, 0); }
  void SubdivideZtlUv(int smoothUvs, int keepBorder, int keepUvBorder) {
    ZtlPass(true, smoothUvs, keepBorder, keepUvBorder);
    CompactUvs();
  }

  // Renumbers the uvs by first use over the corners of newFaces, so it has to run after the last
  // new face is made. Corners with uvs 7, 2, 7 become 0, 1, 0.
  void CompactUvs() {
    // ReleaseWorkingData leaves the lists the comparison reads.
    std::vector<int> used(uvs.size(), 0), newIndex(uvs.size(), 0);
    // The list keeps the full old length. Uvs that no new face uses are dropped, and the tail
    // behind the used ones stays at zero.
    std::vector<QvSubdivUv> list(uvs.size(), QvSubdivUv{0.0f, 0.0f});
    int k = 0;
    for (QvSubdivFace& face : newFaces) {
      for (int c = 0; c < face.count; ++c) {
        const int g = face.uvs[c];
        if (used[g]) {
          face.uvs[c] = newIndex[g];
        } else {
          list[k] = uvs[g];
          used[g] = 1;
          newIndex[g] = k;
          face.uvs[c] = k;
          ++k;
        }
      }
    }
    uvs = list;
  }
};
