// A grid over the scene's vertex positions that stays current while vertices
// move: each vertex sits in the bucket of its cell, and a move that changes
// the cell takes it out of one bucket and puts it into another, so a query
// costs the cells around it and never a scan of the whole mesh. Unlike
// QvVertexGrid (built once, moved vertices searched in full) it serves
// editing that moves many vertices between queries, such as the brushes.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/QvVertex.h"

class QvScene;

class QvLiveVertexGrid {
 public:
  // Buckets every vertex of the scene (hidden ones too: callers filter).
  // Cells are about twice the mean edge length, or fitted to the bounding
  // box for a mesh without edges.
  void Build(const QvScene& scene);
  int Count() const { return static_cast<int>(m_keyOf.size()); }
  float CellSize() const { return m_cell; }
  // The vertex now lies at p.
  void Moved(int vertex, const QvVertex& p);
  // Appends to out every vertex whose cell meets the box of the sphere
  // around the centre (a superset of the vertices within the radius; no
  // order). When the box spans more cells than there are buckets it lists
  // every vertex instead.
  void Candidates(const QvVertex& centre, float radius, std::vector<int>& out) const;

 private:
  uint64_t KeyOf(const QvVertex& p) const;
  int Coordinate(float value) const;
  static uint64_t Key(int i, int j, int k);
  void Insert(int vertex, uint64_t key);
  void Erase(int vertex);

  float m_cell = 1.0f;
  std::unordered_map<uint64_t, std::vector<int>> m_buckets;
  std::vector<uint64_t> m_keyOf;  // per vertex: its bucket
  std::vector<int> m_slotOf;      // per vertex: its place in that bucket
};
