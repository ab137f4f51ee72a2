// What the drawing of the symmetry planes works out before it draws: the
// axes of the active plane's square, the mirrored normal of the cursor
// preview and the sparks that join the cursor point to its mirror image as
// the two come within the symmetry zero snap. Plain arithmetic, so the
// window side only draws and the numbers are tested without a display.
#pragma once

#include <array>
#include <functional>

#include "api/QvAPIRecords.h"

// The square lies in the plane through its point, spanned by u and v; up is
// the helper axis u is taken across (the y axis, or the z axis for a normal
// along y). The normal is used as stored: a zero normal gives zero axes.
struct QvSymPlaneAxes {
  QvVertexView up, u, v;
};
QvSymPlaneAxes QvSymPlaneSquareAxes(const float normal[3]);

// A direction reflected across a plane through the origin with that normal
// (its unit length taken); a zero normal leaves it as it is.
void QvSymMirrorDirection(const float direction[3], const float normal[3], float out[3]);

// The sparks: segments tiling the way from the mirror image m to the point h,
// widest and most opaque halfway, growing as the two approach each other.
constexpr int kQvSymSparkCount = 40;
struct QvSymSpark {
  float from[3] = {0.0f, 0.0f, 0.0f};
  float to[3] = {0.0f, 0.0f, 0.0f};
  float width = 1.0f;  // line width in pixels
  float alpha = 0.0f;  // of the spark colour
};
struct QvSymSparks {
  int count = 0;  // kQvSymSparkCount, or 0 when the points are not within snap
  std::array<QvSymSpark, kQvSymSparkCount> sparks;
  float mid[3] = {0.0f, 0.0f, 0.0f};  // where the snap marker goes
};
// random gives integers 0..99, two per spark (its width, then its alpha).
QvSymSparks QvSymMakeSparks(const float h[3], const float m[3], float snap,
                            const std::function<int()>& random);
