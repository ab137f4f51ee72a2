#include "extensions/bake/BakeTangentSpace.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>

#include "extensions/bake/BakeReport.h"
#include "scene/QvFileIo.h"

namespace {

BakeVec3 Vec(float x, float y, float z) { return BakeVec3{x, y, z}; }
BakeVec3 Add(const BakeVec3& a, const BakeVec3& b) { return Vec(a.x + b.x, a.y + b.y, a.z + b.z); }
BakeVec3 Sub(const BakeVec3& a, const BakeVec3& b) { return Vec(a.x - b.x, a.y - b.y, a.z - b.z); }
BakeVec3 Scale(const BakeVec3& a, float s) { return Vec(a.x * s, a.y * s, a.z * s); }
float Dot(const BakeVec3& a, const BakeVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
BakeVec3 Cross(const BakeVec3& a, const BakeVec3& b) {
  return Vec(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Divided by its length when that is at least 1e-7, else (1, 0, 0).
BakeVec3 NormalizeOrFallback(const BakeVec3& a) {
  const float length = std::sqrt(Dot(a, a));
  if (length < 1e-7f) return Vec(1.0f, 0.0f, 0.0f);
  return Vec(a.x / length, a.y / length, a.z / length);
}

// Whether every corner's uvIndex names an entry of the per-uv arrays.
bool HasFrameCorners(const BakeTriangle& triangle, size_t uvCount) {
  for (int k = 0; k < 3; ++k) {
    const int i = triangle.uvIndex[k];
    if (i < 0 || static_cast<size_t>(i) >= uvCount) return false;
  }
  return true;
}

// The determinant of a triangle's uv edges, s1 t2 - s2 t1, from products
// taken in double. Near-zero determinants are reported and replaced by
// +-1e-7 so the triangle still counts without blowing up the sums.
double UvDeterminant(float s1, float t2, float s2, float t1, BakeReport* report) {
  const double a = static_cast<double>(s1) * t2;
  const double b = static_cast<double>(s2) * t1;
  double det = a - b;
  if (std::fabs(det) >= 1e-7) return det;
  if (report) {
    report->LogVerbose(2, "Found invalid value\n");
    if (det == 0.0) report->LogVerbose(2, "Zero value\n");
    if (a == b) report->LogVerbose(2, "Resulted from equal values substraction\n");
    if (a == 0.0 && b == 0.0) report->LogVerbose(2, "Resulted from 0.0 values substraction\n");
    const std::string line = QvFixedText(s1) + " " + QvFixedText(t2) + " " + QvFixedText(s2) + " " +
                             QvFixedText(t1) + "\n";
    report->LogVerbose(2, line.c_str());
  }
  return det < 0.0 ? -1e-7 : 1e-7;
}

}  // namespace

void ComputeCageTangentSpace(std::vector<BakeTriangle>& cage,
                             const std::vector<BakeVec3>& cageUvPositions,
                             const BakeTangentSettings& settings, BakeReport* report) {
  const bool bitangentAxis = settings.axis == 2;
  const size_t uvCount = cageUvPositions.size();
  std::vector<BakeVec3> uSums(uvCount), vSums(uvCount), vertexNormals(uvCount);
  std::vector<BakeVec3> axisVectors(uvCount);
  std::vector<float> handedness(uvCount, 0.0f);

  // Pass 1: each triangle's u and v directions, summed per uv vertex. The
  // last triangle that uses a uv vertex decides its normal.
  for (const BakeTriangle& t : cage) {
    if (!HasFrameCorners(t, uvCount)) continue;
    const int i0 = t.uvIndex[0], i1 = t.uvIndex[1], i2 = t.uvIndex[2];
    for (int k = 0; k < 3; ++k) vertexNormals[t.uvIndex[k]] = t.normal[k];
    const BakeVec3& p0 = cageUvPositions[i0];
    const BakeVec3& p1 = cageUvPositions[i1];
    const BakeVec3& p2 = cageUvPositions[i2];
    const float x1 = p1.x - p0.x, x2 = p2.x - p0.x;
    const float y1 = p1.y - p0.y, y2 = p2.y - p0.y;
    const float z1 = p1.z - p0.z, z2 = p2.z - p0.z;
    const float s1 = t.uv[1].u - t.uv[0].u, s2 = t.uv[2].u - t.uv[0].u;
    const float t1 = t.uv[1].v - t.uv[0].v, t2 = t.uv[2].v - t.uv[0].v;
    const float r = static_cast<float>(1.0 / UvDeterminant(s1, t2, s2, t1, report));
    const BakeVec3 sdir =
        Vec((t2 * x1 - t1 * x2) * r, (t2 * y1 - t1 * y2) * r, (t2 * z1 - t1 * z2) * r);
    const BakeVec3 tdir =
        Vec((s1 * x2 - s2 * x1) * r, (s1 * y2 - s2 * y1) * r, (s1 * z2 - s2 * z1) * r);
    for (const int i : {i0, i1, i2}) {
      uSums[i] = Add(uSums[i], sdir);
      vSums[i] = Add(vSums[i], tdir);
    }
  }

  // Pass 2: per uv vertex, the followed direction made orthogonal to the
  // (unnormalised) vertex normal, and the handedness of the frame.
  for (size_t i = 0; i < uvCount; ++i) {
    const BakeVec3& n = vertexNormals[i];
    const BakeVec3& s = uSums[i];
    const BakeVec3& v = vSums[i];
    const BakeVec3& followed = bitangentAxis ? v : s;
    axisVectors[i] = NormalizeOrFallback(Sub(followed, Scale(n, Dot(n, followed))));
    handedness[i] = Dot(Cross(n, s), v) >= 0.0f ? 1.0f : -1.0f;
  }

  for (BakeTriangle& t : cage) {
    if (!HasFrameCorners(t, uvCount)) continue;
    // Pass 3: the followed axis and the handedness onto every corner.
    for (int k = 0; k < 3; ++k) {
      const int i = t.uvIndex[k];
      if (bitangentAxis) {
        t.bitangent[k] = axisVectors[i];
        t.handedness[k] = -handedness[i];
      } else {
        t.tangent[k] = Scale(axisVectors[i], handedness[i]);
        t.handedness[k] = handedness[i];
      }
    }
    // Pass 4: the other axis from the corner's own normal.
    for (int k = 0; k < 3; ++k) {
      if (bitangentAxis)
        t.tangent[k] = NormalizeOrFallback(Cross(t.normal[k], t.bitangent[k]));
      else
        t.bitangent[k] = NormalizeOrFallback(Cross(t.normal[k], t.tangent[k]));
    }
    // Pass 5: handedness, then the renderer conventions, in this order.
    for (int k = 0; k < 3; ++k) {
      if (t.handedness[k] < 0.0f) t.tangent[k] = Scale(t.tangent[k], -1.0f);
    }
    for (int k = 0; k < 3; ++k) {
      if (settings.flipTangent) t.tangent[k] = Scale(t.tangent[k], -1.0f);
      if (settings.flipBitangent) t.bitangent[k] = Scale(t.bitangent[k], -1.0f);
      if (settings.flipNormal) t.normal[k] = Scale(t.normal[k], -1.0f);
      if (settings.swapTangentBitangent) std::swap(t.tangent[k], t.bitangent[k]);
    }
  }
}
