// Built with ThreadSanitizer: the octree build on the worker pool, queries
// (nearest, any and all hits, nearest points) from many threads at once,
// the conform cache fill, and conforming (the index path and the scanning
// path) through the same pool, and a bake's ray-cast workers. Exits non-zero when a result differs
// from the single-threaded one; the sanitizer itself fails the run on any data race.
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "bake_workers_tsan.h"
#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvConformCache.h"
#include "geometry/QvConformer.h"
#include "geometry/QvOctree.h"
#include "geometry/QvThreadPool.h"

int main() {
  std::unique_ptr<QvObjModel> model(QvMakeBumpySphere(3));
  QvSplitIntoGroups(model.get(), 2);
  std::vector<unsigned char> mask(model->triangleCount, 1);
  int failures = 0;

  QvThreadPool pool(4);
  QvOctree tree(model.get(), mask.data());
  if (!tree.Build(nullptr, model->triangleCount, 1.2f, 8, 1.0f / 256, &pool)) ++failures;

  // Rays from four threads at once against the answers of one.
  QvTestRandom rnd(1);
  std::vector<float> origins, directions;
  for (int i = 0; i < 400; ++i) {
    float o[3], d[3];
    rnd.Direction(o);
    rnd.Direction(d);
    for (int k = 0; k < 3; ++k) {
      origins.push_back(o[k] * 1.5f);
      directions.push_back(-o[k] + 0.3f * d[k]);
    }
  }
  QvRaySettings settings;
  settings.rayMode = RAYMODE_EITHER;
  std::vector<int> expected(400);
  for (int i = 0; i < 400; ++i) {
    QvOctreeHit hit;
    tree.RayCastHit(settings, &origins[3 * i], &directions[3 * i], &hit);
    expected[i] = hit.triangle;
  }
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int k = 0; k < 4; ++k)
    threads.emplace_back([&, k] {
      for (int i = 0; i < 400; ++i) {
        QvOctreeHit hit;
        tree.RayCastHit(settings, &origins[3 * i], &directions[3 * i], &hit);
        std::vector<QvOctreeHit> all;
        tree.RayCastAll(settings, &origins[3 * i], &directions[3 * i], all);
        const QvNearestPoint p = tree.NearestPoint(&origins[3 * i], 1000.0);
        const int any = tree.RayCastAny(settings, &origins[3 * i], &directions[3 * i]);
        if (hit.triangle != expected[i] || p.triangle < 0 || any != (expected[i] >= 0 ? 1 : 0))
          ++wrong[k];
      }
    });
  for (std::thread& t : threads) t.join();
  for (int w : wrong) failures += w;

  // Cache fill and conforming through the same pool.
  std::vector<QvConformCacheEntry> cache(model->triangleCount);
  if (!QvFillConformCache(model.get(), cache.data(), 4, pool)) ++failures;
  QvConformIndex index(model.get());
  if (!index.Build(&pool)) ++failures;
  std::vector<QvVertex> points;
  for (int i = 0; i < 200; ++i)
    points.emplace_back(origins[3 * i], origins[3 * i + 1], origins[3 * i + 2]);
  QvConformJob indexed(model.get(), cache.data(), 4, &index, &pool);
  QvConformJob scanning(model.get(), cache.data(), 4, nullptr, &pool);
  std::vector<QvVertex> a, b;
  std::vector<int> ta, tb;
  indexed.ConformVertices(points, a, ta);
  scanning.ConformVertices(points, b, tb);
  for (size_t i = 0; i < points.size(); ++i)
    if (ta[i] != tb[i] || a[i].x != b[i].x) ++failures;

  // A bake's ray-cast workers on the same pool.
  failures += BakeWorkersFailures(pool);

  std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
  return failures == 0 ? 0 : 1;
}
