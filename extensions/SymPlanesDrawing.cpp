/*
 * Computes, without GL, the shapes used to draw the symmetry planes: the axes of a plane's square,
 * a direction mirrored by a plane, and the sparks between two points. The functions are
 * independent and keep no state between calls. Chance enters only through the generator the caller
 * passes in.
 */
#include "extensions/SymPlanesDrawing.h"

#include <cmath>

#include "api/QvAPI.h"

namespace {

// Below this in x and z a normal counts as lying along y, where the y axis
// cannot span the square.
constexpr float kAlongY = 0.00001f;

QvVertexView Vec(float x, float y, float z) {
  QvVertexView v;
  v.x = x, v.y = y, v.z = z;
  return v;
}

float Distance(const float* a, const float* b) {
  const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

}  // namespace

QvSymPlaneAxes QvSymPlaneSquareAxes(const float normal[3]) {
  QvSymPlaneAxes axes;
  const QvVertexView n = Vec(normal[0], normal[1], normal[2]);
  // Normal (1, 0, 0) gives u = (0, 0, -1) and v = (0, 1, 0). Along y, the sign chosen for up keeps
  // u at +x for both directions of the normal.
  axes.up = Vec(0.0f, 1.0f, 0.0f);
  if (std::fabs(n.x) < kAlongY && std::fabs(n.z) < kAlongY)
    axes.up = Vec(0.0f, 0.0f, n.y > 0.0f ? -1.0f : 1.0f);
  axes.u = QvAPI::Normalize(QvAPI::Cross(axes.up, n));
  axes.v = QvAPI::Normalize(QvAPI::Cross(n, axes.u));
  return axes;
}

void QvSymMirrorDirection(const float direction[3], const float normal[3], float out[3]) {
  const float length =
      std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  if (length == 0.0f) {
    for (int k = 0; k < 3; ++k) out[k] = direction[k];
    return;
  }
  const float n[3] = {normal[0] / length, normal[1] / length, normal[2] / length};
  const float along = direction[0] * n[0] + direction[1] * n[1] + direction[2] * n[2];
  // Direction (1, 1, 0) and normal (0, 2, 0) give along = 1 and out = (1, -1, 0).
  for (int k = 0; k < 3; ++k) out[k] = direction[k] - 2.0f * along * n[k];
}

QvSymSparks QvSymMakeSparks(const float h[3], const float m[3], float snap,
                            const std::function<int()>& random) {
  QvSymSparks result;
  for (int k = 0; k < 3; ++k) result.mid[k] = (h[k] + m[k]) * 0.5f;
  const float d = Distance(h, m);
  // A snap of zero or less also returns here, so the divisions by snap and half below never meet
  // zero.
  if (!(d < snap) || !random) return result;
  const float grow = 1.0f - d / snap;
  const float half = snap / 2.0f;
  const float step[3] = {(h[0] - m[0]) / kQvSymSparkCount, (h[1] - m[1]) / kQvSymSparkCount,
                         (h[2] - m[2]) / kQvSymSparkCount};
  for (int i = 0; i < kQvSymSparkCount; ++i) {
    QvSymSpark& spark = result.sparks[static_cast<size_t>(i)];
    const int widthDraw = random();
    const int alphaDraw = random();
    const float s = static_cast<float>(i) / kQvSymSparkCount;
    for (int k = 0; k < 3; ++k) {
      // Runs from m at i = 0 towards h, each spark starting where the previous one ended.
      spark.from[k] = s * h[k] + (1.0f - s) * m[k];
      spark.to[k] = spark.from[k] + step[k];
    }
    const float weight = 1.0f - Distance(spark.from, result.mid) / half;
    // With draw 50, weight 1 and grow 0.5 the width is 0.5 * 30 * 0.5 + 1 = 8.5.
    spark.width = static_cast<float>(widthDraw) / 100.0f * 30.0f * weight * grow + 1.0f;
    spark.alpha = weight * (static_cast<float>(alphaDraw) / 100.0f) + 0.2f;
  }
  result.count = kQvSymSparkCount;
  return result;
}
