// The scene's standing spatial index: bounding-box trees over the vertex
// positions, the edges and the face centres, answering the nearest-element
// and range searches of tools in about the logarithm of the mesh size, near
// the mesh or far from it, instead of a scan of every record. Every scene
// owns one (QvScene::SpatialIndex()).
//
// Answers are exactly those of a scan in index order that replaces the best
// only when strictly nearer: among the elements nearest to the query the
// lowest index wins, and an element counts only when its distance is
// strictly below the bound given. Hidden elements (visible == 0) are skipped
// unless the search says otherwise; the visible and selected flags are read
// at query time, so changing them needs no upkeep.
//
// Upkeep. The trees are rebuilt lazily, at the first query after the scene
// changed. The vertex tree follows a changed vertex count or a new value of
// the mesh's geometry revision (QvSceneMesh::TouchGeometry), which the
// scene's editing functions that move or renumber vertices or edges, every
// marked history step (but a command's step that changed only the selection
// or joins, kQvEditJoins) and undo bump; the edge and face trees and the
// adjacency also follow changed edge and face counts and the faces revision
// (QvSceneMesh::TouchFaces: faces derived or erased, edges made or
// re-joined, which tell the index through EdgeChanged). A tool that writes
// vertex positions directly and queries again before its edit is recorded
// (a drag, a brush stroke) says so:
//   VertexMoved(v)  cheap, called after v's position was written: v is
//                   searched in full until the next rebuild, or until so
//                   many moved that their positions are taken into the
//                   vertex tree (its boxes fitted again, not rebuilt); the
//                   edge and face trees are rebuilt at their next query;
//   Invalidate()    everything is rebuilt at the next query;
//   FaceCentresMoved()  only the face tree is rebuilt at its next query (the
//                   view recomputes the centres while drawing, after the
//                   vertices moved and were reported).
//
// Queries (p a point; only x, y, z are read):
//   NearestVertex(p, bound, metric, end, accept, includeHidden)
//       the vertex below index `end` nearest to p among those accept(i)
//       takes; metric kSquared compares QvVertex::Distance2, kDistance its
//       float square root (so two squared distances that round to one
//       distance tie); -1 when none is below `bound` (in the metric's unit).
//       accept() is asked only of vertices that would win.
//   NearestEdge(p, bound, &distance)
//       the visible edge whose segment is nearest to p by
//       QvGeom::PointSegmentDistance, counting only edges onto which p
//       projects (ends included); distance := its distance, else unchanged.
//   NearestFace(p, bound, metric, includeHidden)
//       the face whose centre (cx, cy, cz) is nearest to p.
//   VerticesInSphere(c, r, out), VerticesInBox(lo, hi, out)
//       the vertices (visible only unless includeHidden) within distance r
//       of c (Distance2 <= r * r), or inside the box (ends included), in
//       ascending order.
//   NearestVertexBy(bound, reach, key), NearestEdgeBy(...), NearestFaceBy(...)
//       the visible element with the least key(i) of the caller's measure
//       (a distance on screen, say), counting only keys at most `bound`;
//       the lower index on a tie. reach(lo, hi) is a lower bound of the key
//       of every element whose position, segment or centre lies in the box
//       from lo to hi (three floats each), so that boxes that cannot beat
//       the best so far are passed over.
//   EdgesAtVertices(vertices, out), FacesAtVertices(vertices, out)
//       the edges and faces having any of the vertices as an end or corner,
//       ascending, each once.
//   EdgeLengthBound()
//       at least the length of every edge neither end of which is listed
//       in MovedVertices() (not finite when some edge's is not): an edge
//       nearer than d to a point has an end within d plus half of it. Kept
//       across joins (EdgeChanged folds in made and re-joined edges;
//       removed ones only make it looser).
// Whether a search should go through the vertex tree rather than a scan
// (VertexTreeWorthUsing): when it is current, when many searches are to
// come, or at the second search since the positions last changed; the first
// scans, as a single search after an edit costs less that way than a build.
// The index reads the scene's records through the reference given at
// construction; queries are not thread-safe (they may rebuild).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/QvSceneMesh.h"

enum class QvIndexMetric { kSquared, kDistance };

class QvSceneIndex {
 public:
  explicit QvSceneIndex(const QvSceneMesh& mesh) : m_mesh(mesh) {}
  QvSceneIndex(const QvSceneIndex&) = delete;
  QvSceneIndex& operator=(const QvSceneIndex&) = delete;

  void VertexMoved(int vertex);
  void Invalidate();
  void FaceCentresMoved();
  // An edge made by the scene's AddEdge, or whose ends its MoveEdgeEnd
  // changed.
  void EdgeChanged(int edge);

  template <typename Accept>
  int NearestVertex(const QvVertex& p, float bound, QvIndexMetric metric, int end, Accept accept,
                    bool includeHidden = false);
  int NearestVertex(const QvVertex& p, float bound, QvIndexMetric metric) {
    return NearestVertex(p, bound, metric, m_mesh.m_numVertices, [](int) { return true; });
  }
  int NearestEdge(const QvVertex& p, float bound, float* distance);
  int NearestEdgeMidpoint(const float p[3], float bound);
  int NearestFace(const QvVertex& p, float bound, QvIndexMetric metric, bool includeHidden = false);

  void VerticesInSphere(const QvVertex& c, float r, std::vector<int>& out,
                        bool includeHidden = false);
  void VerticesInBox(const float lo[3], const float hi[3], std::vector<int>& out,
                     bool includeHidden = false);
  template <typename BoxReach, typename KeyOf>
  int NearestVertexBy(float bound, BoxReach reach, KeyOf key);
  template <typename BoxReach, typename KeyOf>
  int NearestEdgeBy(float bound, BoxReach reach, KeyOf key);
  template <typename BoxReach, typename KeyOf>
  int NearestFaceBy(float bound, BoxReach reach, KeyOf key);
  void EdgesAtVertices(const std::vector<int>& vertices, std::vector<int>& out);
  void FacesAtVertices(const std::vector<int>& vertices, std::vector<int>& out);

  // Whether the vertex tree agrees with the scene now, so that a range
  // search costs no rebuild (callers that would otherwise scan ask).
  bool VertexTreeCurrent() {
    Sync();
    return m_vertexTree.built;
  }

  // How often the vertex tree was built (for tests of the upkeep).
  int VertexBuilds() const { return m_vertexBuilds; }

  bool VertexTreeWorthUsing(bool manySearches);
  float EdgeLengthBound();
  // The vertices moved since the vertex tree's build (VertexMoved).
  const std::vector<int>& MovedVertices() const { return m_moved; }

 private:
  // A tree of boxes over items that are points (three floats) or segments
  // (six). Each node's items are a run of slots; a search reads the copies
  // in the slots, one contiguous list, instead of the scattered records.
  struct Tree {
    struct Node {
      float lo[3], hi[3];
      int first, count;  // the node's slots
      int child;         // the first of two children, -1 for a leaf
    };
    int stride = 3;
    std::vector<Node> nodes;
    std::vector<int> items;  // per slot
    std::vector<float> at;   // per slot, stride floats
    double slack = 0.0;      // what rounding may move a distance by
    // Segments only, per node: the box of the unit directions (each turned
    // so that its largest component is positive) and the longest half
    // length, which bound where the node's segments have a foot.
    struct Directions {
      float lo[3], hi[3];
      float halfLength;
    };
    std::vector<Directions> directions;
    // False when p projects onto no segment of the node.
    bool MayProject(int node, const float p[3]) const;
    bool built = false;
    void Build(int stride, std::vector<int> items, std::vector<float> at);
    // The boxes (and directions) again from the slots' copies, the shape
    // kept: for copies that changed since the build. FitAround: only the
    // boxes holding the slots given (points only).
    void Fit();
    void FitAround(const std::vector<int>& slots);
    void FitNode(size_t node);
    // The least distance from p to the node's box, less the slack.
    double Reach(const Node& n, const float p[3]) const;
    // Visits the slots of every leaf whose Reach() can still give a key
    // (in the metric) of at most best(), nearest leaves first. Segments
    // onto which p cannot project are passed over unless anyFoot is set.
    template <typename Visit, typename Best>
    void Search(const float p[3], QvIndexMetric metric, Visit visit, Best best,
                bool anyFoot = false) const;
    // The walk behind it: reach(node) orders the children (the nearer
    // first), and a node is entered only when reachable(node, its reach).
    template <typename NodeReach, typename Reachable, typename Visit>
    void SearchBy(NodeReach reach, Reachable reachable, Visit visit) const;
  };
  // The slots of the tree, best first; key(item, copy) is an item's key
  // (not a number, or above the best, for one that does not count).
  // Whether key k of element i wins over the best so far: less, or equal
  // with a lower index (a key equal to the bound counts).
  static bool Beats(float k, int i, int best, float bestKey) {
    return k < bestKey || (k == bestKey && (best == -1 || i < best));
  }
  template <typename BoxReach, typename KeyOf, typename Accept>
  static void NearestInTree(const Tree& tree, BoxReach reach, KeyOf key, Accept accept, int& best,
                            float& bestKey);

  // Drops what no longer agrees with the scene.
  void Sync();
  void BuildVertexTree();
  void TakeMovedVertices();
  void BuildEdgeTree();
  void BuildFaceTree();
  void BuildAdjacency();
  float EdgeLength(int edge) const;
  static float Key(float distance2, QvIndexMetric metric) {
    return metric == QvIndexMetric::kDistance ? std::sqrt(distance2) : distance2;
  }
  // QvVertex::Distance2 to a copied position, to the bit.
  static float Distance2(const QvVertex& p, const float* q) {
    const float dx = p.x - q[0], dy = p.y - q[1], dz = p.z - q[2];
    return dx * dx + dy * dy + dz * dz;
  }

  const QvSceneMesh& m_mesh;
  // What the trees were built from.
  int m_vertexCount = -1, m_vertexRecords = -1, m_edgeCount = -1, m_faceCount = -1;
  unsigned m_revision = 0, m_facesRevision = 0;
  // EdgeLengthBound(), valid only while the vertex tree is built (its moved
  // list bounds the rest).
  bool m_edgeBoundValid = false;
  float m_edgeBound = 0.0f;
  // A search scanned since the positions last changed.
  bool m_scanned = false;

  Tree m_vertexTree, m_faceTree;
  // Edges in three trees by the axis their direction follows most, so that
  // a node's directions are alike and it can be passed over when the query
  // projects onto none of its edges (searches from off the mesh).
  Tree m_edgeTrees[3];
  bool m_edgeTreesBuilt = false;
  int m_vertexBuilds = 0;
  std::vector<int> m_slotOf;    // per vertex: its slot in the vertex tree, -1 for none
  std::vector<int> m_moved;     // moved since the build, searched in full
  std::vector<char> m_isMoved;  // per vertex: listed in m_moved
  // Scratch ends for the segment distance to copied edge ends.
  QvVertex m_endA, m_endB;
  // Vertex to edges and faces, built on demand.
  bool m_adjacencyBuilt = false;
  std::vector<int> m_edgeStart, m_edgeList, m_faceStart, m_faceList;
};

template <typename Visit, typename Best>
void QvSceneIndex::Tree::Search(const float p[3], QvIndexMetric metric, Visit visit, Best best,
                                bool anyFoot) const {
  if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return;
  // Whatever lies beyond the least distance the metric can still beat is
  // not visited; the margin keeps ties in reach.
  auto reachable = [&](int node, double d) {
    if (d > 0.0) {
      const double key = metric == QvIndexMetric::kDistance ? d : d * d;
      if (!(key <= static_cast<double>(best()) * (1.0 + 1e-5))) return false;
    }
    return anyFoot || directions.empty() || MayProject(node, p);
  };
  SearchBy([&](int node) { return Reach(nodes[static_cast<size_t>(node)], p); }, reachable, visit);
}

template <typename Accept>
int QvSceneIndex::NearestVertex(const QvVertex& p, float bound, QvIndexMetric metric, int end,
                                Accept accept, bool includeHidden) {
  Sync();
  if (!m_vertexTree.built) BuildVertexTree();
  end = std::min(end, static_cast<int>(m_mesh.m_vertices.size()));
  int best = -1;
  float bestKey = bound;
  // The distance first: most candidates lose on it, and the flags and
  // accept() are read only for those that win.
  auto consider = [&](int v, float d2) {
    const float key = Key(d2, metric);
    if (!(key < bestKey || (best != -1 && key == bestKey && v < best)) || v >= end) return;
    if ((!m_mesh.m_vertices[static_cast<size_t>(v)].visible && !includeHidden) || !accept(v))
      return;
    bestKey = key;
    best = v;
  };
  for (int v : m_moved)
    consider(v, QvVertex::Distance2(p, m_mesh.m_vertices[static_cast<size_t>(v)]));
  const float q[3] = {p.x, p.y, p.z};
  const int* items = m_vertexTree.items.data();
  const float* at = m_vertexTree.at.data();
  m_vertexTree.Search(
      q, metric, [&](int s) { consider(items[s], Distance2(p, at + 3 * static_cast<size_t>(s))); },
      [&] { return bestKey; });
  return best;
}

template <typename NodeReach, typename Reachable, typename Visit>
void QvSceneIndex::Tree::SearchBy(NodeReach reach, Reachable reachable, Visit visit) const {
  if (nodes.empty()) return;
  struct Entry {
    int node;
    double reach;
  };
  Entry stack[96];
  int top = 0;
  stack[top++] = {0, reach(0)};
  while (top > 0) {
    const Entry e = stack[--top];
    if (!reachable(e.node, e.reach)) continue;
    const Node& n = nodes[static_cast<size_t>(e.node)];
    if (n.child < 0) {
      for (int s = n.first; s < n.first + n.count; ++s) visit(s);
      continue;
    }
    const double r0 = reach(n.child), r1 = reach(n.child + 1);
    // The nearer child on top, searched first.
    if (r0 <= r1) {
      stack[top++] = {n.child + 1, r1};
      stack[top++] = {n.child, r0};
    } else {
      stack[top++] = {n.child, r0};
      stack[top++] = {n.child + 1, r1};
    }
  }
}

template <typename BoxReach, typename KeyOf, typename Accept>
void QvSceneIndex::NearestInTree(const Tree& tree, BoxReach reach, KeyOf key, Accept accept,
                                 int& best, float& bestKey) {
  const int* items = tree.items.data();
  const float* at = tree.at.data();
  tree.SearchBy(
      [&](int node) {
        const Tree::Node& n = tree.nodes[static_cast<size_t>(node)];
        return static_cast<double>(reach(n.lo, n.hi));
      },
      // Ties stay in reach: the lower index wins them.
      [&](int, double r) { return r <= bestKey; },
      [&](int s) {
        const int i = items[s];
        const float k = key(i, at + static_cast<size_t>(tree.stride) * static_cast<size_t>(s));
        if (!Beats(k, i, best, bestKey)) return;
        if (!accept(i)) return;
        bestKey = k;
        best = i;
      });
}

template <typename BoxReach, typename KeyOf>
int QvSceneIndex::NearestVertexBy(float bound, BoxReach reach, KeyOf key) {
  Sync();
  if (!m_vertexTree.built) BuildVertexTree();
  int best = -1;
  float bestKey = bound;
  auto visible = [&](int v) {
    return v < m_mesh.m_numVertices && m_mesh.m_vertices[static_cast<size_t>(v)].visible;
  };
  auto consider = [&](int v) {
    const float k = key(v);
    if (Beats(k, v, best, bestKey) && visible(v)) {
      bestKey = k;
      best = v;
    }
  };
  // Moved vertices from their records (their copies are not numbers).
  for (int v : m_moved) consider(v);
  NearestInTree(
      m_vertexTree, reach, [&](int v, const float* at) { return std::isnan(at[0]) ? NAN : key(v); },
      visible, best, bestKey);
  return best;
}

template <typename BoxReach, typename KeyOf>
int QvSceneIndex::NearestEdgeBy(float bound, BoxReach reach, KeyOf key) {
  Sync();
  if (!m_edgeTreesBuilt) BuildEdgeTree();
  int best = -1;
  float bestKey = bound;
  for (const Tree& tree : m_edgeTrees)
    NearestInTree(
        tree, reach, [&](int e, const float*) { return key(e); },
        [&](int e) { return m_mesh.m_edges[static_cast<size_t>(e)].visible != 0; }, best, bestKey);
  return best;
}

template <typename BoxReach, typename KeyOf>
int QvSceneIndex::NearestFaceBy(float bound, BoxReach reach, KeyOf key) {
  Sync();
  if (!m_faceTree.built) BuildFaceTree();
  int best = -1;
  float bestKey = bound;
  NearestInTree(
      m_faceTree, reach, [&](int f, const float*) { return key(f); },
      [&](int f) { return m_mesh.m_faces[static_cast<size_t>(f)].visible != 0; }, best, bestKey);
  return best;
}
