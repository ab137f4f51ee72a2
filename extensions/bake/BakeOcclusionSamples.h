// The ray-cast ambient occlusion's pieces that need no octree: the sample
// sets of directions (built once per bake, then only read by every worker),
// the rotation that takes a set's +y onto a surface normal, and the
// evaluation of one texel against an occlusion test the caller provides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "extensions/bake/BakeTriangle.h"
#include "geometry/QvMatrix4.h"

// Sets of sample directions a bake prepares.
constexpr int kBakeSampleSetCount = 1000;

// One set: count Hammersley directions pulled towards +y by the spread
// (s = halfSpread / 180: 0 puts every direction on +y, 1 keeps the whole
// sphere), each with the absolute cosine to +y as its weight, then turned
// about +y by angleDegrees.
void BuildSampleSet(int count, float halfSpread, int angleDegrees,
                    std::vector<BakeVec3>& directions, std::vector<float>& weights);

// The 1000 sets of one bake, each turned by its own whole angle. Built on
// one thread, then read concurrently.
class BakeSampleSets {
 public:
  // False (no sets) when the memory cannot be had or count is not positive.
  bool Build(int count, float halfSpread);
  int Count() const { return m_count; }
  const BakeVec3* Directions(int set) const { return &m_directions[Offset(set)]; }
  const float* Weights(int set) const { return &m_weights[Offset(set)]; }
  // The angle, 0 to 359 degrees, that turns set `set`.
  static int SetAngle(int set);
  // The set a texel uses: drawn from its index, so a bake does not depend on
  // which worker reaches the texel first.
  static int SetForTexel(uint64_t texel);

 private:
  size_t Offset(int set) const { return static_cast<size_t>(set) * static_cast<size_t>(m_count); }
  int m_count = 0;
  std::vector<BakeVec3> m_directions;  // set by set
  std::vector<float> m_weights;
};

// The rotation that takes the unit vector `from` onto the unit vector `to`
// (Moller and Hughes): element (row, column) at column * 4 + row, fourth
// row and column (0, 0, 0, 1). Vectors whose dot product rounds to +-1 in
// float take the reflection form, which gives the identity for equal ones.
Matrix4 RotationFromTo(const BakeVec3& from, const BakeVec3& to);

// How far above the hit point occlusion rays start, and the distance below
// which their hits are ignored: far enough above the float spacing of the
// point's coordinates that a ray never meets its own surface (at least
// 1e-5).
float OcclusionRayOffset(const BakeVec3& point);

struct BakeOcclusionSettings {
  int samples = 0;     // "saosamples": the divisor, whatever is skipped
  int hemisphere = 0;  // skip directions pointing below the horizon (y < 0)
  int lambertian = 0;  // an escaping ray adds its weight instead of 1
};

// The occlusion value of a texel: the set's directions turned from +y onto
// the normal, cast from the hit point raised by OcclusionRayOffset;
// occluded(origin, direction, minDistance) tells whether a ray is blocked,
// ignoring hits nearer than minDistance. The escaping rays' count (or
// weights) over the full sample count.
template <class Occluded>
float EvaluateOcclusion(const BakeSampleSets& sets, int set, const BakeVec3& hitPoint,
                        const BakeVec3& normal, const BakeOcclusionSettings& settings,
                        Occluded&& occluded) {
  if (settings.samples <= 0) return 0.0f;
  const float offset = OcclusionRayOffset(hitPoint);
  const BakeVec3 origin{hitPoint.x + offset * normal.x, hitPoint.y + offset * normal.y,
                        hitPoint.z + offset * normal.z};
  const Matrix4 turn = RotationFromTo(BakeVec3{0.0f, 1.0f, 0.0f}, normal);
  const BakeVec3* directions = sets.Directions(set);
  const float* weights = sets.Weights(set);
  const int count = sets.Count() < settings.samples ? sets.Count() : settings.samples;
  float sum = 0.0f;
  for (int i = 0; i < count; ++i) {
    const float in[3] = {directions[i].x, directions[i].y, directions[i].z};
    float out[3];
    turn.TransformPoint(out, in);
    if (settings.hemisphere && out[1] < 0.0f) continue;
    if (occluded(origin, BakeVec3{out[0], out[1], out[2]}, offset)) continue;
    sum += settings.lambertian ? weights[i] : 1.0f;
  }
  return sum / static_cast<float>(settings.samples);
}
