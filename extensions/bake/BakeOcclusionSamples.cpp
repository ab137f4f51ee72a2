/*
 * Prepares the directions, weights, rotations and ray offsets for ray-cast occlusion.
 * BakeSampleSets::Build runs BuildSampleSet once per set and packs the results into two flat
 * arrays, which must be complete before workers read them. SetForTexel then picks a texel's set,
 * RotationFromTo turns it onto the normal, and OcclusionRayOffset lifts the ray origin off the
 * surface. Angles and set choices come from a fixed hash, so they repeat from bake to bake.
 */
#include "extensions/bake/BakeOcclusionSamples.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include "extensions/bake/BakeVectorMath.h"
#include "geometry/QvSphereSamples.h"

namespace {

// A counter-based generator (SplitMix64): one well-mixed number per seed,
// the same on every platform and run.
uint64_t Mix(uint64_t seed) {
  uint64_t z = seed + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Two different constants keep set n's angle and texel n's set from being drawn from the same hash
// input.
constexpr uint64_t kAngleStream = 0x5341'4F41'4E47'4C45ull;  // the sets' angles
constexpr uint64_t kTexelStream = 0x5341'4F54'4558'454Cull;  // the texels' sets

}  // namespace

void BuildSampleSet(int count, float halfSpread, int angleDegrees,
                    std::vector<BakeVec3>& directions, std::vector<float>& weights) {
  directions.clear();
  weights.clear();
  if (count <= 0) return;
  directions.reserve(count);
  weights.reserve(count);
  std::vector<float> points(3 * static_cast<size_t>(count), 0.0f);
  SampleSphereHammersley(points.data(), count);
  const float s = halfSpread / 180.0f;
  const BakeVec3 up = BakeVector(0.0f, 1.0f, 0.0f);
  for (int i = 0; i < count; ++i) {
    // Blends the sphere point with +y as s * point + (1 - s) * up. With halfSpread 90, s is 0.5
    // and (1, 0, 0) becomes (0.5, 0.5, 0), which normalizes to about (0.707, 0.707, 0) with weight
    // 0.707.
    const BakeVec3 pulled = BakeVector(s * points[3 * i] + 0.0f, s * points[3 * i + 1] + (1.0f - s),
                                       s * points[3 * i + 2] + 0.0f);
    const BakeVec3 d = BakeNormalize(pulled);
    // The weight may be taken before the turn, since rotating about +y leaves the cosine to +y
    // unchanged.
    weights.push_back(std::fabs(BakeDot(d, up)));
    directions.push_back(BakeRotateAroundAxis(d, static_cast<float>(angleDegrees), up));
  }
}

bool BakeSampleSets::Build(int count, float halfSpread) {
  // The count drops to 0 first and is set again only after every set is filled, so a failed build
  // reports no sets.
  m_count = 0;
  std::vector<BakeVec3>().swap(m_directions);
  std::vector<float>().swap(m_weights);
  if (count <= 0) return false;
  try {
    const size_t total = static_cast<size_t>(count) * kBakeSampleSetCount;
    m_directions.resize(total);
    m_weights.resize(total);
    std::vector<BakeVec3> directions;
    std::vector<float> weights;
    for (int set = 0; set < kBakeSampleSetCount; ++set) {
      BuildSampleSet(count, halfSpread, SetAngle(set), directions, weights);
      // Sets lie back to back: with 64 directions each, set 2 starts at entry 128.
      const size_t offset = static_cast<size_t>(set) * count;
      std::copy(directions.begin(), directions.end(), m_directions.begin() + offset);
      std::copy(weights.begin(), weights.end(), m_weights.begin() + offset);
    }
  } catch (const std::bad_alloc&) {
    std::vector<BakeVec3>().swap(m_directions);
    std::vector<float>().swap(m_weights);
    return false;
  } catch (const std::length_error&) {
    std::vector<BakeVec3>().swap(m_directions);
    std::vector<float>().swap(m_weights);
    return false;
  }
  m_count = count;
  return true;
}

int BakeSampleSets::SetAngle(int set) {
  return static_cast<int>(Mix(kAngleStream ^ static_cast<uint64_t>(set)) % 360u);
}

int BakeSampleSets::SetForTexel(uint64_t texel) {
  return static_cast<int>(Mix(kTexelStream ^ texel) % static_cast<uint64_t>(kBakeSampleSetCount));
}

Matrix4 RotationFromTo(const BakeVec3& from, const BakeVec3& to) {
  float r[3][3];
  const BakeVec3 v = BakeCross(from, to);
  const float e = BakeDot(from, to);
  // No float lies between this limit and 1, so only a dot product that rounds to 1 or beyond in
  // size takes the other branch. There the cross product is near zero and h would divide by almost
  // nothing.
  if (!(std::fabs(e) > 0.999999999999)) {
    const float h = (1.0f - e) / BakeDot(v, v);
    r[0][0] = e + h * v.x * v.x;
    r[0][1] = h * v.x * v.y - v.z;
    r[0][2] = h * v.x * v.z + v.y;
    r[1][0] = h * v.x * v.y + v.z;
    r[1][1] = e + h * v.y * v.y;
    r[1][2] = h * v.y * v.z - v.x;
    r[2][0] = h * v.x * v.z - v.y;
    r[2][1] = h * v.y * v.z + v.x;
    r[2][2] = e + h * v.z * v.z;
  } else {
    // Nearly parallel: reflect through the coordinate axis most nearly
    // perpendicular to `from`, then onto `to`.
    const float ax = std::fabs(from.x), ay = std::fabs(from.y), az = std::fabs(from.z);
    float x[3] = {0.0f, 0.0f, 0.0f};
    // Picks the axis where `from` has its smallest component, so u and w stay well away from zero
    // length. For `from` = +y this is z; with `to` = -y, u = (0, -1, 1) and w = (0, 1, 1), giving
    // a half turn about x.
    if (ay <= ax)
      x[ay < az ? 1 : 2] = 1.0f;
    else
      x[ax < az ? 0 : 2] = 1.0f;
    const float f[3] = {from.x, from.y, from.z}, t[3] = {to.x, to.y, to.z};
    float u[3], w[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = x[k] - f[k];
      w[k] = x[k] - t[k];
    }
    const float c1 = 2.0f / (u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const float c2 = 2.0f / (w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    const float c3 = c1 * c2 * (u[0] * w[0] + u[1] * w[1] + u[2] * w[2]);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const float delta = i == j ? 1.0f : 0.0f;
        r[i][j] = delta - c1 * u[i] * u[j] - c2 * w[i] * w[j] + c3 * w[i] * u[j];
      }
    }
  }
  Matrix4 m;  // identity: the fourth row and column stay (0, 0, 0, 1)
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) m.m[column * 4 + row] = r[row][column];
  return m;
}

float OcclusionRayOffset(const BakeVec3& point) {
  const float extent =
      std::max(std::fabs(point.x), std::max(std::fabs(point.y), std::fabs(point.z)));
  // Float spacing grows with the coordinates, so the offset scales with the largest one: 200 gives
  // 0.002, while points within 1 of the origin on each axis keep the 1e-5 floor.
  return 1e-5f * std::max(1.0f, extent);
}
