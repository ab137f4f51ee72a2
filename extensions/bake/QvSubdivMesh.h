// The working mesh of one Catmull-Clark level. The subdivision commands
// (preview, save as OBJ, the bake cage) make one per level: fill it with
// vertices, texture coordinates and faces (the scene's at the first level,
// the previous level's result after that), run exactly one level pass, copy
// vertices, uvs and newFaces out, and delete it.
//
// Calling order: AddUv and AddVertex for every point (in either order), then
// AddFace for every face, then one pass. The edges and uv edges, numbered by
// first appearance over the faces in AddFace order and their sides in side
// order and directed as the side that made them, and every relation the
// passes read are derived from the face list when first asked for; the
// level passes read counts from flat per-level tables and sum in the order
// the relations list their members, so every point comes out exactly as the
// step-by-step rules give it.
//
// All arithmetic is in single precision; a midpoint is (a + b) * 0.5, an
// average the sum (from zero, in list order) divided by the count. The mesh
// reports nothing: a face count other than 3 or 4 and indices out of range
// are the caller's fault, asserted in checked builds and refused (the face
// is left out) otherwise. Like the lists' own allocations (std::bad_alloc),
// a level whose indices would not fit an int throws (std::length_error);
// the caller then discards the mesh.
#pragma once

#include <vector>

#include "extensions/bake/QvSubdivRecords.h"
#include "extensions/bake/QvSubdivTopology.h"

class QvSubdivMesh {
 public:
  // Room for the points and faces to come, so that filling allocates once.
  void Reserve(int vertexCount, int uvCount, int faceCount);
  // A vertex with scene-wire flag wireFlag and face-use flag 0.
  void AddVertex(float x, float y, float z, int wireFlag);
  // A caller without texture coordinates adds the single uv (0, 0) and lets
  // every corner refer to it.
  void AddUv(float u, float v);
  // count is 3 or 4; the first count entries of both arrays index vertices
  // and uvs. A triangle sets hasTriangles.
  void AddFace(int count, const int* vertexIndices, const int* uvIndices, int selected);

  // One level each; see QvSubdivLevel.cpp. keepBorder leaves border vertices
  // in place, smoothUvs moves the old uvs by the vertex rule, keepUvBorder
  // then leaves border uvs (seams included) in place.
  //   SubdividePreview, SubdivideCage: the old vertices, then the face points
  //     in face order, then the edge points in edge order; per face one quad
  //     per corner, (corner k, edge point of side k, face point, edge point
  //     of side k - 1). Only SubdivideCage carries uvs.
  //   SubdivideMud, SubdivideMudUv: that numbering, the quads of a quad in
  //     rows of its 3 x 3 grid (the order above while any face is a triangle).
  //   SubdivideZtl, SubdivideZtlUv: per face its edge points not yet placed,
  //     side by side, then its face point; the quads of a face in a ring.
  // The Uv passes end with CompactUvs.
  void SubdividePreview(int keepBorder);
  void SubdivideCage(int smoothUvs, int keepBorder, int keepUvBorder);
  void SubdivideMud(int keepBorder);
  void SubdivideMudUv(int smoothUvs, int keepBorder, int keepUvBorder);
  void SubdivideZtl(int keepBorder);
  void SubdivideZtlUv(int smoothUvs, int keepBorder, int keepUvBorder);
  // Releases the working data, then renumbers the uvs in the order the new
  // faces first use them; the list keeps its length, unused entries (0, 0)
  // at its end.
  void CompactUvs();

  // The derived topology of the faces as added (a pass leaves it as it was).
  int FindEdge(int a, int b);
  int FindUvEdge(int a, int b);
  // An edge is a border edge when fewer than two face sides use it; a vertex
  // (uv) is a border vertex when one of its edges is; a vertex without edges
  // is not.
  int IsBorderEdge(int e);
  int IsBorderUvEdge(int e);
  int IsBorderVertex(int v);
  int IsBorderUv(int uv);
  const std::vector<QvSubdivEdge>& Edges();
  const std::vector<QvSubdivEdge>& UvEdges();
  // The edge of each side of face f; the uv edge of each side.
  QvSubdivList FaceSides(int f);
  QvSubdivList FaceUvSides(int f);
  // The edges at a vertex in order of first use (their count is its
  // valence); the faces at a vertex, one entry per corner, in face order;
  // the faces at an edge, one entry per side, in face order. The same on
  // the uvs.
  QvSubdivList VertexEdges(int v);
  QvSubdivList VertexFaces(int v);
  QvSubdivList EdgeFaces(int e);
  QvSubdivList UvUvEdges(int uv);
  QvSubdivList UvFaces(int uv);
  QvSubdivList UvEdgeFaces(int e);

  // Give back the derived topology early; the edges stay with the first.
  void ReleaseWorkingData();
  void ReleaseWorkingDataAndEdges();

  // The lists the callers read. Vertices' flags may be written (the preview
  // marks the vertices its faces use); the lists grow only through the Add
  // calls and the passes, since the topology follows what AddFace added.
  std::vector<QvSubdivVertex> vertices;  // a pass moves the old ones and appends the new
  std::vector<QvSubdivUv> uvs;
  std::vector<QvSubdivFace> faces;     // as handed to AddFace
  std::vector<QvSubdivFace> newFaces;  // made by the pass, all quads
  int compatMode = 0;                  // recorded by the save command (1 MUD, 2 ZTL); not read here
  int hasTriangles = 0;                // 1 once a triangle was added

 private:
  enum class Order { kStandard, kMud, kZtl };
  void Subdivide(Order order, bool withUvs, int smoothUvs, int keepBorder, int keepUvBorder);
  QvSubdivTopology& VertexTopology();
  QvSubdivTopology& UvTopology();
  QvSubdivTopology& VertexEdgeList();
  QvSubdivTopology& UvEdgeList();

  QvSubdivTopology m_vertexTopology;
  QvSubdivTopology m_uvTopology;
  // Cleared by whatever changes what the topology was derived from.
  bool m_vertexTopologyCurrent = false;
  bool m_uvTopologyCurrent = false;
};
