// The bake's ray-cast workers under ThreadSanitizer: two stacked plane cages
// over a plane reference (so texels pass from the copy that misses to the
// next), every map the workers write including the ray-cast occlusion, on
// four workers of the pool against one worker on the calling thread.
#include "bake_workers_tsan.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "extensions/bake/BakeOctree.h"
#include "extensions/bake/BakeWorkers.h"
#include "fixtures/QvBakeFixtures.h"
#include "geometry/QvProgressChannel.h"
#include "geometry/QvThreadPool.h"

namespace {

template <typename T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

}  // namespace

int BakeWorkersFailures(QvThreadPool& pool) {
  std::unique_ptr<QvObjModel> plane(QvMakePlaneReference(8, 0.8f, -0.05f, 0.1f, 0.0f));
  std::vector<unsigned char> include(plane->triangleCount, 1);
  BakeOctree octree(plane.get(), include.data());
  if (!octree.Build(nullptr, plane->triangleCount, 1.0f, 8, 1.0f / 256)) return 1;
  const BakeTreeTarget<BakeOctree> target(octree);
  std::vector<BakeTriangle> cage = QvMakePlaneCage(6, 0.5f, 0.6f);  // out of reach
  for (const BakeTriangle& t : QvMakePlaneCage(6, 0.5f, 0.0f)) cage.push_back(t);

  BakeMapOptions options;
  options.width = options.height = 48;
  for (int map : {kBakeNormalMap, kBakeDisplacementMap, kBakeOcclusionMap, kBakeSoftOcclusionMap,
                  kBakeColourMap, kBakeCavityMap})
    options.generate[map] = 1;
  options.searchDistance = 0.2f;
  options.tangentSpace = 1;
  options.softOcclusionSamples = 8;
  options.softOcclusionSpread = 180;
  options.colourSource = kBakeColourGroups;
  options.sampling = kBakeSamplingMedium;

  auto bake = [&](int threads, BakeMaps& maps, uint64_t* rays) {
    maps.width = maps.height = 48;
    bool ok = maps.AllocateMask() && maps.AllocateNormal() && maps.AllocateCavityInput() &&
              maps.AllocateDisplacement() && maps.AllocateOcclusion() &&
              maps.AllocateSoftOcclusion() && maps.AllocateColour(3);
    BakeSetSampling(nullptr, options, maps);
    QvProgressChannel channel;
    BakeWorkerInput in;
    in.cage = &cage;
    in.model = plane.get();
    in.reference = &target;
    in.options = &options;
    in.rule = RULE_BOTH_SIDES;
    in.threads = threads;
    in.pool = &pool;
    in.channel = &channel;
    const BakeWorkerResult result = BakeRunWorkers(in, maps);
    *rays = result.raysFired;
    return ok && result.ok;
  };
  BakeMaps one, four;
  uint64_t raysOne = 0, raysFour = 0;
  int failures = 0;
  if (!bake(1, one, &raysOne) || !bake(4, four, &raysFour)) ++failures;
  if (raysOne != raysFour || raysOne == 0) ++failures;
  if (!Same(one.mask, four.mask) || !Same(one.normal, four.normal) ||
      !Same(one.displacement, four.displacement) || !Same(one.cavityInput, four.cavityInput) ||
      !Same(one.occlusionSamples, four.occlusionSamples) ||
      !Same(one.softOcclusion, four.softOcclusion) || !Same(one.colour, four.colour))
    ++failures;
  // Every texel from the second copy, 0.05 above the sloped plane at x = 0.
  const size_t centre = 24 * 48 + 24;
  if (four.mask[centre] != kBakeCovered || std::fabs(four.displacement[centre] + 0.05f) > 2e-3f)
    ++failures;
  return failures;
}
