// The spatial index over the triangles of the visible reference groups, and
// the ray and nearest-point queries on it.
//
// Layout: one flat array of nodes, the eight children of an inner node stored
// side by side; leaves point into one array of triangle records laid out in
// depth-first order (children 0 to 7). Each record holds the triangle's three
// corners and its number, copied into every leaf that lists it, so that a
// query reads one run of memory per leaf and no model data.
//
// Ray search tree: beside the cells, the build derives a bounding-volume
// hierarchy eight wide over the listed triangles, each once, grouped by the
// cells that hold them, in blocks of four (corner and edges, one array per
// coordinate) that the search pre-tests four at a time in single precision.
// The nearest-hit and any-hit queries walk it nearest child first and keep
// its answer where the walk through the cells surely gives the same one (the
// hit point inside the root, clear of the cell faces by more than their
// rounding, within the cell test's window and the leaves' reach); otherwise
// they walk the cells.
// All hits are gathered from it and put in the order the cells list them.
//
// Queries: the tree is read-only after Build. The const queries that take a
// QvRaySettings keep all their state on the caller's stack and may run on
// many threads at once. The plain forms (RayCast, RayCastHit, RayCastAll,
// RayCastRing without settings) read and write the octree's own fields
// (lastHit, maxDistance, rayMode, cull) and so serve one caller at a time.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "geometry/QvLargeArrays.h"
#include "geometry/QvRayTriangle4.h"

class QvProgressSink;
class QvThreadPool;
struct QvObjModel;

// Which hits a ray query accepts.
enum QvRayMode : int {
  RAYMODE_BEHIND = 1,  // t < 0, the nearest (smallest |t|) wins
  RAYMODE_AHEAD = 2,   // t > 0, the nearest wins
  RAYMODE_EITHER = 3   // any t, the smallest |t| wins
};

struct QvOctreeHit {
  float t = 0.0f;  // hit point = origin + t direction
  float u = 0.0f;  // barycentric weight of the second corner
  float v = 0.0f;  // barycentric weight of the third corner
  int hit = 0;
  float point[3] = {0.0f, 0.0f, 0.0f};
  int triangle = -1;  // model triangle; -1 = none
  unsigned char colour[3] = {0, 0, 0};
  int groupOrdinal = 0;
};

// The settings one ray query runs with.
struct QvRaySettings {
  int rayMode = RAYMODE_AHEAD;
  int cull = 0;
  float epsilon = 1e-12f;
  float maxDistance = 1e9f;
};

struct QvOctreeNode {
  float centre[3];
  float halfSize;
  int firstChild;   // index of child 0 of eight consecutive nodes; -1 in a leaf
  int firstEntry;   // leaves: first entry in the entry array
  int entryCount;   // leaves: number of triangles listed; inner nodes: bit i
                    // set when child i lists triangles beneath it
  int boundsIndex;  // -1: the cell bounds everything listed below; else an
                    // entry of the loose bounds (triangles reach outside the root)
  bool IsLeaf() const { return firstChild < 0; }
  bool IsEmpty() const { return entryCount == 0; }
};

// The lines the build and the teardown log, chosen by the tree's owner (the
// 3D view's tree and the bake's word them differently). "%d" in nodes stands
// for the node count; an empty text logs no line.
struct QvOctreeLogTexts {
  std::string indices = "Initializing triangle indices...\n";
  std::string indicesDone = "Done\n";
  std::string root = "Init octree root...\n";
  std::string building = "Building octree...\n";
  std::string done = "Done\n";
  std::string nodes = "QvOctree nodes: %d.\n";
  std::string deleting = "Deleting nodes...\n";
  std::string deleted = "Done deleting nodes\n";
};

// Result of a nearest-point query.
struct QvNearestPoint {
  int triangle = -1;       // model triangle; -1 = none nearer than the bound
  double distance2 = 0.0;  // squared distance to the point
  double point[3] = {0.0, 0.0, 0.0};
};

class QvOctree {
 public:
  // Builds nothing yet. includeMask: one byte per model triangle, nonzero =
  // enters the tree; read only by Build. texts: the log lines of the build
  // and the teardown (the view's by default).
  QvOctree(const QvObjModel* model, const unsigned char* includeMask,
           QvOctreeLogTexts texts = QvOctreeLogTexts());
  ~QvOctree();
  QvOctree(const QvOctree&) = delete;
  QvOctree& operator=(const QvOctree&) = delete;

  // Builds the tree over the included triangles, splitting cells of half
  // size halfWidth around the origin until a cell holds fewer than
  // maxTriangles or its half size is below minHalfSize. Runs on the pool
  // (the shared one when null); reports through api on this thread only.
  // Returns false when the workers failed (the tree is then left empty and
  // the reason logged); a pool without workers builds on this thread.
  bool Build(QvProgressSink* api, unsigned triangleCount, float halfWidth, int maxTriangles,
             float minHalfSize, QvThreadPool* pool = nullptr);

  // ---- single-caller queries on the octree's own fields --------------------
  int RayCast(const float* origin, const float* direction);
  int RayCastHit(const float* origin, const float* direction, QvOctreeHit* record);
  int RayCastAll(const float* origin, const float* direction, std::vector<QvOctreeHit>& hits);
  int RayCastRing(const float* start, const float* up, const float* forward, float distance,
                  int steps, float* outPoint, float* outUp, int* outTriangle, float* outBest);

  // ---- queries safe on many threads at once --------------------------------
  // The settings the plain forms would use now.
  QvRaySettings Settings() const;
  // Nearest hit of the mode closer than maxDistance (|t|); of equal |t| the
  // lower triangle number. A maxDistance at most 1e-12 counts as 1e7.
  int RayCastHit(const QvRaySettings& settings, const float* origin, const float* direction,
                 QvOctreeHit* record) const;
  // 1 when the ray has a hit of the mode closer than maxDistance (|t|), as
  // RayCastHit would report one; the first such hit found ends the search.
  // For occlusion rays: which hit was found is not told.
  int RayCastAny(const QvRaySettings& settings, const float* origin, const float* direction) const;
  // Appends every hit triangle of the mode not yet in hits, in depth-first
  // cell order; returns the size of hits.
  int RayCastAll(const QvRaySettings& settings, const float* origin, const float* direction,
                 std::vector<QvOctreeHit>& hits) const;
  // The ring cast with its own copy of the settings (mode ahead, culling,
  // maxDistance = distance for its rays).
  int RayCastRing(QvRaySettings settings, const float* start, const float* up, const float* forward,
                  float distance, int steps, float* outPoint, float* outUp, int* outTriangle,
                  float* outBest) const;
  // The ring cast without culling, each ray taking the nearest hit whose
  // triangle accept(triangle, ray direction) allows: for the callers that
  // know which side of a surface they walk on better than its winding.
  int RayCastRingWhere(QvRaySettings settings, const float* start, const float* up,
                       const float* forward, float distance, int steps, float* outPoint,
                       float* outUp, int* outTriangle, float* outBest,
                       const std::function<bool(int, const float*)>& accept) const;
  // The exact nearest point of the listed triangles to p, searched only
  // closer than sqrt(bound2); of equal distances the lower triangle number.
  // Triangles that overlap no cell of the root are not listed and not found.
  QvNearestPoint NearestPoint(const float* p, double bound2) const;
  // The same among the triangles that accept(triangle) allows.
  QvNearestPoint NearestPointWhere(const float* p, double bound2,
                                   const std::function<bool(int)>& accept) const;

  static int HasHitOnTriangle(const std::vector<QvOctreeHit>& hits, int triangle);
  // For tests: true makes the ray walks test a node's boxes four at a time,
  // as on a CPU without AVX, even where the CPU has it; false goes back to
  // choosing by the CPU.
  static void UseFourLaneNodeTestForTesting(bool on);
  void GetTriangleCorners(int triangle, float* out) const;

  // ---- the built tree (read-only) -------------------------------------------
  const QvOctreeNode* Root() const { return m_nodes.empty() ? nullptr : &m_nodes[0]; }
  const QvBigVector<QvOctreeNode>& Nodes() const { return m_nodes; }
  // The model triangles of a leaf, in the order the build listed them.
  std::vector<int> LeafTriangles(const QvOctreeNode& leaf) const;
  // Last build progress in percent, published for a GUI thread to poll.
  int PublishedProgress() const { return m_progress.load(std::memory_order_relaxed); }

  // ---- fields (names as the owner and the host facade use them) -----------
  QvOctreeHit lastHit;
  std::vector<int> triangleIndices;  // included triangles, ascending
  unsigned triangleCount = 0;        // model triangles (progress denominator)
  int nodeCount = 0;
  unsigned placedCount = 0;  // triangle references placed in leaves
  int rayQueries = 0;        // casts answered by RayCast
  float lastProgress = -1.0f;
  QvProgressSink* api = nullptr;
  int cull = 0;
  float epsilon = 1e-12f;
  const QvObjModel* model = nullptr;
  float maxDistance = 1e9f;
  int rayMode = RAYMODE_AHEAD;
  const unsigned char* includeMask = nullptr;

 private:
  // Both left unset when made: the build fills its large arrays of them in
  // parallel, which also touches their memory first there.
  struct Tri {
    Tri() {}
    float corners[9];
    int triangle;  // model triangle
  };
  struct Bounds {
    Bounds() {}
    float lo[3], hi[3];
  };
  struct BuildState;
  // What the cell walks read of a node: child >= 0 is the first child and
  // info the mask of children that list triangles; in a leaf child is
  // -1 - (its first record in m_leafTris) and info the number of records.
  // The eight links of a node's children fill one cache line.
  struct Link {
    int child;
    int info;
  };
  // The ray search tree lies in one array of cache lines: each node (four
  // lines) is followed by the blocks of its leaf children (four lines each),
  // so that what a walk reads next is mostly near. A reference counts lines:
  // >= 0 a node, < 0 the block at line -1 - ref.
  struct alignas(64) RayLine {
    RayLine() {}  // left unset: every line is written when laid out
    unsigned char bytes[64];
  };
  // A node: its children, filled from the front (kNoChild where unused),
  // and their boxes in rows lo x, y, z, hi x, y, z of eight lanes (an unused
  // child's box is empty); a node of at most four children has rows of four
  // lanes instead, all in its first two lines.
  static constexpr int kRayWidth = 8;
  struct alignas(64) RayNode {
    int child[kRayWidth];
    float bounds[6 * kRayWidth];
  };
  // Four triangles, with what a hit on each reports (the first three
  // lines), and where the cells list each first, for the all-hits query (the
  // last line): its first record in m_leafTris and the centre and depth of
  // that record's leaf (depth in colour[lane][3]; kNoDepth: unknown). Lanes
  // without a triangle hold triangle -1.
  static constexpr unsigned char kNoDepth = 255;
  struct alignas(64) RayBlock {
    QvGeom::QvTriangle4 geometry;
    int triangle[4];
    int groupOrdinal[4];
    unsigned char colour[4][4];
    uint32_t firstRecord[4];
    float firstCentre[4][3];
  };
  // A hit of the whole line, as the all-hits query gathers them.
  struct LineHit {
    float t, u, v;
    const RayBlock* block;
    int lane;
    long long order;  // where the cell walk of all hits appends it; -1: never
  };
  // The hit a walk of the search tree found: triangle -1 when none.
  struct TreeHit {
    int triangle = -1;
    float t = 0.0f, u = 0.0f, v = 0.0f;
    const RayBlock* block = nullptr;
    int lane = 0;
  };
  // The hits of one line, kept on the stack while they are few.
  class LineHits {
   public:
    void Add(const LineHit& h) {
      if (m_count < kInline)
        m_inline[m_count] = h;
      else
        Spill(h);
      ++m_count;
    }
    LineHit* begin() { return m_count <= kInline ? m_inline : m_more.data(); }
    LineHit* end() { return begin() + m_count; }
    void Resize(size_t count) { m_count = count; }

   private:
    static constexpr size_t kInline = 32;
    // Out of line (QvOctreeRayTree.cpp): the eight-lane walks, compiled for
    // AVX, must not carry their own copy of the vector code it calls.
    void Spill(const LineHit& h);
    LineHit m_inline[kInline];
    std::vector<LineHit> m_more;
    size_t m_count = 0;
  };
  // Starts loading a node's lines, or a block's: its first three, or all
  // four for the all-hits query.
  template <bool kWholeBlock = false>
  static void Prefetch(const RayLine* lines, int ref) {
    const RayLine* p = lines + (ref >= 0 ? ref : -1 - ref);
    __builtin_prefetch(p);
    __builtin_prefetch(p + 1);
    __builtin_prefetch(p + 2);
    if (ref >= 0 || kWholeBlock) __builtin_prefetch(p + 3);
  }
  // The hit record of a hit on a block's lane.
  static void FillHitFrom(QvOctreeHit* record, const RayBlock& block, int lane, float t, float u,
                          float v, const float* origin, const float* direction);
  static const RayNode& Node(const RayLine* lines, int ref) {
    return *std::launder(reinterpret_cast<const RayNode*>(lines + ref));
  }
  static const RayBlock& Block(const RayLine* lines, int ref) {
    return *std::launder(reinterpret_cast<const RayBlock*>(lines + (-1 - ref)));
  }
  void BuildLinks();
  struct RayTreeBuilder;
  bool BuildRayTree(QvThreadPool* pool);
  bool CellsHold(const float* origin, const float* direction, float t, float maxDist,
                 const RayBlock& block, int lane) const;
  bool CellsHoldOnFace(const float* origin, const float* direction, float t, double along,
                       double maxDist, unsigned flatAxes) const;
  static unsigned FlatAxes(const RayBlock& block, int lane);
  bool CellsReach(const QvRaySettings& settings, const float* origin, const float* direction,
                  const TreeHit& hit, float maxDist) const;
  TreeHit SearchRayTree(const QvRaySettings& settings, float maxDist, bool any, const float* origin,
                        const float* direction) const;
  // The walks (QvOctreeRayWalk.h), kWide: the node test eight lanes wide.
  template <int kMode, bool kAny, bool kZero, bool kWide>
  TreeHit SearchRayTreeAs(const QvRaySettings& settings, float maxDist, const float* origin,
                          const float* direction) const;
  void CollectRayTree(const QvRaySettings& settings, const float* origin, const float* direction,
                      LineHits& out) const;
  template <int kMode, bool kZero, bool kWide>
  void CollectRayTreeAs(const QvRaySettings& settings, const float* origin, const float* direction,
                        LineHits& out) const;
  using SearchWalk = TreeHit (QvOctree::*)(const QvRaySettings&, float, const float*,
                                           const float*) const;
  using CollectWalk = void (QvOctree::*)(const QvRaySettings&, const float*, const float*,
                                         LineHits&) const;
  template <bool kWide>
  static SearchWalk SearchWalkOf(int mode, bool any, bool zero);
  template <bool kWide>
  static CollectWalk CollectWalkOf(int mode, bool zero);
  // The eight-lane walks, from QvOctreeRayWalkAvx.cpp: only for a CPU with AVX.
  static SearchWalk WideSearchWalk(int mode, bool any, bool zero);
  static CollectWalk WideCollectWalk(int mode, bool zero);
  long long FirstListing(const LineHit& hit, const float* origin, const float* direction,
                         float maxDist) const;
  int RayCastAllCells(const QvRaySettings& settings, const float* origin, const float* direction,
                      std::vector<QvOctreeHit>& hits) const;

  void Log(const std::string& text) const;
  // The ring cast's circle of rays, each cast by cast(origin, direction, hit).
  template <class Cast>
  int RingCast(const float* start, const float* up, const float* forward, float distance, int steps,
               float* outPoint, float* outUp, int* outTriangle, float* outBest, Cast cast) const;
  template <class Accept>
  QvNearestPoint NearestPointIf(const float* p, double bound2, Accept accept) const;
  template <bool kAny>
  int SearchCells(const QvRaySettings& settings, const float* origin, const float* direction,
                  QvOctreeHit* record) const;
  void FillHit(QvOctreeHit* record, int triangle, float t, float u, float v, const float* origin,
               const float* direction) const;

  QvBigVector<QvOctreeNode> m_nodes;
  QvBigVector<Tri> m_tris;      // while building: one per included triangle
  QvBigVector<Tri> m_leafTris;  // the leaves' triangle records, depth first
  std::vector<Bounds> m_loose;  // bounds of nodes whose triangles leave the root
  QvBigVector<Link> m_linkStore;
  QvBigVector<RayLine> m_rayLines;  // the ray search tree; empty: not built
  float m_minLeafHalf = 0.0f;       // the smallest half size of a leaf listing triangles
  // Cell faces lie on the grid of spacing 2 m_minLeafHalf from -root half
  // size, off it by at most m_planeSlack (the centres' rounding).
  double m_gridStep = 0.0, m_gridInverse = 0.0, m_planeSlack = 0.0;
  // What the cell walks widen every cell by: in a tree that lists flat
  // triangles, at least twice m_planeSlack, so that a triangle lying on a
  // cell face lies inside the cells of its side as the walks compute them,
  // whichever way the centres' rounding moved their faces; and, where the
  // leaves are not too small for it, wide enough that a hit point on such a
  // face lies well inside them (CellsHold). None in other trees.
  float m_cellSlack = 0.0f;
  bool m_hasFlat = false;  // some included triangle lies flat across an axis
  // x rounded to the nearest integer, ties to even, as std::nearbyint rounds
  // it in the default rounding mode, without a call into the library (a zero
  // may lose its sign, which a sum with a nonzero term drops anyway).
  static constexpr double kRoundShift = 6755399441055744.0;  // 1.5 * 2^52
  static constexpr double kRoundLimit = 1e15;
  static double NearestInteger(double x) {
    if (!(std::fabs(x) < kRoundLimit)) return std::nearbyint(x);
    return (x + kRoundShift) - kRoundShift;
  }
  // The grid plane of the smallest leaves nearest x.
  double NearestPlane(double x) const {
    const double halfWidth = m_nodes[0].halfSize;
    return -halfWidth + NearestInteger((x + halfWidth) * m_gridInverse) * m_gridStep;
  }
  // The farthest that a node's faces, as the cell tests compute them (in
  // single precision) and exactly, lie off that grid.
  double FacesOffGrid(const QvOctreeNode& node) const;
  // The margin by which a point must clear the cell faces on axis k for the
  // cell tests of a line from origin reaching it `along` away to hold
  // whatever the rounding.
  double FaceMargin(float origin, double along) const {
    return m_planeSlack + 4e-7 * (static_cast<double>(m_nodes[0].halfSize) +
                                  std::fabs(static_cast<double>(origin)) + along);
  }
  const Link* m_links = nullptr;  // m_links[node], aligned within m_linkStore
  std::atomic<int> m_progress{0};
  QvOctreeLogTexts m_texts;
};
