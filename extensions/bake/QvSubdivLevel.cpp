// One Catmull-Clark level on a filled QvSubdivMesh: a face point per face,
// an edge point per edge, the old points moved, one quad per face corner;
// the same on the texture coordinates; and the numberings and corner orders
// of the passes whose results are saved for other programs.
//
// Rules, in single precision (P a point at the start of the level):
//   face point   the average of the face's corners;
//   edge point   the midpoint m of its ends; with two or more face sides,
//                (m + A) * 0.5 with A the average of those faces' points;
//   old point    with n edges, F the average of its faces' points (for a
//                vertex with fewer than two face corners, P itself), R the
//                average of its edges' midpoints: (F + 2R + (n - 3) P) / n;
//                on a border, (B + P) * 0.5 with B the average of its border
//                edges' midpoints, or unchanged with keepBorder; a point no
//                face uses stays where it is.
//
// The averages run over the relations in their order: a point's faces in
// face order, a point's edges in edge order (an edge joins both its ends
// the moment it is made, so a point meets its edges in numbering order), an
// edge's faces in face order. One sweep over the faces that adds each face
// point into its edges and corners, and one over the edges that adds each
// midpoint into its ends, therefore add exactly the terms of every list in
// list order: every sum, and so every point, is bit for bit that of the
// per-point rules, and no relation table is built.
#include <limits>
#include <stdexcept>
#include <vector>

#include "extensions/bake/QvSubdivArrays.h"
#include "extensions/bake/QvSubdivMesh.h"

namespace {

struct Vec3 {
  float x, y, z;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 operator/(Vec3 a, float s) { return {a.x / s, a.y / s, a.z / s}; }

struct Vec2 {
  float u, v;
};
Vec2 operator+(Vec2 a, Vec2 b) { return {a.u + b.u, a.v + b.v}; }
Vec2 operator*(Vec2 a, float s) { return {a.u * s, a.v * s}; }
Vec2 operator/(Vec2 a, float s) { return {a.u / s, a.v / s}; }

struct PositionRules {
  using Record = QvSubdivVertex;
  using Point = Vec3;
  static constexpr QvSubdivTopology::Corners kCorners = &QvSubdivFace::vertices;
  static constexpr bool kLoneFaceKeepsPoint = true;
  static Point Get(const Record& r) { return {r.x, r.y, r.z}; }
  static void Put(Record& r, Point p) {
    r.x = p.x;
    r.y = p.y;
    r.z = p.z;
  }
  static Record FacePoint(Point p) {
    Record r;
    Put(r, p);
    r.wire = 0;
    r.faceUse = 1;
    return r;
  }
  static Record EdgePoint(Point p, const Record& a, const Record& b) {
    Record r;
    Put(r, p);
    r.wire = a.wire != 0 && b.wire != 0 ? 1 : 0;
    r.faceUse = 1;
    return r;
  }
};

// Texture coordinates follow the same rules on their own topology, except
// that a uv's F term is always the average of its faces' uv points.
struct UvRules {
  using Record = QvSubdivUv;
  using Point = Vec2;
  static constexpr QvSubdivTopology::Corners kCorners = &QvSubdivFace::uvs;
  static constexpr bool kLoneFaceKeepsPoint = false;
  static Point Get(const Record& r) { return {r.u, r.v}; }
  static void Put(Record& r, Point p) {
    r.u = p.u;
    r.v = p.v;
  }
  static Record FacePoint(Point p) { return {p.u, p.v}; }
  static Record EdgePoint(Point p, const Record&, const Record&) { return {p.u, p.v}; }
};

// Writes the face points to facePoints[f] and the edge points to
// edgePoints[e] (zeroed storage apart from points[0, oldCount)) and, with
// moveOld, moves points[0, oldCount) in place.
template <class Rules>
void ComputePoints(typename Rules::Record* points, int oldCount,
                   const std::vector<QvSubdivFace>& faces, const QvSubdivTopology& topology,
                   typename Rules::Record* facePoints, typename Rules::Record* edgePoints,
                   bool moveOld, bool keepBorder) {
  using Point = typename Rules::Point;
  using Record = typename Rules::Record;
  const int faceCount = static_cast<int>(faces.size());
  const int edgeCount = static_cast<int>(topology.edges.size());
  // Per old point: the sum of its faces' points, and the sum of its edges'
  // midpoints (only the border edges' for a border point).
  std::vector<Point> faceSums, edgeSums;
  QvSubdivAssign(faceSums, moveOld ? oldCount : 0, Point{});
  QvSubdivAssign(edgeSums, moveOld ? oldCount : 0, Point{});

  // Face points. Until the edge sweep, an edge point's record holds the sum
  // of its faces' points.
  for (int f = 0; f < faceCount; ++f) {
    const QvSubdivFace& face = faces[f];
    const int* c = face.*Rules::kCorners;
    const int n = face.count;
    Point sum{};
    for (int k = 0; k < n; ++k) sum = sum + Rules::Get(points[c[k]]);
    const Point facePoint = sum / static_cast<float>(n);
    facePoints[f] = Rules::FacePoint(facePoint);
    const int* side = &topology.sides[static_cast<size_t>(f) * 4];
    for (int k = 0; k < n; ++k) {
      Record& e = edgePoints[side[k]];
      Rules::Put(e, Rules::Get(e) + facePoint);
    }
    if (moveOld)
      for (int k = 0; k < n; ++k) faceSums[c[k]] = faceSums[c[k]] + facePoint;
  }

  // Edge points, from the positions at the start of the level.
  const int* borderEdges = topology.borderEdges.data();
  for (int e = 0; e < edgeCount; ++e) {
    const int a = topology.edges[e].a;
    const int b = topology.edges[e].b;
    const Point mid = (Rules::Get(points[a]) + Rules::Get(points[b])) * 0.5f;
    const int count = topology.edgeFaceCounts[e];
    const Point edgePoint =
        count < 2 ? mid : (mid + Rules::Get(edgePoints[e]) / static_cast<float>(count)) * 0.5f;
    edgePoints[e] = Rules::EdgePoint(edgePoint, points[a], points[b]);
    if (moveOld) {
      const bool border = count < 2;
      if (border || borderEdges[a] == 0) edgeSums[a] = edgeSums[a] + mid;
      if (b != a && (border || borderEdges[b] == 0)) edgeSums[b] = edgeSums[b] + mid;
    }
  }

  if (!moveOld) return;
  for (int v = 0; v < oldCount; ++v) {
    const int n = topology.valences[v];
    if (n == 0) continue;  // no face uses it: nothing to average
    Record& r = points[v];
    const Point p = Rules::Get(r);
    if (borderEdges[v] > 0) {
      if (keepBorder) continue;
      const Point border = edgeSums[v] / static_cast<float>(borderEdges[v]);
      Rules::Put(r, (border + p) * 0.5f);
    } else {
      const int uses = topology.uses[v];
      const Point f =
          Rules::kLoneFaceKeepsPoint && uses < 2 ? p : faceSums[v] / static_cast<float>(uses);
      const float valence = static_cast<float>(n);
      const Point mids = edgeSums[v] / valence;
      Rules::Put(r, (f + mids * 2.0f + p * (valence - 3.0f)) / valence);
    }
  }
}

// The new quads of a parent face as cells of its new points: slots 0-3 its
// corners, 4-7 the edge points of its sides, 8 its face point. Seen on a
// quad laid out as the grid (c0 e0 c1 / e3 f e1 / c3 e2 c2), every cell
// starts at its top-left corner and keeps the parent's winding.
using Cell = int[4];
// (ck, ek, f, ek-1) for k in order.
constexpr Cell kStandardQuad[4] = {{0, 4, 8, 7}, {1, 5, 8, 4}, {2, 6, 8, 5}, {3, 7, 8, 6}};
constexpr Cell kStandardTriangle[3] = {{0, 4, 8, 6}, {1, 5, 8, 4}, {2, 6, 8, 5}};
// The cells row by row.
constexpr Cell kMudQuad[4] = {{0, 4, 8, 7}, {4, 1, 5, 8}, {7, 8, 6, 3}, {8, 5, 2, 6}};
// The cells in a ring: top-left, top-right, bottom-right, bottom-left.
constexpr Cell kZtlQuad[4] = {{0, 4, 8, 7}, {4, 1, 5, 8}, {8, 5, 2, 6}, {7, 8, 6, 3}};
constexpr Cell kZtlTriangle[3] = {{0, 4, 8, 6}, {4, 1, 5, 8}, {6, 8, 5, 2}};

void EmitCells(const QvSubdivFace& parent, const int* vertexSlots, const int* uvSlots,
               const Cell* cells, std::vector<QvSubdivFace>& out) {
  for (int i = 0; i < parent.count; ++i) {
    QvSubdivFace quad;
    quad.count = 4;
    for (int j = 0; j < 4; ++j) quad.vertices[j] = vertexSlots[cells[i][j]];
    if (uvSlots)
      for (int j = 0; j < 4; ++j) quad.uvs[j] = uvSlots[cells[i][j]];
    quad.selected = parent.selected;
    out.push_back(quad);
  }
}

// The slots of a face's new points on one corner numbering when face points
// follow the old points and edge points the face points.
void StandardSlots(int count, const int* corners, const int* side, int facePoint,
                   int firstEdgePoint, int* slots) {
  for (int k = 0; k < count; ++k) {
    slots[k] = corners[k];
    slots[4 + k] = firstEdgePoint + side[k];
  }
  slots[8] = facePoint;
}

// The ring order's numbering of a face on one corner numbering: appends to
// points the edge points of its sides that no earlier face placed (placed
// holds each edge point's new index, -1 before), side by side, then its face
// point, and fills the slots.
template <class Record>
void PlaceRing(int count, const int* corners, const int* side, const Record* edgePoints,
               const Record& facePoint, std::vector<int>& placed, std::vector<Record>& points,
               int* slots) {
  for (int k = 0; k < count; ++k) {
    const int e = side[k];
    if (placed[e] < 0) {
      placed[e] = static_cast<int>(points.size());
      points.push_back(edgePoints[e]);
    }
    slots[k] = corners[k];
    slots[4 + k] = placed[e];
  }
  slots[8] = static_cast<int>(points.size());
  points.push_back(facePoint);
}

}  // namespace

void QvSubdivMesh::SubdividePreview(int keepBorder) {
  Subdivide(Order::kStandard, false, 0, keepBorder, 0);
}

void QvSubdivMesh::SubdivideCage(int smoothUvs, int keepBorder, int keepUvBorder) {
  Subdivide(Order::kStandard, true, smoothUvs, keepBorder, keepUvBorder);
}

void QvSubdivMesh::SubdivideMud(int keepBorder) { Subdivide(Order::kMud, false, 0, keepBorder, 0); }

void QvSubdivMesh::SubdivideMudUv(int smoothUvs, int keepBorder, int keepUvBorder) {
  Subdivide(Order::kMud, true, smoothUvs, keepBorder, keepUvBorder);
}

void QvSubdivMesh::SubdivideZtl(int keepBorder) { Subdivide(Order::kZtl, false, 0, keepBorder, 0); }

void QvSubdivMesh::SubdivideZtlUv(int smoothUvs, int keepBorder, int keepUvBorder) {
  Subdivide(Order::kZtl, true, smoothUvs, keepBorder, keepUvBorder);
}

void QvSubdivMesh::Subdivide(Order order, bool withUvs, int smoothUvs, int keepBorder,
                             int keepUvBorder) {
  newFaces.clear();
  const int nV = static_cast<int>(vertices.size());
  const int nUV = static_cast<int>(uvs.size());
  // A second pass on one mesh (outside the calling order) sees the grown
  // lists as points no face uses.
  if (m_vertexTopology.IsBuilt() && m_vertexTopology.PointCount() != nV)
    m_vertexTopologyCurrent = false;
  if (m_uvTopology.IsBuilt() && m_uvTopology.PointCount() != nUV) m_uvTopologyCurrent = false;
  const QvSubdivTopology& vt = VertexTopology();
  const QvSubdivTopology* ut = withUvs ? &UvTopology() : nullptr;
  const int nF = static_cast<int>(faces.size());
  const int nE = static_cast<int>(vt.edges.size());
  const int nUE = ut ? static_cast<int>(ut->edges.size()) : 0;
  const bool moveUvs = smoothUvs != 0 && nUV > 0;

  size_t cornerCount = 0;
  for (const QvSubdivFace& face : faces) cornerCount += face.count;
  // Every index of the level must fit the records' int.
  const size_t limit = static_cast<size_t>(std::numeric_limits<int>::max());
  if (static_cast<size_t>(nV) + nF + nE > limit || static_cast<size_t>(nUV) + nF + nUE > limit ||
      cornerCount > limit)
    throw std::length_error("subdivision level too large");
  QvSubdivReserve(newFaces, cornerCount);

  const bool mudGrid = order == Order::kMud && !hasTriangles;
  int vertexSlots[9];
  int uvSlots[9];

  if (order != Order::kZtl) {
    // Face points at nV + f, edge points at nV + nF + e; uvs alike.
    QvSubdivReserve(vertices, static_cast<size_t>(nV) + nF + nE);
    vertices.resize(static_cast<size_t>(nV) + nF + nE);
    ComputePoints<PositionRules>(vertices.data(), nV, faces, vt, vertices.data() + nV,
                                 vertices.data() + nV + nF, true, keepBorder != 0);
    if (ut) {
      QvSubdivReserve(uvs, static_cast<size_t>(nUV) + nF + nUE);
      uvs.resize(static_cast<size_t>(nUV) + nF + nUE);
      ComputePoints<UvRules>(uvs.data(), nUV, faces, *ut, uvs.data() + nUV, uvs.data() + nUV + nF,
                             moveUvs, keepUvBorder != 0);
    }
    for (int f = 0; f < nF; ++f) {
      const QvSubdivFace& face = faces[f];
      StandardSlots(face.count, face.vertices, &vt.sides[static_cast<size_t>(f) * 4], nV + f,
                    nV + nF, vertexSlots);
      if (ut)
        StandardSlots(face.count, face.uvs, &ut->sides[static_cast<size_t>(f) * 4], nUV + f,
                      nUV + nF, uvSlots);
      const Cell* cells =
          face.count == 4 ? (mudGrid ? kMudQuad : kStandardQuad) : kStandardTriangle;
      EmitCells(face, vertexSlots, ut ? uvSlots : nullptr, cells, newFaces);
    }
  } else {
    // Per face: the edge points of its sides that no earlier face placed,
    // side by side, then its face point.
    std::vector<QvSubdivVertex> facePoints(nF), edgePoints(nE);
    ComputePoints<PositionRules>(vertices.data(), nV, faces, vt, facePoints.data(),
                                 edgePoints.data(), true, keepBorder != 0);
    std::vector<QvSubdivUv> faceUvPoints, edgeUvPoints;
    if (ut) {
      faceUvPoints.resize(nF);
      edgeUvPoints.resize(nUE);
      ComputePoints<UvRules>(uvs.data(), nUV, faces, *ut, faceUvPoints.data(), edgeUvPoints.data(),
                             moveUvs, keepUvBorder != 0);
    }
    QvSubdivReserve(vertices, static_cast<size_t>(nV) + nF + nE);
    if (ut) QvSubdivReserve(uvs, static_cast<size_t>(nUV) + nF + nUE);
    std::vector<int> placed(nE, -1);  // new index of each edge point, -1 until placed
    std::vector<int> uvPlaced(nUE, -1);
    for (int f = 0; f < nF; ++f) {
      const QvSubdivFace& face = faces[f];
      PlaceRing(face.count, face.vertices, &vt.sides[static_cast<size_t>(f) * 4], edgePoints.data(),
                facePoints[f], placed, vertices, vertexSlots);
      if (ut)
        PlaceRing(face.count, face.uvs, &ut->sides[static_cast<size_t>(f) * 4], edgeUvPoints.data(),
                  faceUvPoints[f], uvPlaced, uvs, uvSlots);
      EmitCells(face, vertexSlots, ut ? uvSlots : nullptr,
                face.count == 4 ? kZtlQuad : kZtlTriangle, newFaces);
    }
  }

  if (ut && order != Order::kStandard) CompactUvs();
}

void QvSubdivMesh::CompactUvs() {
  ReleaseWorkingData();
  const int count = static_cast<int>(uvs.size());
  std::vector<QvSubdivUv> compact(count);
  std::vector<int> newIndex(count, -1);  // -1 until a new face uses the uv
  int next = 0;
  for (QvSubdivFace& face : newFaces) {
    for (int k = 0; k < face.count; ++k) {
      const int g = face.uvs[k];
      if (g < 0 || g >= count) continue;  // not made by a pass
      if (newIndex[g] < 0) {
        compact[next] = uvs[g];
        newIndex[g] = next++;
      }
      face.uvs[k] = newIndex[g];
    }
  }
  uvs.swap(compact);
}
