// qv_bench_pick [LEVELS]: the surface pick under the pointer, which casts the
// view ray through the reference octree instead of drawing the reference and
// reading the pixel back, on a bumpy sphere of 20 * 4^LEVELS triangles
// (default 8: about 1.3 million). Picks a grid of pixels of an 800 x 600
// view on one thread, checks every hit against Embree's nearest hit for the
// same ray, and prints, last, pick_ratio_vs_embree (ours / Embree's time per
// ray: below 1 is faster).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "fixtures/QvMeshFixtures.h"
#include "geometry/QvOctree.h"
#include "qv_bench_octree_anchors.h"
#include "view/QvView.h"

namespace {

double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

}  // namespace

int main(int argc, char** argv) {
  const int levels = argc > 1 ? std::atoi(argv[1]) : 8;
  QvView scene;
  scene.m_logPath = "/dev/null";
  scene.m_reference = QvMakeBumpySphere(levels);
  scene.m_referenceLoaded = 1;
  scene.m_octreeHalfWidth = 1.1f;
  scene.m_octreeMaxLeaves = 1024;
  scene.m_octreeMaxTris = 16;
  scene.m_viewportWidth = 800;
  scene.m_viewportHeight = 600;
  scene.ResetView();
  const QvObjModel& model = *scene.m_reference;
  std::printf("reference triangles: %u\n", model.triangleCount);

  auto t0 = std::chrono::steady_clock::now();
  scene.EnsureReferenceOctree();
  std::printf("octree build (first pick): %.3f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

  // The pixels: a grid over the whole view, so that rays also miss.
  std::vector<int> px, py;
  for (int y = 3; y < 600; y += 12)
    for (int x = 3; x < 800; x += 12) {
      px.push_back(x);
      py.push_back(y);
    }
  const size_t n = px.size();

  std::vector<float> hits(3 * n, 0.0f);
  std::vector<int> valid(n, 0);
  double ours = 1e30;
  for (int round = 0; round < 3; ++round) {
    const double s0 = ThreadSeconds();
    for (size_t i = 0; i < n; ++i) {
      scene.PickSurfaceUnderCursor(px[i], py[i]);
      valid[i] = scene.m_brushHitValid;
      hits[3 * i] = scene.m_brushHit.x;
      hits[3 * i + 1] = scene.m_brushHit.y;
      hits[3 * i + 2] = scene.m_brushHit.z;
    }
    ours = std::min(ours, ThreadSeconds() - s0);
  }

  // The same rays through Embree.
  std::vector<float> positions(model.vertices.begin() + 3, model.vertices.end());
  std::vector<int> tris(3 * static_cast<size_t>(model.triangleCount));
  for (uint32_t i = 0; i < model.triangleCount; ++i)
    for (int k = 0; k < 3; ++k) tris[3 * i + k] = model.triangles[i].vertexIndices[k] - 1;
  QvEmbreeScene* embree =
      QvEmbreeCreate(positions.data(), model.vertexCount, tris.data(), model.triangleCount);
  QvEmbreeCommit(embree);
  QvVertex eye;
  scene.GetCameraPosition(eye);
  std::vector<float> origins(3 * n), directions(3 * n), t(n);
  std::vector<int> triangle(n);
  for (size_t i = 0; i < n; ++i) {
    QvVertex d;
    scene.PixelRayDirection(px[i], py[i], d);
    origins[3 * i] = eye.x;
    origins[3 * i + 1] = eye.y;
    origins[3 * i + 2] = eye.z;
    directions[3 * i] = d.x;
    directions[3 * i + 1] = d.y;
    directions[3 * i + 2] = d.z;
  }
  double theirs = 1e30;
  for (int round = 0; round < 3; ++round) {
    const double s0 = ThreadSeconds();
    QvEmbreeCast(embree, origins.data(), directions.data(), n, t.data(), triangle.data());
    theirs = std::min(theirs, ThreadSeconds() - s0);
  }
  QvEmbreeDestroy(embree);

  size_t hitCount = 0, disagree = 0;
  for (size_t i = 0; i < n; ++i) {
    const bool embreeHit = triangle[i] >= 0;
    if (valid[i]) ++hitCount;
    if (valid[i] != (embreeHit ? 1 : 0)) {
      ++disagree;
      continue;
    }
    if (!valid[i]) continue;
    for (int k = 0; k < 3; ++k) {
      const float e = origins[3 * i + k] + t[i] * directions[3 * i + k];
      if (std::fabs(e - hits[3 * i + k]) > 1e-4f) {
        ++disagree;
        break;
      }
    }
  }
  std::printf("pixels picked: %zu, on the surface: %zu, disagreeing with Embree: %zu\n", n,
              hitCount, disagree);
  std::printf("pick per pixel: %.2f us (ours), %.2f us (Embree nearest hit)\n",
              1e6 * ours / static_cast<double>(n), 1e6 * theirs / static_cast<double>(n));
  std::printf("pick_ratio_vs_embree %.2f\n", ours / theirs);
  return disagree == 0 ? 0 : 1;
}
