// The walks of the ray search tree (QvOctreeRayTree.cpp builds it): the
// nearest-hit, any-hit and all-hits queries. Internal to the octree.
//
// Two files compile them: QvOctreeRayTree.cpp for every CPU, with a node's
// eight boxes tested four at a time, and QvOctreeRayWalkAvx.cpp for CPUs
// with AVX, testing all eight at once. Both do the same float operations in
// the same order on each box, so their answers agree to the bit. Everything
// here but the walks themselves has internal linkage, so that neither file
// can end up calling the other's copy.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "geometry/QvGeomTriangle.h"
#include "geometry/QvOctree.h"
#include "geometry/QvRayTriangle4.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int kNoChild = std::numeric_limits<int>::min();
// The deepest tree the searches' stacks allow; a deeper one is not used.
constexpr int kMaxRayDepth = 160;
constexpr int kRayStack = 7 * kMaxRayDepth + 8;

// Slack for comparing a box's parameter stretch with a hit's, as the cell
// walk uses it.
inline float Slack(float x) { return 1e-5f * std::fabs(x) + 1e-6f; }

// The ray as the tree walks read it: per axis the origin, the reciprocal
// direction and where in a node the bound rows the ray meets first and last
// start (in floats, for rows of four lanes and of eight). A zero component
// has no reciprocal; the walks test the origin against the slab instead. A
// reciprocal too large for a float is held at the largest float, so that a
// plane through the origin still gives t = 0.
struct TreeRay {
  __m128 o[3], inv[3];
  std::ptrdiff_t near4[3], far4[3], near8[3], far8[3];
  bool zero[3];
  bool anyZero;
  __attribute__((always_inline)) TreeRay(const float* origin, const float* direction) {
    anyZero = false;
    for (int k = 0; k < 3; ++k) {
      zero[k] = direction[k] == 0.0f;
      anyZero = anyZero || zero[k];
      float inv1 = zero[k] ? 0.0f : 1.0f / direction[k];
      if (std::isinf(inv1)) inv1 = std::copysign(std::numeric_limits<float>::max(), direction[k]);
      o[k] = _mm_set1_ps(origin[k]);
      inv[k] = _mm_set1_ps(inv1);
      const int nearRow = inv1 >= 0.0f ? k : 3 + k, farRow = inv1 >= 0.0f ? 3 + k : k;
      near4[k] = 4 * nearRow;
      far4[k] = 4 * farRow;
      near8[k] = 8 * nearRow;
      far8[k] = 8 * farRow;
    }
  }
};

// The stretches of the line inside the four boxes of a node, and which
// boxes it meets within the rounding of the slab arithmetic (each t is off
// by at most three roundings of its own size; tolerance bounds that).
// bounds: lane 0 of the first of six rows of four lanes, kRow floats apart.
template <bool kZero, int kRow>
inline __m128 Stretches(const TreeRay& r, const float* bounds, __m128* tNear, __m128* tFar,
                        __m128* tolerance) {
  __m128 tn = _mm_set1_ps(-kInf), tf = _mm_set1_ps(kInf);
  __m128 ok = _mm_castsi128_ps(_mm_set1_epi32(-1));
  for (int k = 0; k < 3; ++k) {
    if (kZero && r.zero[k]) {
      ok = _mm_and_ps(ok, _mm_and_ps(_mm_cmple_ps(_mm_load_ps(bounds + kRow * k), r.o[k]),
                                     _mm_cmple_ps(r.o[k], _mm_load_ps(bounds + kRow * (3 + k)))));
      continue;
    }
    const std::ptrdiff_t nearAt = kRow == 8 ? r.near8[k] : r.near4[k];
    const std::ptrdiff_t farAt = kRow == 8 ? r.far8[k] : r.far4[k];
    const __m128 a = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(bounds + nearAt), r.o[k]), r.inv[k]);
    const __m128 b = _mm_mul_ps(_mm_sub_ps(_mm_load_ps(bounds + farAt), r.o[k]), r.inv[k]);
    tn = _mm_max_ps(tn, a);
    tf = _mm_min_ps(tf, b);
  }
  const __m128 signBit = _mm_set1_ps(-0.0f);
  const __m128 tol = _mm_mul_ps(_mm_set1_ps(1e-6f),
                                _mm_add_ps(_mm_andnot_ps(signBit, tn), _mm_andnot_ps(signBit, tf)));
  ok = _mm_and_ps(ok, _mm_cmple_ps(tn, _mm_add_ps(tf, tol)));
  *tNear = tn;
  *tFar = tf;
  *tolerance = tol;
  return ok;
}

// The least |t| a hit of the mode can have in each stretch, and the boxes
// where the mode can have none dropped from ok, as the cell walk judges it.
template <int kMode>
inline __m128 Keys(__m128 tn, __m128 tf, __m128 tol, __m128* ok) {
  const __m128 zero = _mm_setzero_ps(), signBit = _mm_set1_ps(-0.0f);
  if (kMode == RAYMODE_AHEAD) {
    // Wholly behind the origin: no hit ahead in the box.
    *ok = _mm_and_ps(_mm_cmpge_ps(_mm_add_ps(tf, tol), zero), *ok);
    return _mm_max_ps(tn, zero);
  }
  if (kMode == RAYMODE_BEHIND) {
    *ok = _mm_and_ps(_mm_cmple_ps(_mm_sub_ps(tn, tol), zero), *ok);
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

// A node's boxes tested four at a time (two halves of four lanes). Near
// gives the boxes met in the mode with keys at most limit, and their keys;
// Met the boxes met in the mode. bounds: the node's rows, eight lanes each
// when twoHalves, else four.
template <bool kWide>
struct NodeTest;

template <>
struct NodeTest<false> {
  const TreeRay& ray;
  explicit NodeTest(const TreeRay& r) : ray(r) {}
  template <int kMode, bool kZero, int kRow>
  unsigned NearHalf(const float* bounds, __m128 within, float* keys) const {
    __m128 tn, tf, tol;
    __m128 ok = Stretches<kZero, kRow>(ray, bounds, &tn, &tf, &tol);
    const __m128 key = Keys<kMode>(tn, tf, tol, &ok);
    ok = _mm_and_ps(ok, _mm_cmple_ps(key, within));
    _mm_store_ps(keys, key);
    return static_cast<unsigned>(_mm_movemask_ps(ok));
  }
  template <int kMode, bool kZero>
  unsigned Near(const float* bounds, bool twoHalves, float limit, float* keys) const {
    const __m128 within = _mm_set1_ps(limit);
    if (!twoHalves) return NearHalf<kMode, kZero, 4>(bounds, within, keys);
    return NearHalf<kMode, kZero, 8>(bounds, within, keys) |
           NearHalf<kMode, kZero, 8>(bounds + 4, within, keys + 4) << 4;
  }
  template <int kMode, bool kZero, int kRow>
  unsigned MetHalf(const float* bounds) const {
    __m128 tn, tf, tol;
    __m128 ok = Stretches<kZero, kRow>(ray, bounds, &tn, &tf, &tol);
    Keys<kMode>(tn, tf, tol, &ok);
    return static_cast<unsigned>(_mm_movemask_ps(ok));
  }
  template <int kMode, bool kZero>
  unsigned Met(const float* bounds, bool twoHalves) const {
    if (!twoHalves) return MetHalf<kMode, kZero, 4>(bounds);
    return MetHalf<kMode, kZero, 8>(bounds) | MetHalf<kMode, kZero, 8>(bounds + 4) << 4;
  }
};

#ifdef __AVX__
// The same tests on all eight boxes at once: lanes 0 to 3 the first half's,
// 4 to 7 the second's. Each operation is the four-lane one widened, its
// operands in the same order (minimum and maximum pass on their second
// operand when one is NaN, and so choose alike), and compiled without fused
// multiply-add. A node of at most four children takes the four-lane test,
// which reads only its first two lines.
template <>
struct NodeTest<true> {
  const TreeRay& ray;
  NodeTest<false> four;  // for a node of at most four children
  __m256 o[3], inv[3];
  explicit NodeTest(const TreeRay& r) : ray(r), four(r) {
    for (int k = 0; k < 3; ++k) {
      o[k] = _mm256_set_m128(r.o[k], r.o[k]);
      inv[k] = _mm256_set_m128(r.inv[k], r.inv[k]);
    }
  }
  // Row r of all eight lanes.
  static __m256 Row(const float* bounds, int r) { return _mm256_load_ps(bounds + 8 * r); }
  template <bool kZero>
  __m256 Stretches8(const float* bounds, __m256* tNear, __m256* tFar, __m256* tolerance) const {
    __m256 tn = _mm256_set1_ps(-kInf), tf = _mm256_set1_ps(kInf);
    __m256 ok = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    for (int k = 0; k < 3; ++k) {
      if (kZero && ray.zero[k]) {
        ok = _mm256_and_ps(ok, _mm256_and_ps(_mm256_cmp_ps(Row(bounds, k), o[k], _CMP_LE_OS),
                                             _mm256_cmp_ps(o[k], Row(bounds, 3 + k), _CMP_LE_OS)));
        continue;
      }
      const __m256 a =
          _mm256_mul_ps(_mm256_sub_ps(_mm256_load_ps(bounds + ray.near8[k]), o[k]), inv[k]);
      const __m256 b =
          _mm256_mul_ps(_mm256_sub_ps(_mm256_load_ps(bounds + ray.far8[k]), o[k]), inv[k]);
      tn = _mm256_max_ps(tn, a);
      tf = _mm256_min_ps(tf, b);
    }
    const __m256 signBit = _mm256_set1_ps(-0.0f);
    const __m256 tol =
        _mm256_mul_ps(_mm256_set1_ps(1e-6f),
                      _mm256_add_ps(_mm256_andnot_ps(signBit, tn), _mm256_andnot_ps(signBit, tf)));
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(tn, _mm256_add_ps(tf, tol), _CMP_LE_OS));
    *tNear = tn;
    *tFar = tf;
    *tolerance = tol;
    return ok;
  }
  template <int kMode>
  static __m256 Keys8(__m256 tn, __m256 tf, __m256 tol, __m256* ok) {
    const __m256 zero = _mm256_setzero_ps(), signBit = _mm256_set1_ps(-0.0f);
    if (kMode == RAYMODE_AHEAD) {
      *ok = _mm256_and_ps(_mm256_cmp_ps(_mm256_add_ps(tf, tol), zero, _CMP_GE_OS), *ok);
      return _mm256_max_ps(tn, zero);
    }
    if (kMode == RAYMODE_BEHIND) {
      *ok = _mm256_and_ps(_mm256_cmp_ps(_mm256_sub_ps(tn, tol), zero, _CMP_LE_OS), *ok);
      return _mm256_max_ps(_mm256_sub_ps(zero, tf), zero);
    }
    const __m256 across =
        _mm256_and_ps(_mm256_cmp_ps(tn, zero, _CMP_LE_OS), _mm256_cmp_ps(tf, zero, _CMP_GE_OS));
    const __m256 nearer =
        _mm256_min_ps(_mm256_andnot_ps(signBit, tn), _mm256_andnot_ps(signBit, tf));
    return _mm256_andnot_ps(across, nearer);
  }
  template <int kMode, bool kZero>
  unsigned Near(const float* bounds, bool twoHalves, float limit, float* keys) const {
    if (!twoHalves) return four.Near<kMode, kZero>(bounds, false, limit, keys);
    __m256 tn, tf, tol;
    __m256 ok = Stretches8<kZero>(bounds, &tn, &tf, &tol);
    const __m256 key = Keys8<kMode>(tn, tf, tol, &ok);
    ok = _mm256_and_ps(ok, _mm256_cmp_ps(key, _mm256_set1_ps(limit), _CMP_LE_OS));
    _mm256_store_ps(keys, key);
    return static_cast<unsigned>(_mm256_movemask_ps(ok));
  }
  template <int kMode, bool kZero>
  unsigned Met(const float* bounds, bool twoHalves) const {
    if (!twoHalves) return four.Met<kMode, kZero>(bounds, false);
    __m256 tn, tf, tol;
    __m256 ok = Stretches8<kZero>(bounds, &tn, &tf, &tol);
    Keys8<kMode>(tn, tf, tol, &ok);
    return static_cast<unsigned>(_mm256_movemask_ps(ok));
  }
};
#endif

// The lanes of a block that hold a triangle.
template <typename Block>
inline unsigned UsedLanes(const Block& block) {
  const __m128i ids = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block.triangle));
  return static_cast<unsigned>(
      _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(ids, _mm_set1_epi32(-1)))));
}

// Each lane of a block whose triangle the line hits in the mode, in lane
// order: the four are pre-tested at once in single precision, the exact test
// decides the survivors. onHit(lane, t, u, v) returning true ends the visit,
// and the visit then returns true.
template <int kMode, typename Block, typename OnHit>
__attribute__((always_inline)) inline bool VisitBlockHits(const Block& block,
                                                          const QvRaySettings& settings,
                                                          const float* origin,
                                                          const float* direction, OnHit&& onHit) {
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
    if (onHit(lane, t, u, v)) return true;
  }
  return false;
}

}  // namespace

template <int kMode, bool kAny, bool kZero, bool kWide>
QvOctree::TreeHit QvOctree::SearchRayTreeAs(const QvRaySettings& settings, float maxDist,
                                            const float* origin, const float* direction) const {
  const TreeRay ray(origin, direction);
  const NodeTest<kWide> test(ray);
  const RayLine* const lines = m_rayLines.data();
  float best = std::fabs(maxDist);
  float limit = best + Slack(best);  // keys beyond cannot beat best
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
      const RayNode& node = Node(lines, ref);
      alignas(32) float keys[kRayWidth];
      unsigned mask = test.template Near<kMode, kZero>(node.bounds,
                                                       node.child[4] != kNoChild, limit, keys);
      if (mask) {
        const int first = __builtin_ctz(mask);
        mask &= mask - 1u;
        if (!mask) {
          // One child: straight on.
          ref = node.child[first];
          Prefetch(lines, ref);
          continue;
        }
        const int second = __builtin_ctz(mask);
        mask &= mask - 1u;
        Prefetch(lines, node.child[first]);
        Prefetch(lines, node.child[second]);
        if (!mask) {
          // Two: the nearer goes on, the other waits.
          const bool swap = keys[second] < keys[first];
          const int nearer = swap ? second : first, farther = swap ? first : second;
          stack[top++] = Entry{node.child[farther], keys[farther]};
          ref = node.child[nearer];
          continue;
        }
        // More: all start loading, the nearest goes on, the rest wait on the
        // stack, nearer ones on top.
        Entry near[kRayWidth];
        near[0] = Entry{node.child[first], keys[first]};
        near[1] = Entry{node.child[second], keys[second]};
        if (near[1].key < near[0].key) std::swap(near[0], near[1]);
        int n = 2;
        while (mask) {
          const int i = __builtin_ctz(mask);
          mask &= mask - 1u;
          Prefetch(lines, node.child[i]);
          int j = n++;
          while (j > 0 && near[j - 1].key > keys[i]) {
            near[j] = near[j - 1];
            --j;
          }
          near[j] = Entry{node.child[i], keys[i]};
        }
        for (int j = n - 1; j > 0; --j) stack[top++] = near[j];
        ref = near[0].ref;
        continue;
      }
    } else {
      const RayBlock& block = Block(lines, ref);
      const bool stop = VisitBlockHits<kMode>(
          block, settings, origin, direction, [&](int lane, float t, float u, float v) {
            const float at = std::fabs(t);
            const int triangle = block.triangle[lane];
            // Of equal distances the lower triangle number wins.
            if (!(at < best || (at == best && found.triangle >= 0 && triangle < found.triangle)))
              return false;
            best = at;
            limit = best + Slack(best);
            found.triangle = triangle;
            found.t = t;
            found.u = u;
            found.v = v;
            found.block = &block;
            found.lane = lane;
            return kAny;
          });
      if (kAny && stop) return found;
    }
    // The next stacked child still near enough.
    for (;;) {
      if (top == 0) return found;
      --top;
      if (stack[top].key <= limit) break;
    }
    ref = stack[top].ref;
  }
}

template <int kMode, bool kZero, bool kWide>
void QvOctree::CollectRayTreeAs(const QvRaySettings& settings, const float* origin,
                                const float* direction, LineHits& out) const {
  const TreeRay ray(origin, direction);
  const NodeTest<kWide> test(ray);
  const RayLine* const lines = m_rayLines.data();
  // First in, first out: every child the line meets starts loading when it is
  // queued and is read only after those queued before it, so that many loads
  // are under way at once. The order of the hits does not matter here. A full
  // queue takes the newest first instead, as a stack, whose depth is bounded.
  constexpr int kQueue = 256;
  int queue[kQueue];
  int head = 0, tail = 0;  // queued: [head, tail)
  int stack[kRayStack];
  int top = 0;
  queue[tail++ % kQueue] = 0;
  while (head < tail || top > 0) {
    const int ref = top > 0 ? stack[--top] : queue[head++ % kQueue];
    if (ref >= 0) {
      const RayNode& node = Node(lines, ref);
      unsigned mask =
          test.template Met<kMode, kZero>(node.bounds, node.child[4] != kNoChild);
      while (mask) {
        const int i = __builtin_ctz(mask);
        mask &= mask - 1u;
        Prefetch<true>(lines, node.child[i]);
        if (tail - head < kQueue)
          queue[tail++ % kQueue] = node.child[i];
        else
          stack[top++] = node.child[i];
      }
      continue;
    }
    const RayBlock& block = Block(lines, ref);
    VisitBlockHits<kMode>(block, settings, origin, direction,
                          [&](int lane, float t, float u, float v) {
                            out.Add(LineHit{t, u, v, &block, lane, -1});
                            return false;
                          });
  }
}

// The walks of one node test, by mode (less RAYMODE_BEHIND), answer kind and
// zero component, each with its tests fixed at compile time.
template <bool kWide>
QvOctree::SearchWalk QvOctree::SearchWalkOf(int mode, bool any, bool zero) {
  static constexpr SearchWalk kWalks[3][2][2] = {
      {{&QvOctree::SearchRayTreeAs<RAYMODE_BEHIND, false, false, kWide>,
        &QvOctree::SearchRayTreeAs<RAYMODE_BEHIND, false, true, kWide>},
       {&QvOctree::SearchRayTreeAs<RAYMODE_BEHIND, true, false, kWide>,
        &QvOctree::SearchRayTreeAs<RAYMODE_BEHIND, true, true, kWide>}},
      {{&QvOctree::SearchRayTreeAs<RAYMODE_AHEAD, false, false, kWide>,
        &QvOctree::SearchRayTreeAs<RAYMODE_AHEAD, false, true, kWide>},
       {&QvOctree::SearchRayTreeAs<RAYMODE_AHEAD, true, false, kWide>,
        &QvOctree::SearchRayTreeAs<RAYMODE_AHEAD, true, true, kWide>}},
      {{&QvOctree::SearchRayTreeAs<RAYMODE_EITHER, false, false, kWide>,
        &QvOctree::SearchRayTreeAs<RAYMODE_EITHER, false, true, kWide>},
       {&QvOctree::SearchRayTreeAs<RAYMODE_EITHER, true, false, kWide>,
        &QvOctree::SearchRayTreeAs<RAYMODE_EITHER, true, true, kWide>}}};
  return kWalks[mode][any ? 1 : 0][zero ? 1 : 0];
}

template <bool kWide>
QvOctree::CollectWalk QvOctree::CollectWalkOf(int mode, bool zero) {
  static constexpr CollectWalk kWalks[3][2] = {
      {&QvOctree::CollectRayTreeAs<RAYMODE_BEHIND, false, kWide>,
       &QvOctree::CollectRayTreeAs<RAYMODE_BEHIND, true, kWide>},
      {&QvOctree::CollectRayTreeAs<RAYMODE_AHEAD, false, kWide>,
       &QvOctree::CollectRayTreeAs<RAYMODE_AHEAD, true, kWide>},
      {&QvOctree::CollectRayTreeAs<RAYMODE_EITHER, false, kWide>,
       &QvOctree::CollectRayTreeAs<RAYMODE_EITHER, true, kWide>}};
  return kWalks[mode][zero ? 1 : 0];
}
