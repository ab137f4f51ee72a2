// The edges that the faces' sides make on one numbering of their corners:
// the vertex indices, or the uv indices (texture coordinates have a topology
// of their own, split along seams). Edges are numbered by first appearance
// over the faces in order and their sides in order, and run in the direction
// of the side that made them; beside them the counts the level rules read,
// and on request the relations as flat tables (offsets and one index array
// per relation).
//
// The edge lookup files every edge under the end that fewer face corners use
// (the lower index on a tie), chained from that point through a flat array
// indexed by edge: a lookup compares the few edges filed under one point,
// and the centre of a fan of many faces, whose edges are all filed under
// its rim vertices, costs no more than a rim vertex.
#pragma once

#include <vector>

#include "extensions/bake/QvSubdivRecords.h"

class QvSubdivTopology {
 public:
  using Corners = int (QvSubdivFace::*)[4];

  // Derives the edges and counts from the corner indices at member corners
  // of the faces: every count 3 or 4, every index in [0, pointCount).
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
  struct Table {
    std::vector<int> start;  // one more than the rows
    std::vector<int> items;
    QvSubdivList Row(int r) const;
  };

  int Key(int a, int b) const {
    return (uses[a] < uses[b] || (uses[a] == uses[b] && a <= b)) ? a : b;
  }
  // The edge filed under key whose other end is other, or -1.
  int Filed(int key, int other) const {
    for (int e = m_head[key]; e >= 0; e = m_next[e]) {
      const QvSubdivEdge& q = edges[e];
      if ((q.a == key ? q.b : q.a) == other) return e;
    }
    return -1;
  }
  static void StartRows(Table& table, const std::vector<int>& counts);

  bool m_built = false;
  bool m_hasEdges = false;
  int m_pointCount = 0;
  std::vector<int> m_head;  // per point the last edge filed under it, -1 for none
  std::vector<int> m_next;  // per edge the edge filed before it under the same point
  Table m_pointEdges, m_pointFaces, m_edgeFaces;
};
