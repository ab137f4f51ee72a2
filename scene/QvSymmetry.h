// Symmetry planes and their warps. A plane mirrors one half of the new mesh
// onto the other; a warp bends the mirrored copy of a region of space towards
// a target, so that an asymmetric reference can still get a symmetric mesh.
// Both records are plain values: copying a plane copies its warps, which is
// what undo snapshots and the backup writer rely on.
#pragma once

#include <array>
#include <string>
#include <vector>

// A local bend of a symmetry plane. The fields after `name` are caches of the
// last evaluation and mean nothing between evaluations.
struct QvSymWarp {
  float radius = 0.0f;                   // radius of the sphere of influence
  float centre[3] = {0.0f, 0.0f, 0.0f};  // centre of influence, source side
  float target[3] = {0.0f, 0.0f, 0.0f};  // where the mirrored centre goes
  // Inner handles of the falloff curve, a cubic Bezier from (0, 1) to (1, 0).
  float handle1[2] = {0.5f, 1.0f};
  float handle2[2] = {0.5f, 0.0f};
  float mirroredCentre[3] = {0.0f, 0.0f, 0.0f};  // cache: centre reflected
  int enabled = 1;                               // takes part in evaluation
  int active = 1;  // chosen for editing: its curve fills the falloff table
  std::string name;
  float weight = 0.0f;                   // cache: normalised distance of the last evaluation
  float blend = 0.0f;                    // cache: 1 - weight^2, its share in the blend
  float warped[3] = {0.0f, 0.0f, 0.0f};  // cache: warped position
  int applied = 0;                       // cache: the last evaluation moved the point
};

// One symmetry plane. The normal need not be of unit length: every formula
// divides by its squared length.
struct QvSymPlane {
  float normal[3] = {0.0f, 0.0f, 0.0f};
  float point[3] = {0.0f, 0.0f, 0.0f};
  int selected = 0;  // the active plane
  std::string name;
  int readOnly = 0;              // built-in: never deleted, never written to scene files
  std::vector<QvSymWarp> warps;  // in creation order
};

// Whether a normal gives a plane a direction: finite, and its squared length,
// as the reflections compute it in single precision, a normal float (neither
// zero, nor so small that dividing by it loses the direction, nor
// infinite). Every mirror divides by that squared length; a plane without a
// direction would mirror each point onto itself and count the whole scene as
// lying on it.
bool QvSymPlaneNormalHasDirection(const float normal[3]);

// Scales a normal that has a direction to unit length, computed in double
// precision; one within rounding of unit length already is left exactly as
// it is, so that a normal made unit stays the same however often it is
// scaled again (a scene loaded, saved and loaded again holds the same plane).
void QvSymPlaneMakeUnitNormal(float normal[3]);

// Whether reflecting any point whose coordinates lie within +-range through
// the plane, as the mirrors compute it in single precision, stays finite at
// every step: the offset from the plane's point, its product with the
// normal, the division by the squared length and the reflected point. A
// plane with a unit normal and its point within +-range always does (the
// reflection moves a point by at most twice its distance from the plane's
// point, some 7 x range); a tiny or huge normal, or a point far beyond the
// range, can overflow where the reflection itself would not.
bool QvSymPlaneMirrorsFinitely(const QvSymPlane& plane, double range);

// The names of the built-in planes, in the order they are added; the first
// three pass through the reference's own origin, the "local_" ones through
// the centre of the unitized view space.
constexpr int kQvDefaultSymPlaneCount = 6;
extern const char* const kQvDefaultSymPlaneNames[kQvDefaultSymPlaneCount];

// The sampled falloff curve of the warp being edited: entry k holds the
// falloff at normalised distance k / 512, scaled to 0..255.
constexpr int kQvFalloffEntries = 512;
using QvFalloffTable = std::array<unsigned char, kQvFalloffEntries>;

// The table in force before any curve has been sampled: two descending ramps,
// entries 0..255 and 256..511 each running from 255 down to 0.
QvFalloffTable QvInitialFalloffTable();

// Writes a straight line into the table from entry index0 (value0) to entry
// index1 (value1), in either order. Indices outside the table are clipped;
// a span of one entry takes value1.
void QvFillFalloffSpan(QvFalloffTable& table, int index0, int index1, float value0, float value1);

// The falloff at normalised distance u. Distances at or beyond 1 read the
// last entry and negative ones (or NaN) the first, so no caller can read past
// the table.
float QvFalloffFromTable(const QvFalloffTable& table, float u);
