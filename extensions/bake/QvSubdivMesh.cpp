// Filling the working mesh and answering for its topology; the level passes
// are in QvSubdivLevel.cpp.
#include "extensions/bake/QvSubdivMesh.h"

#include <cassert>

#include "extensions/bake/QvSubdivArrays.h"

// A count of zero or less leaves its list untouched, so a caller can reserve for just some of the
// three.
void QvSubdivMesh::Reserve(int vertexCount, int uvCount, int faceCount) {
  if (vertexCount > 0) QvSubdivReserve(vertices, vertexCount);
  if (uvCount > 0) QvSubdivReserve(uvs, uvCount);
  if (faceCount > 0) QvSubdivReserve(faces, faceCount);
}

void QvSubdivMesh::AddVertex(float x, float y, float z, int wireFlag) {
  QvSubdivVertex vertex;
  vertex.x = x;
  vertex.y = y;
  vertex.z = z;
  vertex.wire = wireFlag;
  vertices.push_back(vertex);
  // A new vertex makes the derived tables stale even before a face uses it, because they are sized
  // by the vertex count at the time of the build.
  m_vertexTopologyCurrent = false;
}

void QvSubdivMesh::AddUv(float u, float v) {
  uvs.push_back({u, v});
  m_uvTopologyCurrent = false;
}

void QvSubdivMesh::AddFace(int count, const int* vertexIndices, const int* uvIndices,
                           int selected) {
  // The count is judged first and ends the loop when wrong, so no index past the fourth is read.
  // Indices are held against the lists as they stand now, which is why the points must be added
  // before the faces that use them.
  bool valid = count == 3 || count == 4;
  const int vertexCount = static_cast<int>(vertices.size());
  const int uvCount = static_cast<int>(uvs.size());
  for (int k = 0; valid && k < count; ++k) {
    valid = vertexIndices[k] >= 0 && vertexIndices[k] < vertexCount && uvIndices[k] >= 0 &&
            uvIndices[k] < uvCount;
  }
  assert(valid && "a face of 3 or 4 corners with indices in range");
  if (!valid) return;
  QvSubdivFace face;
  face.count = count;
  for (int k = 0; k < count; ++k) {
    face.vertices[k] = vertexIndices[k];
    face.uvs[k] = uvIndices[k];
  }
  face.selected = selected;
  faces.push_back(face);
  if (count == 3) hasTriangles = 1;
  // One face feeds both numberings, so both topologies have to be derived again.
  m_vertexTopologyCurrent = false;
  m_uvTopologyCurrent = false;
}

QvSubdivTopology& QvSubdivMesh::VertexTopology() {
  // The flag tells whether the faces and points have changed since the build, IsBuilt whether the
  // tables have been released since; either one forces a build. A rebuild replaces the arrays, so
  // a QvSubdivList taken earlier must not be used after it.
  if (!m_vertexTopologyCurrent || !m_vertexTopology.IsBuilt()) {
    m_vertexTopology.Build(faces, &QvSubdivFace::vertices, static_cast<int>(vertices.size()));
    m_vertexTopologyCurrent = true;
  }
  return m_vertexTopology;
}

QvSubdivTopology& QvSubdivMesh::UvTopology() {
  if (!m_uvTopologyCurrent || !m_uvTopology.IsBuilt()) {
    m_uvTopology.Build(faces, &QvSubdivFace::uvs, static_cast<int>(uvs.size()));
    m_uvTopologyCurrent = true;
  }
  return m_uvTopology;
}

// The edges survive ReleaseWorkingData; only a change of the faces or a
// full release derives them again.
QvSubdivTopology& QvSubdivMesh::VertexEdgeList() {
  return m_vertexTopologyCurrent && m_vertexTopology.HasEdges() ? m_vertexTopology
                                                                : VertexTopology();
}

QvSubdivTopology& QvSubdivMesh::UvEdgeList() {
  // ReleaseWorkingData drops the uv edges too, so a call after it derives them again, unlike the
  // vertex edges.
  return m_uvTopologyCurrent && m_uvTopology.HasEdges() ? m_uvTopology : UvTopology();
}

int QvSubdivMesh::FindEdge(int a, int b) { return VertexTopology().FindEdge(a, b); }

int QvSubdivMesh::FindUvEdge(int a, int b) { return UvTopology().FindEdge(a, b); }

int QvSubdivMesh::IsBorderEdge(int e) {
  const QvSubdivTopology& t = VertexTopology();
  // The range test lets the -1 of FindEdge through as "not a border". A lone quad has four edges
  // with a count of 1, all border; an edge shared by three faces is not.
  return e >= 0 && e < static_cast<int>(t.edgeFaceCounts.size()) && t.edgeFaceCounts[e] < 2;
}

int QvSubdivMesh::IsBorderUvEdge(int e) {
  const QvSubdivTopology& t = UvTopology();
  return e >= 0 && e < static_cast<int>(t.edgeFaceCounts.size()) && t.edgeFaceCounts[e] < 2;
}

int QvSubdivMesh::IsBorderVertex(int v) { return VertexTopology().IsBorderPoint(v); }

int QvSubdivMesh::IsBorderUv(int uv) { return UvTopology().IsBorderPoint(uv); }

const std::vector<QvSubdivEdge>& QvSubdivMesh::Edges() { return VertexEdgeList().edges; }

const std::vector<QvSubdivEdge>& QvSubdivMesh::UvEdges() { return UvEdgeList().edges; }

namespace {

QvSubdivList SidesOf(const QvSubdivTopology& t, const std::vector<QvSubdivFace>& faces, int f) {
  if (f < 0 || f >= static_cast<int>(faces.size())) return {};
  // Each face owns four slots whatever its count, so face 2 starts at slot 8; a triangle's list
  // stops before its unused fourth slot.
  return {t.sides.data() + static_cast<size_t>(f) * 4, faces[f].count};
}

}  // namespace

QvSubdivList QvSubdivMesh::FaceSides(int f) { return SidesOf(VertexTopology(), faces, f); }

QvSubdivList QvSubdivMesh::FaceUvSides(int f) { return SidesOf(UvTopology(), faces, f); }

QvSubdivList QvSubdivMesh::VertexEdges(int v) { return VertexTopology().PointEdges(v); }

QvSubdivList QvSubdivMesh::VertexFaces(int v) {
  return VertexTopology().PointFaces(v, faces, &QvSubdivFace::vertices);
}

QvSubdivList QvSubdivMesh::EdgeFaces(int e) { return VertexTopology().EdgeFaces(e, faces); }

QvSubdivList QvSubdivMesh::UvUvEdges(int uv) { return UvTopology().PointEdges(uv); }

QvSubdivList QvSubdivMesh::UvFaces(int uv) {
  return UvTopology().PointFaces(uv, faces, &QvSubdivFace::uvs);
}

QvSubdivList QvSubdivMesh::UvEdgeFaces(int e) { return UvTopology().EdgeFaces(e, faces); }

void QvSubdivMesh::ReleaseWorkingData() {
  // The current flag stays set: VertexEdgeList can go on serving the kept edges, while
  // VertexTopology sees IsBuilt false and builds anew.
  m_vertexTopology.ReleaseWorking();
  m_uvTopology.ReleaseAll();
}

void QvSubdivMesh::ReleaseWorkingDataAndEdges() {
  m_vertexTopology.ReleaseAll();
  m_uvTopology.ReleaseAll();
}
