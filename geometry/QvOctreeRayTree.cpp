// The ray search tree: a bounding-volume hierarchy four wide over the
// triangles the cells list, each once, derived from the cells after the
// build, and the walks of the nearest-hit, any-hit and all-hits queries on it.
//
// Each listed triangle is kept once, in the first leaf (depth first) that
// lists it; the cells' split into octants gives the hierarchy (octants paired
// off along the axis that leaves the smaller boxes), subtrees of at most four
// such triangles become one block, and the binary hierarchy is folded four
// wide, opening the child of the largest box first.
//
// The boxes are the exact boxes of whole triangles, so a ray that meets a
// triangle meets every box above it; a box is passed over only when the
// slab arithmetic says it is missed by more than its rounding error.
#include <immintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "geometry/QvGeomTriangle.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "geometry/QvThreadPool.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kNoChild = std::numeric_limits<int>::min();
// The deepest tree the searches' stacks allow; a deeper one is not used.
constexpr int kMaxRayDepth = 160;
constexpr int kRayStack = 7 * kMaxRayDepth + 8;
constexpr int kBlockSize = 4;
constexpr size_t kNodeLines = 4;   // lines of a node
constexpr size_t kBlockLines = 3;  // lines of a block
// Subtrees holding at most this many triangles are split by their triangles
// rather than by their cells.
constexpr int kSmallSubtree = 16;

struct Box {
  float lo[3] = {kInf, kInf, kInf};
  float hi[3] = {-kInf, -kInf, -kInf};
  void Add(const Box& b) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], b.lo[k]);
      hi[k] = std::max(hi[k], b.hi[k]);
    }
  }
  void AddPoint(const float* p) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  // Half the surface area: what a ray's chance to meet the box goes by.
  float Area() const {
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    return dx * dy + dy * dz + dz * dx;
  }
};

// Slack for comparing a box's parameter stretch with a hit's, as the cell
// walk uses it.
inline float Slack(float x) { return 1e-5f * std::fabs(x) + 1e-6f; }

// The ray as the tree walks read it: per axis the origin, the reciprocal
// direction and which bound row the ray meets first. A zero component has no
// reciprocal; the walks test the origin against the slab instead. A
// reciprocal too large for a float is held at the largest float, so that a
// plane through the origin still gives t = 0.
struct TreeRay {
  __m128 o[3], inv[3];
  int nearRow[3], farRow[3];
  bool zero[3];
  bool anyZero;
  TreeRay(const float* origin, const float* direction) {
    anyZero = false;
    for (int k = 0; k < 3; ++k) {
      zero[k] = direction[k] == 0.0f;
      anyZero = anyZero || zero[k];
      float inv1 = zero[k] ? 0.0f : 1.0f / direction[k];
      if (std::isinf(inv1)) inv1 = std::copysign(std::numeric_limits<float>::max(), direction[k]);
      o[k] = _mm_set1_ps(origin[k]);
      inv[k] = _mm_set1_ps(inv1);
      nearRow[k] = inv1 >= 0.0f ? k : 3 + k;
      farRow[k] = inv1 >= 0.0f ? 3 + k : k;
    }
  }
};

// The stretches of the line inside the four boxes of a node, and which
// boxes it meets within the rounding of the slab arithmetic (each t is off
// by at most three roundings of its own size).
// bounds: the six rows of four lanes of one half of a node.
template <bool kZero>
inline __m128 Stretches(const TreeRay& r, const float* bounds, __m128* tNear, __m128* tFar) {
  constexpr int kRow = 4;
  __m128 tn = _mm_set1_ps(-kInf), tf = _mm_set1_ps(kInf);
  __m128 ok = _mm_castsi128_ps(_mm_set1_epi32(-1));
  for (int k = 0; k < 3; ++k) {
    if (kZero && r.zero[k]) {
      ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmple_ps(_mm_load_ps(bounds + kRow * k), r.o[k]),
                                     _mm_cmple_ps(r.o[k], _mm_load_ps(bounds + kRow * (3 + k)))));
      continue;
    }
    const __m128 a =
        _mm_mul_ps(_mm_sub_ps(_mm_load_ps(bounds + kRow * r.nearRow[k]), r.o[k]), r.inv[k]);
    const __m128 b =
        _mm_mul_ps(_mm_sub_ps(_mm_load_ps(bounds + kRow * r.farRow[k]), r.o[k]), r.inv[k]);
    tn = _mm_max_ps(tn, a);
    tf = _mm_min_ps(tf, b);
  }
  const __m128 signBit = _mm_set1_ps(-0.0f);
  const __m128 tol = _mm_mul_ps(_mm_set1_ps(1e-6f),
                                _mm_add_ps(_mm_andnot_ps(signBit, tn), _mm_andnot_ps(signBit, tf)));
  ok = _mm_and_ps(ok, _mm_cmple_ps(tn, _mm_add_ps(tf, tol)));
  *tNear = tn;
  *tFar = tf;
  return ok;
}

// The least |t| a hit of the mode can have in each stretch, and the boxes
// where the mode can have none dropped from ok, as the cell walk judges it.
template <int kMode>
inline __m128 Keys(__m128 tn, __m128 tf, __m128* ok) {
  const __m128 zero = _mm_setzero_ps(), signBit = _mm_set1_ps(-0.0f);
  const __m128 scale = _mm_set1_ps(1e-5f), floor = _mm_set1_ps(1e-6f);
  if (kMode == RAYMODE_AHEAD) {
    const __m128 slack = _mm_add_ps(_mm_mul_ps(scale, _mm_andnot_ps(signBit, tf)), floor);
    *ok = _mm_andnot_ps(_mm_cmplt_ps(tf, _mm_sub_ps(zero, slack)), *ok);
    return _mm_max_ps(tn, zero);
  }
  if (kMode == RAYMODE_BEHIND) {
    const __m128 slack = _mm_add_ps(_mm_mul_ps(scale, _mm_andnot_ps(signBit, tn)), floor);
    *ok = _mm_andnot_ps(_mm_cmpgt_ps(tn, slack), *ok);
    return _mm_max_ps(_mm_sub_ps(zero, tf), zero);
  }
  const __m128 across = _mm_and_ps(_mm_cmple_ps(tn, zero), _mm_cmpge_ps(tf, zero));
  const __m128 nearer = _mm_min_ps(_mm_andnot_ps(signBit, tn), _mm_andnot_ps(signBit, tf));
  return _mm_andnot_ps(across, nearer);
}

template <int kMode>
inline bool ModeAccepts(float t) {
  if (kMode == RAYMODE_BEHIND) return t < 0.0f;
  if (kMode == RAYMODE_AHEAD) return t > 0.0f;
  return true;
}

// The lanes of a block that hold a triangle.
template <typename Block>
inline unsigned UsedLanes(const Block& block) {
  const __m128i ids = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.triangle));
  return static_cast<unsigned>(
      _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(ids, _mm_set1_epi32(-1)))));
}

}  // namespace

bool QvOctree::BuildRayTree(QvThreadPool* pool) {
  m_minLeafHalf = kInf;
  for (const QvOctreeNode& node : m_nodes)
    if (node.IsLeaf() && node.entryCount > 0)
      m_minLeafHalf = std::min(m_minLeafHalf, node.halfSize);
  const size_t records = m_leafTris.size();
  const size_t triangles = model ? model->triangleCount : 0;
  if (records == 0 || records >= UINT32_MAX) return false;

  // The first record (depth first) of each listed triangle: its home.
  std::unique_ptr<std::atomic<uint32_t>[]> first(new std::atomic<uint32_t>[triangles]);
  for (size_t i = 0; i < triangles; ++i) first[i].store(UINT32_MAX, std::memory_order_relaxed);
  const int parts = static_cast<int>(std::min<size_t>(records / 65536 + 1, 64));
  auto claim = [&](int part) {
    const size_t begin = records * static_cast<size_t>(part) / static_cast<size_t>(parts);
    const size_t end = records * static_cast<size_t>(part + 1) / static_cast<size_t>(parts);
    for (size_t e = begin; e < end; ++e) {
      std::atomic<uint32_t>& f = first[static_cast<size_t>(m_leafTris[e].triangle)];
      uint32_t seen = f.load(std::memory_order_relaxed);
      while (e < seen &&
             !f.compare_exchange_weak(seen, static_cast<uint32_t>(e), std::memory_order_relaxed)) {
      }
    }
  };
  if (!pool || parts == 1 || !pool->Run(parts, claim))
    for (int part = 0; part < parts; ++part) claim(part);
  auto isHome = [&](size_t e) {
    return first[static_cast<size_t>(m_leafTris[e].triangle)].load(std::memory_order_relaxed) == e;
  };

  // Homed triangles per node; children follow their parents in the array.
  std::vector<uint32_t> homed(m_nodes.size(), 0);
  for (size_t i = m_nodes.size(); i-- > 0;) {
    const QvOctreeNode& node = m_nodes[i];
    if (node.IsLeaf()) {
      uint32_t n = 0;
      for (int e = 0; e < node.entryCount; ++e)
        n += isHome(static_cast<size_t>(node.firstEntry + e)) ? 1 : 0;
      homed[i] = n;
    } else {
      for (int c = 0; c < 8; ++c) homed[i] += homed[static_cast<size_t>(node.firstChild + c)];
    }
  }
  if (homed[0] == 0) return false;

  // The binary hierarchy. A bin is a group of at most four records (group
  // >= 0) or a pair of bins.
  struct Bin {
    Box box;
    int left = -1, right = -1;
    int group = -1;
    uint32_t count = 0;
  };
  struct Group {
    uint32_t record[kBlockSize];
    int count = 0;
  };
  std::vector<Bin> bins;
  std::vector<Group> groups;
  bins.reserve(static_cast<size_t>(homed[0]) + 16);
  groups.reserve(static_cast<size_t>(homed[0]) / 2 + 16);
  auto recordBox = [&](uint32_t r) {
    Box b;
    const float* c = m_leafTris[r].corners;
    for (int v = 0; v < 3; ++v) b.AddPoint(c + 3 * v);
    return b;
  };
  auto leafBin = [&](const uint32_t* recs, int n) {
    Group g;
    Bin bin;
    for (int k = 0; k < n; ++k) {
      g.record[k] = recs[k];
      bin.box.Add(recordBox(recs[k]));
    }
    g.count = n;
    bin.group = static_cast<int>(groups.size());
    bin.count = static_cast<uint32_t>(n);
    groups.push_back(g);
    bins.push_back(bin);
    return static_cast<int>(bins.size() - 1);
  };
  auto pairBin = [&](int a, int b) {
    Bin bin;
    bin.left = a;
    bin.right = b;
    bin.box = bins[static_cast<size_t>(a)].box;
    bin.box.Add(bins[static_cast<size_t>(b)].box);
    bin.count = bins[static_cast<size_t>(a)].count + bins[static_cast<size_t>(b)].count;
    bins.push_back(bin);
    return static_cast<int>(bins.size() - 1);
  };
  // A handful of records (those of a small subtree, or of one leaf) split
  // into blocks by surface-area heuristic: each cut sorts them by centre
  // along an axis and divides where the boxes' areas weighted by the blocks
  // they fill sum least.
  std::vector<uint32_t> scratch;
  auto splitRecords = [&](auto&& self, uint32_t* recs, int n) -> int {
    if (n <= kBlockSize) return leafBin(recs, n);
    float bestCost = kInf;
    int bestAxis = 0, bestLeft = n / 2;
    std::vector<Box> boxes(static_cast<size_t>(n));
    std::vector<Box> suffix(static_cast<size_t>(n) + 1);
    auto centre = [&](uint32_t r, int axis) {
      const float* c = m_leafTris[r].corners;
      return c[axis] + c[3 + axis] + c[6 + axis];
    };
    auto sortAlong = [&](int axis) {
      std::sort(recs, recs + n, [&](uint32_t a, uint32_t b) {
        const float ka = centre(a, axis), kb = centre(b, axis);
        return ka < kb || (ka == kb && a < b);
      });
    };
    auto blocks = [](int count) {
      return static_cast<float>((count + kBlockSize - 1) / kBlockSize);
    };
    for (int axis = 0; axis < 3; ++axis) {
      sortAlong(axis);
      for (int k = 0; k < n; ++k) boxes[static_cast<size_t>(k)] = recordBox(recs[k]);
      suffix[static_cast<size_t>(n)] = Box();
      for (int k = n; k-- > 0;) {
        suffix[static_cast<size_t>(k)] = suffix[static_cast<size_t>(k) + 1];
        suffix[static_cast<size_t>(k)].Add(boxes[static_cast<size_t>(k)]);
      }
      Box prefix;
      for (int left = 1; left < n; ++left) {
        prefix.Add(boxes[static_cast<size_t>(left) - 1]);
        const float cost = prefix.Area() * blocks(left) +
                           suffix[static_cast<size_t>(left)].Area() * blocks(n - left);
        if (cost < bestCost) {
          bestCost = cost;
          bestAxis = axis;
          bestLeft = left;
        }
      }
    }
    sortAlong(bestAxis);
    const int a = self(self, recs, bestLeft);
    const int b = self(self, recs + bestLeft, n - bestLeft);
    return pairBin(a, b);
  };
  // The octants of a cell paired off: split along the axis whose two halves
  // have the least summed area weighted by what they hold.
  auto groupOctants = [&](auto&& self, const int* child, unsigned set) -> int {
    if ((set & (set - 1)) == 0) return child[__builtin_ctz(set)];
    static const unsigned kHigh[3] = {0xAAu, 0xCCu, 0xF0u};
    float bestCost = kInf;
    unsigned bestLow = 0, bestHigh = 0;
    for (int axis = 0; axis < 3; ++axis) {
      const unsigned low = set & ~kHigh[axis], high = set & kHigh[axis];
      if (!low || !high) continue;
      Box lb, hb;
      uint32_t ln = 0, hn = 0;
      for (unsigned i = 0; i < 8; ++i) {
        if (!(set & (1u << i))) continue;
        const Bin& b = bins[static_cast<size_t>(child[i])];
        if (low & (1u << i)) {
          lb.Add(b.box);
          ln += b.count;
        } else {
          hb.Add(b.box);
          hn += b.count;
        }
      }
      const float cost = lb.Area() * static_cast<float>(ln) + hb.Area() * static_cast<float>(hn);
      if (cost < bestCost) {
        bestCost = cost;
        bestLow = low;
        bestHigh = high;
      }
    }
    const int a = self(self, child, bestLow);
    const int b = self(self, child, bestHigh);
    return pairBin(a, b);
  };
  auto gatherHomes = [&](auto&& self, size_t index) -> void {
    const QvOctreeNode& node = m_nodes[index];
    if (node.IsLeaf()) {
      for (int e = 0; e < node.entryCount; ++e) {
        const size_t r = static_cast<size_t>(node.firstEntry + e);
        if (isHome(r)) scratch.push_back(static_cast<uint32_t>(r));
      }
      return;
    }
    for (int c = 0; c < 8; ++c)
      if (homed[static_cast<size_t>(node.firstChild + c)])
        self(self, static_cast<size_t>(node.firstChild + c));
  };
  auto makeBins = [&](auto&& self, size_t index) -> int {
    const QvOctreeNode& node = m_nodes[index];
    if (homed[index] <= static_cast<uint32_t>(kSmallSubtree) || node.IsLeaf()) {
      scratch.clear();
      gatherHomes(gatherHomes, index);
      std::vector<uint32_t> recs(scratch);
      return splitRecords(splitRecords, recs.data(), static_cast<int>(recs.size()));
    }
    int child[8];
    unsigned set = 0;
    for (int c = 0; c < 8; ++c) {
      const size_t ci = static_cast<size_t>(node.firstChild + c);
      child[c] = homed[ci] ? self(self, ci) : -1;
      if (child[c] >= 0) set |= 1u << c;
    }
    return groupOctants(groupOctants, child, set);
  };
  (void)pool;
  const int rootBin = makeBins(makeBins, 0);

  // Folded eight wide, depth first: each node, then the blocks of its leaf
  // children, then its inner children.
  m_rayLines.clear();
  m_rayLines.reserve(groups.size() * kBlockLines + bins.size() / (kRayWidth - 1) * kNodeLines +
                     2 * kNodeLines);
  int deepest = 0;
  auto emitBlock = [&](const Group& g) {
    const size_t at = m_rayLines.size();
    m_rayLines.resize(at + kBlockLines);
    RayBlock* block = new (&m_rayLines[at]) RayBlock;
    for (int lane = 0; lane < kBlockSize; ++lane) {
      const bool used = lane < g.count;
      const Tri* tri = used ? &m_leafTris[g.record[lane]] : nullptr;
      const float* c = used ? tri->corners : nullptr;
      for (int k = 0; k < 3; ++k) {
        block->geometry.p0[k][lane] = used ? c[k] : 0.0f;
        block->geometry.e1[k][lane] = used ? c[3 + k] - c[k] : 0.0f;
        block->geometry.e2[k][lane] = used ? c[6 + k] - c[k] : 0.0f;
      }
      block->triangle[lane] = used ? tri->triangle : -1;
      const QvObjTriangle* mt =
          used ? &model->triangles[static_cast<size_t>(tri->triangle)] : nullptr;
      block->groupOrdinal[lane] = used ? mt->groupOrdinal : 0;
      for (int k = 0; k < 4; ++k) block->colour[lane][k] = used && k < 3 ? mt->colour[k] : 0;
    }
    return -1 - static_cast<int>(at);
  };
  // The children of a pair, the largest boxes opened until a node's worth
  // are held.
  auto open = [&](const Bin& pair, int* kids) {
    kids[0] = pair.left;
    kids[1] = pair.right;
    int count = 2;
    while (count < kRayWidth) {
      int widest = -1;
      for (int k = 0; k < count; ++k) {
        const Bin& c = bins[static_cast<size_t>(kids[k])];
        if (c.group >= 0) continue;
        if (widest < 0 || c.box.Area() > bins[static_cast<size_t>(kids[widest])].box.Area())
          widest = k;
      }
      if (widest < 0) break;
      const Bin& w = bins[static_cast<size_t>(kids[widest])];
      kids[count++] = w.right;
      kids[widest] = w.left;
    }
    return count;
  };
  auto emit = [&](auto&& self, const int* kids, int n, int depth) -> int {
    deepest = std::max(deepest, depth);
    const size_t at = m_rayLines.size();
    m_rayLines.resize(at + kNodeLines);
    RayNode* node = new (&m_rayLines[at]) RayNode;
    for (int j = 0; j < kRayWidth; ++j) {
      const Box box = j < n ? bins[static_cast<size_t>(kids[j])].box : Box();
      for (int k = 0; k < 3; ++k) {
        node->bounds[j / 4][k][j % 4] = box.lo[k];
        node->bounds[j / 4][3 + k][j % 4] = box.hi[k];
      }
      node->child[j] = kNoChild;
    }
    int refs[kRayWidth];
    for (int j = 0; j < n; ++j) {
      const Bin& b = bins[static_cast<size_t>(kids[j])];
      refs[j] = b.group >= 0 ? emitBlock(groups[static_cast<size_t>(b.group)]) : kNoChild;
    }
    for (int j = 0; j < n; ++j) {
      if (refs[j] != kNoChild) continue;
      int grand[kRayWidth];
      const int count = open(bins[static_cast<size_t>(kids[j])], grand);
      refs[j] = self(self, grand, count, depth + 1);
    }
    // The lines may have moved while the children were laid out.
    node = std::launder(reinterpret_cast<RayNode*>(&m_rayLines[at]));
    for (int j = 0; j < n; ++j) node->child[j] = refs[j];
    return static_cast<int>(at);
  };
  int top[kRayWidth] = {rootBin};
  const Bin& root = bins[static_cast<size_t>(rootBin)];
  emit(emit, top, root.group >= 0 ? 1 : open(root, top), 0);
  if (m_rayLines.size() >= static_cast<size_t>(std::numeric_limits<int>::max())) return false;
  return deepest < kMaxRayDepth;
}

template <int kMode, bool kAny, bool kZero>
QvOctree::TreeHit QvOctree::SearchRayTreeAs(const QvRaySettings& settings, float maxDist,
                                            const float* origin, const float* direction) const {
  const TreeRay ray(origin, direction);
  float best = std::fabs(maxDist);
  TreeHit found;
  struct Entry {
    int ref;
    float key;
  };
  Entry stack[kRayStack];
  int top = 0;
  int ref = 0;
  for (;;) {
    if (ref >= 0) {
      const RayNode& node = Node(ref);
      const __m128 limit = _mm_set1_ps(best + Slack(best));
      alignas(16) float keys[kRayWidth];
      unsigned mask = 0;
      const int halves = node.child[4] == kNoChild ? 1 : 2;
      for (int half = 0; half < halves; ++half) {
        __m128 tn, tf;
        __m128 ok = Stretches<kZero>(ray, &node.bounds[half][0][0], &tn, &tf);
        const __m128 key = Keys<kMode>(tn, tf, &ok);
        ok = _mm_and_ps(ok, _mm_cmple_ps(key, limit));
        mask |= static_cast<unsigned>(_mm_movemask_ps(ok)) << (4 * half);
        _mm_store_ps(keys + 4 * half, key);
      }
      if (mask) {
        Entry near[kRayWidth];
        int n = 0;
        while (mask) {
          const int i = __builtin_ctz(mask);
          mask &= mask - 1u;
          // Insertion, nearest first.
          int j = n++;
          while (j > 0 && near[j - 1].key > keys[i]) {
            near[j] = near[j - 1];
            --j;
          }
          near[j] = Entry{node.child[i], keys[i]};
        }
        // What the nearest children lead to starts loading now.
        for (int j = 0; j < n; ++j) {
          const int c = near[j].ref;
          const RayLine* p = &m_rayLines[static_cast<size_t>(c >= 0 ? c : -1 - c)];
          __builtin_prefetch(p);
          __builtin_prefetch(p + 1);
          __builtin_prefetch(p + 2);
          if (c >= 0) __builtin_prefetch(p + 3);
        }
        for (int j = n - 1; j > 0; --j) stack[top++] = near[j];
        ref = near[0].ref;
        continue;
      }
    } else {
      const RayBlock& block = Block(ref);
      unsigned lanes =
          QvGeom::RayTriangleCandidates4(origin, direction, block.geometry, settings.cull) &
          UsedLanes(block);
      while (lanes) {
        const int lane = __builtin_ctz(lanes);
        lanes &= lanes - 1u;
        const QvGeom::QvTriangle4& g = block.geometry;
        const float p0[3] = {g.p0[0][lane], g.p0[1][lane], g.p0[2][lane]};
        const float e1[3] = {g.e1[0][lane], g.e1[1][lane], g.e1[2][lane]};
        const float e2[3] = {g.e2[0][lane], g.e2[1][lane], g.e2[2][lane]};
        float t, u, v;
        if (!QvGeom::RayTriangleEpsEdges(origin, direction, p0, e1, e2, &t, &u, &v, settings.cull,
                                         settings.epsilon))
          continue;
        if (!ModeAccepts<kMode>(t)) continue;
        const float at = std::fabs(t);
        const int triangle = block.triangle[lane];
        // Of equal distances the lower triangle number wins.
        if (at < best || (at == best && found.triangle >= 0 && triangle < found.triangle)) {
          best = at;
          found.triangle = triangle;
          found.t = t;
          found.u = u;
          found.v = v;
          found.block = &block;
          found.lane = lane;
          if constexpr (kAny) return found;
        }
      }
    }
    // The next stacked child still near enough.
    for (;;) {
      if (top == 0) return found;
      --top;
      if (stack[top].key <= best + Slack(best)) break;
    }
    ref = stack[top].ref;
  }
}

QvOctree::TreeHit QvOctree::SearchRayTree(const QvRaySettings& settings, float maxDist, bool any,
                                          const float* origin, const float* direction) const {
  const bool zero = direction[0] == 0.0f || direction[1] == 0.0f || direction[2] == 0.0f;
  // One walk per mode, answer kind and zero component, each with its tests
  // fixed at compile time.
  using Walk = TreeHit (QvOctree::*)(const QvRaySettings&, float, const float*, const float*) const;
  static constexpr Walk kWalks[3][2][2] = {
      {{&QvOctree::SearchRayTreeAs<RAYMODE_BEHIND, false, false>,
        &QvOctree::SearchRayTreeAs<RAYMODE_BEHIND, false, true>},
       {&QvOctree::SearchRayTreeAs<RAYMODE_BEHIND, true, false>,
        &QvOctree::SearchRayTreeAs<RAYMODE_BEHIND, true, true>}},
      {{&QvOctree::SearchRayTreeAs<RAYMODE_AHEAD, false, false>,
        &QvOctree::SearchRayTreeAs<RAYMODE_AHEAD, false, true>},
       {&QvOctree::SearchRayTreeAs<RAYMODE_AHEAD, true, false>,
        &QvOctree::SearchRayTreeAs<RAYMODE_AHEAD, true, true>}},
      {{&QvOctree::SearchRayTreeAs<RAYMODE_EITHER, false, false>,
        &QvOctree::SearchRayTreeAs<RAYMODE_EITHER, false, true>},
       {&QvOctree::SearchRayTreeAs<RAYMODE_EITHER, true, false>,
        &QvOctree::SearchRayTreeAs<RAYMODE_EITHER, true, true>}}};
  const Walk walk = kWalks[settings.rayMode - RAYMODE_BEHIND][any ? 1 : 0][zero ? 1 : 0];
  return (this->*walk)(settings, maxDist, origin, direction);
}

template <int kMode, bool kZero>
void QvOctree::CollectRayTreeAs(const QvRaySettings& settings, const float* origin,
                                const float* direction, std::vector<LineHit>& out) const {
  const TreeRay ray(origin, direction);
  int stack[kRayStack];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const int ref = stack[--top];
    if (ref >= 0) {
      const RayNode& node = Node(ref);
      unsigned mask = 0;
      const int halves = node.child[4] == kNoChild ? 1 : 2;
      for (int half = 0; half < halves; ++half) {
        __m128 tn, tf;
        __m128 ok = Stretches<kZero>(ray, &node.bounds[half][0][0], &tn, &tf);
        Keys<kMode>(tn, tf, &ok);
        mask |= static_cast<unsigned>(_mm_movemask_ps(ok)) << (4 * half);
      }
      while (mask) {
        const int i = __builtin_ctz(mask);
        mask &= mask - 1u;
        stack[top++] = node.child[i];
      }
      continue;
    }
    const RayBlock& block = Block(ref);
    unsigned lanes =
        QvGeom::RayTriangleCandidates4(origin, direction, block.geometry, settings.cull) &
        UsedLanes(block);
    while (lanes) {
      const int lane = __builtin_ctz(lanes);
      lanes &= lanes - 1u;
      const QvGeom::QvTriangle4& g = block.geometry;
      const float p0[3] = {g.p0[0][lane], g.p0[1][lane], g.p0[2][lane]};
      const float e1[3] = {g.e1[0][lane], g.e1[1][lane], g.e1[2][lane]};
      const float e2[3] = {g.e2[0][lane], g.e2[1][lane], g.e2[2][lane]};
      float t, u, v;
      if (!QvGeom::RayTriangleEpsEdges(origin, direction, p0, e1, e2, &t, &u, &v, settings.cull,
                                       settings.epsilon))
        continue;
      if (!ModeAccepts<kMode>(t)) continue;
      out.push_back(LineHit{t, u, v, block.triangle[lane], -1});
    }
  }
}

void QvOctree::CollectRayTree(const QvRaySettings& settings, const float* origin,
                              const float* direction, std::vector<LineHit>& out) const {
  const bool zero = direction[0] == 0.0f || direction[1] == 0.0f || direction[2] == 0.0f;
  using Walk = void (QvOctree::*)(const QvRaySettings&, const float*, const float*,
                                  std::vector<LineHit>&) const;
  static constexpr Walk kWalks[3][2] = {{&QvOctree::CollectRayTreeAs<RAYMODE_BEHIND, false>,
                                         &QvOctree::CollectRayTreeAs<RAYMODE_BEHIND, true>},
                                        {&QvOctree::CollectRayTreeAs<RAYMODE_AHEAD, false>,
                                         &QvOctree::CollectRayTreeAs<RAYMODE_AHEAD, true>},
                                        {&QvOctree::CollectRayTreeAs<RAYMODE_EITHER, false>,
                                         &QvOctree::CollectRayTreeAs<RAYMODE_EITHER, true>}};
  (this->*kWalks[settings.rayMode - RAYMODE_BEHIND][zero ? 1 : 0])(settings, origin, direction,
                                                                   out);
}
