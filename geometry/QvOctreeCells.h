// How the octree deals a triangle out to the eight octants of a cell. The
// build lists triangles by it, and the all-hits query finds again by it in
// which leaves the build listed a triangle, so both use this one code and
// decide alike to the bit. Internal to the octree.
#pragma once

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

// A cell about to be split, with what the overlap tests need of it.
struct Cell {
  float c[3], h, eps[3], half3[3];
  Cell(const float* centre, float halfSize) {
    h = halfSize;
    for (int k = 0; k < 3; ++k) {
      c[k] = centre[k];
      eps[k] = 1e-5f * (std::fabs(c[k]) + 2.0f * h);
      half3[k] = h * 0.5f;
    }
  }
};

// The octants of cell that a triangle's corner box (lo, hi) may overlap, as
// bits: a box well clear of an octant cannot overlap it. When the box lies
// well inside one octant, that one alone, and *inside is set.
inline unsigned BoxOctants(const float* lo, const float* hi, const Cell& cell, bool* inside) {
  const float* c = cell.c;
  const float h = cell.h;
  unsigned lowMask = 0, highMask = 0, insideLow = 0, insideHigh = 0;
  for (int k = 0; k < 3; ++k) {
    const float eps = cell.eps[k];
    if (lo[k] <= c[k] + eps && hi[k] >= c[k] - h - eps) lowMask |= 1u << k;
    if (hi[k] >= c[k] - eps && lo[k] <= c[k] + h + eps) highMask |= 1u << k;
    if (lo[k] >= c[k] - h + eps && hi[k] < c[k] - eps) insideLow |= 1u << k;
    if (lo[k] > c[k] + eps && hi[k] <= c[k] + h - eps) insideHigh |= 1u << k;
  }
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

// The octants of cell that the triangle (corners: 9 floats; lo, hi: the box
// of its corners) overlaps, as bits, asked only for the octants in interest.
// The corner box settles most triangles (BoxOctants); an octant that holds a
// corner well inside overlaps the triangle for sure; only the rest take the
// exact overlap test. The margins are far above rounding, so the answer is
// the exact test's.
inline unsigned Octants(const float* corners, const float* lo, const float* hi, const Cell& cell,
                        unsigned interest = 0xFFu) {
  bool inside = false;
  const unsigned candidates = BoxOctants(lo, hi, cell, &inside) & interest;
  if (inside || !candidates) return candidates;
  const float* c = cell.c;
  const float h = cell.h;
  unsigned holdsCorner = 0;
  for (int v = 0; v < 3; ++v) {
    const float* p = corners + 3 * v;
    unsigned side = 0;
    bool clear = true;
    for (int k = 0; k < 3; ++k) {
      const float d = p[k] - c[k];
      clear = clear && std::fabs(d) > cell.eps[k] && std::fabs(d) < h - cell.eps[k];
      side |= (d > 0.0f ? 1u : 0u) << k;
    }
    if (clear) holdsCorner |= 1u << side;
  }
  unsigned mask = candidates & holdsCorner;
  for (unsigned rest = candidates & ~holdsCorner; rest; rest &= rest - 1u) {
    const int i = __builtin_ctz(rest);
    float centre[3];
    ChildCentre(c, h, i, centre);
    if (QvGeom::TriBoxOverlap(centre, cell.half3, corners)) mask |= 1u << i;
  }
  return mask;
}

}  // namespace QvOctreeCells
