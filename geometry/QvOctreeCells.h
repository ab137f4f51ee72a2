// How the octree deals a triangle out to the eight octants of a cell. The
// build lists triangles by it, and the all-hits query finds again by it in
// which leaves the build listed a triangle, so both use this one code and
// decide alike to the bit. Internal to the octree.
#pragma once

#include <immintrin.h>

#include <cmath>

#include "geometry/QvGeomTriangle.h"

namespace QvOctreeCells {

// Octant i of cell (c, h) lies on the high side of axis k when bit k of i is
// set; its centre is c +- h / 2 on each axis and its half size h / 2.
inline void ChildCentre(const float* c, float h, int i, float* out) {
  const float hh = h * 0.5f;
  out[0] = c[0] + ((i & 1) ? hh : -hh);
  out[1] = c[1] + ((i & 2) ? hh : -hh);
  out[2] = c[2] + ((i & 4) ? hh : -hh);
}

// A triangle's corner box, x y z in lanes 0 to 2 (lane 3 is not read).
// Left unset when made: the build fills its array of them in parallel.
struct CornerBox {
  CornerBox() {}
  CornerBox(__m128 lo_, __m128 hi_) : lo(lo_), hi(hi_) {}
  __m128 lo, hi;
};

// x y z of p in lanes 0 to 2.
inline __m128 Lanes3(const float* p) { return _mm_setr_ps(p[0], p[1], p[2], 0.0f); }

// A cell about to be split, with what the overlap tests need of it: the
// bounds they compare with, each computed once as the tests write it.
struct Cell {
  float c[3], h, eps[3], half3[3];
  __m128 centre;
  __m128 lowTop;        // c + eps
  __m128 lowBottom;     // c - h - eps
  __m128 highBottom;    // c - eps
  __m128 highTop;       // c + h + eps
  __m128 insideBottom;  // c - h + eps
  __m128 insideTop;     // c + h - eps
  __m128 clearLow;      // eps
  __m128 clearHigh;     // h - eps
  Cell(const float* centre_, float halfSize) {
    h = halfSize;
    float b[9][3];
    for (int k = 0; k < 3; ++k) {
      c[k] = centre_[k];
      eps[k] = 1e-5f * (std::fabs(c[k]) + 2.0f * h);
      half3[k] = h * 0.5f;
      b[0][k] = c[k];
      b[1][k] = c[k] + eps[k];
      b[2][k] = c[k] - h - eps[k];
      b[3][k] = c[k] - eps[k];
      b[4][k] = c[k] + h + eps[k];
      b[5][k] = c[k] - h + eps[k];
      b[6][k] = c[k] + h - eps[k];
      b[7][k] = eps[k];
      b[8][k] = h - eps[k];
    }
    __m128* rows[9] = {&centre,       &lowTop,    &lowBottom, &highBottom, &highTop,
                       &insideBottom, &insideTop, &clearLow,  &clearHigh};
    for (int r = 0; r < 9; ++r) *rows[r] = Lanes3(b[r]);
  }
};

// The three lanes of a comparison as bits.
inline unsigned Bits3(__m128 m) { return static_cast<unsigned>(_mm_movemask_ps(m)) & 7u; }

// The octants of cell that a triangle's corner box may overlap, as bits: a
// box well clear of an octant cannot overlap it. When the box lies well
// inside one octant, that one alone, and *inside is set.
inline unsigned BoxOctants(const CornerBox& box, const Cell& cell, bool* inside) {
  const __m128 lo = box.lo, hi = box.hi;
  // Per axis k, bit k: the box reaches the low half (lowMask) or the high
  // half (highMask), or lies well inside it (insideLow, insideHigh).
  const unsigned lowMask =
      Bits3(_mm_and_ps(_mm_cmple_ps(lo, cell.lowTop), _mm_cmpge_ps(hi, cell.lowBottom)));
  const unsigned highMask =
      Bits3(_mm_and_ps(_mm_cmpge_ps(hi, cell.highBottom), _mm_cmple_ps(lo, cell.highTop)));
  const unsigned insideLow =
      Bits3(_mm_and_ps(_mm_cmpge_ps(lo, cell.insideBottom), _mm_cmplt_ps(hi, cell.highBottom)));
  const unsigned insideHigh =
      Bits3(_mm_and_ps(_mm_cmpgt_ps(lo, cell.lowTop), _mm_cmple_ps(hi, cell.insideTop)));
  *inside = (insideLow | insideHigh) == 7u;
  if (*inside) return 1u << insideHigh;
  // Octant i lies on the high side of axis k when bit k of i is set: it may
  // be overlapped when each of its sides is, kHighs[high] holding the
  // octants whose high sides are all in high, kLows[low] those whose low
  // sides are all in low.
  static constexpr unsigned char kHighs[8] = {0x01, 0x03, 0x05, 0x0F, 0x11, 0x33, 0x55, 0xFF};
  static constexpr unsigned char kLows[8] = {0x80, 0xC0, 0xA0, 0xF0, 0x88, 0xCC, 0xAA, 0xFF};
  return kHighs[highMask] & kLows[lowMask];
}

// The axes across which a triangle with this corner box lies flat, as bits.
inline unsigned FlatAxes(const CornerBox& box) { return Bits3(_mm_cmpeq_ps(box.lo, box.hi)); }

// The octants of the cell that the triangle overlaps among candidates, the
// triangle lying flat across the axes of flat (bits), on the sides of
// flatHigh (bits): as Octants below asks them, with those axes left out.
inline unsigned CandidateOctants(const float* corners, const Cell& cell, unsigned candidates,
                                 unsigned flat, unsigned flatHigh) {
  // The corners in lanes: the last is read from corners 5 to 8 and moved
  // down, so that nothing past the ninth float is read.
  const __m128 last = _mm_loadu_ps(corners + 5);
  const __m128 points[3] = {_mm_loadu_ps(corners), _mm_loadu_ps(corners + 3),
                            _mm_shuffle_ps(last, last, _MM_SHUFFLE(3, 3, 2, 1))};
  const __m128 signBit = _mm_set1_ps(-0.0f);
  unsigned holdsCorner = 0;
  for (int v = 0; v < 3; ++v) {
    const __m128 d = _mm_sub_ps(points[v], cell.centre);
    const __m128 magnitude = _mm_andnot_ps(signBit, d);
    const bool clear = (Bits3(_mm_and_ps(_mm_cmpgt_ps(magnitude, cell.clearLow),
                                         _mm_cmplt_ps(magnitude, cell.clearHigh))) |
                        flat) == 7u;
    const unsigned side = (Bits3(_mm_cmpgt_ps(d, _mm_setzero_ps())) & ~flat) | flatHigh;
    if (clear) holdsCorner |= 1u << side;
  }
  unsigned mask = candidates & holdsCorner;
  for (unsigned rest = candidates & ~holdsCorner; rest; rest &= rest - 1u) {
    const int i = __builtin_ctz(rest);
    float centre[3];
    ChildCentre(cell.c, cell.h, i, centre);
    // Across a flat axis the box is moved onto the triangle's plane.
    for (int k = 0; k < 3; ++k)
      if (flat & (1u << k)) centre[k] = corners[k];
    if (QvGeom::TriBoxOverlap(centre, cell.half3, corners)) mask |= 1u << i;
  }
  return mask;
}

// Octants (below) of a triangle lying flat across the axes of flat (bits),
// out of line: trees without flat triangles never come here.
__attribute__((noinline)) inline unsigned FlatOctants(const float* corners, const CornerBox& box,
                                                      const Cell& cell, unsigned candidates,
                                                      unsigned flat) {
  // Per flat axis, the side its plane lies on: bit k set for the high side.
  const unsigned flatHigh = flat & Bits3(_mm_cmpge_ps(box.lo, cell.centre));
  static constexpr unsigned char kHighSide[3] = {0xAA, 0xCC, 0xF0};
  for (int k = 0; k < 3; ++k)
    if (flat & (1u << k)) candidates &= (flatHigh & (1u << k)) ? kHighSide[k] : ~kHighSide[k];
  return candidates ? CandidateOctants(corners, cell, candidates, flat, flatHigh) : 0u;
}

// The octants of cell that the triangle (corners: 9 floats; box: the box of
// its corners) overlaps, as bits, asked only for the octants in interest.
// The corner box settles most triangles (BoxOctants); an octant that holds a
// corner well inside overlaps the triangle for sure; only the rest take the
// exact overlap test. The margins are far above rounding, so the answer is
// the exact test's.
//
// A triangle lying flat across an axis (its corners all at one coordinate
// there, as every triangle of a flat reference in an axis plane) goes to one
// side of the cell's middle plane on that axis: the side its coordinate lies
// on, the high side when it lies in the plane itself; overlap is asked across
// the other axes only. Listed on both sides, a flat reference in a plane the
// cells split at would fill the cells of both sides with the same triangles
// all the way down; and tested against each side's own box, it would fall
// between two cells whose centres, rounded, moved their faces a hair apart.
// A ray or a point reaches it from either side all the same: the cells of
// the one side meet the plane, and the walks widen the cells of a tree that
// holds flat triangles by more than the faces' rounding.
// flatAware: whether any triangle of the tree lies flat (where none does,
// the question is not asked).
inline unsigned Octants(const float* corners, const CornerBox& box, const Cell& cell,
                        unsigned interest, bool flatAware) {
  bool inside = false;
  const unsigned candidates = BoxOctants(box, cell, &inside) & interest;
  if (inside || !candidates) return candidates;
  const unsigned flat = flatAware ? FlatAxes(box) : 0u;
  if (!flat) return CandidateOctants(corners, cell, candidates, 0u, 0u);
  return FlatOctants(corners, box, cell, candidates, flat);
}

}  // namespace QvOctreeCells
