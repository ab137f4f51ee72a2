/*
 * Sphere points are filtered by height, stretched to the radius, then thinned by a seeded
 * generator, so equal arguments give equal lists. The caller can then test the list for emptiness
 * before starting a pass. Nothing is kept between calls.
 */
#include "extensions/bake/BakeSkylight.h"

#include <cstddef>
#include <random>
#include <string>

#include "extensions/bake/BakeReport.h"
#include "extensions/bake/BakeVectorMath.h"
#include "geometry/QvSphereSamples.h"
#include "scene/QvFileIo.h"

std::vector<BakeVec3> GenerateSkylightSamples(int count, float radius, int hemisphere, int coverage,
                                              BakeReport& report, uint32_t seed) {
  std::vector<BakeVec3> directions;
  std::vector<float> points(count > 0 ? 3 * static_cast<size_t>(count) : 0, 0.0f);
  SampleSphereHammersley(points.data(), count);

  // Maps the percentage to a height on the unit sphere: coverage 75 gives (0.25 - 0.5) * 2 = -0.5.
  const float threshold = ((100.0f - static_cast<float>(coverage)) / 100.0f - 0.5f) * 2.0f;
  report.Log("Skylight coverage set to " + QvIntText(coverage) + "(" + QvFixedText(threshold) +
             ").\n");
  report.Log("Generating " + QvIntText(count) + " samples.\n");

  for (int i = 0; i < count; ++i) {
    const BakeVec3 point = BakeVector(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    if (hemisphere && !(point.y > threshold)) continue;
    const BakeVec3 unit = BakeNormalize(point);
    directions.push_back(BakeVector(unit.x * radius, unit.y * radius, unit.z * radius));
  }
  const int kept = static_cast<int>(directions.size());
  report.Log("Generated " + QvIntText(kept) + " samples.\n");

  // 250 kept gives 49 removals and leaves 201; 200 kept gives -1, so all 200 stay. An empty list
  // also gives -1, which keeps the modulo below from dividing by zero.
  const int removals = kept % 100 - 1;
  report.Log("Decimating " + QvIntText(removals) + " samples.\n");
  std::mt19937 random(seed);
  for (int k = 0; k < removals; ++k) {
    const size_t victim = random() % directions.size();
    directions.erase(directions.begin() + static_cast<std::ptrdiff_t>(victim));
  }
  report.Log("Final samples count: " + QvIntText(static_cast<long>(directions.size())) + ".\n");
  return directions;
}

bool BakeHasSkylightDirections(const std::vector<BakeVec3>& directions, BakeReport& report) {
  // Empty follows from a count below 1 or a cap no point reaches.
  if (!directions.empty()) return true;
  report.Log("No skylight directions, ambient occlusion skipped.\n");
  return false;
}
