#include "scene/QvSceneIndex.h"

#include <cstdint>

#include "geometry/QvGeom.h"

namespace {

constexpr int kLeafSize = 8;

bool Finite(float x, float y, float z) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

}  // namespace

// ---- the tree ------------------------------------------------------------------------

void QvSceneIndex::Tree::Build(int itemStride, std::vector<int> slotItems,
                               std::vector<float> slotData) {
  stride = itemStride;
  nodes.clear();
  directions.clear();
  built = true;
  slack = 0.0;
  const int n = static_cast<int>(slotItems.size());
  if (n == 0) {
    items.clear();
    at.clear();
    return;
  }
  // The items in the order of a Morton curve through their centres, on a
  // lattice of cubes (the same step on every axis, so that a long thin mesh
  // is cut across its length first): linear time, where splitting each node
  // at a median costs a sort's worth. Every node is then a run of that order
  // halved, a balanced tree whose leaves are runs of nearby items. Answers
  // do not depend on the shape of the tree, only on its boxes bounding
  // their items.
  auto centre = [&](int i, int axis) {
    const float* q = &slotData[static_cast<size_t>(i) * stride];
    return stride == 6 ? q[axis] + q[axis + 3] : q[axis];
  };
  float clo[3] = {1e30f, 1e30f, 1e30f}, chi[3] = {-1e30f, -1e30f, -1e30f};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) {
      clo[a] = std::min(clo[a], centre(i, a));
      chi[a] = std::max(chi[a], centre(i, a));
    }
  double side = 0.0;
  for (int a = 0; a < 3; ++a) side = std::max(side, static_cast<double>(chi[a]) - clo[a]);
  const double scale = side > 0.0 ? 1023.0 / side : 0.0;
  // Ten bits per axis spread to every third bit.
  auto spread = [](uint32_t x) {
    x = (x | (x << 16)) & 0x030000FFu;
    x = (x | (x << 8)) & 0x0300F00Fu;
    x = (x | (x << 4)) & 0x030C30C3u;
    x = (x | (x << 2)) & 0x09249249u;
    return x;
  };
  std::vector<uint64_t> keyed(static_cast<size_t>(n)), swap(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    uint32_t code = 0;
    for (int a = 0; a < 3; ++a) {
      const double q = (static_cast<double>(centre(i, a)) - clo[a]) * scale;
      const uint32_t cell = static_cast<uint32_t>(std::min(1023.0, std::max(0.0, q)));
      code |= spread(cell) << (2 - a);
    }
    // The code above the item's number: a sort on the code keeps equal
    // codes in item order.
    keyed[static_cast<size_t>(i)] = static_cast<uint64_t>(code) << 32 | static_cast<uint32_t>(i);
  }
  // A stable radix sort on the thirty code bits, ten at a time.
  for (int shift = 32; shift < 62; shift += 10) {
    std::vector<int> start(1025, 0);
    for (uint64_t k : keyed) ++start[((k >> shift) & 1023u) + 1];
    for (int b = 0; b < 1024; ++b)
      start[static_cast<size_t>(b) + 1] += start[static_cast<size_t>(b)];
    for (uint64_t k : keyed) swap[static_cast<size_t>(start[(k >> shift) & 1023u]++)] = k;
    keyed.swap(swap);
  }
  // The nodes, each pair of children after its parent.
  nodes.reserve(static_cast<size_t>(2 * (n / kLeafSize + 1)));
  nodes.push_back(Node{{0, 0, 0}, {0, 0, 0}, 0, n, -1});
  auto code = [&](int s) { return static_cast<uint32_t>(keyed[static_cast<size_t>(s)] >> 32); };
  for (size_t k = 0; k < nodes.size(); ++k) {
    const Node node = nodes[k];
    if (node.count <= kLeafSize) continue;
    // Where the highest bit in which the run's codes differ turns on: a
    // cut along a plane of the lattice, so that no box straddles a jump of
    // the curve. A run of one code (items crowded into one cell, as when a
    // far outlier stretches the lattice) is halved at the median of its
    // longest side, which keeps such a run apart in space too.
    int half = node.count / 2;
    const uint32_t first = code(node.first), last = code(node.first + node.count - 1);
    if (first == last) {
      auto item = [&](uint64_t k) { return static_cast<int>(k & 0xFFFFFFFFu); };
      float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
      for (int s = node.first; s < node.first + node.count; ++s)
        for (int a = 0; a < 3; ++a) {
          const float c = centre(item(keyed[static_cast<size_t>(s)]), a);
          lo[a] = std::min(lo[a], c);
          hi[a] = std::max(hi[a], c);
        }
      int axis = 0;
      for (int a = 1; a < 3; ++a)
        if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
      auto begin = keyed.begin() + node.first;
      std::nth_element(begin, begin + half, begin + node.count, [&](uint64_t a, uint64_t b) {
        return centre(item(a), axis) < centre(item(b), axis);
      });
    } else {
      uint32_t bit = 1u << 31;
      while (!((first ^ last) & bit)) bit >>= 1;
      int lo = node.first, hi = node.first + node.count - 1;  // code(hi) has the bit
      while (lo + 1 < hi) {
        const int mid = lo + (hi - lo) / 2;
        (code(mid) & bit ? hi : lo) = mid;
      }
      half = hi - node.first;
    }
    nodes[k].child = static_cast<int>(nodes.size());
    nodes.push_back(Node{{0, 0, 0}, {0, 0, 0}, node.first, half, -1});
    nodes.push_back(Node{{0, 0, 0}, {0, 0, 0}, node.first + half, node.count - half, -1});
  }
  // The slots in curve order (median cuts included).
  items.resize(static_cast<size_t>(n));
  at.resize(slotData.size());
  for (int s = 0; s < n; ++s) {
    const int i = static_cast<int>(keyed[static_cast<size_t>(s)] & 0xFFFFFFFFu);
    items[static_cast<size_t>(s)] = slotItems[static_cast<size_t>(i)];
    std::copy_n(&slotData[static_cast<size_t>(i) * stride], stride,
                &at[static_cast<size_t>(s) * stride]);
  }
  if (stride == 6) directions.assign(nodes.size(), Directions{});
  Fit();
}

void QvSceneIndex::Tree::FitNode(size_t k) {
  // A copy that is not a number (a vertex moved away, or gone out of range)
  // widens no box: min and max keep the other operand.
  Node& node = nodes[k];
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  if (node.child >= 0) {
    for (int c = node.child; c <= node.child + 1; ++c) {
      const Node& cn = nodes[static_cast<size_t>(c)];
      for (int a = 0; a < 3; ++a) {
        lo[a] = std::min(lo[a], cn.lo[a]);
        hi[a] = std::max(hi[a], cn.hi[a]);
      }
    }
  } else {
    for (int s = node.first; s < node.first + node.count; ++s) {
      const float* q = &at[static_cast<size_t>(s) * stride];
      for (int e = 0; e < stride; e += 3)
        for (int a = 0; a < 3; ++a) {
          lo[a] = std::min(lo[a], q[a + e]);
          hi[a] = std::max(hi[a], q[a + e]);
        }
    }
  }
  std::copy(lo, lo + 3, node.lo);
  std::copy(hi, hi + 3, node.hi);
}

void QvSceneIndex::Tree::FitAround(const std::vector<int>& slots) {
  if (stride != 3 || nodes.empty()) return Fit();
  // The leaf of each slot and every node above it, marked on the way down,
  // then fitted children first (children always come after their parent).
  std::vector<char> stale(nodes.size(), 0);
  for (int s : slots) {
    const float* q = &at[3 * static_cast<size_t>(s)];
    for (int a = 0; a < 3; ++a)
      if (std::isfinite(q[a])) slack = std::max(slack, 1e-5 * std::fabs(static_cast<double>(q[a])));
    int k = 0;
    stale[0] = 1;
    while (nodes[static_cast<size_t>(k)].child >= 0) {
      const int c = nodes[static_cast<size_t>(k)].child;
      k = s >= nodes[static_cast<size_t>(c) + 1].first ? c + 1 : c;
      stale[static_cast<size_t>(k)] = 1;
    }
  }
  for (size_t k = nodes.size(); k-- > 0;)
    if (stale[k]) FitNode(k);
}

void QvSceneIndex::Tree::Fit() {
  double extent = 0.0;
  for (float f : at) extent = std::max(extent, std::fabs(static_cast<double>(f)));
  // Rounding of float positions and of segment feet is far below this.
  slack = 1e-5 * extent;
  // Leaves from their slots, then every parent from its children (children
  // always come after their parent).
  for (size_t k = nodes.size(); k-- > 0;) FitNode(k);
  if (stride != 6) return;
  for (size_t k = nodes.size(); k-- > 0;) {
    Directions& d = directions[k];
    const Node& node = nodes[k];
    std::fill(d.lo, d.lo + 3, 1e30f);
    std::fill(d.hi, d.hi + 3, -1e30f);
    d.halfLength = 0.0f;
    if (node.child >= 0) {
      for (int c = node.child; c <= node.child + 1; ++c) {
        const Directions& cd = directions[static_cast<size_t>(c)];
        for (int a = 0; a < 3; ++a) {
          d.lo[a] = std::min(d.lo[a], cd.lo[a]);
          d.hi[a] = std::max(d.hi[a], cd.hi[a]);
        }
        d.halfLength = std::max(d.halfLength, cd.halfLength);
      }
      continue;
    }
    for (int s = node.first; s < node.first + node.count; ++s) {
      const float* q = &at[static_cast<size_t>(s) * 6];
      double u[3] = {q[3] - q[0], q[4] - q[1], q[5] - q[2]};
      const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      int major = 0;
      for (int a = 1; a < 3; ++a)
        if (std::fabs(u[a]) > std::fabs(u[major])) major = a;
      const double sign = u[major] < 0.0 ? -1.0 : 1.0;
      for (int a = 0; a < 3; ++a) {
        const float c = len > 0.0 ? static_cast<float>(sign * u[a] / len) : 0.0f;
        d.lo[a] = std::min(d.lo[a], c);
        d.hi[a] = std::max(d.hi[a], c);
      }
      d.halfLength = std::max(d.halfLength, static_cast<float>(len * 0.5));
    }
  }
}

bool QvSceneIndex::Tree::MayProject(int node, const float p[3]) const {
  // A segment with midpoint m, unit direction u and half length h has its
  // foot for p on it when |(p - m) . u| <= h. Over the node, m lies in the
  // box of the ends and u in the box of directions: the interval of
  // (p - m) . u bounds every segment's value.
  const Node& n = nodes[static_cast<size_t>(node)];
  const Directions& d = directions[static_cast<size_t>(node)];
  double lo = 0.0, hi = 0.0;
  for (int a = 0; a < 3; ++a) {
    const double w0 = p[a] - static_cast<double>(n.hi[a]), w1 = p[a] - static_cast<double>(n.lo[a]);
    const double u0 = d.lo[a], u1 = d.hi[a];
    const double products[4] = {w0 * u0, w0 * u1, w1 * u0, w1 * u1};
    lo += *std::min_element(products, products + 4);
    hi += *std::max_element(products, products + 4);
  }
  // Generous against rounding: a node is passed over only when plainly
  // no segment can qualify.
  const double h = d.halfLength * (1.0 + 1e-4) + 4.0 * slack;
  return lo <= h && hi >= -h;
}

double QvSceneIndex::Tree::Reach(const Node& n, const float p[3]) const {
  double d2 = 0.0;
  for (int a = 0; a < 3; ++a) {
    const double c = p[a];
    const double out = std::max({0.0, n.lo[a] - c, c - n.hi[a]});
    d2 += out * out;
  }
  return std::sqrt(d2) - slack;
}

// ---- upkeep --------------------------------------------------------------------------

void QvSceneIndex::VertexMoved(int vertex) {
  Sync();
  m_edgeTreesBuilt = m_faceTree.built = false;
  if (!m_vertexTree.built) return;
  if (vertex < 0 || vertex >= static_cast<int>(m_slotOf.size())) return;
  if (!m_isMoved[static_cast<size_t>(vertex)]) {
    m_isMoved[static_cast<size_t>(vertex)] = 1;
    m_moved.push_back(vertex);
  }
  // Its copied position no longer answers: not a number is never nearer.
  const int slot = m_slotOf[static_cast<size_t>(vertex)];
  if (slot >= 0) m_vertexTree.at[3 * static_cast<size_t>(slot)] = std::nanf("");
  // Past a point the full list costs more than taking the moves into the
  // tree.
  if (m_moved.size() > 64 + m_slotOf.size() / 64) TakeMovedVertices();
}

void QvSceneIndex::TakeMovedVertices() {
  // The moved vertices' copies take their present positions and the boxes
  // above them are fitted again, the tree's shape kept: a walk from the
  // root to each instead of a new tree. A vertex unlisted at the build (not
  // finite then) that is finite now needs a slot: a new tree.
  std::vector<int> slots;
  for (int v : m_moved) {
    m_isMoved[static_cast<size_t>(v)] = 0;
    const QvVertex& p = m_mesh.m_vertices[static_cast<size_t>(v)];
    const int slot = m_slotOf[static_cast<size_t>(v)];
    if (slot < 0) {
      if (Finite(p.x, p.y, p.z)) m_vertexTree.built = false;
      continue;
    }
    slots.push_back(slot);
    float* q = &m_vertexTree.at[3 * static_cast<size_t>(slot)];
    if (Finite(p.x, p.y, p.z))
      q[0] = p.x, q[1] = p.y, q[2] = p.z;
    else
      q[0] = std::nanf("");
  }
  m_moved.clear();
  // The edges at those vertices are no longer searched through the list.
  m_edgeBoundValid = false;
  if (m_vertexTree.built) m_vertexTree.FitAround(slots);
}

void QvSceneIndex::FaceCentresMoved() {
  Sync();
  m_faceTree.built = false;
}

void QvSceneIndex::Invalidate() {
  m_vertexTree.built = m_faceTree.built = m_edgeTreesBuilt = false;
  m_adjacencyBuilt = false;
  m_edgeBoundValid = m_scanned = false;
}

void QvSceneIndex::Sync() {
  const int records = static_cast<int>(m_mesh.m_vertices.size());
  const bool vertices = m_vertexCount == m_mesh.m_numVertices && m_vertexRecords == records &&
                        m_revision == m_mesh.m_geometryRevision;
  const bool rest = m_edgeCount == m_mesh.m_numEdges && m_faceCount == m_mesh.m_numFaces &&
                    m_facesRevision == m_mesh.m_facesRevision;
  if (vertices && rest) return;
  if (vertices) {
    // Joins: the vertex tree and the edge bound stand.
    m_faceTree.built = m_edgeTreesBuilt = m_adjacencyBuilt = false;
  } else {
    Invalidate();
  }
  m_vertexCount = m_mesh.m_numVertices;
  m_vertexRecords = records;
  m_edgeCount = m_mesh.m_numEdges;
  m_faceCount = m_mesh.m_numFaces;
  m_revision = m_mesh.m_geometryRevision;
  m_facesRevision = m_mesh.m_facesRevision;
}

void QvSceneIndex::EdgeChanged(int edge) {
  Sync();
  m_edgeTreesBuilt = m_adjacencyBuilt = false;
  if (!m_edgeBoundValid || edge < 0 || edge >= m_mesh.m_numEdges) return;
  const float length = EdgeLength(edge);
  // Not a number makes the bound one too.
  if (!(length <= m_edgeBound)) m_edgeBound = length;
}

float QvSceneIndex::EdgeLength(int edge) const {
  const QvEdge& e = m_mesh.m_edges[static_cast<size_t>(edge)];
  const int vertices = std::min(m_mesh.m_numVertices, static_cast<int>(m_mesh.m_vertices.size()));
  // An edge with an end out of range has no distance to anything.
  if (e.v1 < 0 || e.v2 < 0 || e.v1 >= vertices || e.v2 >= vertices) return 0.0f;
  return std::sqrt(QvVertex::Distance2(m_mesh.m_vertices[static_cast<size_t>(e.v1)],
                                       m_mesh.m_vertices[static_cast<size_t>(e.v2)]));
}

float QvSceneIndex::EdgeLengthBound() {
  Sync();
  if (!m_vertexTree.built) BuildVertexTree();
  if (!m_edgeBoundValid) {
    m_edgeBound = 0.0f;
    for (int e = 0; e < m_mesh.m_numEdges; ++e) {
      const float length = EdgeLength(e);
      if (!(length <= m_edgeBound)) m_edgeBound = length;
    }
    m_edgeBoundValid = true;
  }
  return m_edgeBound;
}

bool QvSceneIndex::VertexTreeWorthUsing(bool manySearches) {
  Sync();
  if (m_vertexTree.built || manySearches || m_scanned) return true;
  m_scanned = true;
  return false;
}

// ---- building ------------------------------------------------------------------------

void QvSceneIndex::BuildVertexTree() {
  const int n = static_cast<int>(m_mesh.m_vertices.size());
  ++m_vertexBuilds;
  m_slotOf.assign(static_cast<size_t>(n), -1);
  m_isMoved.assign(static_cast<size_t>(n), 0);
  m_moved.clear();
  m_edgeBoundValid = false;  // it leaned on the moved list
  std::vector<int> items;
  std::vector<float> at;
  items.reserve(static_cast<size_t>(n));
  at.reserve(3 * static_cast<size_t>(n));
  // Vertices that are not finite are never nearer than anything: unlisted.
  for (int v = 0; v < n; ++v) {
    const QvVertex& p = m_mesh.m_vertices[static_cast<size_t>(v)];
    if (!Finite(p.x, p.y, p.z)) continue;
    items.push_back(v);
    at.insert(at.end(), {p.x, p.y, p.z});
  }
  m_vertexTree.Build(3, std::move(items), std::move(at));
  for (size_t s = 0; s < m_vertexTree.items.size(); ++s)
    m_slotOf[static_cast<size_t>(m_vertexTree.items[s])] = static_cast<int>(s);
}

void QvSceneIndex::BuildEdgeTree() {
  const QvSceneMesh& m = m_mesh;
  const int vertices = std::min(m.m_numVertices, static_cast<int>(m.m_vertices.size()));
  std::vector<int> items[3];
  std::vector<float> at[3];
  for (int e = 0; e < m.m_numEdges; ++e) {
    const QvEdge& edge = m.m_edges[static_cast<size_t>(e)];
    if (edge.v1 < 0 || edge.v2 < 0 || edge.v1 >= vertices || edge.v2 >= vertices) continue;
    const QvVertex& a = m.m_vertices[static_cast<size_t>(edge.v1)];
    const QvVertex& b = m.m_vertices[static_cast<size_t>(edge.v2)];
    // Ends that are not finite give no distance.
    if (!Finite(a.x, a.y, a.z) || !Finite(b.x, b.y, b.z)) continue;
    const float u[3] = {std::fabs(b.x - a.x), std::fabs(b.y - a.y), std::fabs(b.z - a.z)};
    const int major = u[0] >= u[1] && u[0] >= u[2] ? 0 : (u[1] >= u[2] ? 1 : 2);
    items[major].push_back(e);
    at[major].insert(at[major].end(), {a.x, a.y, a.z, b.x, b.y, b.z});
  }
  for (int k = 0; k < 3; ++k) m_edgeTrees[k].Build(6, std::move(items[k]), std::move(at[k]));
  m_edgeTreesBuilt = true;
}

void QvSceneIndex::BuildFaceTree() {
  std::vector<int> items;
  std::vector<float> at;
  for (int f = 0; f < m_mesh.m_numFaces; ++f) {
    const QvFace& face = m_mesh.m_faces[static_cast<size_t>(f)];
    if (!Finite(face.cx, face.cy, face.cz)) continue;
    items.push_back(f);
    at.insert(at.end(), {face.cx, face.cy, face.cz});
  }
  m_faceTree.Build(3, std::move(items), std::move(at));
}

// ---- queries -------------------------------------------------------------------------

int QvSceneIndex::NearestEdge(const QvVertex& p, float bound, float* distance) {
  Sync();
  if (!m_edgeTreesBuilt) BuildEdgeTree();
  int best = -1;
  float bestD = bound;
  const float q[3] = {p.x, p.y, p.z};
  for (const Tree& tree : m_edgeTrees) {
    const int* items = tree.items.data();
    const float* at = tree.at.data();
    // The segment distance on copies of the ends, so that it is the very
    // function the scan would call; the visible flag only for winners.
    tree.Search(
        q, QvIndexMetric::kDistance,
        [&](int s) {
          const float* c = at + 6 * static_cast<size_t>(s);
          m_endA.x = c[0], m_endA.y = c[1], m_endA.z = c[2];
          m_endB.x = c[3], m_endB.y = c[4], m_endB.z = c[5];
          float d = 0.0f;
          if (!QvGeom::PointSegmentDistance(p, m_endA, m_endB, &d, nullptr)) return;
          const int e = items[s];
          if (!(d < bestD || (best != -1 && d == bestD && e < best))) return;
          if (!m_mesh.m_edges[static_cast<size_t>(e)].visible) return;
          bestD = d;
          best = e;
        },
        [&] { return bestD; });
  }
  if (best != -1 && distance) *distance = bestD;
  return best;
}

int QvSceneIndex::NearestEdgeMidpoint(const float p[3], float bound) {
  Sync();
  if (!m_edgeTreesBuilt) BuildEdgeTree();
  int best = -1;
  float bestD = bound;
  // A midpoint lies inside its segment's box, so the boxes bound its
  // distance as they bound the segment's.
  for (const Tree& tree : m_edgeTrees) {
    const int* items = tree.items.data();
    const float* at = tree.at.data();
    tree.Search(
        p, QvIndexMetric::kSquared,
        [&](int s) {
          const float* c = at + 6 * static_cast<size_t>(s);
          const float d[3] = {(c[0] + c[3]) * 0.5f - p[0], (c[1] + c[4]) * 0.5f - p[1],
                              (c[2] + c[5]) * 0.5f - p[2]};
          const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
          const int e = items[s];
          if (d2 < bestD || (best != -1 && d2 == bestD && e < best)) {
            bestD = d2;
            best = e;
          }
        },
        [&] { return bestD; }, true);
  }
  return best;
}

int QvSceneIndex::NearestFace(const QvVertex& p, float bound, QvIndexMetric metric,
                              bool includeHidden) {
  Sync();
  if (!m_faceTree.built) BuildFaceTree();
  int best = -1;
  float bestKey = bound;
  const float q[3] = {p.x, p.y, p.z};
  const int* items = m_faceTree.items.data();
  const float* at = m_faceTree.at.data();
  m_faceTree.Search(
      q, metric,
      [&](int s) {
        const int f = items[s];
        const float key = Key(Distance2(p, at + 3 * static_cast<size_t>(s)), metric);
        if (!(key < bestKey || (best != -1 && key == bestKey && f < best))) return;
        if (!m_mesh.m_faces[static_cast<size_t>(f)].visible && !includeHidden) return;
        bestKey = key;
        best = f;
      },
      [&] { return bestKey; });
  return best;
}

void QvSceneIndex::VerticesInSphere(const QvVertex& c, float r, std::vector<int>& out,
                                    bool includeHidden) {
  out.clear();
  Sync();
  if (!m_vertexTree.built) BuildVertexTree();
  if (!(r >= 0.0f)) return;
  const float r2 = r * r;
  auto consider = [&](int v) {
    const QvVertex& q = m_mesh.m_vertices[static_cast<size_t>(v)];
    if ((q.visible || includeHidden) && v < m_mesh.m_numVertices) out.push_back(v);
  };
  for (int v : m_moved)
    if (QvVertex::Distance2(c, m_mesh.m_vertices[static_cast<size_t>(v)]) <= r2) consider(v);
  const float q[3] = {c.x, c.y, c.z};
  const int* items = m_vertexTree.items.data();
  const float* at = m_vertexTree.at.data();
  // Moved vertices answered from the list above (their copies never match).
  m_vertexTree.Search(
      q, QvIndexMetric::kDistance,
      [&](int s) {
        if (Distance2(c, at + 3 * static_cast<size_t>(s)) <= r2) consider(items[s]);
      },
      [&] { return r; });
  std::sort(out.begin(), out.end());
}

void QvSceneIndex::VerticesInBox(const float lo[3], const float hi[3], std::vector<int>& out,
                                 bool includeHidden) {
  out.clear();
  // The sphere around the box, then the box itself.
  const QvVertex c((lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f);
  const float r = std::sqrt(QvVertex::Distance2(c, QvVertex(hi[0], hi[1], hi[2])));
  std::vector<int> near;
  VerticesInSphere(c, r * 1.0001f + 1e-6f, near, includeHidden);
  for (int v : near) {
    const QvVertex& q = m_mesh.m_vertices[static_cast<size_t>(v)];
    if (q.x >= lo[0] && q.x <= hi[0] && q.y >= lo[1] && q.y <= hi[1] && q.z >= lo[2] &&
        q.z <= hi[2])
      out.push_back(v);
  }
}

// ---- edges and faces through their vertices --------------------------------------------

void QvSceneIndex::BuildAdjacency() {
  const int n = m_mesh.m_numVertices;
  auto build = [n](std::vector<int>& start, std::vector<int>& list, int items, auto cornersOf) {
    start.assign(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < items; ++i)
      cornersOf(i, [&](int v) { ++start[static_cast<size_t>(v) + 1]; });
    for (int v = 0; v < n; ++v) start[static_cast<size_t>(v) + 1] += start[static_cast<size_t>(v)];
    list.resize(static_cast<size_t>(start[static_cast<size_t>(n)]));
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < items; ++i)
      cornersOf(i, [&](int v) { list[static_cast<size_t>(fill[static_cast<size_t>(v)]++)] = i; });
  };
  build(m_edgeStart, m_edgeList, m_mesh.m_numEdges, [&](int e, auto emit) {
    const QvEdge& edge = m_mesh.m_edges[static_cast<size_t>(e)];
    if (edge.v1 >= 0 && edge.v1 < n) emit(edge.v1);
    if (edge.v2 >= 0 && edge.v2 < n && edge.v2 != edge.v1) emit(edge.v2);
  });
  build(m_faceStart, m_faceList, m_mesh.m_numFaces, [&](int f, auto emit) {
    const QvFace& face = m_mesh.m_faces[static_cast<size_t>(f)];
    const int corners = std::min(std::max(face.numVerts, 0), 4);
    for (int k = 0; k < corners; ++k) {
      const int v = face.v[k];
      bool repeated = false;
      for (int j = 0; j < k; ++j) repeated = repeated || face.v[j] == v;
      if (v >= 0 && v < n && !repeated) emit(v);
    }
  });
  m_adjacencyBuilt = true;
}

namespace {

void Gather(const std::vector<int>& start, const std::vector<int>& list,
            const std::vector<int>& vertices, std::vector<int>& out) {
  out.clear();
  const int n = static_cast<int>(start.size()) - 1;
  for (int v : vertices) {
    if (v < 0 || v >= n) continue;
    out.insert(out.end(), list.begin() + start[static_cast<size_t>(v)],
               list.begin() + start[static_cast<size_t>(v) + 1]);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace

void QvSceneIndex::EdgesAtVertices(const std::vector<int>& vertices, std::vector<int>& out) {
  Sync();
  if (!m_adjacencyBuilt) BuildAdjacency();
  Gather(m_edgeStart, m_edgeList, vertices, out);
}

void QvSceneIndex::FacesAtVertices(const std::vector<int>& vertices, std::vector<int>& out) {
  Sync();
  if (!m_adjacencyBuilt) BuildAdjacency();
  Gather(m_faceStart, m_faceList, vertices, out);
}
