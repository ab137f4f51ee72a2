// Ray and nearest-point queries on the built octree. All search state lives
// on the caller's stack; the tree is only read.
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "geometry/QvGeomTriangle.h"
#include "geometry/QvObjModel.h"
#include "geometry/QvOctree.h"
#include "geometry/QvOctreeCells.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Deepest possible stack: eight cells pushed per level, 31 levels.
constexpr int kStackSize = 8 * 32 + 8;

// The ray with its reciprocal direction, computed once per query. The slab
// arithmetic below is that of QvGeom::RayBox, term for term, so the cells a
// query admits are the ones RayBox admits, each cell widened by the tree's
// cell slack (none in a tree without flat triangles).
struct Ray {
  float o[3], d[3], inv[3];
  bool zero[3];
  float slack;
  Ray(const float* origin, const float* direction, float cellSlack) : slack(cellSlack) {
    for (int k = 0; k < 3; ++k) {
      o[k] = origin[k];
      d[k] = direction[k];
      zero[k] = direction[k] == 0.0f;
      inv[k] = zero[k] ? 0.0f : 1.0f / direction[k];
    }
  }
  // Stretch of the line inside [lo, hi]; false when it misses.
  bool Slab(const float* lo, const float* hi, float* tNear, float* tFar) const {
    float tmin = -kInf, tmax = kInf;
    for (int k = 0; k < 3; ++k) {
      if (zero[k]) {
        if (o[k] < lo[k] || o[k] > hi[k]) return false;
        continue;
      }
      float t0 = (lo[k] - o[k]) * inv[k];
      float t1 = (hi[k] - o[k]) * inv[k];
      if (inv[k] < 0.0f) std::swap(t0, t1);
      if (t1 < tmin || tmax < t0) return false;
      if (t0 > tmin) tmin = t0;
      if (t1 < tmax) tmax = t1;
    }
    *tNear = tmin;
    *tFar = tmax;
    return true;
  }
  // The cell test of the queries: the line meets the cell within (-100, 100).
  bool Cell(const float* centre, float halfSize, float* tNear, float* tFar) const {
    const float reach = halfSize + slack;
    const float lo[3] = {centre[0] - reach, centre[1] - reach, centre[2] - reach};
    const float hi[3] = {centre[0] + reach, centre[1] + reach, centre[2] + reach};
    return Slab(lo, hi, tNear, tFar) && *tNear < 100.0f && *tFar > -100.0f;
  }
  bool Cell(const QvOctreeNode& node, float* tNear, float* tFar) const {
    return Cell(node.centre, node.halfSize, tNear, tFar);
  }
};

bool ModeAccepts(int mode, float t) {
  switch (mode) {
    case RAYMODE_BEHIND:
      return t < 0.0f;
    case RAYMODE_AHEAD:
      return t > 0.0f;
    default:
      return true;
  }
}

// Slack for comparing a cell's parameter stretch with a hit's: the slab and
// the triangle test round differently, and a hit on a cell face must not be
// lost to that.
inline float Slack(float x) { return 1e-5f * std::fabs(x) + 1e-6f; }

// The smallest |t| a hit of the mode can have inside the stretch
// [tNear, tFar]; infinity when the mode can have none there.
float NearestInStretch(int mode, float tNear, float tFar) {
  switch (mode) {
    case RAYMODE_AHEAD:
      if (tFar < -Slack(tFar)) return kInf;
      return std::max(tNear, 0.0f);
    case RAYMODE_BEHIND:
      if (tNear > Slack(tNear)) return kInf;
      return std::max(-tFar, 0.0f);
    default:
      if (tNear <= 0.0f && tFar >= 0.0f) return 0.0f;
      return std::min(std::fabs(tNear), std::fabs(tFar));
  }
}

// The line's stretches in the eight children of a cell (centre, half size),
// lane i = child i (bit k of i: the high half on axis k), from the cell's
// three planes per axis, so that neighbouring children share their faces
// (each widened by the ray's slack) and a culled child is never read; met:
// the children the line meets within (-100, 100).
struct ChildStretches {
  __m128 tnLow, tnHigh, tfLow, tfHigh;  // children 0 to 3 and 4 to 7
  unsigned met;
  ChildStretches(const Ray& ray, const float* centre, float halfSize) {
    float lowNear[3], lowFar[3], highNear[3], highFar[3];
    unsigned lowOk = 7u, highOk = 7u;
    for (int k = 0; k < 3; ++k) {
      const float lo = centre[k] - halfSize - ray.slack, hi = centre[k] + halfSize + ray.slack;
      const float lowTop = centre[k] + ray.slack, highBottom = centre[k] - ray.slack;
      if (ray.zero[k]) {
        if (ray.o[k] < lo || ray.o[k] > lowTop) lowOk &= ~(1u << k);
        if (ray.o[k] < highBottom || ray.o[k] > hi) highOk &= ~(1u << k);
        lowNear[k] = highNear[k] = -kInf;
        lowFar[k] = highFar[k] = kInf;
        continue;
      }
      const float tl = (lo - ray.o[k]) * ray.inv[k];
      const float tlm = (lowTop - ray.o[k]) * ray.inv[k];
      const float thm = (highBottom - ray.o[k]) * ray.inv[k];
      const float th = (hi - ray.o[k]) * ray.inv[k];
      lowNear[k] = std::min(tl, tlm);
      lowFar[k] = std::max(tl, tlm);
      highNear[k] = std::min(thm, th);
      highFar[k] = std::max(thm, th);
    }
    // All eight at once, with the same maxima and minima as one child at a
    // time would take.
    const __m128 minusInf = _mm_set1_ps(-kInf), plusInf = _mm_set1_ps(kInf);
    const __m128 nx = _mm_setr_ps(lowNear[0], highNear[0], lowNear[0], highNear[0]);
    const __m128 ny = _mm_setr_ps(lowNear[1], lowNear[1], highNear[1], highNear[1]);
    const __m128 fx = _mm_setr_ps(lowFar[0], highFar[0], lowFar[0], highFar[0]);
    const __m128 fy = _mm_setr_ps(lowFar[1], lowFar[1], highFar[1], highFar[1]);
    const __m128 nxy = _mm_max_ps(ny, _mm_max_ps(nx, minusInf));
    const __m128 fxy = _mm_min_ps(fy, _mm_min_ps(fx, plusInf));
    tnLow = _mm_max_ps(_mm_set1_ps(lowNear[2]), nxy);
    tnHigh = _mm_max_ps(_mm_set1_ps(highNear[2]), nxy);
    tfLow = _mm_min_ps(_mm_set1_ps(lowFar[2]), fxy);
    tfHigh = _mm_min_ps(_mm_set1_ps(highFar[2]), fxy);
    // Met: not tn > tf, and the stretch reaches into (-100, 100).
    const __m128 hundred = _mm_set1_ps(100.0f), minusHundred = _mm_set1_ps(-100.0f);
    auto metOf = [&](__m128 tn, __m128 tf) {
      return static_cast<unsigned>(_mm_movemask_ps(
          _mm_andnot_ps(_mm_cmpgt_ps(tn, tf),
                        _mm_and_ps(_mm_cmplt_ps(tn, hundred), _mm_cmpgt_ps(tf, minusHundred)))));
    };
    met = metOf(tnLow, tfLow) | (metOf(tnHigh, tfHigh) << 4);
    if ((lowOk & highOk) != 7u) {
      for (unsigned i = 0; i < 8; ++i)
        if ((i & ~highOk) != 0 || ((~i & 7u) & ~lowOk) != 0) met &= ~(1u << i);
    }
  }
  void Store(float* tn, float* tf) const {
    _mm_storeu_ps(tn, tnLow);
    _mm_storeu_ps(tn + 4, tnHigh);
    _mm_storeu_ps(tf, tfLow);
    _mm_storeu_ps(tf + 4, tfHigh);
  }
};

// A cell on the stack of a walk that follows one triangle down the tree.
struct CellFrame {
  int node;
  float centre[3];
  float halfSize;
};

CellFrame RootFrame(const QvOctreeNode& root) {
  return CellFrame{0, {root.centre[0], root.centre[1], root.centre[2]}, root.halfSize};
}

// The box of a triangle's corners (9 floats), as the build forms it.
QvOctreeCells::CornerBox BoxOfCorners(const float* corners) {
  float lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    const float x = corners[a], y = corners[3 + a], z = corners[6 + a];
    lo[a] = std::min(x, std::min(y, z));
    hi[a] = std::max(x, std::max(y, z));
  }
  return QvOctreeCells::CornerBox(QvOctreeCells::Lanes3(lo), QvOctreeCells::Lanes3(hi));
}

// Rotation by degrees about the unit axis a, turning clockwise seen from the
// axis's tip, applied as x' = m0 x + m4 y + m8 z (column-major).
void RotateAbout(const float* a, float degrees, const float* in, float* out) {
  const float r = degrees * 0.017453292f;
  const float c = std::cos(r), s = std::sin(r), k = 1.0f - c;
  const float m[12] = {
      c + a[0] * a[0] * k,        a[0] * a[1] * k - a[2] * s, a[0] * a[2] * k + a[1] * s, 0.0f,
      a[0] * a[1] * k + a[2] * s, c + a[1] * a[1] * k,        a[1] * a[2] * k - a[0] * s, 0.0f,
      a[0] * a[2] * k - a[1] * s, a[1] * a[2] * k + a[0] * s, c + a[2] * a[2] * k,        0.0f};
  out[0] = m[0] * in[0] + m[4] * in[1] + m[8] * in[2];
  out[1] = m[1] * in[0] + m[5] * in[1] + m[9] * in[2];
  out[2] = m[2] * in[0] + m[6] * in[1] + m[10] * in[2];
}

}  // namespace

QvRaySettings QvOctree::Settings() const {
  QvRaySettings s;
  s.rayMode = rayMode;
  s.cull = cull;
  s.epsilon = epsilon;
  s.maxDistance = maxDistance;
  return s;
}

void QvOctree::FillHit(QvOctreeHit* record, int triangle, float t, float u, float v,
                       const float* origin, const float* direction) const {
  record->t = t;
  record->hit = 1;
  record->u = u;
  record->v = v;
  record->triangle = triangle;
  const QvObjTriangle& mt = model->triangles[static_cast<size_t>(triangle)];
  record->colour[0] = mt.colour[0];
  record->colour[1] = mt.colour[1];
  record->colour[2] = mt.colour[2];
  record->groupOrdinal = mt.groupOrdinal;
  for (int k = 0; k < 3; ++k) record->point[k] = origin[k] + t * direction[k];
}

// The nearest-hit search shared by RayCastHit and RayCastAny, which stops at
// the first hit it accepts.
template <bool kAny>
int QvOctree::SearchCells(const QvRaySettings& settings, const float* origin,
                          const float* direction, QvOctreeHit* record) const {
  const int mode = settings.rayMode;
  const float maxDist = settings.maxDistance <= 1e-12f ? 1e7f : settings.maxDistance;
  const Ray ray(origin, direction, m_cellSlack);
  float best = std::fabs(maxDist);  // |t| a new hit must beat
  int bestTriangle = -1;
  const float leafReach = maxDist;
  const bool hasLoose = !m_loose.empty();
  float bestT = 0.0f, bestU = 0.0f, bestV = 0.0f;

  // Each stacked cell carries its centre and half size, so that popping it
  // reads only its 8-byte link (its siblings' links share one cache line).
  int stackNode[kStackSize];
  float stackKey[kStackSize];
  float stackCell[kStackSize][4];
  int top = 0;
  // A node's key: the least |t| a hit of the mode can have among the
  // triangles listed beneath it (its cell, widened by the loose bounds of
  // triangles that reach outside the root). Nodes are visited nearest key
  // first and dropped once the key exceeds the best hit, which no triangle
  // beneath could then beat.
  auto keyOf = [&](const QvOctreeNode& node, float tNear, float tFar) {
    if (node.boundsIndex >= 0) {
      const Bounds& b = m_loose[static_cast<size_t>(node.boundsIndex)];
      if (!ray.Slab(b.lo, b.hi, &tNear, &tFar)) return kInf;
    }
    return NearestInStretch(mode, tNear, tFar);
  };
  {
    float tn, tf;
    if (!ray.Cell(m_nodes[0], &tn, &tf)) return 0;
    stackNode[top] = 0;
    for (int k = 0; k < 3; ++k) stackCell[top][k] = m_nodes[0].centre[k];
    stackCell[top][3] = m_nodes[0].halfSize;
    stackKey[top++] = keyOf(m_nodes[0], tn, tf);
  }
  while (top > 0) {
    --top;
    if (stackKey[top] > best + Slack(best)) continue;
    const Link link = m_links[stackNode[top]];
    // Copied: the children are pushed into this very slot.
    const float centre[3] = {stackCell[top][0], stackCell[top][1], stackCell[top][2]};
    const float halfSize = stackCell[top][3];
    if (link.child >= 0) {
      const ChildStretches stretches(ray, centre, halfSize);
      int childIndex[8];
      float childKey[8];
      int n = 0;
      float tnAll[8], tfAll[8];
      stretches.Store(tnAll, tfAll);
      unsigned candidates = static_cast<unsigned>(link.info) & stretches.met;
      if (mode == RAYMODE_AHEAD && !hasLoose) {
        // The keys of casting ahead, as NearestInStretch forms them: the
        // children no nearer than the best hit go no further.
        const __m128 zero = _mm_setzero_ps(), signBit = _mm_set1_ps(-0.0f);
        const __m128 slackScale = _mm_set1_ps(1e-5f), slackFloor = _mm_set1_ps(1e-6f);
        const __m128 limit = _mm_set1_ps(best + Slack(best));
        auto within = [&](__m128 tn, __m128 tf) {
          const __m128 slack =
              _mm_add_ps(_mm_mul_ps(slackScale, _mm_andnot_ps(signBit, tf)), slackFloor);
          const __m128 behind = _mm_cmplt_ps(tf, _mm_sub_ps(zero, slack));
          const __m128 key = _mm_or_ps(_mm_and_ps(behind, _mm_set1_ps(kInf)),
                                       _mm_andnot_ps(behind, _mm_max_ps(zero, tn)));
          return _mm_movemask_ps(_mm_cmpgt_ps(key, limit)) ^ 0xF;
        };
        candidates &= static_cast<unsigned>(within(stretches.tnLow, stretches.tfLow) |
                                            (within(stretches.tnHigh, stretches.tfHigh) << 4));
      }
      while (candidates) {
        const unsigned i = static_cast<unsigned>(__builtin_ctz(candidates));
        candidates &= candidates - 1u;
        const float tn = tnAll[i], tf = tfAll[i];
        const int index = link.child + static_cast<int>(i);
        const float key = hasLoose ? keyOf(m_nodes[static_cast<size_t>(index)], tn, tf)
                                   : NearestInStretch(mode, tn, tf);
        if (key > best + Slack(best)) continue;
        // Insertion sort, farthest first, so the nearest is popped first.
        int j = n++;
        while (j > 0 && childKey[j - 1] < key) {
          childKey[j] = childKey[j - 1];
          childIndex[j] = childIndex[j - 1];
          --j;
        }
        childKey[j] = key;
        childIndex[j] = index;
      }
      if (n > 0) {
        // The children's links fill one line, read now; what the nearest
        // children lead to (their own children's links, or their triangles)
        // starts loading while the search goes on.
        const Link* childLinks = m_links + link.child;
        for (int j = n - 1; j >= 0; --j) {
          const Link& c = childLinks[childIndex[j] - link.child];
          if (c.child >= 0) {
            __builtin_prefetch(m_links + c.child);
          } else {
            const char* p = reinterpret_cast<const char*>(m_leafTris.data() + (-1 - c.child));
            const char* end = p + sizeof(Tri) * static_cast<size_t>(c.info);
            for (; p < end; p += 64) __builtin_prefetch(p);
          }
        }
      }
      const float hh = halfSize * 0.5f;
      for (int j = 0; j < n; ++j) {
        const int i = childIndex[j] - link.child;
        stackNode[top] = childIndex[j];
        stackKey[top] = childKey[j];
        stackCell[top][0] = centre[0] + ((i & 1) ? hh : -hh);
        stackCell[top][1] = centre[1] + ((i & 2) ? hh : -hh);
        stackCell[top][2] = centre[2] + ((i & 4) ? hh : -hh);
        stackCell[top][3] = hh;
        ++top;
      }
      continue;
    }
    // Leaves far beyond the reach of the ray are skipped whole.
    const float dx = origin[0] - centre[0], dy = origin[1] - centre[1], dz = origin[2] - centre[2];
    const float reach = 4.0f * halfSize + leafReach;
    if (dx * dx + dy * dy + dz * dz > reach * reach) continue;
    const Tri* tris = m_leafTris.data() + (-1 - link.child);
    const int count = link.info;
    for (int e = 0; e < count; ++e) {
      const Tri& tri = tris[e];
      float t, u, v;
      if (!QvGeom::RayTriangleEpsInline(origin, direction, tri.corners, tri.corners + 3,
                                        tri.corners + 6, &t, &u, &v, settings.cull,
                                        settings.epsilon))
        continue;
      if (!ModeAccepts(mode, t)) continue;
      const float at = std::fabs(t);
      if constexpr (kAny) {
        if (at < best) return 1;
        continue;
      }
      const int triangle = tri.triangle;
      // Of equal distances the lower triangle number wins, whatever order
      // the cells were visited in.
      if (at < best || (at == best && bestTriangle >= 0 && triangle < bestTriangle)) {
        // The winner's model record is read at the end: start it now.
        __builtin_prefetch(&model->triangles[static_cast<size_t>(triangle)]);
        best = at;
        bestTriangle = triangle;
        bestT = t;
        bestU = u;
        bestV = v;
      }
    }
  }
  if constexpr (kAny) {
    return 0;
  } else {
    // The record is written once, for the winner: its colour and group come
    // from the model, which the search itself never reads.
    if (bestTriangle >= 0) FillHit(record, bestTriangle, bestT, bestU, bestV, origin, direction);
    return record->hit;
  }
}

// Whether the cell walk surely finds the hit at t that the search tree
// found. The tree finds the hit of least |t| (or any hit) among all listed
// triangles; the cell walk among the triangles of the leaves it admits, which
// include that hit's triangle when the hit point lies well inside a leaf:
// then the leaf lists the triangle, the line's stretch inside it holds t
// whatever the rounding, and its sphere and window tests pass. Cell faces
// lie on the grid of the smallest leaves (up to the rounding of the centres,
// far below the margin); a hit point near one, as on a ray running along a
// face, is left to the cell walk, unless CellsHoldOnFace can tell.
bool QvOctree::CellsHold(const float* origin, const float* direction, float t, float maxDist,
                         const RayBlock& block, int lane) const {
  if (!(std::fabs(t) < 99.0f)) return false;
  const double halfWidth = m_nodes[0].halfSize;
  const double length = std::sqrt(static_cast<double>(direction[0]) * direction[0] +
                                  static_cast<double>(direction[1]) * direction[1] +
                                  static_cast<double>(direction[2]) * direction[2]);
  const double along = std::fabs(static_cast<double>(t)) * length;
  for (int k = 0; k < 3; ++k) {
    const double x = static_cast<double>(origin[k]) + static_cast<double>(t) * direction[k];
    const double margin = FaceMargin(origin[k], along);
    if (!(std::fabs(x) < halfWidth - margin)) return false;
    const double plane = NearestPlane(x);
    if (!(std::fabs(x - plane) > margin))
      return m_cellSlack > 0.0f &&
             CellsHoldOnFace(origin, direction, t, along, maxDist, FlatAxes(block, lane));
  }
  // The leaf's centre lies within its half diagonal of the hit point.
  const double h = m_minLeafHalf;
  const double reach = 4.0 * h + static_cast<double>(maxDist);
  const double room = reach - (along + 1.7321 * h);
  return room > 1e-6 * (reach + along);
}

// CellsHold for a hit point near a cell face, on a triangle that lies flat
// across that face's axis (flatAxes, bit k): the walk widens every cell by
// m_cellSlack, and the cells of the side of a plane that lists a flat
// triangle in it are dealt it as far as its plane goes, so a hit point that
// lies nearer the face than that widening (and the margin) lies well inside
// the widened leaf of the listed side. So a hit on a flat reference lying in
// a plane the cells split at is taken from the tree too.
bool QvOctree::CellsHoldOnFace(const float* origin, const float* direction, float t, double along,
                               double maxDist, unsigned flatAxes) const {
  const double halfWidth = m_nodes[0].halfSize;
  bool onFace = false;
  for (int k = 0; k < 3; ++k) {
    const double x = static_cast<double>(origin[k]) + static_cast<double>(t) * direction[k];
    const double margin = FaceMargin(origin[k], along);
    if (!(std::fabs(x) < halfWidth - margin)) return false;
    const double off = std::fabs(x - NearestPlane(x));
    if (off > margin) continue;
    if (onFace || !(flatAxes & (1u << k)) || !(off < m_cellSlack - m_planeSlack - margin))
      return false;
    onFace = true;
  }
  // The leaf's centre lies within its half diagonal, widened, of the hit
  // point.
  const double h = static_cast<double>(m_minLeafHalf) + m_cellSlack;
  const double reach = 4.0 * m_minLeafHalf + maxDist;
  const double room = reach - (along + 1.7321 * h);
  return room > 1e-6 * (reach + along);
}

// The axes across which the triangle of a block's lane lies flat, as bits:
// its edges, formed from the stored corners, have no extent there.
unsigned QvOctree::FlatAxes(const RayBlock& block, int lane) {
  unsigned flat = 0;
  for (int k = 0; k < 3; ++k)
    if (block.geometry.e1[k][lane] == 0.0f && block.geometry.e2[k][lane] == 0.0f) flat |= 1u << k;
  return flat;
}

// Whether the cell walk surely finds the hit the search tree found, where
// CellsHold cannot tell (a hit on or near a cell face, as every hit on a flat
// reference lying in a plane the cells split at): the walk's own steps are
// followed down to a leaf that lists the hit's triangle, through cells its
// box may overlap. The walk goes down every cell on such a path: each is met
// as the walk meets it, and its key is at most the hit's |t| and the slack
// the walk allows, while the walk's best is never below that |t| (no listed
// triangle is hit nearer). The leaf passes the sphere test, so the walk
// tests the triangle and keeps it, as the tree did.
bool QvOctree::CellsReach(const QvRaySettings& settings, const float* origin,
                          const float* direction, const TreeHit& hit, float maxDist) const {
  const int mode = settings.rayMode;
  const Ray ray(origin, direction, m_cellSlack);
  const float at = std::fabs(hit.t);
  const float limit = at + Slack(at);
  const bool hasLoose = !m_loose.empty();
  const int triangle = hit.block->triangle[hit.lane];
  const QvOctreeCells::CornerBox box =
      BoxOfCorners(m_leafTris[hit.block->firstRecord[hit.lane]].corners);
  auto keyOf = [&](const QvOctreeNode& node, float tNear, float tFar) {
    if (node.boundsIndex >= 0) {
      const Bounds& b = m_loose[static_cast<size_t>(node.boundsIndex)];
      if (!ray.Slab(b.lo, b.hi, &tNear, &tFar)) return kInf;
    }
    return NearestInStretch(mode, tNear, tFar);
  };
  CellFrame stack[kStackSize];
  int top = 0;
  {
    float tn, tf;
    if (!ray.Cell(m_nodes[0], &tn, &tf) || keyOf(m_nodes[0], tn, tf) > limit) return false;
    stack[top++] = RootFrame(m_nodes[0]);
  }
  while (top > 0) {
    const CellFrame f = stack[--top];
    const Link link = m_links[f.node];
    if (link.child < 0) {
      const float dx = origin[0] - f.centre[0], dy = origin[1] - f.centre[1],
                  dz = origin[2] - f.centre[2];
      const float reach = 4.0f * f.halfSize + maxDist;
      if (dx * dx + dy * dy + dz * dz > reach * reach) continue;
      const Tri* records = m_leafTris.data() + (-1 - link.child);
      for (int e = 0; e < link.info; ++e)
        if (records[e].triangle == triangle) return true;
      continue;
    }
    const ChildStretches stretches(ray, f.centre, f.halfSize);
    bool inside = false;
    const unsigned wanted =
        static_cast<unsigned>(link.info) & stretches.met &
        QvOctreeCells::BoxOctants(box, QvOctreeCells::Cell(f.centre, f.halfSize), &inside);
    if (!wanted) continue;
    float tnAll[8], tfAll[8];
    stretches.Store(tnAll, tfAll);
    const float hh = f.halfSize * 0.5f;
    for (unsigned rest = wanted; rest; rest &= rest - 1u) {
      const int i = __builtin_ctz(rest);
      const int index = link.child + i;
      const float key = hasLoose ? keyOf(m_nodes[static_cast<size_t>(index)], tnAll[i], tfAll[i])
                                 : NearestInStretch(mode, tnAll[i], tfAll[i]);
      if (key > limit) continue;
      CellFrame& c = stack[top++];
      c.node = index;
      c.centre[0] = f.centre[0] + ((i & 1) ? hh : -hh);
      c.centre[1] = f.centre[1] + ((i & 2) ? hh : -hh);
      c.centre[2] = f.centre[2] + ((i & 4) ? hh : -hh);
      c.halfSize = hh;
    }
  }
  return false;
}

int QvOctree::RayCastHit(const QvRaySettings& settings, const float* origin, const float* direction,
                         QvOctreeHit* record) const {
  record->hit = 0;
  const int mode = settings.rayMode;
  if (mode < RAYMODE_BEHIND || mode > RAYMODE_EITHER) return 0;
  const float maxDist = settings.maxDistance <= 1e-12f ? 1e7f : settings.maxDistance;
  record->t = maxDist;
  if (m_nodes.empty()) return 0;
  // A line that misses the root cell gets no hit from the tree that
  // CellsHold accepts (it holds only inside the root), and none from the
  // cells, so the tree is asked first without testing the root.
  if (!m_rayLines.empty()) {
    const TreeHit h = SearchRayTree(settings, maxDist, false, origin, direction);
    // No listed triangle is hit: the cells hold none either.
    if (h.triangle < 0) return 0;
    if (CellsHold(origin, direction, h.t, maxDist, *h.block, h.lane) ||
        CellsReach(settings, origin, direction, h, maxDist)) {
      FillHitFrom(record, *h.block, h.lane, h.t, h.u, h.v, origin, direction);
      return 1;
    }
  }
  return SearchCells<false>(settings, origin, direction, record);
}

int QvOctree::RayCastAny(const QvRaySettings& settings, const float* origin,
                         const float* direction) const {
  const int mode = settings.rayMode;
  if (mode < RAYMODE_BEHIND || mode > RAYMODE_EITHER || m_nodes.empty()) return 0;
  const float maxDist = settings.maxDistance <= 1e-12f ? 1e7f : settings.maxDistance;
  if (!m_rayLines.empty()) {
    const TreeHit h = SearchRayTree(settings, maxDist, true, origin, direction);
    if (h.triangle < 0) return 0;
    if (CellsHold(origin, direction, h.t, maxDist, *h.block, h.lane) ||
        CellsReach(settings, origin, direction, h, maxDist))
      return 1;
  }
  return SearchCells<true>(settings, origin, direction, nullptr);
}

// Where the cell walk of all hits first appends the triangle: the first
// record (depth first) of a leaf it admits that lists the triangle; -1 when
// it admits none. Leaves list their triangles by ascending number, so
// records order hits as the walk appends them.
long long QvOctree::FirstListing(const LineHit& hit, const float* origin, const float* direction,
                                 float maxDist) const {
  const Ray ray(origin, direction, m_cellSlack);
  auto admits = [&](const float* centre, float halfSize) {
    float tn, tf;
    return ray.Cell(centre, halfSize, &tn, &tf);
  };
  auto inReach = [&](const float* centre, float halfSize) {
    const float dx = origin[0] - centre[0], dy = origin[1] - centre[1], dz = origin[2] - centre[2];
    const float reach = 4.0f * halfSize + maxDist;
    return !(dx * dx + dy * dy + dz * dz > reach * reach);
  };
  // Mostly the first leaf of all that list the triangle is admitted: it is
  // when it passes the cell test and the sphere test and the line runs well
  // inside it, so that every cell above it, whose faces differ from its own
  // by rounding at most, passes the cell test too.
  const RayBlock& block = *hit.block;
  const int triangle = block.triangle[hit.lane];
  const uint32_t firstRecord = block.firstRecord[hit.lane];
  if (block.colour[hit.lane][3] != kNoDepth) {
    const float* centre = block.firstCentre[hit.lane];
    // The root's half size halved depth times: times 2^-depth, exactly.
    const int depth = block.colour[hit.lane][3];
    const uint32_t bits = static_cast<uint32_t>(127 - depth) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    const float halfSize = m_nodes[0].halfSize * scale;
    float tn, tf;
    if (ray.Cell(centre, halfSize, &tn, &tf) && tn < 99.0f && tf > -99.0f &&
        inReach(centre, halfSize)) {
      const double mid = 0.5 * (static_cast<double>(tn) + tf);
      bool well = std::isfinite(mid);
      // Across an axis it lies flat on, the triangle is listed in the cells
      // of one side of its plane, as far as the plane reaches: the leaf as
      // the walk widens it holds the line there (see CellsHold).
      for (int k = 0; k < 3 && well; ++k) {
        const double x = static_cast<double>(origin[k]) + mid * direction[k];
        const double margin = FaceMargin(origin[k], std::fabs(mid * direction[k]));
        const double off = std::fabs(x - centre[k]);
        well = off < halfSize - margin || ((FlatAxes(block, hit.lane) & (1u << k)) &&
                                           off < halfSize + (m_cellSlack - m_planeSlack) - margin);
      }
      if (well) return firstRecord;
    }
  }
  // Otherwise the leaves the build dealt it to are found again by the
  // build's own rule, walking only cells the line meets.
  const float* corners = m_leafTris[firstRecord].corners;
  const QvOctreeCells::CornerBox box = BoxOfCorners(corners);
  CellFrame stack[kStackSize];
  int top = 0;
  stack[top++] = RootFrame(m_nodes[0]);
  while (top > 0) {
    const CellFrame f = stack[--top];
    const Link link = m_links[f.node];
    if (link.child < 0) {
      if (!inReach(f.centre, f.halfSize)) continue;
      // The triangle's own record in the leaf.
      const Tri* records = m_leafTris.data() + (-1 - link.child);
      for (int e = 0; e < link.info; ++e)
        if (records[e].triangle == triangle) return -1 - link.child + e;
      continue;
    }
    // The children that may list the triangle and that the line meets.
    const QvOctreeCells::Cell cell(f.centre, f.halfSize);
    bool inside = false;
    unsigned wanted =
        QvOctreeCells::BoxOctants(box, cell, &inside) & static_cast<unsigned>(link.info);
    CellFrame children[8];
    for (unsigned rest = wanted; rest; rest &= rest - 1u) {
      const int i = __builtin_ctz(rest);
      CellFrame& c = children[i];
      c.node = link.child + i;
      QvOctreeCells::ChildCentre(f.centre, f.halfSize, i, c.centre);
      c.halfSize = cell.half3[0];
      if (!admits(c.centre, c.halfSize)) wanted &= ~(1u << i);
    }
    const unsigned listed = QvOctreeCells::Octants(corners, box, cell, wanted, m_hasFlat);
    for (int i = 7; i >= 0; --i)
      if (listed & (1u << i)) stack[top++] = children[i];
  }
  return -1;
}

int QvOctree::RayCastAll(const QvRaySettings& settings, const float* origin, const float* direction,
                         std::vector<QvOctreeHit>& hits) const {
  const int mode = settings.rayMode;
  if (mode < RAYMODE_BEHIND || mode > RAYMODE_EITHER || m_nodes.empty())
    return static_cast<int>(hits.size());
  if (m_rayLines.empty()) return RayCastAllCells(settings, origin, direction, hits);
  const float maxDist = settings.maxDistance <= settings.epsilon ? 1e9f : settings.maxDistance;
  {
    const Ray ray(origin, direction, m_cellSlack);
    float tn, tf;
    if (!ray.Cell(m_nodes[0], &tn, &tf)) return static_cast<int>(hits.size());
  }
  // Every triangle the line meets, from the search tree; then, as the cell
  // walk appends them, in the order of the first record of a leaf it admits
  // that lists them (a leaf lists its triangles by ascending number).
  LineHits line;
  CollectRayTree(settings, origin, direction, line);
  size_t kept = 0;
  // A hit alone on the line needs no place in the order, only a leaf that
  // the walk admits and that lists its triangle: the leaf it lies well
  // inside, where CellsHold finds one (as on a ray that crosses a flat
  // reference once).
  const bool alone = line.end() - line.begin() == 1;
  for (LineHit& h : line) {
    h.order = alone && CellsHold(origin, direction, h.t, maxDist, *h.block, h.lane)
                  ? 0
                  : FirstListing(h, origin, direction, maxDist);
    if (h.order >= 0) line.begin()[kept++] = h;
  }
  line.Resize(kept);
  std::sort(line.begin(), line.end(),
            [](const LineHit& a, const LineHit& b) { return a.order < b.order; });
  for (const LineHit& h : line) {
    if (HasHitOnTriangle(hits, h.block->triangle[h.lane])) continue;
    QvOctreeHit record;
    FillHitFrom(&record, *h.block, h.lane, h.t, h.u, h.v, origin, direction);
    hits.push_back(record);
  }
  return static_cast<int>(hits.size());
}

// All hits through the cells, for a tree without its search tree.
int QvOctree::RayCastAllCells(const QvRaySettings& settings, const float* origin,
                              const float* direction, std::vector<QvOctreeHit>& hits) const {
  const int mode = settings.rayMode;
  const float maxDist = settings.maxDistance <= settings.epsilon ? 1e9f : settings.maxDistance;
  const Ray ray(origin, direction, m_cellSlack);
  int stack[kStackSize];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const QvOctreeNode& node = m_nodes[static_cast<size_t>(stack[--top])];
    float tn, tf;
    if (!ray.Cell(node, &tn, &tf)) continue;
    if (node.firstChild >= 0) {
      // Pushed in reverse so that child 0 is visited first.
      for (int i = 7; i >= 0; --i)
        if (node.entryCount & (1 << i)) stack[top++] = node.firstChild + i;
      continue;
    }
    const float dx = origin[0] - node.centre[0], dy = origin[1] - node.centre[1],
                dz = origin[2] - node.centre[2];
    const float reach = 4.0f * node.halfSize + maxDist;
    if (dx * dx + dy * dy + dz * dz > reach * reach) continue;
    const Tri* leafTris = m_leafTris.data() + node.firstEntry;
    for (int e = 0; e < node.entryCount; ++e) {
      const Tri& tri = leafTris[e];
      float t, u, v;
      if (!QvGeom::RayTriangleEpsInline(origin, direction, tri.corners, tri.corners + 3,
                                        tri.corners + 6, &t, &u, &v, settings.cull,
                                        settings.epsilon))
        continue;
      if (!ModeAccepts(mode, t) || HasHitOnTriangle(hits, tri.triangle)) continue;
      QvOctreeHit h;
      FillHit(&h, tri.triangle, t, u, v, origin, direction);
      hits.push_back(h);
    }
  }
  return static_cast<int>(hits.size());
}

template <class Cast>
int QvOctree::RingCast(const float* start, const float* up, const float* forward, float distance,
                       int steps, float* outPoint, float* outUp, int* outTriangle, float* outBest,
                       Cast cast) const {
  float side[3] = {up[1] * forward[2] - up[2] * forward[1], up[2] * forward[0] - up[0] * forward[2],
                   up[0] * forward[1] - up[1] * forward[0]};
  QvGeom::NormalizeOrX(side);
  float tangent[3] = {side[1] * up[2] - side[2] * up[1], side[2] * up[0] - side[0] * up[2],
                      side[0] * up[1] - side[1] * up[0]};
  QvGeom::NormalizeOrX(tangent);

  float best = 1e10f;
  int found = 0;
  if (steps < 1 || steps > 360) {
    // A step of 0 degrees would never close the circle.
    *outBest = best;
    return 0;
  }
  const int step = 360 / steps;
  const float target[3] = {start[0] + distance * forward[0], start[1] + distance * forward[1],
                           start[2] + distance * forward[2]};
  for (int k = 0; k * step < 360; ++k) {
    float ru[3], rt[3];
    RotateAbout(side, static_cast<float>(k * step), up, ru);
    RotateAbout(side, static_cast<float>(k * step), tangent, rt);
    QvGeom::NormalizeOrX(ru);
    QvGeom::NormalizeOrX(rt);
    const float origin[3] = {start[0] + distance * ru[0], start[1] + distance * ru[1],
                             start[2] + distance * ru[2]};
    QvOctreeHit local;
    if (!cast(origin, rt, &local)) continue;
    const float p[3] = {origin[0] + local.t * rt[0], origin[1] + local.t * rt[1],
                        origin[2] + local.t * rt[2]};
    const float dx = p[0] - target[0], dy = p[1] - target[1], dz = p[2] - target[2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < best) {
      best = d2;
      found = 1;
      for (int a = 0; a < 3; ++a) {
        outPoint[a] = p[a];
        outUp[a] = ru[a];
      }
      *outTriangle = local.triangle;
    }
  }
  *outBest = best;
  return found;
}

int QvOctree::RayCastRing(QvRaySettings settings, const float* start, const float* up,
                          const float* forward, float distance, int steps, float* outPoint,
                          float* outUp, int* outTriangle, float* outBest) const {
  settings.rayMode = RAYMODE_AHEAD;
  settings.cull = 1;
  settings.maxDistance = distance;
  return RingCast(start, up, forward, distance, steps, outPoint, outUp, outTriangle, outBest,
                  [&](const float* origin, const float* direction, QvOctreeHit* hit) {
                    return RayCastHit(settings, origin, direction, hit) != 0;
                  });
}

int QvOctree::RayCastRingWhere(QvRaySettings settings, const float* start, const float* up,
                               const float* forward, float distance, int steps, float* outPoint,
                               float* outUp, int* outTriangle, float* outBest,
                               const std::function<bool(int, const float*)>& accept) const {
  settings.rayMode = RAYMODE_AHEAD;
  settings.cull = 0;
  settings.maxDistance = distance;
  std::vector<QvOctreeHit> hits;
  return RingCast(start, up, forward, distance, steps, outPoint, outUp, outTriangle, outBest,
                  [&](const float* origin, const float* direction, QvOctreeHit* hit) {
                    hits.clear();
                    RayCastAll(settings, origin, direction, hits);
                    const QvOctreeHit* nearest = nullptr;
                    for (const QvOctreeHit& h : hits) {
                      if (!(h.t <= distance) || (nearest && h.t >= nearest->t)) continue;
                      if (accept(h.triangle, direction)) nearest = &h;
                    }
                    if (nearest) *hit = *nearest;
                    return nearest != nullptr;
                  });
}

int QvOctree::HasHitOnTriangle(const std::vector<QvOctreeHit>& hits, int triangle) {
  for (const QvOctreeHit& h : hits)
    if (h.triangle == triangle) return 1;
  return 0;
}

// ---- single-caller forms on the octree's own fields ---------------------------

int QvOctree::RayCast(const float* origin, const float* direction) {
  ++rayQueries;
  return RayCastHit(origin, direction, &lastHit);
}

int QvOctree::RayCastHit(const float* origin, const float* direction, QvOctreeHit* record) {
  if (maxDistance <= 1e-12f) maxDistance = 1e7f;
  return RayCastHit(Settings(), origin, direction, record);
}

int QvOctree::RayCastAll(const float* origin, const float* direction,
                         std::vector<QvOctreeHit>& hits) {
  if (!(maxDistance > epsilon)) maxDistance = 1e9f;
  const size_t before = hits.size();
  const int n = RayCastAll(Settings(), origin, direction, hits);
  if (hits.size() > before) lastHit = hits.back();
  return n;
}

int QvOctree::RayCastRing(const float* start, const float* up, const float* forward, float distance,
                          int steps, float* outPoint, float* outUp, int* outTriangle,
                          float* outBest) {
  const int found = RayCastRing(Settings(), start, up, forward, distance, steps, outPoint, outUp,
                                outTriangle, outBest);
  // The ring leaves the octree casting ahead with culling, as its callers
  // expect; the maximum distance it borrowed is given back.
  rayMode = RAYMODE_AHEAD;
  cull = 1;
  return found;
}

// ---- nearest point -------------------------------------------------------------

QvNearestPoint QvOctree::NearestPoint(const float* p, double bound2) const {
  return NearestPointIf(p, bound2, [](int) { return true; });
}

QvNearestPoint QvOctree::NearestPointWhere(const float* p, double bound2,
                                           const std::function<bool(int)>& accept) const {
  return NearestPointIf(p, bound2, [&](int triangle) { return accept(triangle); });
}

template <class Accept>
QvNearestPoint QvOctree::NearestPointIf(const float* p, double bound2, Accept accept) const {
  QvNearestPoint result;
  result.distance2 = bound2;
  if (m_nodes.empty()) return result;

  // Squared distance from p to a node's bounds: no triangle listed beneath
  // is nearer, so a node farther than the best point so far is dropped.
  // Cells are widened as the ray walks widen them: a flat triangle lying on
  // a face that the centres' rounding moved lies inside.
  const double widen = m_cellSlack;
  auto keyOf = [&](const QvOctreeNode& node) {
    double lo[3], hi[3];
    if (node.boundsIndex >= 0) {
      const Bounds& b = m_loose[static_cast<size_t>(node.boundsIndex)];
      for (int k = 0; k < 3; ++k) {
        lo[k] = b.lo[k];
        hi[k] = b.hi[k];
      }
    } else {
      const double reach = static_cast<double>(node.halfSize) + widen;
      for (int k = 0; k < 3; ++k) {
        lo[k] = static_cast<double>(node.centre[k]) - reach;
        hi[k] = static_cast<double>(node.centre[k]) + reach;
      }
    }
    double d2 = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double d = p[k] < lo[k] ? lo[k] - p[k] : (p[k] > hi[k] ? p[k] - hi[k] : 0.0);
      d2 += d * d;
    }
    return d2;
  };
  // The cell bounds are rounded to float; a hair of slack keeps a triangle
  // lying exactly on a cell face from being dropped.
  auto beyond = [&](double key) { return key > result.distance2 * (1.0 + 1e-6) + 1e-30; };

  int stackNode[kStackSize];
  double stackKey[kStackSize];
  int top = 0;
  stackNode[top] = 0;
  stackKey[top++] = keyOf(m_nodes[0]);
  while (top > 0) {
    --top;
    if (beyond(stackKey[top])) continue;
    const QvOctreeNode& node = m_nodes[static_cast<size_t>(stackNode[top])];
    if (node.firstChild >= 0) {
      int childIndex[8];
      double childKey[8];
      int n = 0;
      for (int i = 0; i < 8; ++i) {
        if (!(node.entryCount & (1 << i))) continue;
        const QvOctreeNode& child = m_nodes[static_cast<size_t>(node.firstChild + i)];
        const double key = keyOf(child);
        if (beyond(key)) continue;
        int j = n++;
        while (j > 0 && childKey[j - 1] < key) {
          childKey[j] = childKey[j - 1];
          childIndex[j] = childIndex[j - 1];
          --j;
        }
        childKey[j] = key;
        childIndex[j] = node.firstChild + i;
      }
      for (int j = 0; j < n; ++j) {
        stackNode[top] = childIndex[j];
        stackKey[top++] = childKey[j];
      }
      continue;
    }
    const Tri* leafTris = m_leafTris.data() + node.firstEntry;
    for (int e = 0; e < node.entryCount; ++e) {
      const Tri& tri = leafTris[e];
      const float* c = tri.corners;
      const float e1[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
      const float e2[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
      double q[3];
      const double d2 = QvGeom::TriangleClosestPointExact(c, e1, e2, p, q);
      if ((d2 < result.distance2 ||
           (d2 == result.distance2 && result.triangle >= 0 && tri.triangle < result.triangle)) &&
          accept(tri.triangle)) {
        result.distance2 = d2;
        result.triangle = tri.triangle;
        result.point[0] = q[0];
        result.point[1] = q[1];
        result.point[2] = q[2];
      }
    }
  }
  return result;
}
