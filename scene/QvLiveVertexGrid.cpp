/*
 * Hashes vertex positions into cubic cells so that nearby vertices can be gathered without
 * scanning the mesh. Build picks the cell size and fills the buckets; after that, Moved has to be
 * told of each new position, since queries read the buckets and not the scene. Updates and queries
 * turn positions into cells through the same clamped rounding, so both agree on where a point
 * belongs.
 */
#include "scene/QvLiveVertexGrid.h"

#include <algorithm>
#include <cmath>

#include "scene/QvScene.h"

namespace {

// Cell coordinates are kept within 21 bits each, so three fit one key.
constexpr int kCoordinateLimit = (1 << 20) - 1;

}  // namespace

void QvLiveVertexGrid::Build(const QvScene& scene) {
  const int n = scene.m_numVertices;
  double length = 0.0;
  int counted = 0;
  for (int e = 0; e < scene.m_numEdges; ++e) {
    const QvEdge& edge = scene.m_edges[e];
    if (edge.v1 < 0 || edge.v2 < 0 || edge.v1 >= n || edge.v2 >= n) continue;
    length += std::sqrt(QvVertex::Distance2(scene.m_vertices[edge.v1], scene.m_vertices[edge.v2]));
    ++counted;
  }
  double cell = counted > 0 ? 2.0 * length / counted : 0.0;
  // Also taken when every counted edge has zero length. An extent of 10 with 100 points gives
  // cells of 1.
  if (!(cell > 0.0) && n > 0) {
    // No edges: cells for a sheet of n points over the largest extent.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (int v = 0; v < n; ++v) {
      const float p[3] = {scene.m_vertices[v].x, scene.m_vertices[v].y, scene.m_vertices[v].z};
      for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    }
    const double extent = std::max(hi[0] - lo[0], std::max(hi[1] - lo[1], hi[2] - lo[2]));
    cell = extent / std::max(1.0, std::sqrt(static_cast<double>(n)));
  }
  // The floor keeps Coordinate from dividing by zero, for instance when all points coincide.
  m_cell = cell > 1e-6 ? static_cast<float>(cell) : 1e-6f;
  m_buckets.clear();
  m_keyOf.assign(static_cast<size_t>(n), 0);
  m_slotOf.assign(static_cast<size_t>(n), -1);
  for (int v = 0; v < n; ++v) Insert(v, KeyOf(scene.m_vertices[v]));
}

int QvLiveVertexGrid::Coordinate(float value) const {
  const double c = std::floor(static_cast<double>(value) / m_cell);
  // Far-off points share the outermost cells; the queries clamp alike, so
  // they are still found.
  if (!(c > -kCoordinateLimit)) return -kCoordinateLimit;
  // Clamping happens while the value is still a double, because casting one beyond int's range is
  // undefined.
  if (c > kCoordinateLimit) return kCoordinateLimit;
  return static_cast<int>(c);
}

uint64_t QvLiveVertexGrid::Key(int i, int j, int k) {
  const uint64_t mask = (1u << 21) - 1;
  // The offset maps -1048575..1048575 to 0..2097150, which fits 21 bits, so different cells never
  // share a key.
  return (static_cast<uint64_t>(i + kCoordinateLimit) & mask) |
         ((static_cast<uint64_t>(j + kCoordinateLimit) & mask) << 21) |
         ((static_cast<uint64_t>(k + kCoordinateLimit) & mask) << 42);
}

uint64_t QvLiveVertexGrid::KeyOf(const QvVertex& p) const {
  return Key(Coordinate(p.x), Coordinate(p.y), Coordinate(p.z));
}

void QvLiveVertexGrid::Insert(int vertex, uint64_t key) {
  std::vector<int>& bucket = m_buckets[key];
  m_keyOf[static_cast<size_t>(vertex)] = key;
  m_slotOf[static_cast<size_t>(vertex)] = static_cast<int>(bucket.size());
  bucket.push_back(vertex);
}

void QvLiveVertexGrid::Erase(int vertex) {
  auto it = m_buckets.find(m_keyOf[static_cast<size_t>(vertex)]);
  if (it == m_buckets.end()) return;
  std::vector<int>& bucket = it->second;
  const int slot = m_slotOf[static_cast<size_t>(vertex)];
  const int last = bucket.back();
  // The last entry fills the gap, so nothing shifts: erasing 4 from {4, 7, 9} leaves {9, 7}.
  bucket[static_cast<size_t>(slot)] = last;
  m_slotOf[static_cast<size_t>(last)] = slot;
  bucket.pop_back();
  // Dropping empty buckets keeps the map's size equal to the number of occupied cells, which
  // Candidates compares against.
  if (bucket.empty()) m_buckets.erase(it);
  // Must follow the slot update above, which writes this same element when the vertex was last in
  // its bucket.
  m_slotOf[static_cast<size_t>(vertex)] = -1;
}

void QvLiveVertexGrid::Moved(int vertex, const QvVertex& p) {
  if (vertex < 0 || vertex >= Count()) return;
  const uint64_t key = KeyOf(p);
  if (key == m_keyOf[static_cast<size_t>(vertex)]) return;
  Erase(vertex);
  Insert(vertex, key);
}

void QvLiveVertexGrid::Candidates(const QvVertex& centre, float radius,
                                  std::vector<int>& out) const {
  // A negative or NaN radius searches just the centre's own cell.
  if (!(radius >= 0.0f)) radius = 0.0f;
  int lo[3], hi[3];
  const float c[3] = {centre.x, centre.y, centre.z};
  double cells = 1.0;
  for (int a = 0; a < 3; ++a) {
    lo[a] = Coordinate(c[a] - radius);
    hi[a] = Coordinate(c[a] + radius);
    cells *= static_cast<double>(hi[a] - lo[a] + 1);
  }
  // With cells of 1, radius 1 around 0.5 spans -1..1 per axis, 27 lookups; with 20 buckets,
  // walking them all is shorter.
  if (cells > static_cast<double>(m_buckets.size())) {
    for (const auto& bucket : m_buckets)
      out.insert(out.end(), bucket.second.begin(), bucket.second.end());
    return;
  }
  for (int k = lo[2]; k <= hi[2]; ++k)
    for (int j = lo[1]; j <= hi[1]; ++j)
      for (int i = lo[0]; i <= hi[0]; ++i) {
        auto it = m_buckets.find(Key(i, j, k));
        if (it != m_buckets.end()) out.insert(out.end(), it->second.begin(), it->second.end());
      }
}
