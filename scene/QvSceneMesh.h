// The scene's mesh: the vertex, edge, face and uv records with their counts,
// and the acceleration data the geometry update keeps beside them. The
// records are read by name everywhere (m_vertices, m_numFaces, ...); the
// caches are the scene's own business and only it reaches them.
#pragma once

#include <vector>

#include "scene/QvSceneRecords.h"

class QvScene;

class QvSceneMesh {
 public:
  std::vector<QvVertex> m_vertices;
  std::vector<QvEdge> m_edges;
  std::vector<QvFace> m_faces;
  std::vector<QvUV> m_uvs;
  int m_numVertices = 0;
  int m_numEdges = 0;
  int m_numFaces = 0;
  int m_numUVs = 0;

  int m_rejectInner = 1;  // the geometry update deletes inner faces ("reject_inner")

  // Bumped whenever positions, vertex or edge numbers, edge ends or face
  // centres may have changed, so that what is kept beside the records (the
  // spatial index) knows to rebuild; counts are compared apart.
  unsigned m_geometryRevision = 0;
  void TouchGeometry() { ++m_geometryRevision; }
  // Bumped instead where only faces changed (derived, erased, renumbered)
  // or edges were made by AddEdge or re-joined by MoveEdgeEnd, which tell
  // the spatial index of them: no vertex moved or was renumbered, no edge
  // was renumbered or changed its ends otherwise, so the index keeps its
  // vertex tree and drops only what depends on edges and faces.
  unsigned m_facesRevision = 0;
  void TouchFaces() { ++m_facesRevision; }
  // Bumped wherever selected flags or positions may have changed and the
  // change is shown or recorded (every history step, every display update),
  // so that a tool may keep what it derives from the selection across
  // pointer moves that change nothing. Flags written directly and neither
  // shown nor recorded are not seen.
  unsigned m_selectionRevision = 0;
  void TouchSelection() { ++m_selectionRevision; }
};

// The acceleration data the geometry update keeps beside the records; only
// the scene's topology code reaches it. The scene holds it apart from the
// records, after its other parts.
class QvTopologyCaches {
 private:
  friend class QvScene;

  // Sorted edge indices per vertex, kept in step with the edge array so that
  // the cycle walk and the face deletion visit only the edges they need
  // instead of scanning the whole array.
  std::vector<std::vector<int>> m_edgeAdj;
  bool m_edgeAdjValid = false;
  std::vector<int> m_dirtyHints;  // vertices marked dirty since the last update
  bool m_dirtyScanAll = true;     // the hints may be incomplete: scan every vertex
  // Vertices appended since the last update are always examined, so records
  // appended by loaders with their dirty flag set are not missed.
  int m_vertexCountAtUpdate = 0;
  std::vector<int> m_touchedEdges;  // edges that gained a face since the last update
  bool m_innerCheckAll = true;      // inner faces may exist anywhere
};
