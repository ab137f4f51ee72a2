// The edges that the faces' sides make on one numbering of their corners:
// the vertex indices, or the uv indices (texture coordinates have a topology
// of their own, split along seams). Edges are numbered by first appearance
// over the faces in order and their sides in order, and run in the direction
// of the side that made them; beside them the counts the level rules read,
// and on request the relations as flat tables (offsets and one index array
// per relation).
//
// The edge lookup files every edge under the end that fewer face corners use
// (the lower index on a tie), in one flat array with a slot per point sized
// by a counting pass: a lookup compares the few edges in one slot, and the
// centre of a fan of many faces, whose edges all lie at its rim vertices'
// slots, costs no more than a rim vertex.
#pragma once

#include <memory>
#include <vector>

#include "extensions/bake/QvSubdivRecords.h"

class QvSubdivTopology {
 public:
  using Corners = int (QvSubdivFace::*)[4];

  // Derives the edges and counts of the faces' corners at member corners (
  // every index in [0, pointCount), every count 3 or 4).
  void Build(const std::vector<QvSubdivFace>& faces, Corners corners, int pointCount);
  bool IsBuilt() const { return m_built; }
  // True while edges hold what the last Build derived (also after
  // ReleaseWorking).
  bool HasEdges() const { return m_hasEdges; }
  int PointCount() const { return m_pointCount; }

  // The edge joining a and b (either order), or -1.
  int FindEdge(int a, int b) const;
  bool IsBorderPoint(int p) const { return p >= 0 && p < m_pointCount && borderEdges[p] > 0; }

  // The relations, built on first request from the faces the topology was
  // built from: the edges at a point in edge order, the faces at a point
  // (one entry per corner that uses it) and the faces at an edge (one entry
  // per side), both in face order.
  QvSubdivList PointEdges(int p);
  QvSubdivList PointFaces(int p, const std::vector<QvSubdivFace>& faces, Corners corners);
  QvSubdivList EdgeFaces(int e, const std::vector<QvSubdivFace>& faces);

  // Gives back everything but edges; everything.
  void ReleaseWorking();
  void ReleaseAll();

  std::vector<QvSubdivEdge> edges;
  std::vector<int> sides;           // four per face: the edge of each side, -1 past the count
  std::vector<int> edgeFaceCounts;  // face sides on each edge; below 2 it is a border edge
  std::vector<int> uses;            // face corners at each point
  std::vector<int> valences;        // distinct edges at each point
  std::vector<int> borderEdges;     // border edges among them

 private:
  struct Entry {
    int other;  // the end the edge is not filed under
    int edge;
  };
  struct Table {
    std::vector<int> start;  // one more than the rows
    std::vector<int> items;
    QvSubdivList Row(int r) const;
  };

  int Key(int a, int b) const {
    return (uses[a] < uses[b] || (uses[a] == uses[b] && a <= b)) ? a : b;
  }
  static void StartRows(Table& table, const std::vector<int>& counts);

  bool m_built = false;
  bool m_hasEdges = false;
  int m_pointCount = 0;
  std::vector<int> m_slotStart;  // one more than the points
  std::vector<int> m_slotCount;  // edges filed under each point
  std::unique_ptr<Entry[]> m_entries;
  Table m_pointEdges, m_pointFaces, m_edgeFaces;
};
